// The office server from the window: the settings window that chooses it, and
// a server lost under the open window (a throwaway cluster).
#include "data/Paths.h"
#include "data/ServerStore.h"
#include "store/Table.h"
#include "support/PageFixture.h"
#include "support/ServerCluster.h"
#include "ui/main/ServerSettingsForm.h"
#include "widgets/DataControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using testing_support::rowCount;
using testing_support::ServerCluster;

namespace {

// The main window and its DESIGN page on a server set up as `init` sets one
// up, with the settings file in a folder of the test's own.
struct OnServerWindow : Page {
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        server = ServerCluster::instance().freshDatabase();
        ASSERT_TRUE(data::initServer(server, data::shippedDataDir()));
        data::setStoreServer(server);
        Page::SetUp();
    }
    void TearDown() override {
        if (down) startServer();
        Page::TearDown();
        data::setStoreServer(QString());
    }
    // The cluster is shared by every test: one left stopped is started again.
    bool stopServer() {
        down = ServerCluster::instance().stop();
        return down;
    }
    bool startServer() {
        down = !ServerCluster::instance().start();
        return !down;
    }
    void typeInto(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // What the server holds for the shown design, read through a connection of its own.
    QStringList stored(int designNo) {
        auto db = store::Database::open(server);
        store::Table design(db.get(), "Design");
        design.open();
        if (!design.findKey({"SAMPLE-HOUSE", designNo})) return {};
        const int top =
            rowCount(*db, "DesignImage",
                     "Project_Ref = 'SAMPLE-HOUSE' AND Design_No = ?1 AND Row = 4 AND Column = 9 "
                     "AND ModeOfCell = 'TOP'",
                     {designNo});
        return {design.fieldByName("Design_Ref").asString(), design.fieldByName("DimH1").asString(),
                QString::number(top)};
    }
    QString server;
    bool down = false;
};

} // namespace

// The server stops under the open window, in the middle of a save: the save
// rolls back, the next commands are refused with the server named while it is
// away, everything typed stays on screen and in the row, and the first command
// after its restart reconnects and stores it all.
TEST_F(OnServerWindow, TypingSurvivesALostServerAndIsStoredOnceItIsBack) {
    const int no = dm->DesignTable.fieldByName("Design_No").asInteger();
    const QStringList before = stored(no);
    typeInto(page->DesignRefEdit, "KEPT-1");
    typeInto(page->DimH[0], "777");
    form->Grid.SetCellMode(4, 9, "TOP");
    page->gridChanged();
    page->DimH[0]->setFocus();

    ServerCluster& cluster = ServerCluster::instance();
    bool stopInPost = true;
    dm->DesignTable.beforePost = [&](store::Table&) {
        if (stopInPost) {
            stopInPost = false;
            ASSERT_TRUE(stopServer());
        }
    };
    auto expectKept = [&](const char* after, const char* why) {
        SCOPED_TRACE(after);
        EXPECT_EQ(page->DesignRefEdit->text(), "KEPT-1");
        EXPECT_EQ(page->DimH[0]->text(), "777");
        EXPECT_EQ(form->Grid.mode(4, 9), "TOP");
        EXPECT_EQ(dm->DesignTable.fieldByName("Design_No").asInteger(), no);
        EXPECT_EQ(dm->DesignTable.fieldByName("DimH1").asString(), "777");
        ASSERT_FALSE(messages.errors.isEmpty());
        const QString said = messages.errors.last();
        EXPECT_TRUE(said.contains(cluster.socketDir())) << said.toStdString();
        EXPECT_TRUE(said.contains(why)) << said.toStdString();
        EXPECT_TRUE(said.contains("Project \u2192 Office Server\u2026")) << said.toStdString();
        messages.errors.clear();
    };
    page->ForceSaveBtn->click();
    dm->DesignTable.beforePost = nullptr;
    EXPECT_FALSE(stopInPost);
    EXPECT_FALSE(messages.texts.contains("Design Saved!"));
    expectKept("save", "was lost");
    // Each later command tries to connect again, and says why it cannot.
    page->NextBtn->click();
    expectKept("next design", "cannot be reached");
    page->ForceSaveBtn->click();
    expectKept("save again", "cannot be reached");

    ASSERT_TRUE(startServer());
    EXPECT_EQ(stored(no), before); // nothing half-written
    page->ForceSaveBtn->click();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
    EXPECT_TRUE(messages.texts.contains("Design Saved!"));
    EXPECT_EQ(stored(no), (QStringList{"KEPT-1", "777", "1"}));
}

