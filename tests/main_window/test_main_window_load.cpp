/*
 * Drives the main window's start-up load through openMainWindow against a temporary settings store
 * and program folder per test, recording every message box instead of showing it. Each test builds
 * a Session, stores a saved connection or leaves it out, opens the window, then checks the
 * recorded boxes, the status label, the Launch Manager buttons, the loaded lists and what the
 * settings store holds. Tests that use the connect dialog queue a zero-delay timer before
 * triggering the menu command, so their action runs inside the dialog's modal loop. PostgreSQL
 * rows need the test server settings from the environment and fail without them; SQLite rows use
 * files in the temporary folder.
 */
#include "app/main_window_factory.h"
#include "foundation/app_context.h"
#include "foundation/oracle_connect.h"
#include "foundation/settings.h"
#include "foundation/splash.h"
#include "main_window/launch_manager_page.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"
#include "main_window/schema_upgrade.h"
#include "platform/job_guard.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"
#include "support/batch_rows.h"
#include "support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace vestra;

namespace {

// Exact text of the single box a start with nothing stored shows; it is compared whole, double
// space included.
const QString kNotConnectedBox =
    QStringLiteral("Oracle Server is not connected.  Please connect to the server from the File menu.");
// Box shown after a failed connect from the dialog; the two trailing newlines are part of the
// exact comparison.
const QString kConnectFailedBox = QStringLiteral("Connection to Oracle Server failed.\n\n");

// Every key the exit writes; the first test checks that each is absent before exit and present
// after it.
const QStringList kSettingKeys = {
    "OracleConnectString", "Server",        "Username",        "Password",     "ThresholdIncrement",
    "ThresholdMultiplier", "ThresholdMaximum", "ThresholdMinimum", "AlarmBuffer", "RequiredRatio",
    "EDSResponse",         "EDSStart",      "EDSEnd",
};

// One program start: a settings store and program folder of its own, and the
// boxes recorded.
struct Session {
    // Declared first so it is built before ctx, which takes its settings file path from it, and
    // destroyed after everything that writes into it.
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    // Declared above ctx because ctx is built from it.
    RecordingDialogs dialogs;
    // The settings file lives in the temporary folder, so every Session starts with an empty
    // store.
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("VESTRA.ini")))};
    // Left empty until a test opens or creates the main window.
    std::unique_ptr<MainMenu> window;

    Session()
    {
        // Both paths point into the temporary folder, so the load writes nothing outside it.
        ctx.programFolder = dir->path();
        ctx.eventLogPath = dir->filePath(QStringLiteral("EventLog201303030905.txt"));
    }
    ~Session()
    {
        // The window goes before the members are destroyed, and the reload hook is emptied after
        // it.
        window.reset();
        ctx.reloadMainWindow = nullptr;
    }

    // Stores a connection as a previous connect would have saved it.
    void storeConnection(const QString& databaseName, const QString& user = {}, const QString& password = {})
    {
        // Only the four connection fields are set; the rest keep the defaults of a fresh Settings.
        // A failed save fails the test and returns from this helper only.
        Settings s;
        s.Server = databaseName;
        s.OracleConnectString = connectStringFor(databaseName);
        s.Username = user;
        s.Password = password;
        QVERIFY(SaveSettings(s, ctx.settingsStore));
    }

    // Text of the Launch Manager's status label, which the load sets.
    QString status() const { return window->launchManagerPage->SystemStatus->text(); }
    // True if any of the three launch buttons is enabled, so false means all three are disabled.
    bool launchButtonsEnabled() const
    {
        const LaunchManagerPage* p = window->launchManagerPage;
        return p->SubmitButton->isEnabled() || p->AbortBatchButton->isEnabled() || p->OpenBatchButton->isEnabled();
    }
};

// Looks for a visible Splash among the top-level widgets, since the load shows it as a window of
// its own.
bool splashShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Splash*>(w) && w->isVisible())
            return true;
    return false;
}

