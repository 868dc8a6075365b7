/*
 * Exercises PostEventData, which adds a contaminant event to posted baseline samples at one
 * location. Each test builds samples, a pattern profile (PATTERNS) and a reaction factor
 * (CONTAMINANTS) through the fixture, runs the event, and reads the samples back through
 * samplesOf. A step's X is the profile fraction times the concentration. The factor's value at
 * that X is added to the sample, and the changed sample gets event status 1. Failures must leave
 * every sample row as it was, and the tests check where each is reported: a box when interactive,
 * the status line and batch log in batch mode, or only a caller's string on the snapshot.
 */
#include "batch_execution/event_simulation.h"
#include "batch_execution/factor_expression.h"
#include "sample_fixture.h"

using namespace vestra;
using namespace vestra::test;

namespace {

// Samples of P1 and P2 (location L1) and P3 (location L2) every 15 minutes
// from 12:00 AM to 1:00 AM, each with the value given.
bool postQuarterHours(SampleFixture& f, const QString& value = QStringLiteral("7"))
{
    // Five steps 900 seconds apart give 12:00, 12:15, 12:30, 12:45 and 1:00; the first failing
    // insert stops the loop so that the caller's QVERIFY reports it.
    for (int step = 0; step < 5; ++step)
        for (const char* p : {"P1", "P2", "P3"})
            if (!f.sample(p, day7(0, 0).addSecs(step * 900), value))
                return false;
    return true;
}

bool addProfile(SampleFixture& f, const QString& id, const QStringList& fractions)
{
    // Step numbers are written 1, 2, 3 in list order, so {".5", "1"} gives step 1 the fraction .5
    // and step 2 the fraction 1.
    for (int i = 0; i < fractions.size(); ++i)
        if (!f.db.exec("INSERT INTO PATTERNS VALUES (?, ?, ?)", {id, QString::number(i + 1), fractions[i]}))
            return false;
    return true;
}

bool addFactor(SampleFixture& f, const QString& type, const QString& factor)
{
    // Every factor belongs to contaminant C1, the one each PostEventData call here names; the type
    // picks the parameters it reacts with, T1 for P1 and P2 and T2 for P3, as sampleValue's choice
    // shows.
    return f.db.exec("INSERT INTO CONTAMINANTS VALUES ('C1', ?, ?)", {type, factor});
}

// The samples of one parameter as "hh:mm ap value status".
QStringList samplesOf(SampleFixture& f, const QString& parameter)
{
    QStringList out;
    // Rows are '|'-separated: time in field 0, parameter in 1, value in 2, event status in 4;
    // field 3, the quality, is left out.
    for (const QString& row : f.rows())
        if (row.section('|', 1, 1) == parameter)
            out << row.section('|', 0, 0) + " " + row.section('|', 2, 2) + " " + row.section('|', 4, 4);
    return out;
}

// The batch-log header that a batch-mode run at 12:05 AM of pattern PAT, concentration 10 and peak
// extension 0 writes before anything else, one line per input.
const QStringList kHeader = {"Event Start: 03/07/2010 12:05 am", "Contaminant: C1", "Pattern: PAT", "Concentration: 10",
                             "Peak Ext: 0"};

} // namespace

