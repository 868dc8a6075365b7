/*
 * Data-driven Qt tests for CountPlannedRuns and PollingIntervalMessage. count_data builds entry
 * sets in three ways: from test::oneRunEntries as they are, through filled, or by blanking or
 * prompting one field. count then compares the planned run count with each row's number.
 * pollingInterval_data and pollingInterval do the same for the interval text and the message it
 * yields.
 */
#include "batch_manager/batch_entries.h"
#include "support/batch_fixture.h"

#include <QTest>

using namespace vestra;

namespace {

// Fills the lists of the one-run entries up to the given sizes, in order.
BatchEntries filled(int starts, int contaminants, int profiles)
{
    // Starts from the one-run entries and overwrites the first `starts`, `contaminants` and
    // `profiles` slots. `starts` may be at most 3, the size of startTexts.
    BatchEntries e = test::oneRunEntries();
    const QStringList startTexts = {QStringLiteral("03/07/2010 06:00 am"), QStringLiteral("03/07/2010 08:00 am"),
                                    QStringLiteral("03/07/2010 10:00 am")};
    for (int i = 0; i < starts; ++i)
        e.eventStarts[i] = startTexts[i];
    // Each contaminant C1, C2, … gets concentration 5 in the same slot.
    for (int i = 0; i < contaminants; ++i) {
        e.contaminants[i] = QStringLiteral("C%1").arg(i + 1);
        e.concentrations[i] = QStringLiteral("5");
    }
    for (int i = 0; i < profiles; ++i)
        e.profiles[i] = QStringLiteral("PAT%1").arg(i + 1);
    return e;
}

} // namespace

class TestRunCount : public QObject {
    Q_OBJECT

private slots:
    void count_data()
    {
        QTest::addColumn<BatchEntries>("entries");
        QTest::addColumn<int>("runs");

        // Dates and event starts hold their prompts and only the interval is set. With no required
        // field filled, no run is planned.
        BatchEntries opened; // the page as it opens
        opened.startDate = kDatePrompt;
        opened.endDate = kDatePrompt;
        opened.pollingInterval = QStringLiteral("2");
        opened.eventStarts = {kEventStartPrompt, kEventStartPrompt, kEventStartPrompt};
        QTest::newRow("page as opened") << opened << 0;
        QTest::newRow("only the required fields") << test::oneRunEntries() << 1;
        // The expected count is the product of the filled lists: 2 starts × 2 contaminants × 3
        // profiles = 12.
        QTest::newRow("two starts, two contaminants, three profiles") << filled(2, 2, 3) << 12;
        // 3 × 10 × 5 = 150. filled writes that many slots, so the lists hold at least 3, 10 and 5
        // entries.
        QTest::newRow("every list full") << filled(3, 10, 5) << 150;

        // Takes a pointer to a QString member and fills that field with three blanks. This shows
        // that a field of blanks counts as empty and plans no run.
        const auto without = [](QString BatchEntries::*field) {
            BatchEntries e = test::oneRunEntries();
            e.*field = QStringLiteral("   ");
            return e;
        };
        QTest::newRow("batch id blank") << without(&BatchEntries::batchId) << 0;
        QTest::newRow("location blank") << without(&BatchEntries::location) << 0;
        QTest::newRow("configuration blank") << without(&BatchEntries::configuration) << 0;
        BatchEntries e = test::oneRunEntries();
        e.concentrations[0].clear();
        QTest::newRow("concentration 1 blank") << e << 0;
        e = test::oneRunEntries();
        e.profiles[0].clear();
        QTest::newRow("event profile 1 blank") << e << 0;
        e = test::oneRunEntries();
        // The start-date prompt surrounded by blanks still counts as the prompt, so the blanks are
        // ignored before the comparison.
        e.startDate = QStringLiteral("  mm/dd/yyyy  ");
        QTest::newRow("start date prompt between blanks") << e << 0;
        e = test::oneRunEntries();
        e.eventStarts[0] = kEventStartPrompt;
        QTest::newRow("event start 1 prompt") << e << 0;

        // filled(1, 1, 1) alone plans 1 run. Contaminant 4 in slot 3, past empty slots 2 and 3,
        // makes 1 × 2 × 1 = 2.
        e = filled(1, 1, 1);
        e.contaminants[3] = QStringLiteral("HG");
        QTest::newRow("contaminant 4 after a gap counts") << e << 2;
        e = filled(1, 1, 1);
        e.contaminants[2] = QStringLiteral("HG");
        e.concentrations[2] = QStringLiteral("1");
        e.profiles[3] = QStringLiteral("PAT4");
        // Contaminants 1 and 3 and profiles 1 and 4 give 1 × 2 × 2 = 4. Empty slots between
        // entries neither count nor end the list.
        QTest::newRow("gaps in contaminants and profiles count") << e << 4;
        e = filled(1, 2, 1);
        e.concentrations[1].clear();
        // Even a contaminant with no concentration adds to the count: 1 × 2 × 1 = 2.
        QTest::newRow("contaminant 2 without concentration counts") << e << 2;
        e = filled(1, 1, 1);
        e.eventStarts[2] = QStringLiteral("03/07/2010 08:00 am");
        QTest::newRow("event start 3 after a blank 2 counts") << e << 2;
        e = filled(1, 1, 1);
        e.eventStarts[1] = QStringLiteral("MM/DD/YYYY HH:MM AM");
        // Only the prompt spelled exactly as kEventStartPrompt counts as empty. The upper-case
        // form is taken as a second start, giving 2.
        QTest::newRow("upper-case prompt counts as filled") << e << 2;
    }

    void count()
    {
        QFETCH(BatchEntries, entries);
        QFETCH(int, runs);
        // CountPlannedRuns' result is cast to int to match the int column.
        QCOMPARE(int(CountPlannedRuns(entries)), runs);
    }

    void pollingInterval_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An acceptable interval yields an empty message. "  9999  " passes even though it is
        // eight characters long, so the length limit ignores surrounding blanks.
        QTest::newRow("2") << "2" << "";
        QTest::newRow("9999 between blanks") << "  9999  " << "";
        QTest::newRow("exponent rounding to 0 passes here") << "1e-1" << "";
        // A text that is not a number gets the first sentence, which has no leading space. Every
        // later check adds its own sentence, starting with a space.
        QTest::newRow("empty") << "" << "Polling Interval must be a integer value greater than 0.";
        QTest::newRow("0") << "0" << " Polling Interval must be greater than 0";
        QTest::newRow("2.5") << "2.5" << " Polling Interval must be a whole number";
        // Several failures are joined in order. -1.5 fails both the greater-than-0 check and the
        // whole-number check.
        QTest::newRow("-1.5") << "-1.5"
                              << " Polling Interval must be greater than 0 Polling Interval must be a whole number";
        // 10000 is five characters long, so it breaks the length rule. "abcde" breaks both the
        // number rule and the length rule.
        QTest::newRow("10000") << "10000" << " Polling Interval must be less than 5 characters";
        QTest::newRow("five letters")
            << "abcde" << "Polling Interval must be a integer value greater than 0. Polling Interval must be less than 5 characters";
    }

    void pollingInterval()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(PollingIntervalMessage(text), message);
    }
};

QTEST_MAIN(TestRunCount)
#include "test_run_count.moc"
