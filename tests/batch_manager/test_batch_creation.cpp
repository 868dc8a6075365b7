/*
 * Tests creating a batch with its runs through CreateBatchAndRuns, InsertRun and the
 * CreateBatchRunsCommand front end, each in a fresh library. addOldRuns seeds an 'OLD' batch with
 * chosen Run_IDs so that numbering can be checked. runDescription reads back a run's description
 * in the form number-event start-contaminant-concentration-profile-peak extension.
 * CreateBatchOptions supplies hooks: reloadBatchTrees is called after a success, failAtInsert
 * makes the nth insert fail, and whileNumbering runs while run numbers are being chosen. Several
 * tests run on both SQLite and PostgreSQL and check that a failure leaves no batch, no new runs
 * and no open transaction.
 */
#include "batch_manager/batch_creation.h"
#include "platform/mouse_pointer.h"
#include "support/batch_fixture.h"
#include "support/main_window_fixture.h"

#include <QTest>

using namespace vestra;

namespace {

// Two event starts x two contaminants x three profiles.
BatchEntries thirteenRuns()
{
    // Starts from test::oneRunEntries, whose first event start, contaminant and profile are
    // 03/07/2010 06:00 am, CN 5 and PAT1. Two event starts times two contaminants times three
    // profiles gives 12 event runs, and the baseline run makes 13.
    BatchEntries e = test::oneRunEntries();
    // Sets the start a day before the data. The test expects creation to move it to the 7th (see
    // the startDate check).
    e.startDate = QStringLiteral("03/06/2010"); // baseline data begin on the 7th
    // The doubled blank is kept as written in the run description, but the stored time is still
    // parsed as 08:00.
    e.eventStarts[1] = QStringLiteral("03/07/2010  08:00 am");
    e.contaminants[1] = QStringLiteral("HG ");
    // The concentration's blanks are trimmed to "2.5" in both the description and the stored
    // value, while the contaminant keeps its trailing blank.
    e.concentrations[1] = QStringLiteral("  2.5 ");
    e.profiles[1] = QStringLiteral("PAT2");
    e.profiles[2] = QStringLiteral("PAT3");
    return e;
}

// Inserts the 'OLD' batch, then one run per ID with description "<id>-Baseline". The && stops
// further inserts after the first failure. An empty list adds only the batch, which is enough for
// the "batch exists" refusal.
bool addOldRuns(Database& db, const QStringList& runIds)
{
    bool ok = db.exec(QStringLiteral("INSERT INTO Analysis_Batches (Batch_ID) VALUES ('OLD')"));
    for (const QString& id : runIds)
        ok = ok && db.exec(QStringLiteral("INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description) "
                                          "VALUES ('OLD', ?, ?)"),
                           {id, id + QStringLiteral("-Baseline")});
    return ok;
}

QString runDescription(Database& db, int runId)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT Run_Description FROM Analysis_Runs WHERE Run_ID=?"), {QString::number(runId)})
        || !q.next())
        return QStringLiteral("<none>");
    return q.text(0);
}

} // namespace

