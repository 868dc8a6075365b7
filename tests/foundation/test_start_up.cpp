/*
 * Tests two start-up helpers. eventLogPathFor names the event log after the start time to the
 * minute, and GetUserAndComputer fills the logon user and computer names in AppContext.
 * GetUserAndComputer must return 0, leave both names non-empty and free of NUL characters, and
 * show no box.
 */
#include "foundation/app_context.h"
#include "foundation/start_up.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QTest>

using namespace vestra;

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void eventLogNamedAfterTheStartMinute()
    {
        const QDateTime start(QDate(2013, 3, 3), QTime(9, 5, 59));
        QCOMPARE(eventLogPathFor(QStringLiteral("/opt/vestra"), start),
                 QStringLiteral("/opt/vestra/EventLog201303030905.txt"));
        // 50 s earlier is 09:05:09, the same minute, so the seconds never change the name.
        QCOMPARE(eventLogPathFor(QStringLiteral("/opt/vestra"), start.addSecs(-50)),
                 eventLogPathFor(QStringLiteral("/opt/vestra"), start));
        // December 31 at 23:59 checks the month, day, hour and minute at their highest values.
        QCOMPARE(eventLogPathFor(QStringLiteral("/opt/vestra"), QDateTime(QDate(2013, 12, 31), QTime(23, 59))),
                 QStringLiteral("/opt/vestra/EventLog201312312359.txt"));
    }

    void userAndComputerNames()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("s.ini"))));
        QCOMPARE(GetUserAndComputer(ctx), 0);
        QVERIFY(!ctx.logonUserName.isEmpty());
        QVERIFY(!ctx.computerName.isEmpty());
        QVERIFY(!ctx.logonUserName.contains(QChar(0)));
        QVERIFY(!ctx.computerName.contains(QChar(0)));
        QVERIFY(dialogs.entries().isEmpty());
    }
};

QTEST_MAIN(TestStartUp)
#include "test_start_up.moc"
