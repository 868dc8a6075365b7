/*
 * Tests ImportBatchRuns, the Batch-Run Import button of ImportAnalysisData, and the grid helper
 * gridTimeAtOrAfter. BatchRunFixture seeds one contaminant, pattern and location, and prefixes
 * kHeader to each set of CSV lines. Its definer callback inserts an ANALYSIS_BATCHES row only for
 * ids given a polling rate. Each test then checks the messages recorded by the dialog host, the
 * rows in ANALYSIS_RUNS and ANALYSIS_BATCHES, the row count the importer reports and its boolean
 * result. Most tests run once per database engine; some rows are SQLite only.
 */
#include "data_import/batch_run_import.h"
#include "data_import/import_dialogs.h"
#include "data_import/import_fixture.h"

#include <QPushButton>

using namespace vestra;

namespace {

// Column order every test line must follow; the fixture puts this header in front of the lines
// itself.
const QString kHeader =
    QStringLiteral("BATCH_ID,EVENT_START_TIME_STEP,CONTAMINANT_ID,CONTAMINANT_CONCENTRATION,EVENT_PROFILE");

// The library a batch-run file names, and a batch definer that inserts the
// batch the test has set up for an id (03/01/2008 to 03/02/2008, polling 15
// unless told otherwise) or, for an id it does not know, cancels.
struct BatchRunFixture {
    test::ImportFixture x;
    // An id missing here makes the definer return without inserting, which the importer reports as
    // "Batch ID does not exist!". An empty, zero or fractional value tests the polling checks.
    QHash<QString, QString> polling; // batch id -> POLLING_RATE written by the definer
    // Every id the importer asked the definer for, in call order; an id that already exists in
    // ANALYSIS_BATCHES is never asked for.
    QStringList defined;

    // Seeds only the reference rows the lines refer to: contaminant C1 is case-sensitive, so "c1"
    // fails; P1 has two steps; and L1 is the location the definer's batches use. The && chain
    // stops at the first failed exec and returns false, which OPEN_BATCH_RUNS turns into a failure
    // message.
    bool open(Engine engine)
    {
        if (!x.open(engine))
            return false;
        return x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES ('CL', 'CL')")
            && x.f.db.exec("INSERT INTO CONTAMINANTS VALUES ('C1', 'CL', '0.1*X')")
            && x.f.db.exec("INSERT INTO PATTERNS VALUES ('P1', '1', '1'), ('P1', '2', '0.5')")
            && x.f.db.exec("INSERT INTO LOCATIONS VALUES ('L1', 'NORTH', 1)");
    }

    DefineBatch definer()
    {
        // The lambda captures this, so the fixture must outlive any holder of the callback, such
        // as dialog.defineBatch.
        return [this](AppContext& ctx, const QString& batchId) {
            defined << batchId;
            if (!polling.contains(batchId))
                return;
            // The batch runs from 3/1/2008 12:00 AM to 3/2/2008 11:59 PM, the same end the
            // gridTimes rows pass directly.
            ctx.db().exec("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, START_DATE, END_DATE, "
                          "CONFIGURATION_ID, POLLING_RATE) VALUES (?, 'L1', ?, ?, 'CFG1', ?)",
                          {batchId, QDateTime(QDate(2008, 3, 1), QTime(0, 0)), QDateTime(QDate(2008, 3, 2), QTime(23, 59)),
                           polling.value(batchId)});
        };
    }

    bool import(const QStringList& lines, int& rowCount)
    {
        // rowCount and cancelFlag are reset before each call, so one fixture can import several
        // times, as existingAndBlankIds does.
        rowCount = 0;
        x.f.ctx.cancelFlag = false;
        return ImportBatchRuns(x.f.ctx, x.host, x.csv(QStringList{kHeader} + lines), rowCount, definer());
    }

