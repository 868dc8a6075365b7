/*
 * Checks how ScreenEventData works out a screening window from the EDS start and end settings and
 * the samples of a fixture, on each engine and on SQLite alone. window fills the fixture from
 * window_data's rows, sets both settings, and compares the start and end it returns. The end is
 * passed in and read back through the same variable. onTheSnapshot names the table to read through
 * SampleRoutineOptions and collects failure text instead of a dialog. withoutSamples covers the
 * default path, where an empty table opens one dialog.
 */
#include "batch_execution/screening.h"
#include "sample_fixture.h"

using namespace vestra;
using namespace vestra::test;

namespace {

QDateTime march(int day, int hour, int minute)
{
    return wallClockTime(QDate(2006, 3, day), QTime(hour, minute));
}

std::optional<double> setting(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<double>(text.toDouble());
}

} // namespace

class TestScreening : public QObject {
    Q_OBJECT

private slots:
    void window_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("edsStart");
        QTest::addColumn<QString>("edsEnd");
        QTest::addColumn<QDateTime>("firstMarked"); // invalid: no sample marked
        QTest::addColumn<QDateTime>("lastMarked");
        QTest::addColumn<QDateTime>("firstPosted");
        QTest::addColumn<QDateTime>("endIn");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDateTime none;
        for (Engine e : engines())
            QTest::newRow(qPrintable(engineName(e) + ": three days before, none after"))
                << e << "3" << "0" << march(15, 10, 0) << march(15, 11, 0) << march(1, 0, 0) << none
                << march(12, 0, 0) << march(15, 23, 59);
        const Engine s = Engine::SQLite;
        // The window is moved by fractions of a day from the marked time and then widened to whole
        // days. Here 15 06:00 less 1.5 days is 13 18:00, so the start is 13 00:00.
        QTest::newRow("a day and a half before") << s << "1.5" << "0" << march(15, 6, 0) << march(15, 6, 0)
                                                 << march(1, 0, 0) << none << march(13, 0, 0) << march(15, 23, 59);
        // The end follows the same rule: 15 20:00 plus 0.25 days is 16 02:00, so the window ends
        // at 16 23:59 and not on the 15th.
        QTest::newRow("half a day before a morning") << s << "0.5" << "0.25" << march(15, 6, 0) << march(15, 20, 0)
                                                     << march(1, 0, 0) << none << march(14, 0, 0) << march(16, 23, 59);
        // Three days before 2 00:00 falls ahead of the earliest sample at 1 00:15. The start is
        // cut to that exact time, not to a midnight.
        QTest::newRow("start cut to the first sample") << s << "3" << "0" << march(2, 0, 0) << march(2, 1, 0)
                                                       << march(1, 0, 15) << none << march(1, 0, 15) << march(2, 23, 59);
        QTest::newRow("end cut to the last sample") << s << "0" << "5" << march(29, 10, 0) << march(29, 11, 0)
                                                    << march(1, 0, 0) << none << march(29, 0, 0) << march(31, 23, 45);
        QTest::newRow("empty settings") << s << "" << "" << march(15, 10, 0) << march(15, 11, 0) << march(1, 0, 0)
                                        << none << march(1, 0, 0) << march(31, 23, 45);
        // With no marked sample, the start is the first posted sample and the end is whatever was
        // passed in, even if it is invalid.
        QTest::newRow("nothing marked, end as passed")
            << s << "3" << "0" << none << none << march(1, 0, 0) << march(20, 1, 2) << march(1, 0, 0) << march(20, 1, 2);
        QTest::newRow("nothing marked, empty end") << s << "3" << "0" << none << none << march(1, 0, 0) << none
                                                   << march(1, 0, 0) << none;
    }
    void window()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, edsStart);
        QFETCH(QString, edsEnd);
        QFETCH(QDateTime, firstMarked);
        QFETCH(QDateTime, lastMarked);
        QFETCH(QDateTime, firstPosted);
        QFETCH(QDateTime, endIn);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(f.sample("P1", firstPosted, "1"));
        // Every row has this as its latest sample, so an end cut to the last sample lands on 31
        // 23:45.
        QVERIFY(f.sample("P1", march(31, 23, 45), "1"));
        if (firstMarked.isValid()) {
            QVERIFY(f.sample("P1", firstMarked, "1", "1"));
            QVERIFY(f.sample("P2", lastMarked, "1", "1"));
        }
        f.ctx.settings.EDSStart = setting(edsStart);
        f.ctx.settings.EDSEnd = setting(edsEnd);
        QDateTime startOut, endOut = endIn;
        QVERIFY(ScreenEventData(f.ctx, startOut, endOut));
        QCOMPARE(startOut, start);
        QCOMPARE(endOut, end);
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    void onTheSnapshot()
    {
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec("INSERT INTO ANALYSIS_SAMPLE_BASE (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, EVENT_STATUS) "
                          "VALUES ('P1', ?, '1', '0'), ('P1', ?, '1', '1'), ('P1', ?, '1', '0')",
                          {march(1, 0, 0), march(15, 10, 0), march(31, 23, 45)}));
        f.ctx.settings.EDSStart = 2;
        f.ctx.settings.EDSEnd = 1;
        QString failure;
        SampleRoutineOptions quiet{&failure, "ANALYSIS_SAMPLE_BASE"};
        QDateTime start, end;
        // The window comes from the snapshot table: 2 days before 15 10:00 gives the 13th, and 1
        // day after gives 16 23:59.
        QVERIFY(ScreenEventData(f.ctx, start, end, quiet));
        QCOMPARE(start, march(13, 0, 0));
        QCOMPARE(end, march(16, 23, 59));
        // ANALYSIS_SAMPLES is empty here, so the call fails and the text goes into failure instead
        // of a dialog.
        QVERIFY(!ScreenEventData(f.ctx, start, end, SampleRoutineOptions{&failure, "ANALYSIS_SAMPLES"}));
        QCOMPARE(failure, QString("No samples have been posted."));
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    void withoutSamples()
    {
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QDateTime start = march(1, 0, 0), end = march(2, 0, 0);
        // Without options, the failure is shown as a dialog, and start and end keep the values
        // they were given.
        QVERIFY(!ScreenEventData(f.ctx, start, end));
        QCOMPARE(f.dialogs.entries().size(), 1);
        QCOMPARE(f.dialogs.entries().first().title, QString("Screen Event Data"));
        QCOMPARE(start, march(1, 0, 0));
        QCOMPARE(end, march(2, 0, 0));
    }
};

QTEST_MAIN(TestScreening)
#include "test_screening.moc"
