// Opening the shared connection from the settings in memory.

#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTest>

using namespace vestra;

class TestDbOracle : public QObject {
    Q_OBJECT

private slots:
    // A wrong password: one box "Error <number>: <description>!", no connection, the
    // flag set; the next good connect clears the flag and finds its tables.
    void wrongPasswordThenRightOne()
    {
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        // Each case gets its own temporary folder and settings file, so nothing stored leaks
        // between cases. RecordingDialogs keeps the message boxes instead of showing them, and the
        // later entry checks read those records.
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))));
        const QString database = test::postgresUrl();
        QVERIFY(!database.isEmpty());
        // Connect string, user and password are all read from ctx.settings when connectShared
        // runs. That is why changing only Password before the second call is enough.
        ctx.settings.OracleConnectString = connectStringFor(database);
        ctx.settings.Username = test::postgresUser();
        ctx.settings.Password = QStringLiteral("not the password");

        // Every expectation here comes after a failed attempt: false is returned, connectFailed is
        // set, the oracle is not Connected and the context reports no connection.
        QVERIFY(!connectShared(ctx));
        QVERIFY(ctx.connectFailed);
        QVERIFY(!ctx.currentDbOracle->Connected());
        QVERIFY(!ctx.hasConnection());
        QCOMPARE(dialogs.entries().size(), 1);
        const RecordingDialogs::Entry box = dialogs.entries().first();
        // The number, part of the server's wording and the closing "!" are checked separately,
        // because only part of the description is fixed.
        QVERIFY2(box.text.startsWith(QLatin1String("Error 08001: ")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QLatin1String("password authentication failed")), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QLatin1Char('!')));
        QCOMPARE(box.icon, Icon::None);
        QCOMPARE(box.buttons, Buttons::Ok);
        QCOMPARE(box.title, kProgramTitle);

        // Clearing the recorded boxes lets the second connect prove that it shows none.
        dialogs.clear();
        ctx.settings.Password = test::postgresPassword();
        // The same context is reused, so this success must also reset the connectFailed flag left
        // set by the first attempt.
        QVERIFY(connectShared(ctx));
        QVERIFY(!ctx.connectFailed);
        QVERIFY(ctx.hasConnection());
        QVERIFY(dialogs.entries().isEmpty());
        // The presence of ANALYSIS_RESULTS is taken as proof that the program's tables are
        // reachable through the new connection.
        QVERIFY(tableExists(ctx.db(), QStringLiteral("ANALYSIS_RESULTS")));
    }

    // A new SQLite file is made, with the program's tables, at the first connect.
    void newSQLiteFileGetsItsTables()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))));
        // The temporary folder starts empty, so the database file does not exist yet and the first
        // connect has to create it.
        ctx.settings.OracleConnectString = connectStringFor(dir->filePath(QStringLiteral("vestra.db")));
        QVERIFY(connectShared(ctx));
        QVERIFY(dialogs.entries().isEmpty());
        Query q(ctx.db());
        // A row named VESTRA in APPLICATIONS shows that the tables were filled as well as created.
        QVERIFY(q.exec(QStringLiteral("SELECT APPLICATION_NAME FROM APPLICATIONS")) && q.next());
        QCOMPARE(q.text(0), QStringLiteral("VESTRA"));
    }

    // A connect string not built by connectStringFor is refused with exactly one fixed box, and
    // the failure flag is set.
    void unusableConnectString()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))));
        ctx.settings.OracleConnectString = QStringLiteral("Driver={Microsoft ODBC for Oracle};Server=ORCL;");
        QVERIFY(!connectShared(ctx));
        QVERIFY(ctx.connectFailed);
        QCOMPARE(dialogs.messages(), QStringList({"Invalid connection string!"}));
    }

    // Each row names a path that cannot become a database file: an existing folder, and a file
    // inside a folder that is missing.
    void unopenableSQLiteFile_data()
    {
        QTest::addColumn<QString>("name"); // under the test folder
        QTest::addColumn<QString>("box");  // %1: the test folder
        QTest::newRow("a folder") << "data"
                                  << "Error 14: Unable to open the database file \"%1/data\": it is a folder!";
        QTest::newRow("missing folder") << "nowhere/vestra.db"
                                        << "The folder \"%1/nowhere\" for the database file does not exist!";
    }

    // The box names the file and why it cannot be opened, the driver's number
    // apart from the text.
    void unopenableSQLiteFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        auto dir = test::tempDir();
        // The "data" folder is made for every row, so the first row points at a real directory
        // while the second row's parent folder stays missing.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("data")));
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))));
        ctx.settings.OracleConnectString = connectStringFor(dir->filePath(name));
        QVERIFY(!connectShared(ctx));
        // %1 is replaced by the test folder path, so the box must quote the path exactly as that
        // folder and the name join.
        QCOMPARE(dialogs.messages(), QStringList{box.arg(dir->path())});
    }
};

QTEST_MAIN(TestDbOracle)
#include "test_db_oracle.moc"