    QStringList runs()
    {
        // Sorting by length and then by text orders the numeric text ids as numbers, so "999"
        // comes before "1234"; each entry reads RUN_ID:BATCH_ID:RUN_DESCRIPTION.
        return x.rows("SELECT RUN_ID || ':' || BATCH_ID || ':' || RUN_DESCRIPTION FROM ANALYSIS_RUNS "
                      "ORDER BY LENGTH(RUN_ID), RUN_ID");
    }
    QStringList batches() { return x.rows("SELECT BATCH_ID FROM ANALYSIS_BATCHES ORDER BY BATCH_ID"); }
    QDateTime eventStart(const QString& runId)
    {
        Query q(x.f.db);
        q.exec("SELECT EVENT_START_TIME_STEP FROM ANALYSIS_RUNS WHERE RUN_ID = ?", {runId});
        // A missing run gives a null QDateTime, so a comparison fails instead of reading a
        // nonexistent row.
        return q.next() ? q.dateTime(0) : QDateTime();
    }
};

// QVERIFY2 returns from the calling test function on failure, so the macro must be used directly
// inside a test slot.
#define OPEN_BATCH_RUNS(b, engine) QVERIFY2((b).open(engine), qPrintable((b).x.f.failure()))

// Wall-clock time on a day of March 2008; seconds default to zero.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return wallClockTime(QDate(2008, 3, day), QTime(hour, minute, second));
}

} // namespace