// A SQLite path that cannot be opened: its folder is a file.
QString unopenablePath(const QTemporaryDir& dir)
{
    // Creates a plain file and returns a path beneath it as if it were a folder:
    // "<tmp>/not-a-folder/vestra.db" cannot be opened because its parent is not a directory.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile f(blocker);
    // Opening for writing creates the empty file; QFile closes it when f goes out of scope.
    f.open(QIODevice::WriteOnly);
    return blocker + QStringLiteral("/vestra.db");
}

// Fails the row rather than skipping it, so an unconfigured server shows as a failure; QFAIL
// returns from the test function, and do/while makes the macro one statement.
#define REQUIRE_POSTGRES()                                                                                    \
    do {                                                                                                       \
        if (!test::postgresConfigured())                                                                       \
            QFAIL("the PostgreSQL test server is not configured (VESTRA_TEST_PG)");                            \
    } while (false)

// Runs `act` on the connection dialog once its modal show has started.
void onConnectDialog(std::function<void(OracleConnect&)> act)
{
    // A zero-delay timer fires at the next turn of the event loop, which is the dialog's modal
    // loop started by the trigger that follows, so call this before triggering the menu command. A
    // QVERIFY failure here returns from the lambda only.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<OracleConnect*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
    });
}

} // namespace

class TestMainWindowLoad : public QObject {
    Q_OBJECT

private slots:
    void firstStartAsksToConnectAndCloseSavesEverySetting()
    {
        Session s;
        // With nothing stored, the load shows one box and leaves the location list empty.
        openMainWindow(s.ctx, s.window);
        QVERIFY(s.window->isVisible());
        QCOMPARE(s.dialogs.messages(), QStringList{kNotConnectedBox});
        QCOMPARE(s.dialogs.entries()[0].icon, Icon::Exclamation);
        QCOMPARE(s.dialogs.entries()[0].title, kProgramTitle);
        QCOMPARE(s.status(), QStringLiteral("Oracle Server is not connected."));
        QVERIFY(splashShown());
        QCOMPARE(s.window->locationManagerPage->LocationMgrLocationID->count(), 0);
        // Without a connection attempt the buttons keep their state as built.
        QVERIFY(s.launchButtonsEnabled());
        // While the window is open the context points at its status label; after the exit it is
        // null again.
        QVERIFY(s.ctx.systemStatus == s.window->launchManagerPage->SystemStatus);

        for (const QString& key : kSettingKeys)
            QVERIFY2(!s.ctx.settingsStore.read(key), qPrintable(key));
        // The Exit command saves every setting, defaults included: AlarmBuffer is written as "5".
        s.window->mnuFileExit->trigger();
        for (const QString& key : kSettingKeys)
            QVERIFY2(s.ctx.settingsStore.read(key), qPrintable(key));
        QCOMPARE(*s.ctx.settingsStore.read(QStringLiteral("AlarmBuffer")), QStringLiteral("5"));
        QVERIFY(s.ctx.systemStatus == nullptr);
    }

    void startWithStoredConnection_data()
    {
        // One row per engine; the PostgreSQL row needs the configured test server.
        QTest::addColumn<Engine>("engine");
        QTest::newRow("sqlite") << Engine::SQLite;
        QTest::newRow("postgres") << Engine::PostgreSQL;
    }

