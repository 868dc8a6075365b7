/*
 * Tests the dialog and the function that switch the shared connection to a database the user
 * names. Each data row of connect starts from a working connection to first.db and then calls
 * ConnectOracle with a new server name. It checks the boxes shown, whether a connection remains,
 * what Server holds afterwards and whether the settings file was written. The last case builds the
 * dialog from settings already held in the context and checks that its fields and buttons show
 * them.
 */
#include "foundation/app_context.h"
#include "foundation/oracle_connect.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vestra;

class TestOracleConnect : public QObject {
    Q_OBJECT

private slots:
    // Each case starts connected to a first database with Server "first.db".
    void connect_data()
    {
        // "<dir>" is replaced in both server and serverAfter, because the temporary folder is
        // known only at run time.
        QTest::addColumn<QString>("server"); // "<dir>" stands for the test folder
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("serverAfter");
        // Blank text is refused before anything changes: the earlier connection stays and Server
        // keeps first.db.
        QTest::newRow("blanks only are refused")
            << "   " << QStringList{"Server name required."} << true << "first.db";
        // A name holding ";" or braces is refused with two boxes. Yet Server already holds the
        // typed name, and no connection is left.
        QTest::newRow("a name carrying attributes fails clearly")
            << "x.db;Driver={PostgreSQL}"
            << QStringList{"The database name may not contain the characters ; { or }, control characters or a password.",
                           "Connection to Oracle Server failed.\n\n"}
            << false << "x.db;Driver={PostgreSQL}";
        QTest::newRow("a new database file connects")
            << "<dir>/second.db" << QStringList{"Database Connection Completed!"} << true << "<dir>/second.db";
    }

    void connect()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, boxes);
        QFETCH(bool, connected);
        QFETCH(QString, serverAfter);
        auto dir = test::tempDir();
        server.replace(QStringLiteral("<dir>"), dir->path());
        serverAfter.replace(QStringLiteral("<dir>"), dir->path());
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("VESTRA.ini"))));
        ctx.settings.Server = QStringLiteral("first.db");
        ctx.settings.OracleConnectString = connectStringFor(dir->filePath(QStringLiteral("first.db")));
        // The starting connection must succeed, or every row would lack the earlier connection the
        // first row expects to keep.
        QVERIFY(connectShared(ctx));

        const bool ok = ConnectOracle(ctx, server, QStringLiteral("analyst"), QStringLiteral("pw"));
        QCOMPARE(dialogs.messages(), boxes);
        QCOMPARE(ctx.hasConnection(), connected);
        QCOMPARE(ctx.settings.Server, serverAfter);
        // ok must be true only in the single-box "Database…" case. The blank row stays connected
        // but still returns false.
        QCOMPARE(ok, connected && boxes.size() == 1 && boxes[0].startsWith(QLatin1String("Database")));
        // Only a successful connect saves the settings.
        QCOMPARE(ctx.settingsStore.read(QStringLiteral("Server")).has_value(), ok);
    }

    void dialogShowsTheStoredEntries()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("VESTRA.ini"))));
        ctx.settings.Username = QStringLiteral("analyst");
        ctx.settings.Password = QStringLiteral("secret");
        ctx.settings.Server = QStringLiteral("postgresql://db/vestra");
        // The dialog takes its field texts from ctx.settings when it is built, which is why they
        // are set just above.
        OracleConnect dialog(ctx);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Database Selection"));
        QCOMPARE(dialog.txtUserID->text(), QStringLiteral("analyst"));
        QCOMPARE(dialog.txtPassword->text(), QStringLiteral("secret"));
        QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.txtServer->text(), QStringLiteral("postgresql://db/vestra"));
        QCOMPARE(dialog.cbOK->text(), QStringLiteral("&Connect"));
        QCOMPARE(dialog.cbClose->text(), QStringLiteral("Cl&ose"));
        QCOMPARE(dialog.cbOK->toolTip(), QStringLiteral("Save Setting as the Default for the next Startup"));
        // The title bar offers no close button, so the dialog's own buttons are the way out.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    }
};

QTEST_MAIN(TestOracleConnect)
#include "test_oracle_connect.moc"
