/*
 * Qt Test suite for ValidateBatchEntries and ValidateEventStart, run against a seeded batch
 * library. The refusals test and the rows added by test::addEngineRows cover both SQLite and
 * PostgreSQL. Each case starts from test::oneRunEntries and changes one or two fields. The tests
 * check the returned bool, the text handed back through the QString out-parameter, how the event
 * start string is rewritten in place, and which dialogs the recorder saw. Refusal texts are
 * returned rather than shown, while an off-grid event start raises a Yes/No question.
 */
#include "batch_manager/batch_validation.h"
#include "support/batch_fixture.h"
#include "support/main_window_fixture.h"

#include <QTest>

using namespace vestra;

namespace {

// The exact question asked before an event start that is off the polling grid is moved to the next
// step.
const QString kMoveQuestion = QStringLiteral(
    "One of the specified Event Start Timestep does not match the polling interval, do you want the program to "
    "update it to the next time step?");

} // namespace

class TestBatchValidation : public QObject {
    Q_OBJECT

private slots:
    // The checks in their order, each with the text it hands back.
    void refusals_data()
    {
        // Each row breaks one thing in a copy of ok, in the order the checks run, and gives the
        // interval and the text expected back.
        QTest::addColumn<BatchEntries>("entries");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("message");

        const BatchEntries ok = test::oneRunEntries();
        QTest::newRow("interval 0") << ok << 0
                                    << "Polling Interval must be a numeric value greater than zero. Try again.";
        BatchEntries e = ok;
        e.endDate = kDatePrompt;
        QTest::newRow("end date prompt") << e << 2 << "Start and End Dates Required.  Try again.";
        e = ok;
        e.location = QStringLiteral(" ");
        QTest::newRow("location blank") << e << 2 << "At least one entry is required for each field.  Try again.";
        e = ok;
        e.contaminants[4] = QStringLiteral("HG");
        QTest::newRow("row 5 without concentration")
            << e << 2 << "Concentration required for each Contaminant ID entered.";
        e = ok;
        // 11:59 pm on 03/06 lies one minute before the start date of 03/07.
        e.eventStarts[0] = QStringLiteral("03/06/2010 11:59 pm");
        QTest::newRow("first start before the range")
            << e << 2 << "First Event Start Timestep must be within Basline Start and End date range.";
        e = ok;
        // The third start falls on 03/09 at midnight, past the end day of 03/08, while the second
        // start is still blank.
        e.eventStarts[2] = QStringLiteral("03/09/2010 12:00 am");
        QTest::newRow("third start after the range, second a prompt")
            << e << 2 << "Third Event Start Timestep must be within Basline Start and End date range.";
        e = ok;
        // The upper-case prompt is not taken as the prompt, so " 12:00 am" is appended and the
        // result fails to parse as a date.
        e.startDate = QStringLiteral("MM/DD/YYYY");
        QTest::newRow("upper-case start date prompt is no date")
            << e << 2
            << "\"MM/DD/YYYY 12:00 am\" is not a valid date. Verify Start/End Date and the Event Start Date are valid.";
        e = ok;
        // OLD is inserted by the refusals test itself before each check runs.
        e.batchId = QStringLiteral("OLD");
        QTest::newRow("batch id exists") << e << 2 << "Batch ID already exists.  Try again.";
        e = ok;
        e.location = QStringLiteral("South Plant");
        QTest::newRow("location without baseline")
            << e << 2 << "No sample data for this Location within the Start and End Date Range!";
        e = ok;
        e.location = QStringLiteral("Nowhere");
        QTest::newRow("unknown location")
            << e << 2 << "No sample data for this Location within the Start and End Date Range!";
        e = ok;
        // The day 03/09 has no baseline sample in the seeded data.
        e.startDate = QStringLiteral("03/09/2010");
        e.endDate = QStringLiteral("03/09/2010");
        e.eventStarts[0] = QStringLiteral("03/09/2010 06:00 am");
        QTest::newRow("no baseline in the days")
            << e << 2 << "No sample data for this Location within the Start and End Date Range!";
        e = ok;
        e.startDate = QStringLiteral("03/08/2010");
        e.eventStarts[0] = QStringLiteral("03/08/2010 11:59 pm");
        e.profiles[0] = QStringLiteral("PAT3");
        QTest::newRow("11:59 pm start with polling 1") << e << 1 << "Number of Steps in Pattern Exceeds End Date.";
        e = ok;
        e.startDate = QStringLiteral("03/08/2010");
        e.eventStarts[0] = QStringLiteral("03/08/2010 11:58 pm");
        e.profiles[0] = QStringLiteral("PAT3");
        // On a 7-minute grid counted from midnight, the last step of the day is 11:55 pm (7 × 205
        // = 1435 minutes). 11:58 pm would have to move to 12:02 am the next day, past the end
        // date.
        QTest::newRow("start after the last grid step") << e << 7 << "Number of Steps in Pattern Exceeds End Date.";
    }