    void startWithStoredConnection()
    {
        QFETCH(Engine, engine);
        Session s;
        // SQLite uses a file in the temporary folder; the PostgreSQL row replaces it with the
        // server URL and credentials from the environment.
        QString name = s.dir->filePath(QStringLiteral("vestra.db"));
        QString user, password;
        if (engine == Engine::PostgreSQL) {
            REQUIRE_POSTGRES();
            name = test::postgresUrl();
            QVERIFY(!name.isEmpty());
            user = qEnvironmentVariable("VESTRA_TEST_PG_USER");
            password = qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD");
        }
        {
            // The database already holds a location, so the lists show it.
            Database db;
            // The Database is destroyed at the end of this block, before the window opens a
            // connection of its own.
            QVERIFY(db.open(connectStringFor(name), user, password));
            QVERIFY(ensureSchema(db));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME, "
                                           "LOCATION_DISPLAY_ORDER) VALUES (?, ?, ?)"),
                            {QStringLiteral("L1"), QStringLiteral("Main Street"), 1}));
        }
        s.storeConnection(name, user, password);
        // Set beforehand to show that a successful load clears it.
        s.ctx.logResultsFlag = true;
        openMainWindow(s.ctx, s.window);

        QCOMPARE(s.dialogs.messages(), QStringList());
        QVERIFY(s.ctx.hasConnection());
        QVERIFY(!s.ctx.connectFailed);
        QVERIFY(!s.ctx.logResultsFlag);
        QCOMPARE(s.status(), QString());
        // After a successful connect the load disables all three launch buttons, unlike the first
        // start, where they stay enabled.
        QVERIFY(!s.launchButtonsEnabled());
        QCOMPARE(s.window->locationManagerPage->LocationMgrLocationID->count(), 1);
        QCOMPARE(s.window->locationManagerPage->LocationMgrLocationID->itemText(0), QStringLiteral("Main Street"));
        QVERIFY(splashShown());

        s.window->close();
        // Closing the window also closes the shared connection.
        QVERIFY(!s.ctx.sharedConnection->isOpen());
    }

    // Closing the program would close the connection a running job works on:
    // refused with a box naming the job; once it has ended the window closes.
    void closingWhileAJobRuns()
    {
        Session s;
        s.storeConnection(s.dir->filePath(QStringLiteral("vestra.db")));
        openMainWindow(s.ctx, s.window);
        QVERIFY(s.ctx.hasConnection());
        {
            // While the guard lives, closing is refused; when the block ends the guard is gone and
            // close succeeds.
            const JobGuard job(s.ctx.db(), QStringLiteral("A batch execution"));
            QVERIFY(!s.window->close());
            QCOMPARE(s.dialogs.messages(),
                     QStringList{"A batch execution is running.  Wait until it has finished before closing the program."});
            QVERIFY(s.window->isVisible());
            QVERIFY(s.ctx.hasConnection());
        }
        QVERIFY(s.window->close());
        QVERIFY(!s.ctx.sharedConnection->isOpen());
    }

    void startWithEmptyDatabaseCreatesTheSchema()
    {
        Session s;
        // The file does not exist yet; the load creates it and both tables without showing any
        // box.
        const QString path = s.dir->filePath(QStringLiteral("fresh.db"));
        s.storeConnection(path);
        openMainWindow(s.ctx, s.window);
        QCOMPARE(s.dialogs.messages(), QStringList());
        QVERIFY(tableExists(s.ctx.db(), QStringLiteral("ANALYSIS_BATCHES")));
        QVERIFY(tableExists(s.ctx.db(), QStringLiteral("LOCATIONS")));
        // No batch: the batch tree stays empty, without its root, and nothing is selected.
        QCOMPARE(s.window->launchManagerPage->TreeView1->topLevelItemCount(), 0);
        QVERIFY(!s.window->launchManagerPage->TreeView1->currentItem());
    }

    // With batches the load ends on the tree's root, selected without the
    // effects of a click: the Launch Manager's commands stay disabled.
    void startSelectsTheBatchTreeRoot()
    {
        Session s;
        const QString path = s.dir->filePath(QStringLiteral("batches.db"));
        {
            Database db;
            QVERIFY(db.open(connectStringFor(path), {}, {}));
            QVERIFY(ensureSchema(db));
            // One batch, B1, with one baseline run, so the tree has a root with one child.
            QVERIFY(test::insertBatchRow(db, QStringLiteral("B1")) && test::insertBaselineRun(db, "B1", "1"));
        }
        s.storeConnection(path);
        openMainWindow(s.ctx, s.window);
        QCOMPARE(s.dialogs.messages(), QStringList());
        const QTreeWidget* tree = s.window->launchManagerPage->TreeView1;
        QVERIFY(tree->currentItem());
        // The current item is the root; its first child is the batch.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("List of Batches:"));
        QCOMPARE(tree->currentItem()->child(0)->text(0), QStringLiteral("B1"));
        QVERIFY(!s.launchButtonsEnabled());
    }

    // The load brings an older database up to date after the lists: the
    // missing archive column is added; a parameter type table with a maximum
    // but no minimum stops the upgrade with its warning, and the load goes on.
    void startOnAnOlderDatabaseUpgradesIt()
    {
        Session s;
        const QString path = s.dir->filePath(QStringLiteral("older.db"));
        {
            Database db;
            QVERIFY(db.open(connectStringFor(path), {}, {}));
            QVERIFY(ensureSchema(db));
            // The SQLite rounding triggers name MINIMUM_VALUE, so they go before the column is
            // dropped.
            for (const char* sql : {"DROP TRIGGER round_PARAMETER_TYPES_MINIMUM_VALUE_insert",
                                    "DROP TRIGGER round_PARAMETER_TYPES_MINIMUM_VALUE_update",
                                    "ALTER TABLE PARAMETER_TYPES DROP COLUMN MINIMUM_VALUE",
                                    "ALTER TABLE ANALYSIS_RESULTS_ARCHIVE DROP COLUMN RELATED_PARAMETER"})
                QVERIFY2(db.exec(QString::fromLatin1(sql)), qPrintable(db.lastError().text));
        }
        s.storeConnection(path);
        openMainWindow(s.ctx, s.window);
        // Exactly one box, the upgrade warning.
        QCOMPARE(s.dialogs.messages(), QStringList{kSchemaUpgradeFailedText});
        QCOMPARE(s.dialogs.entries()[0].icon, Icon::Exclamation);
        // The archive column is back, so its step ran before the one that stopped; MINIMUM_VALUE
        // stays missing.
        QCOMPARE(
            columnExists(s.ctx.db(), QStringLiteral("ANALYSIS_RESULTS_ARCHIVE"), QStringLiteral("RELATED_PARAMETER")),
            std::optional<bool>(true));
        QCOMPARE(columnExists(s.ctx.db(), QStringLiteral("PARAMETER_TYPES"), QStringLiteral("MINIMUM_VALUE")),
                 std::optional<bool>(false));
        QVERIFY(splashShown());
    }

    void startWhoseConnectionFails_data()
    {
        QTest::addColumn<Engine>("engine");
        // SQLite fails on the path under a file; PostgreSQL fails on a wrong password.
        QTest::newRow("sqlite file that cannot be opened") << Engine::SQLite;
        QTest::newRow("postgres with a wrong password") << Engine::PostgreSQL;
    }

    void startWhoseConnectionFails()
    {
        QFETCH(Engine, engine);
        Session s;
        if (engine == Engine::PostgreSQL) {
            REQUIRE_POSTGRES();
            // Real server and user from the environment, with a password that must be rejected.
            s.storeConnection(qEnvironmentVariable("VESTRA_TEST_PG"), qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                              QStringLiteral("not-the-password"));
        } else {
            s.storeConnection(unopenablePath(*s.dir));
        }
        openMainWindow(s.ctx, s.window);

        const QStringList boxes = s.dialogs.messages();
        // The first box's text depends on the engine, so only its non-empty body and closing '!'
        // are checked; the second is a fixed notice.
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[0].endsWith(QLatin1Char('!')) && boxes[0].size() > 1, qPrintable(boxes[0]));
        QCOMPARE(s.dialogs.entries()[0].icon, Icon::None);
        QCOMPARE(boxes[1], QStringLiteral("Oracle Server Not Connected!"));
        QCOMPARE(s.dialogs.entries()[1].title, QStringLiteral("ORACLE Database"));
        QCOMPARE(s.dialogs.entries()[1].icon, Icon::Information);
        // The context records the failure, and the launch buttons end disabled as after a
        // successful load.
        QVERIFY(s.ctx.connectFailed);
        QCOMPARE(s.status(), QStringLiteral("Oracle Server is not connected."));
        QVERIFY(!s.launchButtonsEnabled());
        QVERIFY(splashShown());
    }

    void connectingToANewFileSavesCreatesAndReloads()
    {
        Session s;
        openMainWindow(s.ctx, s.window);
        // QPointer becomes null when the first window is deleted, which is how the test sees the
        // reload replace it.
        QPointer<MainMenu> first = s.window.get();
        // Drops the start-up box, so only boxes from the connect remain.
        s.dialogs.clear();
        const QString path = s.dir->filePath(QStringLiteral("new.db"));

        // Captured inside the dialog, since it is gone once the reload runs.
        bool masked = false;
        onConnectDialog([&](OracleConnect& dialog) {
            masked = dialog.txtPassword->echoMode() == QLineEdit::Password;
            dialog.txtUserID->setText(QStringLiteral("analyst"));
            dialog.txtPassword->setText(QStringLiteral("secret"));
            dialog.txtServer->setText(path);
            dialog.cbOK->click();
        });
        first->mnuConnectOracle->trigger();
        QVERIFY(masked);
        // Waits up to 30000 ms for the reload to delete the first window; s.window then holds the
        // replacement.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 30000);
        QVERIFY(s.window);

        QCOMPARE(s.dialogs.messages(), QStringList{QStringLiteral("Database Connection Completed!")});
        QCOMPARE(s.dialogs.entries()[0].title, QStringLiteral("Database Connect"));
        QCOMPARE(*s.ctx.settingsStore.read(QStringLiteral("OracleConnectString")), connectStringFor(path));
        QCOMPARE(*s.ctx.settingsStore.read(QStringLiteral("Server")), path);
        QCOMPARE(*s.ctx.settingsStore.read(QStringLiteral("Username")), QStringLiteral("analyst"));
        // The stored password differs from the typed one, so it is not saved as entered.
        QVERIFY(*s.ctx.settingsStore.read(QStringLiteral("Password")) != QStringLiteral("secret"));
        QVERIFY(QFile::exists(path));
        QVERIFY(s.ctx.hasConnection());
        QVERIFY(tableExists(s.ctx.db(), QStringLiteral("LOCATIONS")));
        // The new window ran its whole load on the connected path.
        QVERIFY(s.window->isVisible());
        QCOMPARE(s.status(), QString());
        QVERIFY(!s.launchButtonsEnabled());
        QVERIFY(s.ctx.systemStatus == s.window->launchManagerPage->SystemStatus);
    }

    void failedConnectKeepsTheDialogOpen()
    {
        Session s;
        openMainWindow(s.ctx, s.window);
        // A raw pointer is enough: a failed connect must not replace this window, as checked
        // below.
        MainMenu* first = s.window.get();
        s.dialogs.clear();
        const QString bad = unopenablePath(*s.dir);

        bool openAfterFailure = false;
        QString boxAfterOpen;
        onConnectDialog([&](OracleConnect& dialog) {
            dialog.txtServer->setText(bad);
            dialog.cbOK->click();
            // Read right after OK, still inside the modal loop: the dialog stays open after a
            // failure, and Close then ends the loop.
            openAfterFailure = dialog.isVisible();
            boxAfterOpen = dialog.txtServer->text();
            dialog.cbClose->click();
        });
        first->mnuConnectOracle->trigger();
        // Lets pending events run before the checks.
        QTest::qWait(20);

        QVERIFY(openAfterFailure);
        QCOMPARE(boxAfterOpen, bad);
        QVERIFY(s.window.get() == first);
        const QStringList boxes = s.dialogs.messages();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[0].endsWith(QLatin1Char('!')));
        QCOMPARE(boxes[1], kConnectFailedBox);
        QCOMPARE(s.dialogs.entries()[1].icon, Icon::Exclamation);
        QCOMPARE(s.dialogs.entries()[1].title, kProgramTitle);
        // The entries stay in memory, unsaved until the window closes.
        QCOMPARE(s.ctx.settings.Server, bad);
        QVERIFY(!s.ctx.settingsStore.read(QStringLiteral("Server")));
        // Closing the window is what saves the entry to the store.
        s.window->close();
        QCOMPARE(*s.ctx.settingsStore.read(QStringLiteral("Server")), bad);
    }

    void pageChangeFocusesTheHeading_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("heading");
        // Rows pair a page index with a heading text; only the index is fetched below.
        QTest::newRow("Location Manager") << int(MainMenu::LocationManager) << "Monitoring Location ID:";
        QTest::newRow("EDS Registration") << int(MainMenu::EDSRegistration) << "EDS Tool:";
        QTest::newRow("EDS Configuration") << int(MainMenu::EDSConfiguration) << "Text23";
        QTest::newRow("Import Manager") << int(MainMenu::ImportManager) << "Text20";
        QTest::newRow("Batch Manager") << int(MainMenu::BatchManager) << "Batch Properties";
        QTest::newRow("Launch Manager") << int(MainMenu::LaunchManager) << "Text1";
        QTest::newRow("Export Manager") << int(MainMenu::ExportManager) << "Text21";
    }

    void pageChangeFocusesTheHeading()
    {
        QFETCH(int, page);
        Session s;
        s.window = createMainMenu(s.ctx);
        s.window->show();
        // QTabWidget signals only when the index changes, so the test first moves to another page:
        // for page 0 it goes to 1, for every other page to 0.
        s.window->ScheduleTab->setCurrentIndex(page == 0 ? 1 : 0);
        s.window->ScheduleTab->setCurrentIndex(page);
        // pageHeadings is indexed by the same page numbers as the tabs.
        QLineEdit* expected = s.window->pageHeadings()[page];
        QCOMPARE(s.window->focusWidget(), expected);
        QVERIFY(expected->isReadOnly());
    }

    void menuCommandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("connect") << "mnuConnectOracle" << "OracleConnect" << "Database Selection";
        QTest::newRow("user guide") << "mnuUserGuide" << "PDFViewer" << "VESTRA-WB 4.0 User Guide";
        QTest::newRow("about") << "mnuAboutVESTRA" << "About" << "About VESTRA";
    }

    void menuCommandsOpenTheirWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, title);
        Session s;
        s.window = createMainMenu(s.ctx);
        s.window->show();
        QString shown, shownTitle;
        // Runs inside the modal loop: records the dialog's object name and title, then closes it
        // so trigger returns.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            shown = modal->objectName();
            shownTitle = modal->windowTitle();
            modal->close();
        });
        // The menu action is found by its object name, which equals the command column.
        s.window->findChild<QAction*>(command)->trigger();
        QCOMPARE(shown, window);
        QCOMPARE(shownTitle, title);
        // Closing the dialog without connecting leaves the reload hook unset.
        QVERIFY(!s.ctx.reloadMainWindow);
    }

    void scrollBarsMoveTheTabStrip()
    {
        Session s;
        s.window = createMainMenu(s.ctx);
        // A 400 by 300 window is small enough to give the scroll bars a range; the vertical one
        // must reach at least 90.
        s.window->resize(400, 300);
        s.window->show();
        QVERIFY(s.window->VScroll->maximum() >= 90);
        s.window->VScroll->setValue(90);
        // The tab strip moves by the negated scroll value: 90 gives y -90, 40 gives x -40, and 0
        // puts it back at 0.
        QCOMPARE(s.window->ScheduleTab->y(), -90);
        s.window->HScroll->setValue(40);
        QCOMPARE(s.window->ScheduleTab->x(), -40);
        s.window->VScroll->setValue(0);
        QCOMPARE(s.window->ScheduleTab->y(), 0);
    }
};

QTEST_MAIN(TestMainWindowLoad)
#include "test_main_window_load.moc"