class TestBatchRunImport : public QObject {
    Q_OBJECT

private slots:
    void newBatchThroughTheDialog_data() { test::addEngineRows(); }
    // The OLD runs 999 and 1234 show that new run ids continue after the numerically highest id,
    // at 1235. The lines "b1" and "B1" go to one batch: the definer is asked once, for "B1". The
    // three runs are one baseline plus one run per line, and PEAK_EXTENSION stays null on all five
    // rows.
    void newBatchThroughTheDialog()
    {
        QFETCH(Engine, engine);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, engine);
        QVERIFY(b.x.f.db.exec("INSERT INTO ANALYSIS_BATCHES (BATCH_ID) VALUES ('OLD')"));
        QVERIFY(b.x.f.db.exec("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID) VALUES ('OLD', '999'), ('OLD', '1234')"));
        int refreshes = 0;
        b.x.f.ctx.refreshBatchTrees = [&refreshes] { ++refreshes; };
        b.polling["B1"] = "15";
        ImportAnalysisData dialog(b.x.f.ctx, b.x.f.menu.get());
        dialog.defineBatch = b.definer();
        b.x.f.dialogs.reply(b.x.csv({kHeader, "b1,3/1/2008 6:00 AM,C1,10,P1", "B1,3/1/2008 9:00 AM,C1,2.5,P1"}));
        dialog.ImportBatchRunsButton->click();
        QCOMPARE(b.defined, QStringList{"B1"});
        QCOMPARE(b.x.messages(), QStringList{"3 Runs added, including Baseline Runs."});
        QCOMPARE(b.x.f.dialogs.entries().last().title, QStringLiteral("Batch-Run Import"));
        // mid(2) skips the two OLD runs, which sort first.
        QCOMPARE(b.runs().mid(2), (QStringList{"1235:B1:1235-Baseline", "1236:B1:1236-3/1/2008 6:00 AM-C1-10-P1",
                                               "1237:B1:1237-3/1/2008 9:00 AM-C1-2.5-P1"}));
        QCOMPARE(b.eventStart("1236"), at(1, 6, 0));
        QCOMPARE(test::scalar(b.x.f.db, "SELECT COUNT(*) FROM ANALYSIS_RUNS WHERE PEAK_EXTENSION IS NULL"), 5);
        QCOMPARE(refreshes, 2); // at the importer's exit, and the dialog's before its box
    }

    void existingAndBlankIds_data() { test::addEngineRows(); }
    // An existing batch is skipped line by line, with one message per line, no definer call and no
    // rows. A space in the id instead aborts the whole import with false and a box that has no
    // icon.
    void existingAndBlankIds()
    {
        QFETCH(Engine, engine);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, engine);
        QVERIFY(b.x.f.db.exec("INSERT INTO ANALYSIS_BATCHES (BATCH_ID) VALUES ('B1')"));
        int rows = 0;
        QVERIFY(b.import({"B1,3/1/2008 6:00 AM,C1,10,P1", "B1,3/1/2008 7:00 AM,C1,10,P1"}, rows));
        QCOMPARE(b.x.messages(), (QStringList{"Batch ID already exists.  Skipping Batch.",
                                              "Batch ID already exists.  Skipping Batch."}));
        QCOMPARE(rows, 0);
        QVERIFY(b.defined.isEmpty());

        b.x.f.dialogs.clear();
        QVERIFY(!b.import({"BATCH 1,3/1/2008 6:00 AM,C1,10,P1"}, rows));
        QCOMPARE(b.x.messages(), QStringList{"There is space in the Batch ID. Import Aborted"});
        QCOMPARE(b.x.f.dialogs.entries().last().icon, Icon::None);
    }

    void dateOnlyStart_data() { test::addEngineRows(); }
    // Queued answers: Ok for B1's midnight prompt and Cancel for B2's. Ok stores 12:00 AM and
    // writes that time into the description. Cancel skips B2 with a second message and leaves no
    // B2 batch row. Only B1's baseline and event count toward rows.
    void dateOnlyStart()
    {
        QFETCH(Engine, engine);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, engine);
        b.polling["B1"] = "15";
        b.polling["B2"] = "15";
        b.x.f.dialogs.answer(Answer::Ok);
        b.x.f.dialogs.answer(Answer::Cancel);
        int rows = 0;
        QVERIFY(b.import({"B1,3/1/2008,C1,10,P1", "B2,3/1/2008,C1,10,P1"}, rows));
        QCOMPARE(b.x.messages(), (QStringList{"Missing time in Event Start Timestep. Default to midnight?",
                                              "Missing time in Event Start Timestep. Default to midnight?",
                                              "Invalid Date/Time format. Skipping Batch B2"}));
        QCOMPARE(b.runs(), (QStringList{"1:B1:1-Baseline", "2:B1:2-3/1/2008 12:00 AM-C1-10-P1"}));
        QCOMPARE(b.eventStart("2"), at(1, 0, 0));
        QCOMPARE(b.batches(), QStringList{"B1"});
        QCOMPARE(rows, 2);
    }

    // For each engine: the start text, the expected snapping message, the start as written in the
    // run description, and the stored time. A snapped start is described in the zero-padded
    // lowercase form, with seconds only when the input had them. A start before the first day
    // moves to 12:00 AM of that day. 11:50 PM on 3/2 has no later grid time before the 11:59 PM
    // end, so it is kept unchanged with no message. An on-grid 24-hour time also passes unchanged.
    void gridAlignment_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("described");
        QTest::addColumn<QDateTime>("stored");
        for (const Engine engine : test::engines()) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: off the grid", e)
                << engine << "3/1/2008 7:05 AM"
                << "Event Start Time Step: 3/1/2008 7:05 AM is not compatible with the Batch: B1, polling interval.  "
                   "Changing to: 03/01/2008 07:15 am"
                << "03/01/2008 07:15 am" << at(1, 7, 15);
            QTest::addRow("%s: with seconds", e)
                << engine << "3/1/2008 7:05:30 AM"
                << "Event Start Time Step: 3/1/2008 7:05:30 AM is not compatible with the Batch: B1, polling "
                   "interval.  Changing to: 03/01/2008 07:15:00 am"
                << "03/01/2008 07:15:00 am" << at(1, 7, 15);
            QTest::addRow("%s: before the start day", e)
                << engine << "2/29/2008 11:00 PM"
                << "Event Start Time Step: 2/29/2008 11:00 PM is not compatible with the Batch: B1, polling "
                   "interval.  Changing to: 3/1/2008 12:00 AM"
                << "03/01/2008 12:00 am" << at(1, 0, 0);
            QTest::addRow("%s: on the grid", e) << engine << "3/1/2008 7:15 AM" << "" << "3/1/2008 7:15 AM"
                                                << at(1, 7, 15);
            QTest::addRow("%s: after the last grid time", e) << engine << "3/2/2008 11:50 PM" << ""
                                                             << "3/2/2008 11:50 PM" << at(2, 23, 50);
            QTest::addRow("%s: 24-hour time", e) << engine << "3/1/2008 13:30" << "" << "3/1/2008 13:30"
                                                 << at(1, 13, 30);
        }
    }
    void gridAlignment()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QFETCH(QString, described);
        QFETCH(QDateTime, stored);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, engine);
        b.polling["B1"] = "15";
        int rows = 0;
        QVERIFY(b.import({"B1," + start + ",C1,10,P1"}, rows));
        QCOMPARE(b.x.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Index 1 is the event run, after the baseline run 1.
        QCOMPARE(b.runs().value(1), "2:B1:2-" + described + "-C1-10-P1");
        QCOMPARE(b.eventStart("2"), stored);
    }

    // The "seconds past a step" row shows a step counts only when the time matches it to the
    // second: 7:15:01 goes to 7:30. "after the end" yields no value because the next step, 12:00
    // AM on 3/3, falls past the 11:59 PM end.
    void gridTimes_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("grid");
        QTest::newRow("next step") << at(1, 7, 5) << 15 << at(1, 7, 15);
        QTest::newRow("on a step") << at(1, 7, 15) << 15 << at(1, 7, 15);
        QTest::newRow("seconds past a step") << at(1, 7, 15, 1) << 15 << at(1, 7, 30);
        QTest::newRow("odd interval") << at(2, 0, 1) << 7 << at(2, 0, 2); // 1441 minutes -> 206 * 7 = 1442
        QTest::newRow("before the first day") << at(1, 0, 0).addDays(-3) << 15 << at(1, 0, 0);
        QTest::newRow("after the end") << at(2, 23, 50) << 15 << QDateTime();
    }
    void gridTimes()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, interval);
        QFETCH(QDateTime, grid);
        const auto found = gridTimeAtOrAfter(start, QDate(2008, 3, 1), at(2, 23, 59), interval);
        // value_or turns the empty optional into a null QDateTime so it can be compared with the
        // "after the end" row.
        QCOMPARE(found.value_or(QDateTime()), grid);
    }

    // The grid counts polling steps on the wall clock from 12:00 AM of the
    // batch's first day, across the clock changes of New York and London.
    void gridTimesAcrossClockChange_data()
    {
        // Worked with the 45-minute step: starting 11/1, 11/2 3:10 AM is 1440 + 190 = 1630
        // wall-clock minutes, and the next multiple of 45 is 1665 = 37 × 45, which is 3:45 AM. In
        // London spring, 11:50 PM on 3/30 is 2870 minutes, and the next step, 2880 = 64 × 45, is
        // midnight on 3/31.
        QTest::addColumn<QDate>("startDay");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("grid");
        const auto t = [](int month, int day, int hour, int minute) {
            return wallClockTime(QDate(2008, month, day), QTime(hour, minute));
        };
        QTest::newRow("New York autumn, on a step") << QDate(2008, 11, 1) << t(11, 3, 0, 0) << t(11, 3, 0, 0);
        QTest::newRow("New York autumn, between steps") << QDate(2008, 11, 1) << t(11, 2, 3, 10) << t(11, 2, 3, 45);
        QTest::newRow("London autumn") << QDate(2008, 10, 25) << t(10, 27, 0, 0) << t(10, 27, 0, 0);
        QTest::newRow("New York spring") << QDate(2008, 3, 8) << t(3, 10, 0, 0) << t(3, 10, 0, 0);
        QTest::newRow("London spring") << QDate(2008, 3, 29) << t(3, 30, 23, 50) << t(3, 31, 0, 0);
    }
    void gridTimesAcrossClockChange()
    {
        QFETCH(QDate, startDay);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, grid);
        // The end is four days after the first day, so every expected grid time lies inside the
        // window.
        const auto found = gridTimeAtOrAfter(start, startDay, wallClockTime(startDay.addDays(4)), 45);
        QCOMPARE(found.value_or(QDateTime()), grid);
    }

    // Each row is one line for B1 and the single message it should raise; an empty message means
    // the line is accepted. Zero concentration passes, but negative values and non-numbers fail
    // with different texts. Year 0000, an impossible day and a start after the batch's end date
    // each reject the batch.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("concentration 0 passes") << "B1,3/1/2008 6:00 AM,C1,0,P1" << "";
        QTest::newRow("negative concentration") << "B1,3/1/2008 6:00 AM,C1,-1,P1"
                                                << "Contaminant Concentration must be a positive numeric value.  "
                                                   "Skipping Batch: B1";
        QTest::newRow("concentration not a number") << "B1,3/1/2008 6:00 AM,C1,abc,P1"
                                                    << "Contaminant Concentration must be a numeric value.  Skipping "
                                                       "Batch: B1";
        QTest::newRow("contaminant in another case") << "B1,3/1/2008 6:00 AM,c1,1,P1"
                                                     << "Contamination ID: c1 does not exist. Contaminant IDs are "
                                                        "case-sensitive.  Skipping Batch: B1";
        QTest::newRow("not a date") << "B1,3/41/2008 6:00 AM,C1,1,P1"
                                    << "Event Start Timestep must be a valid date/time.  Skipping Batch: B1";
        QTest::newRow("year 0000") << "B1,1/1/0000 12:00 AM,C1,1,P1"
                                   << "Event Start Timestep must be a valid date/time.  Skipping Batch: B1";
        QTest::newRow("past the end") << "B1,3/3/2008 6:00 AM,C1,1,P1"
                                      << "Event Start Time Step: 3/3/2008 6:00 AM is past the Batch end date.  No "
                                         "time to apply event profile.  Skipping Batch: B1";
    }
    // A rejected line is only a skip, so import still returns true. It leaves no B1 batch row and
    // no runs. An accepted line yields a baseline and an event run.
    void lineChecks()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, Engine::SQLite);
        b.polling["B1"] = "15";
        int rows = 0;
        QVERIFY(b.import({line}, rows));
        QCOMPARE(b.x.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(rows, message.isEmpty() ? 2 : 0);
        QCOMPARE(b.batches(), message.isEmpty() ? QStringList{"B1"} : QStringList{});
    }

    void pollingRefused_data()
    {
        QTest::addColumn<QString>("polling");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Polling Interval must be a integer value greater than 0. Skipping Batch";
        QTest::newRow("zero") << "0" << "Polling Interval must be greater than 0. Skipping Batch";
        QTest::newRow("fraction") << "1.5" << "Polling Interval must be a whole number. Skipping Batch";
    }
    // Two B1 lines raise only one polling message. The refused batch's lines add no runs, so the 2
    // rows come from B2 alone.
    void pollingRefused()
    {
        QFETCH(QString, polling);
        QFETCH(QString, message);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, Engine::SQLite);
        b.polling["B1"] = polling;
        b.polling["B2"] = "15";
        int rows = 0;
        QVERIFY(b.import({"B1,3/1/2008 6:00 AM,C1,1,P1", "B1,3/1/2008 7:00 AM,C1,1,P1", "B2,3/1/2008 6:00 AM,C1,1,P1"},
                         rows));
        QCOMPARE(b.x.messages(), QStringList{message});
        QCOMPARE(b.batches(), (QStringList{"B1", "B2"})); // the refused batch keeps its row
        QCOMPARE(rows, 2);
    }

    void droppedBatches_data() { test::addEngineRows(); }
    void droppedBatches()
    {
        QFETCH(Engine, engine);
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, engine);
        for (const char* id : {"B1", "B2", "B3"})
            b.polling[id] = "15";
        int rows = 0;
        // B1 fails on its third line; B2 is imported; B1's lines after B2's add nothing; B3 is defined by
        // no one (the definer cancels B4) and the last batch, B5, is dropped with no line after it.
        QVERIFY(b.import({"B1,3/1/2008 6:00 AM,C1,1,P1", "B1,3/1/2008 7:00 AM,C1,1,P1", "B1,3/1/2008 8:00 AM,C1,1,PX",
                          "B1,3/1/2008 9:00 AM,C1,1,P1", "B2,3/1/2008 6:00 AM,C1,1,P1", "B1,3/1/2008 10:00 AM,C1,1,P1",
                          "B4,3/1/2008 6:00 AM,C1,1,P1", "B4,3/1/2008 7:00 AM,C1,1,P1", "B3,3/1/2008 6:00 AM,C1,x,P1",
                          "B3,3/1/2008 7:00 AM,C1,1,P1"},
                         rows));
        // One message per dropped batch: B1's missing profile, B4 with no definition, and B3's bad
        // concentration. Later lines of a dropped batch, including B1's line after B2, raise
        // nothing.
        QCOMPARE(b.x.messages(),
                 (QStringList{"Event Profile does not exist: PX.  Event Profiles are case-sensitive.  Import Canceled.",
                              "Batch ID does not exist!  Skipping Batch.",
                              "Contaminant Concentration must be a numeric value.  Skipping Batch: B3"}));
        // Each id is asked for once, even when its lines reappear after another batch.
        QCOMPARE(b.defined, (QStringList{"B1", "B2", "B4", "B3"}));
        QCOMPARE(b.batches(), QStringList{"B2"});
        // B2's runs start at 4 because B1's discarded runs used ids 1 to 3, and those ids are not
        // reused.
        QCOMPARE(b.runs(), (QStringList{"4:B2:4-Baseline", "5:B2:5-3/1/2008 6:00 AM-C1-1-P1"}));
        QCOMPARE(rows, 2);
    }

    void acceptedBatchComesBack()
    {
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, Engine::SQLite);
        b.polling["B1"] = "15";
        b.polling["B2"] = "60";
        int rows = 0;
        QVERIFY(b.import({"B1,3/1/2008 7:15 AM,C1,1,P1", "B2,3/1/2008 8:00 AM,C1,1,P1", "B1,3/1/2008 7:20 AM,C1,1,P1"},
                         rows));
        // B1's late line keeps B1's 15-minute grid, not the 60 minutes of the batch read last.
        QCOMPARE(b.x.messages(), QStringList{"Event Start Time Step: 3/1/2008 7:20 AM is not compatible with the Batch: "
                                             "B1, polling interval.  Changing to: 03/01/2008 07:30 am"});
        // Run ids follow line order, and the returning B1 line adds run 5 to B1 without a second
        // baseline; rows counts the runs of both batches.
        QCOMPARE(b.runs(), (QStringList{"1:B1:1-Baseline", "2:B1:2-3/1/2008 7:15 AM-C1-1-P1", "3:B2:3-Baseline",
                                        "4:B2:4-3/1/2008 8:00 AM-C1-1-P1", "5:B1:5-03/01/2008 07:30 am-C1-1-P1"}));
        QCOMPARE(rows, 5);
    }

    void cancelStopsAfterTheNextEventRun()
    {
        BatchRunFixture b;
        OPEN_BATCH_RUNS(b, Engine::SQLite);
        b.polling["B1"] = "15";
        // The host requests cancellation at its second step. Of the eight lines, only four runs
        // are written and kept, matching the reported count. Import returns false and cancelFlag
        // stays set.
        b.x.host.cancelAtStep = 2;
        QStringList lines;
        for (int hour = 1; hour <= 8; ++hour)
            lines << QStringLiteral("B1,3/1/2008 %1:00 AM,C1,1,P1").arg(hour);
        int rows = 0;
        QVERIFY(!b.import(lines, rows));
        QVERIFY(b.x.f.ctx.cancelFlag);
        QCOMPARE(rows, 4);
        QCOMPARE(b.runs().size(), 4);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBatchRunImport)
#include "test_batch_run_import.moc"