// Restarting from the window saves what it holds first; with the server gone
// the save fails, and nothing is started that would lose the typing.
TEST_F(OnServerWindow, RestartingSavesFirstAndStartsTheSameProgramOnTheSameFolder) {
    QStringList starts;
    form->startProgram = [&](const QString& program, const QStringList& args, const QString& dir) {
        starts << program << args << dir;
        return true;
    };
    const int no = dm->DesignTable.fieldByName("Design_No").asInteger();
    typeInto(page->DesignRefEdit, "RESTART");
    ASSERT_TRUE(stopServer());
    EXPECT_FALSE(form->restartProgram());
    ASSERT_FALSE(messages.errors.isEmpty());
    EXPECT_TRUE(messages.errors.last().contains("glazecalc was not started again"));
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(page->DesignRefEdit->text(), "RESTART");
    ASSERT_TRUE(startServer());
    EXPECT_TRUE(form->restartProgram()) << messages.texts.join("\n").toStdString();
    EXPECT_EQ(starts, (QStringList{QCoreApplication::applicationFilePath(), "--workdir",
                                   dm->WorkDir, dm->WorkDir}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(no).value(0), "RESTART");
}

// The window: the menu entry after the quotation settings, the address
// checked before it is kept, the connection tried with the store's reasons,
// and the setting written where the program reads it at its start.
TEST_F(OnServerWindow, TheSettingsWindowChecksTestsAndKeepsTheChoice) {
    QStringList items;
    for (QAction* a : form->menuBar()->actions().value(0)->menu()->actions())
        items << a->text();
    EXPECT_EQ(items.indexOf("Office &Server\u2026"),
              items.indexOf("&Quotation Settings\u2026") + 1);

    data::setSettingsServer(QString());
    ui::main::TServerSettingsForm w(ui::main::storeInUseText(*dm), dm->dataFolder(), true,
                                    messages);
    EXPECT_TRUE(w.InUseLabel->text().contains(dm->database()->serverName()));
    EXPECT_FALSE(w.CommandLineLabel->isHidden());
    EXPECT_TRUE(w.FolderRB->isChecked());
    w.ServerRB->setChecked(true);
    auto tried = [&](const QString& address) {
        w.AddressEdit->setText(address);
        w.TestConnectionBtn->click();
        return w.TestResultLabel->text();
    };
    ServerCluster& cluster = ServerCluster::instance();
    EXPECT_TRUE(tried("/home/someone/Data").contains("is not a server address"));
    EXPECT_TRUE(
        tried("postgresql://clerk:secret@localhost/quorvex").contains("must not carry a password"));
    EXPECT_TRUE(
        tried("host=/nonexistent/quorvex dbname=x user=postgres").contains("cannot be reached"));
    EXPECT_TRUE(
        tried(cluster.location("no_such_database")).contains("the database does not exist"));
    EXPECT_TRUE(tried(cluster.freshDatabase()).contains("does not hold the data folder's tables"));
    EXPECT_EQ(tried(server), "Connected to " + dm->database()->serverName() + ".");

    // A refused address is not kept, and the window stays open with it.
    w.AddressEdit->setText(server + " password=secret");
    w.show();
    w.accept();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(messages.texts.last().contains("must not carry a password"));
    EXPECT_EQ(data::settingsServer(), "");
    w.AddressEdit->setText(server);
    w.accept();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(QSettings("Quorvex", "glazecalc").value("server").toString(), server);

    // Opened again it shows the kept server; the data folder empties the setting.
    ui::main::TServerSettingsForm again(dm->storeText(), dm->dataFolder(), false, messages);
    EXPECT_EQ(again.AddressEdit->text(), server);
    again.FolderRB->setChecked(true);
    again.accept();
    EXPECT_TRUE(again.changed());
    EXPECT_EQ(data::settingsServer(), "");
}