    void refusals()
    {
        QFETCH(BatchEntries, entries);
        QFETCH(int, interval);
        QFETCH(QString, message);
        // Each row runs on both engines, and OPEN_BATCH_LIBRARY gives each pass a fresh library.
        for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            OPEN_BATCH_LIBRARY(lib, engine);
            // This batch row makes the "batch id exists" case fail.
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Analysis_Batches (Batch_ID) VALUES ('OLD')")));
            BatchEntries e = entries;
            QString text;
            QVERIFY(!ValidateBatchEntries(lib.ctx, e, qint16(interval), text));
            QCOMPARE(text, message);
            // Refusals come back only as text; no dialog may be shown.
            QCOMPARE(lib.dialogs.messages(), QStringList());
        }
    }

    void passesWithGapsAndOddProfiles_data() { test::addEngineRows(); }
    void passesWithGapsAndOddProfiles()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        BatchEntries e = test::oneRunEntries();
        // Event start equal to the start bound, a profile unknown to PATTERNS
        // (it needs no steps), and a third start after a blank second one that
        // only has to lie within the days.
        e.eventStarts = {QStringLiteral("03/07/2010 12:00 am"), QString(), QStringLiteral("03/08/2010 11:58 pm")};
        e.profiles[1] = QStringLiteral("NOSUCH");
        QString message;
        QVERIFY2(ValidateBatchEntries(lib.ctx, e, 2, message), qPrintable(message));
        QCOMPARE(lib.dialogs.messages(), QStringList());
        // 12:00 am is on the grid, so the start is left as typed.
        QCOMPARE(e.eventStarts[0], QStringLiteral("03/07/2010 12:00 am"));
    }

    // 12:03 am on a 5-minute grid: one question for the two profiles and the
    // two contaminant rows; Yes moves the start to 12:05 am.
    void offGridStartMovedOnYes_data() { test::addEngineRows(); }
    // 12:03 am moves to 12:05 am on a 5-minute grid. Although two profiles × two contaminant rows
    // are checked, only one question is asked.
    void offGridStartMovedOnYes()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        BatchEntries e = test::oneRunEntries();
        e.eventStarts[0] = QStringLiteral("03/07/2010 12:03 am");
        e.contaminants[1] = QStringLiteral("HG");
        e.concentrations[1] = QStringLiteral("1");
        e.profiles[1] = QStringLiteral("PAT2");
        lib.dialogs.answer(Answer::Yes);
        QString message;
        QVERIFY2(ValidateBatchEntries(lib.ctx, e, 5, message), qPrintable(message));
        QCOMPARE(e.eventStarts[0], QStringLiteral("03/07/2010 12:05 am"));
        QCOMPARE(lib.dialogs.entries().size(), 1);
        const auto& box = lib.dialogs.entries().first();
        QCOMPARE(box.text, kMoveQuestion);
        QCOMPARE(box.title, QStringLiteral("Start Time Auto Adjusting Permission"));
        QCOMPARE(box.buttons, Buttons::YesNo);
        QCOMPARE(box.icon, Icon::None);
    }

    // Answering No fails the check with an empty message and leaves the start untouched.
    void offGridStartKeptOnNo()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        BatchEntries e = test::oneRunEntries();
        e.eventStarts[0] = QStringLiteral("03/07/2010 12:03 am");
        lib.dialogs.answer(Answer::No);
        QString message;
        QVERIFY(!ValidateBatchEntries(lib.ctx, e, 5, message));
        QCOMPARE(message, QString());
        QCOMPARE(e.eventStarts[0], QStringLiteral("03/07/2010 12:03 am"));
    }

    // A start moved by an earlier combination stays moved when a later
    // combination fails.
    void movedStartKeptWhenLaterCheckFails()
    {
        // End equals start, so the range is one day. 06:01 am moves to 06:02 am on a 2-minute grid
        // and stays moved. The 11:57 pm start then fails the step count, and the two recorded
        // messages come from the two off-grid starts.
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        BatchEntries e = test::oneRunEntries();
        e.endDate = e.startDate;
        e.eventStarts = {QStringLiteral("03/07/2010 06:01 am"), QStringLiteral("03/07/2010 11:57 pm"), QString()};
        QString message;
        QVERIFY(!ValidateBatchEntries(lib.ctx, e, 2, message));
        QCOMPARE(message, QStringLiteral("Number of Steps in Pattern Exceeds End Date."));
        QCOMPARE(e.eventStarts[0], QStringLiteral("03/07/2010 06:02 am"));
        QCOMPARE(lib.dialogs.messages().size(), 2);
    }

    // The grid walk: how many steps follow a start, against the profile's
    // length (PAT1: 3 steps, one at full peak; PAT3: 1 step).
    void eventStartAgainstProfile_data()
    {
        // The range is fixed to 03/07/2010, 12:00 am to 11:59 pm.
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("after");
        // After 11:50 pm come 11:52, 11:54, 11:56 and 11:58, four steps for PAT1's three.
        QTest::newRow("four steps follow 11:50 pm on a 2-minute grid")
            << "03/07/2010 11:50 pm" << 2 << "PAT1" << "0" << true << "03/07/2010 11:50 pm";
        // Only 11:56 and 11:58 follow 11:54 pm, fewer than three.
        QTest::newRow("two steps follow 11:54 pm") << "03/07/2010 11:54 pm" << 2 << "PAT1" << "0" << false
                                                   << "03/07/2010 11:54 pm";
        // 11:53 pm moves to 11:54 pm, which then counts as a step along with 11:56 and 11:58,
        // giving three.
        QTest::newRow("a moved start counts itself") << "03/07/2010 11:53 pm" << 2 << "PAT1" << "0" << true
                                                     << "03/07/2010 11:54 pm";
        // An extension of 2 makes PAT1 need more steps than the four available after 11:50 pm.
        QTest::newRow("peak extension adds full-peak steps") << "03/07/2010 11:50 pm" << 2 << "PAT1" << "2" << false
                                                             << "03/07/2010 11:50 pm";
        QTest::newRow("date without a time is midnight") << "03/07/2010" << 2 << "PAT3" << "0" << true
                                                         << "03/07/2010";
        // On a 7-minute grid, 2:00 pm is 840 minutes, or 7 × 120, so 1:59 pm moves there and is
        // written with a leading zero.
        QTest::newRow("moved into the afternoon") << "03/07/2010 1:59 pm" << 7 << "PAT3" << "0" << true
                                                  << "03/07/2010 02:00 pm";
    }

    void eventStartAgainstProfile()
    {
        QFETCH(QString, start);
        QFETCH(int, interval);
        QFETCH(QString, pattern);
        QFETCH(QString, extension);
        QFETCH(bool, passes);
        QFETCH(QString, after);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QString eventStart = start;
        // The message is preset so that a passing call can be shown to leave it untouched.
        QString message = QStringLiteral("as passed");
        QCOMPARE(ValidateEventStart(lib.ctx, eventStart, QStringLiteral("03/07/2010 12:00 am"),
                                    QStringLiteral("03/07/2010 11:59 pm"), qint16(interval), pattern, extension,
                                    message),
                 passes);
        QCOMPARE(message, passes ? QStringLiteral("as passed") : QStringLiteral("Number of Steps in Pattern Exceeds End Date."));
        QCOMPARE(eventStart, after);
    }
};

QTEST_MAIN(TestBatchValidation)
#include "test_batch_validation.moc"