class TestEventSimulation : public QObject {
    Q_OBJECT

private slots:
    // The profile's steps in the numeric order of their numbers, one per
    // posted time step from the first one at or after the event start.
    void threeStepEvent_data() { addEngineRows(); }
    void threeStepEvent()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(postQuarterHours(f));
        // Step numbers are given out of order and include '10', so the profile must be ordered as
        // numbers: 1 (.5), 2 (1), 10 (.25). Sorted as text, '10' would come before '2'.
        QVERIFY(f.db.exec("INSERT INTO PATTERNS VALUES ('PAT', '10', '.25'), ('PAT', '2', '1'), ('PAT', '1', '.5')"));
        QVERIFY(addFactor(f, "T1", "2*X"));
        // The event starts at 12:05, between posted steps, so step 1 lands on 12:15. With
        // concentration 10 and factor 2*X, step 1 adds 2*(.5*10) = 10, giving 17. Step 2 adds 20,
        // giving 27, and step 10 adds 5, giving 12.
        QVERIFY(PostEventData(f.ctx, "B1", "7", "L1", day7(0, 5), "PAT", "C1", "10", "0", false));
        const QStringList expected = {"12:00 am 7 0", "12:15 am 17 1", "12:30 am 27 1", "12:45 am 12 1", "01:00 am 7 0"};
        QCOMPARE(samplesOf(f, "P1"), expected);
        QCOMPARE(samplesOf(f, "P2"), expected);
        // P3 is at L2, so an event at L1 leaves it with status 0 at every step.
        QCOMPARE(samplesOf(f, "P3").join(','), QString("12:00 am 7 0,12:15 am 7 0,12:30 am 7 0,12:45 am 7 0,01:00 am 7 0"));
        // In batch mode a run that succeeds writes only the header to the log and leaves the
        // status line empty.
        QCOMPARE(f.batchLog(), kHeader.join("\r\n") + "\r\n");
        QCOMPARE(f.status.text(), QString());
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    // What one peak step does to one sample of 12:00 AM.
    void sampleValue_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("factor"); // empty: no contaminant row for the type
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<QString>("concentration");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // In each row X is the fraction times the concentration, and the factor's value is added
        // to the sample: 7 + 0.123456 rounds to 7.1235, 95 + 20 is held to 100, and 7 − 20 is
        // raised to 0.
        QTest::newRow("rounded to 4 decimals") << "P1" << "X" << "1" << "0.123456" << "7" << "7.1235";
        QTest::newRow("above the maximum") << "P1" << "2*X" << "1" << "10" << "95" << "100";
        QTest::newRow("exactly the maximum") << "P1" << "2*X" << "1" << "10" << "80" << "100";
        QTest::newRow("below the minimum") << "P1" << "-2*X" << "1" << "10" << "7" << "0";
        // Even P3's type caps 999990 + 20 at 999999.
        QTest::newRow("type without limits") << "P3" << "2*X" << "1" << "10" << "999990" << "999999";
        // A value that is not a number stays as it was, yet the sample is still marked with status
        // 1.
        QTest::newRow("not a number") << "P1" << "2*X" << "1" << "10" << "NA" << "NA";
        QTest::newRow("no reaction factor") << "P1" << "" << "1" << "10" << "7" << "7";
        // A fraction of 1.7 yields 17, the same as a fraction of 1: 7 + 10.
        QTest::newRow("fraction over the peak") << "P1" << "X" << "1.7" << "10" << "7" << "17";
        // With fraction 0, X is 0 and only the constant 3 is added: 7 + 3 = 10.
        QTest::newRow("fraction 0") << "P1" << "3+2*X" << "0" << "10" << "7" << "10";
        // X = 0.00001 adds 0.00002, which the four-decimal rounding drops.
        QTest::newRow("small X in exponent form") << "P1" << "2*X" << "0.00001" << "1" << "7" << "7";
        QTest::newRow("concentration with exponent") << "P1" << "X" << "1" << "1E-2" << "7" << "7.01";
    }
    void sampleValue()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, factor);
        QFETCH(QString, fraction);
        QFETCH(QString, concentration);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.sample(parameter, day7(0, 0), value));
        QVERIFY(f.sample(parameter, day7(0, 15), value));
        // A one-step profile, so only the 12:00 sample takes the event; the 12:15 one keeps its
        // value and status 0.
        QVERIFY(addProfile(f, "PAT", {fraction}));
        if (!factor.isEmpty())
            QVERIFY(addFactor(f, parameter == "P3" ? "T2" : "T1", factor));
        const QString location = parameter == "P3" ? "L2" : "L1";
        // The event starts on a posted step, so the single step lands on 12:00 itself.
        QVERIFY(PostEventData(f.ctx, "B1", "7", location, day7(0, 0), "PAT", "C1", concentration, "2.5", true));
        QCOMPARE(samplesOf(f, parameter), (QStringList{"12:00 am " + expected + " 1", "12:15 am " + value + " 0"}));
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    // A reaction factor that is not an arithmetic expression in X is refused
    // in a box, even in batch mode, before any sample changes.
    void refusedFactor_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::newRow("no X") << "5";
        QTest::newRow("function call") << "SQR(X)";
        QTest::newRow("stray character") << "2*X$";
        QTest::newRow("lone plus at the end") << "0.5*X+";
        QTest::newRow("X inside a word") << "2*MAX";
        // kMaxNesting + 1 leading minus signs, one level more than the parser takes.
        QTest::newRow("nested beyond the limit") << QString(FactorExpression::kMaxNesting + 1, u'-') + "2*X";
    }
    void refusedFactor()
    {
        QFETCH(QString, factor);
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(postQuarterHours(f));
        QVERIFY(addProfile(f, "PAT", {"1"}));
        QVERIFY(addFactor(f, "T1", factor));
        // Every sample row, compared after the refusal to show that nothing changed.
        const QStringList before = f.rows();
        QVERIFY(!PostEventData(f.ctx, "B1", "7", "L1", day7(0, 5), "PAT", "C1", "10", "0", false));
        // The box comes even though the run is in batch mode, and the batch log gets its header
        // but no error line.
        QCOMPARE(f.dialogs.messages(),
                 QStringList{"The Reaction Factor is not in the form of an expression.  An expression is required and "
                             "should contain an 'X' to represent (Percent Peak Concentration * Concentration)."});
        QCOMPARE(f.dialogs.entries().first().title, QString("Event Simulation"));
        QCOMPARE(f.rows(), before);
        QCOMPARE(f.status.text(), QString());
        QCOMPARE(f.batchLog(), kHeader.join("\r\n") + "\r\n");
    }

    // Each failure, interactive (a box) and in batch mode (status line and log
    // line after the header); the samples stay as they were.
    void failures_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("concentration");
        QTest::addColumn<QString>("peakExt");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("startHour");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("log");
        // One table of cases, each added twice by the loop below: once interactive, once in batch
        // mode.
        const struct {
            const char* name;
            const char* concentration;
            const char* peakExt;
            const char* pattern;
            int startHour;
            bool posted;
            const char* box;
            const char* status;
            const char* log;
        } cases[] = {
            {"concentration not a number", "abc", "0", "PAT", 0, true,
             "Contaminant Concentration for this Run is invalid!",
             "Contaminant Concentration for this Run is invalid.  Skipping Run: 7",
             "Contaminant Concentration for this Run is invalid!"},
            {"concentration empty", "", "0", "PAT", 0, true, "Contaminant Concentration for this Run is invalid!",
             "Contaminant Concentration for this Run is invalid.  Skipping Run: 7",
             "Contaminant Concentration for this Run is invalid!"},
            {"peak extension empty", "10", "", "PAT", 0, true, "Peak Extension for this Run is invalid!",
             "Peak Extension for this Run is invalid.  Skipping Run: 7",
             "Peak Extension for this Run is invalid.  Skipping Run: 7"},
            {"no samples", "10", "0", "PAT", 0, false, "Error inserting events.  No parameter baseline data!",
             "Error inserting events.  No parameter baseline data.",
             "Error inserting events.  No parameter baseline data!"},
            {"event after the samples", "10", "0", "PAT", 2, true,
             "Error inserting events.  Baseline data has not been posted!",
             "Error inserting events.  Baseline data has not been posted.",
             "Error inserting events.  Baseline data has not been posted!"},
            {"unknown profile", "10", "0", "NONE", 0, true, "Unable to locate Pattern ID!",
             "Unable to locate Pattern ID.", "Unable to locate Pattern ID!"},
            {"division by zero", "5", "0", "PAT", 0, true, "Error: Division by zero", "Division by zero",
             "Error: Division by zero"},
        };
        // Row names get ', interactive' or ', batch mode' so that the two rows of a case stay
        // distinct.
        for (bool interactive : {true, false})
            for (const auto& c : cases)
                QTest::newRow(qPrintable(QString(c.name) + (interactive ? ", interactive" : ", batch mode")))
                    << interactive << c.concentration << c.peakExt << c.pattern << c.startHour << c.posted << c.box
                    << c.status << c.log;
    }
    void failures()
    {
        QFETCH(bool, interactive);
        QFETCH(QString, concentration);
        QFETCH(QString, peakExt);
        QFETCH(QString, pattern);
        QFETCH(int, startHour);
        QFETCH(bool, posted);
        QFETCH(QString, box);
        QFETCH(QString, status);
        QFETCH(QString, log);
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        if (posted)
            QVERIFY(postQuarterHours(f));
        // Two steps of fraction 1. With concentration 5, X is 5 and X+1/(X-5) divides by zero,
        // which gives the 'division by zero' case; the other cases fail before the factor matters.
        QVERIFY(addProfile(f, "PAT", {"1", "1"}));
        QVERIFY(addFactor(f, "T1", "X+1/(X-5)"));
        const QStringList before = f.rows();
        // startHour 2 puts the event at 2:00 AM, after the last sample at 1:00 AM.
        QVERIFY(!PostEventData(f.ctx, "B1", "7", "L1", day7(startHour, 0), pattern, "C1", concentration, peakExt,
                               interactive));
        QCOMPARE(f.rows(), before);
        // Interactive failures show only a box titled Post Event Data, with no status text and no
        // batch log at all.
        if (interactive) {
            QCOMPARE(f.dialogs.messages(), QStringList{box});
            QCOMPARE(f.dialogs.entries().first().title, QString("Post Event Data"));
            QCOMPARE(f.status.text(), QString());
            QCOMPARE(f.batchLog(), QString());
        } else {
            QVERIFY(f.dialogs.entries().isEmpty());
            QCOMPARE(f.status.text(), status);
            // The header echoes the inputs as given, even empty or unknown ones, so it is rebuilt
            // here from this row's values instead of reusing kHeader.
            const QStringList header = {"Event Start: " + formatDate(day7(startHour, 0), DateMask::DateTimeAmPm),
                                        "Contaminant: C1", "Pattern: " + pattern, "Concentration: " + concentration,
                                        "Peak Ext: " + peakExt};
            QCOMPARE(f.batchLog(), (header + QStringList{log}).join("\r\n") + "\r\n");
        }
    }

    // In batch mode a read that ends early fails the run on the status line
    // and in the batch log, whichever read it is; no sample changes.
    void readCutShortFailsTheRun_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        // Each row count is below what that read returns for this fixture, so the read always ends
        // early.
        QTest::newRow("posted parameters") << "SELECT DISTINCT PARAMETER_ID FROM" << 1;
        QTest::newRow("reaction factor") << "SELECT C.REACTION_FACTOR" << 0;
        QTest::newRow("parameter type limits") << "SELECT T.MINIMUM_VALUE" << 0;
        QTest::newRow("event profile") << "SELECT PERCENT_PEAK_CONCENTRATION" << 1;
        QTest::newRow("samples, at the first row") << "SELECT S.PARAMETER_ID, S.TIME_STEP" << 0;
    }
    void readCutShortFailsTheRun()
    {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(postQuarterHours(f));
        QVERIFY(addProfile(f, "PAT", {".5", "1"}));
        QVERIFY(addFactor(f, "T1", "2*X"));
        const QStringList before = f.rows();
        {
            // The cut lasts only for this block, so the fixture's later reads of the rows are
            // whole.
            const CutReads cut(statement, rows);
            QVERIFY(!PostEventData(f.ctx, "B1", "7", "L1", day7(0, 5), "PAT", "C1", "10", "0", false));
        }
        QCOMPARE(f.rows(), before);
        QVERIFY(f.dialogs.entries().isEmpty());
        QCOMPARE(f.status.text(), kReadCutShortText);
        // The log carries the header and then the status text prefixed with 'Error: '.
        QCOMPARE(f.batchLog(), (kHeader + QStringList{"Error: " + kReadCutShortText}).join("\r\n") + "\r\n");
    }

    // The export component's run: on the snapshot, failures only in its text.
    void onTheSnapshot()
    {
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(postQuarterHours(f));
        // Copies the posted samples into the snapshot table that the quiet options name, so the
        // run has rows to change there.
        QVERIFY(f.db.exec("INSERT INTO ANALYSIS_SAMPLE_BASE (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, "
                          "EVENT_STATUS) SELECT PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS "
                          "FROM ANALYSIS_SAMPLES"));
        QVERIFY(addProfile(f, "PAT", {"1"}));
        QVERIFY(addFactor(f, "T1", "X"));
        const QStringList posted = f.rows();
        QString failure;
        // Failures go into `failure`, and the samples read and written are those of
        // ANALYSIS_SAMPLE_BASE.
        SampleRoutineOptions quiet{&failure, "ANALYSIS_SAMPLE_BASE"};
        QVERIFY(PostEventData(f.ctx, "B1", "7", "L1", day7(0, 5), "PAT", "C1", "10", "0", false, quiet));
        // Only the snapshot changed: 7 + X with X = 1*10 gives 17 at 12:15 for P1.
        QCOMPARE(f.rows(), posted);
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE").filter("12:15 am|P1"), QStringList{"12:15 am|P1|17|Normal|1"});
        QVERIFY(!PostEventData(f.ctx, "B1", "7", "L1", day7(0, 5), "NONE", "C1", "10", "0", false, quiet));
        QCOMPARE(failure, QString("Unable to locate Pattern ID!"));
        // A factor without X is refused here too, but reported only through the string.
        QVERIFY(f.db.exec("UPDATE CONTAMINANTS SET REACTION_FACTOR = '5'"));
        QVERIFY(!PostEventData(f.ctx, "B1", "7", "L1", day7(0, 5), "PAT", "C1", "10", "0", false, quiet));
        QVERIFY(failure.startsWith("The Reaction Factor is not in the form of an expression."));
        // None of the three runs, success or failure, shows a box or writes status text or a log
        // line.
        QVERIFY(f.dialogs.entries().isEmpty());
        QCOMPARE(f.status.text(), QString());
        QCOMPARE(f.batchLog(), QString());
    }

    // A profile that reaches the last posted time step or beyond: the steps
    // that found samples are applied, and the run is skipped all the same.
    void profileBeyondTheData_data()
    {
        QTest::addColumn<int>("steps");
        QTest::newRow("last step on the last sample") << 3;
        QTest::newRow("steps past the last sample") << 5;
    }
    void profileBeyondTheData()
    {
        QFETCH(int, steps);
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(postQuarterHours(f));
        // `steps` copies of fraction 1. From 12:30, three steps end exactly at 1:00 and five run
        // two steps past it.
        QVERIFY(addProfile(f, "PAT", QStringList(steps, "1")));
        QVERIFY(addFactor(f, "T1", "X"));
        // The run fails once the profile's last step meets or passes the end of the data, even if
        // that step found a sample.
        QVERIFY(!PostEventData(f.ctx, "B1", "7", "L1", day7(0, 30), "PAT", "C1", "10", "0", true));
        QCOMPARE(f.dialogs.messages(), QStringList{"Number of Steps in Pattern Exceeds End Date.  Skipping Run: 7"});
        // Samples before 12:30 are untouched; each applied step gives 7 + 10.
        QCOMPARE(samplesOf(f, "P1"),
                 (QStringList{"12:00 am 7 0", "12:15 am 7 0", "12:30 am 17 1", "12:45 am 17 1", "01:00 am 17 1"}));
    }
};

QTEST_MAIN(TestEventSimulation)
#include "test_event_simulation.moc"