class TestBatchCreation : public QObject {
    Q_OBJECT

private slots:
    void thirteenRunsNumberedAfterTheHighest_data() { test::addEngineRows(); }
    void thirteenRunsNumberedAfterTheHighest()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        // With existing runs "9" and "10", comparing them as text would make "9" the highest. The
        // first new number, 11, shows that they are compared as numbers.
        QVERIFY(addOldRuns(lib.db, {QStringLiteral("9"), QStringLiteral("10")}));
        BatchEntries e = thirteenRuns();
        int reloads = 0;
        CreateBatchOptions options;
        // Counts reloads, so the test can check that the batch trees are reloaded exactly once
        // after success.
        options.reloadBatchTrees = [&] { ++reloads; };

        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, e, options)), 13);
        QCOMPARE(lib.dialogs.messages(), QStringList());
        QCOMPARE(reloads, 1);
        // The entries are taken by reference, and the start date is rewritten to the first day
        // that has data.
        QCOMPARE(e.startDate, QStringLiteral("03/07/2010"));

        const int n = 11; // after "9" and "10" compared as numbers
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs WHERE Batch_ID='B1'")), 13);
        // The baseline run takes the first free number and has no event start; its
        // Event_Start_Time_Step is NULL, as checked below.
        QCOMPARE(runDescription(lib.db, n), QStringLiteral("11-Baseline"));
        // Profiles vary fastest, then contaminants, then event starts. Traced: 12 to 14 are CN
        // with PAT1 to PAT3 at 06:00, 15 to 17 are HG at 06:00, and 18 to 23 repeat both at 08:00.
        // The last field is the peak extension, 0.
        QCOMPARE(runDescription(lib.db, n + 1), QStringLiteral("12-03/07/2010 06:00 am-CN-5-PAT1-0"));
        QCOMPARE(runDescription(lib.db, n + 3), QStringLiteral("14-03/07/2010 06:00 am-CN-5-PAT3-0"));
        QCOMPARE(runDescription(lib.db, n + 4), QStringLiteral("15-03/07/2010 06:00 am-HG -2.5-PAT1-0"));
        QCOMPARE(runDescription(lib.db, n + 12), QStringLiteral("23-03/07/2010  08:00 am-HG -2.5-PAT3-0"));
        // Thirteen runs from 11 end at 23, so 24 does not exist.
        QCOMPARE(runDescription(lib.db, n + 13), QStringLiteral("<none>"));

        Query run(lib.db);
        QVERIFY(run.exec(QStringLiteral("SELECT Event_Start_Time_Step, Contaminant_ID, Contaminant_Concentration, "
                                        "Pattern_ID, Peak_Extension FROM Analysis_Runs WHERE Run_ID='23'")));
        QVERIFY(run.next());
        QCOMPARE(run.dateTime(0), wallClockTime(QDate(2010, 3, 7), QTime(8, 0)));
        QCOMPARE(run.text(1), QStringLiteral("HG "));
        QCOMPARE(run.text(2), QStringLiteral("2.5"));
        QCOMPARE(run.text(3), QStringLiteral("PAT3"));
        QCOMPARE(run.text(4), QStringLiteral("0"));
        QVERIFY(run.exec(QStringLiteral("SELECT Event_Start_Time_Step FROM Analysis_Runs WHERE Run_ID='11'")));
        QVERIFY(run.next());
        QVERIFY(run.isNull(0));

        Query batch(lib.db);
        QVERIFY(batch.exec(QStringLiteral("SELECT Location_ID, Configuration_ID, Start_Date, End_Date, Polling_Rate "
                                          "FROM Analysis_Batches WHERE Batch_ID='B1'")));
        QVERIFY(batch.next());
        QCOMPARE(batch.text(0), QStringLiteral("L1"));
        QCOMPARE(batch.text(1), QStringLiteral("Setpoint Algorithm"));
        // The stored batch start is 00:10 on the 7th, not midnight as in AddBatchRow, and the end
        // is 23:59 on the 8th.
        QCOMPARE(batch.dateTime(2), wallClockTime(QDate(2010, 3, 7), QTime(0, 10)));
        QCOMPARE(batch.dateTime(3), wallClockTime(QDate(2010, 3, 8), QTime(23, 59)));
        QCOMPARE(batch.text(4), QStringLiteral("2"));
    }

    // How many runs creation makes: each list up to its first blank entry.
    void createdRuns_data()
    {
        // The run counts include the baseline run. Each list is read only up to its first blank
        // entry.
        QTest::addColumn<BatchEntries>("entries");
        QTest::addColumn<int>("runs");
        // One event start, one contaminant and one profile give one event run plus the baseline.
        QTest::newRow("one event run") << test::oneRunEntries() << 2;
        BatchEntries e = test::oneRunEntries();
        e.contaminants[2] = QStringLiteral("HG");
        e.concentrations[2] = QStringLiteral("1");
        QTest::newRow("contaminant after a blank row unused") << e << 2;
        e = test::oneRunEntries();
        e.eventStarts = {e.eventStarts[0], QString(), QStringLiteral("03/07/2010 08:00 am")};
        QTest::newRow("event start 3 after a blank 2 unused") << e << 2;
        e = test::oneRunEntries();
        // Event start 2 still holds the prompt, so a value in slot 3 is not reached; the prompt
        // counts as blank.
        e.eventStarts[2] = QStringLiteral("03/07/2010 08:00 am");
        QTest::newRow("event start 2 showing its prompt stops") << e << 2;
        e = test::oneRunEntries();
        e.profiles[2] = QStringLiteral("PAT3");
        QTest::newRow("profile after a blank profile unused") << e << 2;
        e = test::oneRunEntries();
        // Three event starts, ten contaminant rows and five profiles fill every slot: 3 × 10 × 5 =
        // 150 event runs, plus the baseline, is 151.
        e.eventStarts = {QStringLiteral("03/07/2010 06:00 am"), QStringLiteral("03/07/2010 07:00 am"),
                         QStringLiteral("03/07/2010 08:00 am")};
        for (int i = 0; i < 10; ++i) {
            e.contaminants[i] = QStringLiteral("C%1").arg(i);
            e.concentrations[i] = QStringLiteral("1");
        }
        for (int i = 0; i < 5; ++i)
            e.profiles[i] = QStringLiteral("PAT%1").arg(i + 1);
        QTest::newRow("every list full") << e << 151;
    }

    void createdRuns()
    {
        QFETCH(BatchEntries, entries);
        QFETCH(int, runs);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, entries)), runs);
        // An empty table: the baseline run is number 1; the numbers run on.
        QCOMPARE(runDescription(lib.db, 1), QStringLiteral("1-Baseline"));
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs")), runs);
        // The highest number equals the run count, so the numbers are contiguous from 1.
        QVERIFY(runDescription(lib.db, runs) != QStringLiteral("<none>"));
    }

    void refusals_data()
    {
        QTest::addColumn<BatchEntries>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        BatchEntries e = test::oneRunEntries();
        // A start date still showing kDatePrompt counts as not entered.
        e.startDate = kDatePrompt;
        QTest::newRow("start date prompt") << e << "Start and End Dates Required.  Try again." << "Invalid Entry";
        e = test::oneRunEntries();
        e.profiles[0].clear();
        QTest::newRow("profile 1 blank") << e << "At least one entry is required for each field.  Try again."
                                         << "Invalid Entry";
        e = test::oneRunEntries();
        // Row 10 is checked even though rows 2 to 9 are blank. This check looks at every row,
        // unlike the counting, which stops at the first blank.
        e.contaminants[9] = QStringLiteral("HG");
        QTest::newRow("row 10 without concentration")
            << e << "Concentration required for each Contaminant ID entered." << "Concentration Required";
        e = test::oneRunEntries();
        // 'OLD' already exists, because addOldRuns was called with an empty list.
        e.batchId = QStringLiteral("OLD");
        QTest::newRow("batch exists") << e << "Batch ID already exists.  Try again." << "Invalid Entry";
        e = test::oneRunEntries();
        e.location = QStringLiteral("South Plant");
        QTest::newRow("no baseline") << e << "No sample data for this Location within the batch Start and End Date range!"
                                     << "Invalid Entry";
    }

    void refusals()
    {
        QFETCH(BatchEntries, entries);
        QFETCH(QString, message);
        QFETCH(QString, title);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // Seeds only the 'OLD' batch. That is why the counts below expect one batch and no runs
        // after a refusal.
        QVERIFY(addOldRuns(lib.db, {}));
        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, entries)), 0);
        QCOMPARE(lib.dialogs.messages(), QStringList{message});
        QCOMPARE(lib.dialogs.entries().first().title, title);
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches")), 1);
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs")), 0);
    }

    // A failing insert leaves neither the batch nor any run, so the same
    // Batch ID can be created at the next attempt.
    void failedInsertLeavesNothing_data()
    {
        // failAt counts inserts from 1, so 1 is the baseline insert and 5 is the fourth event run.
        // The first message always comes from InsertRun, titled "Insert Run"; the second is the
        // summary, whose text tells baseline and event runs apart.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("failure");
        QTest::newRow("sqlite, fifth insert") << Engine::SQLite << 5 << "Error creating Run!";
        QTest::newRow("postgresql, fifth insert") << Engine::PostgreSQL << 5 << "Error creating Run!";
        QTest::newRow("postgresql, baseline insert") << Engine::PostgreSQL << 1 << "Error creating Baseline Run!";
    }

    void failedInsertLeavesNothing()
    {
        QFETCH(Engine, engine);
        QFETCH(int, failAt);
        QFETCH(QString, failure);
        OPEN_BATCH_LIBRARY(lib, engine);
        // Run "3" exists, so the baseline would be 4. The retry below proves that the failed
        // attempt used up no numbers.
        QVERIFY(addOldRuns(lib.db, {QStringLiteral("3")}));
        BatchEntries e = thirteenRuns();
        CreateBatchOptions options;
        options.failAtInsert = failAt;
        bool reloaded = false;
        options.reloadBatchTrees = [&] { reloaded = true; };
        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, e, options)), 0);
        QCOMPARE(lib.dialogs.entries().size(), 2);
        QCOMPARE(lib.dialogs.entries()[0].title, QStringLiteral("Insert Run"));
        QCOMPARE(lib.dialogs.entries()[1].text, failure);
        QCOMPARE(lib.dialogs.entries()[1].title, QStringLiteral("Create Batch & Runs"));
        QVERIFY(!reloaded);
        // The failure must roll back, not just stop. An open transaction would hold locks and keep
        // the partial rows.
        QVERIFY(!lib.db.inTransaction());
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches WHERE Batch_ID='B1'")), 0);
        // Only the seeded 'OLD' run is left.
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs")), 1);

        // Clears the recorded messages, then retries without options. The same Batch ID now
        // succeeds, which it could not do if the batch row had survived.
        lib.dialogs.clear();
        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, e)), 13);
        QCOMPARE(runDescription(lib.db, 4), QStringLiteral("4-Baseline"));
    }

    // While a creation numbers its runs, a second analyst's program cannot
    // write runs (and so cannot take the same numbers) until it commits.
    void numberingLocksOutOtherWriters_data() { test::addEngineRows(); }
    void numberingLocksOutOtherWriters()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(addOldRuns(lib.db, {QStringLiteral("1")}));
        Database other;
        QVERIFY2(test::openSecondConnection(other, lib.db), qPrintable(other.lastError().text));
        // Short lock waits make the blocked insert fail within 200 ms instead of waiting for the
        // creation to finish.
        QVERIFY(other.exec(engine == Engine::SQLite ? QStringLiteral("PRAGMA busy_timeout=200")
                                                    : QStringLiteral("SET lock_timeout TO 200")));
        const QString insert = QStringLiteral("INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description) "
                                              "VALUES ('OLD', '2', '2-Baseline')");
        bool otherWrote = true;
        CreateBatchOptions options;
        // Runs while creation is choosing run numbers. The other connection's insert of run '2'
        // must fail, because the creation holds a lock that shuts out other writers.
        options.whileNumbering = [&] { otherWrote = other.exec(insert); };
        BatchEntries e = test::oneRunEntries();
        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, e, options)), 2);
        QVERIFY(!otherWrote);
        // The creation took 2 and 3, the numbers after the seeded run '1'.
        QCOMPARE(runDescription(lib.db, 2), QStringLiteral("2-Baseline"));
        QCOMPARE(runDescription(lib.db, 3), QStringLiteral("3-03/07/2010 06:00 am-CN-5-PAT1-0"));
        // After the commit, the same insert fails again, now because number 2 is in use.
        QVERIFY(!other.exec(insert)); // its number is taken now
    }

    void nonNumericRunIdRefused()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // A non-numeric Run_ID anywhere in the table stops the whole creation, because no highest
        // number can be found. The message quotes the offending ID.
        QVERIFY(addOldRuns(lib.db, {QStringLiteral("7"), QStringLiteral("R8")}));
        BatchEntries e = test::oneRunEntries();
        QCOMPARE(int(CreateBatchAndRuns(lib.ctx, e)), 0);
        QCOMPARE(lib.dialogs.messages(), QStringList{QStringLiteral("Run ID \"R8\" is not a number.")});
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches WHERE Batch_ID='B1'")), 0);
    }

    void insertRunOnItsOwn_data() { test::addEngineRows(); }
    void insertRunOnItsOwn()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(addOldRuns(lib.db, {}));
        // The arguments are batch, run number, description, a baseline flag, then event start
        // text, contaminant, concentration, profile and peak extension. The event start text is
        // parsed into a timestamp.
        QVERIFY(InsertRun(lib.ctx, QStringLiteral("OLD"), 5, QStringLiteral("5-03/07/2010 01:30 pm-CN-5-PAT1-0"), false,
                          QStringLiteral("03/07/2010 01:30 pm"), QStringLiteral("CN"), QStringLiteral("5"),
                          QStringLiteral("PAT1"), QStringLiteral("0")));
        // InsertRun commits on its own, with no caller transaction left open.
        QVERIFY(!lib.db.inTransaction());
        Query q(lib.db);
        QVERIFY(q.exec(QStringLiteral("SELECT Event_Start_Time_Step FROM Analysis_Runs WHERE Run_ID='5'")));
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(0), wallClockTime(QDate(2010, 3, 7), QTime(13, 30)));

        // The same number again: the database refuses it, shown titled "Insert Run".
        QVERIFY(!InsertRun(lib.ctx, QStringLiteral("OLD"), 5, QStringLiteral("5-Baseline"), true, {}, {}, {}, {}, {}));
        QCOMPARE(lib.dialogs.entries().size(), 1);
        QCOMPARE(lib.dialogs.entries().first().title, QStringLiteral("Insert Run"));
        QVERIFY(!lib.db.inTransaction());
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs")), 1);
    }

    // The create command: its own checks, then validation and creation.
    void command_data()
    {
        // Each row sets the Batch ID and polling interval given to the command and expects one
        // message, its title, and the number of runs written.
        QTest::addColumn<QString>("batchId");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("runs");
        QTest::newRow("created") << "B1" << "2" << "Batch ID and Runs created." << "Batch Manager" << 2;
        // A Batch ID of blanks is refused first. The bad interval "abc" in the same row is never
        // reported.
        QTest::newRow("batch id of blanks") << "   " << "abc" << "Batch ID Required" << "Entry Required" << 0;
        // The expected text begins with a blank, exactly as shown.
        QTest::newRow("interval 2.5") << "B1" << "2.5" << " Polling Interval must be a whole number"
                                      << "Create Batch Runs" << 0;
        // "1e10" is accepted as a number but is too large, which gives "Overflow" titled "Batch
        // Manager".
        QTest::newRow("interval beyond 16 bits") << "B1" << "1e10" << "Overflow" << "Batch Manager" << 0;
        // 1e-1 rounds to 0, so it is refused as not greater than zero.
        QTest::newRow("interval rounding to 0")
            << "B1" << "1e-1" << "Polling Interval must be a numeric value greater than zero. Try again."
            << "Create Batch Runs" << 0;
        QTest::newRow("batch exists") << "OLD" << "2" << "Batch ID already exists.  Try again." << "Create Batch Runs"
                                      << 0;
    }

    void command()
    {
        QFETCH(QString, batchId);
        QFETCH(QString, interval);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, runs);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addOldRuns(lib.db, {}));
        BatchEntries e = test::oneRunEntries();
        e.batchId = batchId;
        e.pollingInterval = interval;
        // The command reports only through dialogs and the database, so nothing is returned to
        // check here.
        CreateBatchRunsCommand(lib.ctx, e);
        QCOMPARE(lib.dialogs.messages(), QStringList{message});
        QCOMPARE(lib.dialogs.entries().first().title, title);
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs")), runs);
        // The mouse pointer must be back to Default on every outcome, refusals included.
        QCOMPARE(currentMousePointer(), MousePointer::Default);
    }

    // 12:03 am on a 5-minute grid: asked once; Yes creates the runs at 12:05 am,
    // No creates nothing and shows nothing more.
    void commandMovesStartOntoGrid_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("yes");
        QTest::newRow("sqlite, yes") << Engine::SQLite << true;
        QTest::newRow("postgresql, yes") << Engine::PostgreSQL << true;
        QTest::newRow("sqlite, no") << Engine::SQLite << false;
    }

    void commandMovesStartOntoGrid()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, yes);
        OPEN_BATCH_LIBRARY(lib, engine);
        BatchEntries e = test::oneRunEntries();
        // On a 5-minute grid, 12:03 am is off the grid, and the next step is 12:05 am.
        e.pollingInterval = QStringLiteral("5");
        e.eventStarts[0] = QStringLiteral("03/07/2010 12:03 am");
        // Adding a second profile makes two event runs, 2 and 3, so the moved time can be checked
        // on run 3 as well as on run 2.
        e.profiles[1] = QStringLiteral("PAT2");
        // Presets the answer to the question, since recorded dialogs do not wait for a user.
        lib.dialogs.answer(yes ? Answer::Yes : Answer::No);
        CreateBatchRunsCommand(lib.ctx, e);
        const QStringList question{QStringLiteral(
            "One of the specified Event Start Timestep does not match the polling interval, do you want the program to "
            "update it to the next time step?")};
        // On No, only the question was shown, the entry is unchanged, and no batch was written.
        if (!yes) {
            QCOMPARE(lib.dialogs.messages(), question);
            QCOMPARE(e.eventStarts[0], QStringLiteral("03/07/2010 12:03 am"));
            QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches")), 0);
            return;
        }
        // On Yes, the entry itself is rewritten to 12:05 am before creation, and then the success
        // message follows the question.
        QCOMPARE(lib.dialogs.messages(), question + QStringList{QStringLiteral("Batch ID and Runs created.")});
        QCOMPARE(e.eventStarts[0], QStringLiteral("03/07/2010 12:05 am"));
        QCOMPARE(runDescription(lib.db, 2), QStringLiteral("2-03/07/2010 12:05 am-CN-5-PAT1-0"));
        Query q(lib.db);
        QVERIFY(q.exec(QStringLiteral("SELECT Event_Start_Time_Step FROM Analysis_Runs WHERE Run_ID='3'")));
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(0), wallClockTime(QDate(2010, 3, 7), QTime(0, 5)));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBatchCreation)
#include "test_batch_creation.moc"
