/*
 * Tests the analysis and setpoint sensitivity CSV reports and the sweep, comparison and run-lookup
 * helpers they use. Each test builds archived runs for one database engine through ReportFixture,
 * queues the save dialog's reply with the report path, runs AnalysisReportingExport or
 * SetpointSensitivityExport and then reads the written file back, finding rows by their label.
 * baseline() writes batch B1 with baseline run 1, simulated() adds the parameters, contaminant and
 * event runs an event analysis reads, and report() and value() wrap the export call and the row
 * lookup. The failure tests check that a stopped export shows its one message and leaves an
 * existing file untouched.
 */
#include "performance_analysis/performance_report.h"
#include "performance_analysis/report_sweep.h"
#include "performance_analysis/run_lists.h"
#include "platform/event_yield.h"
#include "report_fixture.h"
#include "support/window_statements.h"
#include "support/write_limit.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace vestra;
using test::ReportFixture;
using test::steps;

namespace {

// Midnight start of every archived run; step times are offsets from it.
const QDateTime kDay(QDate(2010, 3, 7), QTime(0, 0));

// Rows named "<engine>:<case>" for every engine; fill adds the case columns.
template <typename Fill>
void engineCases(Fill fill)
{
    // Each row name is prefixed with the engine's name and a colon so rows from different engines
    // stay distinct.
    for (Engine e : test::engines())
        fill(e, test::engineName(e) + QLatin1Char(':'));
}

// Settings whose sweep is the one value t.
void sweepOnly(AppContext& ctx, double t)
{
    // Equal minimum and maximum leave a one-value sweep; the increment only has to be positive,
    // since Sweep::of rejects zero.
    ctx.settings.ThresholdMinimum = t;
    ctx.settings.ThresholdMaximum = t;
    ctx.settings.ThresholdIncrement = 0.1;
}

// One baseline run "1" of batch B1 (polling rate) with the steps.
bool baseline(ReportFixture& fx, const QList<test::Step>& list, const QString& pollingRate = QStringLiteral("15"))
{
    // Steps are archived 15 minutes apart whatever polling rate the batch is given; the chain
    // stops at the first failed insert.
    return fx.batch(QStringLiteral("B1"), pollingRate) && fx.run(QStringLiteral("B1"), QStringLiteral("1"))
        && fx.archive(QStringLiteral("B1"), QStringLiteral("1"), kDay, 15, list);
}

// basic 6 writes the summary layout and 7 or 2 the full one (48 against 131 lines in
// fullLayoutWithDefaults); trigger 6 gives the Trigger Accuracy row a value, as triggerAccuracy
// and fullLayoutWithDefaults show.
bool report(ReportFixture& fx, const QStringList& sim = {}, int trigger = 7, int basic = 7)
{
    // The reply is queued before the export so its save dialog returns the fixture's path.
    fx.dialogs.reply(fx.path);
    return AnalysisReportingExport(fx.ctx, fx.progress, {QStringLiteral("1")}, sim, trigger, basic);
}

QString value(const ReportFixture& fx, const char* label)
{
    // Everything after the first comma, so a multi-column row comes back with its commas; a
    // missing row's "<missing>" has no second field and gives an empty string.
    return fx.row(QString::fromLatin1(label)).section(QLatin1Char(','), 1);
}

// An event run: its six archived steps from the baseline's first time step,
// the event starting at the second and lasting three polling intervals (15
// minutes); the EDS indicator and related parameters per step.
struct EventRunSpec {
    QString id;
    QString words;
    // Per-step values: indicators gives one character to each step and related one list entry,
    // empty where either runs out, as the loop in simulated() pads them.
    QString contaminant = QStringLiteral("CN");
    QString indicators = QStringLiteral("000000");
    QStringList related = {};
};

// Baseline run "1" of batch B1 (level 0.1 all along unless words say else)
// and the event runs, with parameter types A, B and C at L1 of which CN
// reacts on A and B.
bool simulated(ReportFixture& fx, const QList<EventRunSpec>& runs,
               const QString& baselineWords = QStringLiteral("N0 N0 N0 N0 N0 N0"),
               const QString& pollingRate = QStringLiteral("15"), int eventMinutes = 15)
{
    bool ok = baseline(fx, steps(baselineWords), pollingRate) && fx.pattern(QStringLiteral("PAT"), 3);
    // Each type gets parameter P_<type> at L1, a CN contaminant row whose third column is X for A
    // and B and null for C, and one baseline sample at the event's start step.
    for (const char* type : {"A", "B", "C"}) {
        const QString t = QString::fromLatin1(type);
        ok = ok
            && fx.db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_TYPE_ID) VALUES (?, ?)"),
                          {QStringLiteral("P_") + t, t})
            && fx.db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', ?)"), {QStringLiteral("P_") + t})
            && fx.db.exec(QStringLiteral("INSERT INTO CONTAMINANTS VALUES ('CN', ?, ?)"),
                          {t, t == QLatin1String("C") ? QString() : QStringLiteral("X")})
            && fx.db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) "
                                         "VALUES (?, ?, '1')"),
                          {QStringLiteral("P_") + t, kDay.addSecs(15 * 60)});
    }
    for (const EventRunSpec& r : runs) {
        QList<test::Step> list = steps(r.words);
        // mid() and value() return empty past their ends, so short indicator strings or related
        // lists leave later steps blank.
        for (int i = 0; i < list.size(); ++i) {
            list[i].indicator = r.indicators.mid(i, 1);
            list[i].related = r.related.value(i);
        }
        // Every event run starts at kDay + 15 minutes, the baseline's second step, while its own
        // steps are archived eventMinutes apart from kDay; with 5 minutes most of them fall
        // between baseline steps.
        ok = ok && fx.run(QStringLiteral("B1"), r.id, kDay.addSecs(15 * 60), QStringLiteral("PAT"), r.contaminant)
            && fx.archive(QStringLiteral("B1"), r.id, kDay, eventMinutes, list);
    }
    return ok;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT

private slots:
    void sweep_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("increment");
        QTest::addColumn<QString>("values");
        QTest::newRow("defaults") << 0.0 << 1.0 << 0.1 << "0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1";
        // Value counts follow the rows: (0.995 - 0) / 0.1 = 9.95 gives eleven values, the last, 1,
        // above the maximum, while (0.25 - 0) / 0.1 = 2.5 gives three, the row name's rounding to
        // even.
        QTest::newRow("maximum 0.995 takes an eleventh value") << 0.0 << 0.995 << 0.1
                                                               << "0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1";
        QTest::newRow("maximum 0.25: N rounds to even") << 0.0 << 0.25 << 0.1 << "0,0.1,0.2";
        QTest::newRow("setpoints") << 5.0 << 7.0 << 1.0 << "5,6,7";
    }
    void sweep()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, increment);
        QFETCH(QString, values);
        const Sweep s = Sweep::of(minimum, maximum, increment);
        QStringList texts;
        for (double t : s.values)
            texts << reportNumber(t);
        QCOMPARE(texts.join(QLatin1Char(',')), values);
        // Indices run from 0, so the last one is count - 1.
        QCOMPARE(s.index.last(), s.count - 1);
    }

    void sweepThatCannotBeSizedIsTheCallersFailure()
    {
        // A zero increment, a maximum below the minimum and a sweep of 10000 / 0.1 steps all throw
        // ReportFailure rather than returning.
        QVERIFY_THROWS_EXCEPTION(ReportFailure, Sweep::of(0, 1, 0));
        QVERIFY_THROWS_EXCEPTION(ReportFailure, Sweep::of(1, 0, 0.1));
        QVERIFY_THROWS_EXCEPTION(ReportFailure, Sweep::of(0, 10000, 0.1));
    }

    void setpointCompare()
    {
        // The third argument picks the direction: true tests first <= second and false first >=
        // second, matching SetpointOperator; equal values pass either way.
        QVERIFY(SetpointCompare(6, 6, true) && SetpointCompare(6, 6, false));
        QVERIFY(SetpointCompare(5, 6, true) && !SetpointCompare(5, 6, false));
        QCOMPARE(SetpointOperator(true), QStringLiteral("<="));
        QCOMPARE(SetpointOperator(false), QStringLiteral(">="));
    }

    void fullLayoutWithDefaults_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("basic");
        QTest::addColumn<int>("lines");
        engineCases([](Engine e, const QString& n) {
            // Basic 2, a Cancel to the summary question, writes the same 131-line full layout as
            // 7; 6 writes the 48-line summary.
            QTest::newRow(qPrintable(n + "full")) << e << 7 << 131;
            QTest::newRow(qPrintable(n + "Cancel to the summary question: full")) << e << 2 << 131;
            QTest::newRow(qPrintable(n + "summary")) << e << 6 << 48;
        });
    }
    void fullLayoutWithDefaults()
    {
        QFETCH(Engine, engine);
        QFETCH(int, basic);
        QFETCH(int, lines);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(baseline(fx, steps("N0 A0 N0 N0")));
        QVERIFY(report(fx, {}, 6, basic));
        QCOMPARE(fx.lines().size(), lines);
        QCOMPARE(fx.lines().first(), QStringLiteral("Number of Simulated Event Runs in Analysis,0"));
        QCOMPARE(fx.row("DISCRIMINATION THRESHOLD"),
                 QStringLiteral("DISCRIMINATION THRESHOLD,0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1"));
        QCOMPARE(fx.row("Polling Interval"), QStringLiteral("Polling Interval, 15"));
        // With no event runs the simulated-event rows carry their label and no values.
        QCOMPARE(fx.row("Percent of Simulated Events Detected"), QStringLiteral("Percent of Simulated Events Detected"));
        QCOMPARE(fx.row("Median Time to Detect for All Events - User-Identified and Simulated Events (timesteps)"),
                 QStringLiteral("Median Time to Detect for All Events - User-Identified and Simulated Events "
                                "(timesteps)"));
        // 11 is the default sweep's value count, seen in the DISCRIMINATION THRESHOLD row.
        QCOMPARE(fx.progress.maximum(), 12.0f * 11);
        QVERIFY(fx.progress.shown());
        // The summary layout puts a blank line at 22 before the overall section and drops Trigger
        // Accuracy; the full one starts that section at 14.
        if (basic == 6) {
            QCOMPARE(fx.lines()[22], QString());
            QCOMPARE(fx.lines()[23], QStringLiteral("******************** OVERALL EDS PERFORMANCE ********************"));
            QVERIFY(!fx.lines().contains(QStringLiteral("Trigger Accuracy,0")));
        } else {
            QCOMPARE(fx.lines()[108], QStringLiteral("Trigger Accuracy,0"));
            QCOMPARE(fx.lines()[14], QStringLiteral("******************** OVERALL EDS PERFORMANCE ********************"));
            QCOMPARE(fx.lines().last(),
                     QStringLiteral("Maximum Percent of Event Timesteps the EDS Alerts On for All Simulated Events"));
        }
        QCOMPARE(fx.dialogs.entries().last().title, kProgramTitle);
        QVERIFY(fx.dialogs.messages().last().startsWith(QStringLiteral("export Complete on ")));
        // A finished export records the report's folder as the log output folder.
        QCOMPARE(fx.ctx.logOutputFolder, fx.dir->path());
    }

    void normalData_data()
    {
        QTest::addColumn<Engine>("engine");
        engineCases([](Engine e, const QString& n) { QTest::newRow(qPrintable(n + "levels 0.3 and 0.35")) << e; });
    }
    void normalData()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Five status-0 steps, one null status and one status-1 step at level 0.9.
        QList<test::Step> list = {{0.3, "0"}, {0.35, "0"}, {0.1, "0"}, {0.1, ""}, {0.1, "0"}, {0.1, "0"}, {0.9, "1"}};
        QVERIFY(baseline(fx, list));
        QVERIFY(report(fx));
        // Alerting means level >= threshold, counted over the six normal steps including the null
        // one: 6 at 0 and 0.1, the levels 0.3 and 0.35 at 0.2 and 0.3, none from 0.4.
        QCOMPARE(fx.row("Number of False Positive Timesteps - EDS incorrectly Alerting for normal timestep"),
                 QStringLiteral("Number of False Positive Timesteps - EDS incorrectly Alerting for normal timestep,"
                                "6,6,2,2,0,0,0,0,0,0,0"));
        // Field 4 is the 0.3 column: 2 of 6 normal steps alerting, 33.3333%.
        QCOMPARE(fx.lines()[39].section(QLatin1Char(','), 4, 4), QStringLiteral("33.3333%"));
        QCOMPARE(fx.row("Number of Timesteps Identified as Normal by User in Uploaded Data"),
                 QStringLiteral("Number of Timesteps Identified as Normal by User in Uploaded Data,6"));
        // The null status is a normal step but no alert level of normal data.
        QCOMPARE(fx.row("Minimum Alert Level on Normal Timesteps"),
                 QStringLiteral("Minimum Alert Level on Normal Timesteps,0.1"));
        QCOMPARE(fx.row("Median Alert Level on Normal Timesteps"),
                 QStringLiteral("Median Alert Level on Normal Timesteps,0.1"));
        // The status-0 levels 0.3, 0.35, 0.1, 0.1, 0.1 have mean 0.19 and squared deviations
        // summing to 0.062; divided by n - 1 = 4 and rooted that is 0.1245, shown as 0.12.
        QCOMPARE(fx.row("Standard Deviation of Alert Level on Normal Timesteps"),
                 QStringLiteral("Standard Deviation of Alert Level on Normal Timesteps,0.12"));
        // One user event, one alert level: no spread.
        QCOMPARE(fx.row("Standard Deviation Alert Level for User-Identified Events"),
                 QStringLiteral("Standard Deviation Alert Level for User-Identified Events,NA"));
        QCOMPARE(fx.row("Average Alert Level for User-Identified Events"),
                 QStringLiteral("Average Alert Level for User-Identified Events,0.9"));
    }

    void alerts_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("alarmBuffer");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("pollingRate");
        QTest::addColumn<QStringList>("expected"); // invalid, bad alerts, valid, bad steps, alerting bad, frequency, average length
        engineCases([](Engine e, const QString& n) {
            // With a 0.5 sweep only A steps (0.9) alert. The frequency column matches status-0
            // steps divided by invalid alerts in every row: 6/1, 9/1, 5/2 = 2.5 and 4/1, and NA
            // where there is no invalid alert.
            QTest::newRow(qPrintable(n + "worked example")) << e << 1 << "N0 A0 A1 N1 N0 A-1 N-1 A0 N0 N0" << "15"
                                                           << QStringList{"1", "1", "0", "2", "1", "6", "2"};
            // Buffer 2 bridges the two normal steps between the alerts at 2 and 5, so steps 1 to 5
            // make one alert five long.
            QTest::newRow(qPrintable(n + "buffer 2: one alert of 5")) << e << 2 << "N0 A0 A0 N0 N0 A0 N0 N0 N0" << "15"
                                                                      << QStringList{"1", "0", "0", "0", "0", "9", "5"};
            QTest::newRow(qPrintable(n + "buffer 0")) << e << 0 << "N0 A0 N0 A0 N0" << "15"
                                                      << QStringList{"2", "0", "0", "0", "0", "2.5", "1"};
            QTest::newRow(qPrintable(n + "status 2 alerting does not hang")) << e << 1 << "N0 A2 N0 A1 N0 N0" << "15"
                                                                              << QStringList{"0", "0", "1", "0", "0", "NA", "NA"};
            QTest::newRow(qPrintable(n + "no polling grid")) << e << 0 << "N0 A0 A0 N0 A1" << "0"
                                                             << QStringList{"1", "0", "1", "0", "0", "4", "2"};
        });
    }
    void alerts()
    {
        QFETCH(Engine, engine);
        QFETCH(int, alarmBuffer);
        QFETCH(QString, words);
        QFETCH(QString, pollingRate);
        QFETCH(QStringList, expected);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(baseline(fx, steps(words), pollingRate));
        sweepOnly(fx.ctx, 0.5);
        fx.ctx.settings.AlarmBuffer = qint16(alarmBuffer);
        QVERIFY(report(fx));
        const auto value = [&](const char* label) { return fx.row(QString::fromLatin1(label)).section(',', 1); };
        QCOMPARE(value("Number of Invalid Alerts"), expected[0]);
        // Rows about bad data show NA when no step has status -1, and the valid-alert row shows NA
        // when no word contains a 1.
        QCOMPARE(value("Number of Alerts on Bad Quality Data"), expected[3] == "0" ? QStringLiteral("NA") : expected[1]);
        QCOMPARE(value("Number of Alerts on Abnormal Data (Valid Alerts)"),
                 words.contains(QLatin1String("1")) ? expected[2] : QStringLiteral("NA"));
        QCOMPARE(value("Number of Timesteps Identified as Bad Data by User in Uploaded Data"), expected[3]);
        QCOMPARE(value("Number of Timesteps with Bad Quality Data that the EDS Alerts on"),
                 expected[3] == "0" ? QStringLiteral("NA") : expected[4]);
        QCOMPARE(value("Invalid Alert Frequency (average number of timesteps between Invalid Alerts)"), expected[5]);
        QCOMPARE(value("Average Invalid Alert Length (timesteps)"), expected[6]);
    }

    void userEvents_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("words");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QStringList>("expected"); // TP, FN, min, Q1, median, Q3, max, average, average percent
        engineCases([](Engine e, const QString& n) {
            // Here the events detect at steps 0 and 2 and two are missed: Q1 = 0 + 0.75 × (2 - 0)
            // = 1.5, the higher quartiles fall on misses and print ND, the average is (0 + 2) / 2
            // = 1 and the average percent (100% + 33.33%) / 2 = 66.67%.
            QTest::newRow(qPrintable(n + "0, 2, missed, missed at the run's end"))
                << e << "N0 A1 N0 N1 N1 A1 N0 N1 N0 N1" << 0.1
                << QStringList{"2", "2", "0", "1.5", "ND", "ND", "ND", "1", "66.67%"};
            QTest::newRow(qPrintable(n + "0 and missed")) << e << "N0 A1 N0 N1" << 0.1
                                                          << QStringList{"1", "1", "0", "250000", "500000", "ND", "ND",
                                                                         "0", "100%"};
            // RequiredRatio is the share of an event's steps that must alert: one of three
            // (33.33%) clears 0.1 but not 0.5.
            QTest::newRow(qPrintable(n + "1 of 3 alerting at 0.1")) << e << "N0 N1 A1 N1" << 0.1
                                                                    << QStringList{"1", "0", "1", "1", "1", "1", "1",
                                                                                   "1", "33.33%"};
            QTest::newRow(qPrintable(n + "1 of 3 alerting at 0.5")) << e << "N0 N1 A1 N1" << 0.5
                                                                    << QStringList{"0", "1", "ND", "ND", "ND", "ND",
                                                                                   "ND", "ND", "0%"};
        });
    }
    void userEvents()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, words);
        QFETCH(double, ratio);
        QFETCH(QStringList, expected);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(baseline(fx, steps(words)));
        sweepOnly(fx.ctx, 0.5);
        fx.ctx.settings.RequiredRatio = ratio;
        QVERIFY(report(fx));
        const auto value = [&](const char* label) { return fx.row(QString::fromLatin1(label)).section(',', 1); };
        const QStringList actual = {
            value("Number of User-Identified Events Detected (True Positives)"),
            value("Number of User-Identified Events Not Detected (False Negatives)"),
            value("Minimum Time to Detect for All User-Identified Events (timesteps)"),
            value("First Quartile Time to Detect for All User-Identified Events (timesteps)"),
            value("Median Time to Detect for All User-Identified Events (timesteps)"),
            value("Third Quartile Time to Detect for All User-Identified Events (timesteps)"),
            value("Maximum Time to Detect for All User-Identified Events (timesteps)"),
            value("Average Time to Detect for Detected User-Identified Events (timesteps)"),
            value("Average Percent of Event Timesteps the EDS Alerts On for Detected User-Identified Events"),
        };
        QCOMPARE(actual, expected);
        QCOMPARE(value("Number of Detected Timesteps in User-Identified Events"),
                 QString::number(words.count(QLatin1String("A1"))));
    }

    void simulatedEvents_data() { test::addEngineRows(); }
    void simulatedEvents()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Detection times are 1, 2 and 3 steps into the event and run 5 never alerts inside it, so
        // Q1 = 1 + 0.75 × 1 = 1.75, the median 2.5 and the detected average 2; each run has four
        // event steps, 16 in all.
        QVERIFY(simulated(fx, {{"2", "N0 N1 A1 A1 A1 N0"},
                               {"3", "N0 N1 N1 A1 A1 N0"},
                               {"4", "N0 N1 N1 N1 A1 N0"},
                               {"5", "N0 N1 N1 N1 N1 A0"}}));
        sweepOnly(fx.ctx, 0.5);
        QVERIFY(report(fx, {"2", "3", "4", "5"}));
        QCOMPARE(fx.lines().first(), QStringLiteral("Number of Simulated Event Runs in Analysis,4"));
        QCOMPARE(value(fx, "Number of True Positives - Simulated Events Detected"), QStringLiteral("3"));
        QCOMPARE(value(fx, "Number of False Negatives - Simulated Events Not Detected"), QStringLiteral("1"));
        QCOMPARE(value(fx, "Percent of Simulated Events Detected"), QStringLiteral("75%"));
        QCOMPARE(value(fx, "Minimum Time to Detect for All Simulated Events (timesteps)"), QStringLiteral("1"));
        QCOMPARE(value(fx, "First Quartile Time to Detect for All Simulated Events (timesteps)"), QStringLiteral("1.75"));
        QCOMPARE(value(fx, "Median Time to Detect for All Simulated Events (timesteps)"), QStringLiteral("2.5"));
        QCOMPARE(value(fx, "Third Time to Detect for All Simulated Events (timesteps)"), QStringLiteral("250002.25"));
        QCOMPARE(value(fx, "Maximum Time to Detect for All Simulated Events (timesteps)"), QStringLiteral("ND"));
        QCOMPARE(value(fx, "Average Time to Detect for Detected Simulated Events (timesteps)"), QStringLiteral("2"));
        QCOMPARE(value(fx, "Number of Simulated Events"), QStringLiteral("4"));
        QCOMPARE(value(fx, "Total Number of Timesteps in Simulated Events"), QStringLiteral("16"));
        // Multiplier 0: the alert test takes p alone, the net response is p - b.
        QCOMPARE(value(fx, "Average Net Response for Simulated Events"), QStringLiteral("0.3"));
        // With baseline 0.1 throughout, runs 2, 3 and 4 give net 0.8 on 3, 2 and 1 event steps and
        // 0 elsewhere: 4.8 / 16 = 0.3.
        QCOMPARE(value(fx, "Maximum Net Response for Simulated Events"), QStringLiteral("0.8"));
        QCOMPARE(value(fx, "Minimum Net Response for Simulated Events"), QStringLiteral("0"));
        QCOMPARE(fx.progress.maximum(), 33.0f * (5 + 1));
        // The range is sized ahead for more steps than these runs take: a
        // written report still ends on a full bar.
        QCOMPARE(fx.progress.value(), fx.progress.maximum());
    }

    void eventWindow_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("pollingRate");
        QTest::addColumn<int>("eventMinutes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("eventSteps");
        engineCases([](Engine e, const QString& n) {
            // Of the run's five status-1 steps only four are counted, from the start step to three
            // 15-minute intervals after it.
            QTest::newRow(qPrintable(n + "three polling intervals")) << e << "15" << 15 << "" << "4";
            QTest::newRow(qPrintable(n + "no polling grid: four rows")) << e << "0" << 15 << "" << "4";
            // Steps 5 minutes apart leave event steps with no baseline result at the same time,
            // and the export stops with this message.
            QTest::newRow(qPrintable(n + "no baseline result at the step")) << e << "15" << 5
                << "No results for baseline data archived for this Run." << "";
        });
    }
    void eventWindow()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, pollingRate);
        QFETCH(int, eventMinutes);
        QFETCH(QString, message);
        QFETCH(QString, eventSteps);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(simulated(fx, {{"2", "N0 N1 A1 A1 A1 A1 N0"}}, QStringLiteral("N0 N0 N0 N0 N0 N0"), pollingRate,
                          eventMinutes));
        sweepOnly(fx.ctx, 0.5);
        // The export returns false exactly when a message is expected; then that message is all
        // that was shown.
        QCOMPARE(report(fx, {"2"}), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(fx.dialogs.messages(), QStringList{message});
            return;
        }
        QCOMPARE(value(fx, "Total Number of Timesteps in Simulated Events"), eventSteps);
        QCOMPARE(value(fx, "Minimum Time to Detect for All Simulated Events (timesteps)"), QStringLiteral("1"));
    }

    void netResponseTest_data() { test::addEngineRows(); }
    void netResponseTest()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Baseline 0.9 under an event level of 0.9: with the net response on,
        // 0.9 - 0.9 is below 0.5 and the step does not alert.
        QVERIFY(simulated(fx, {{"2", "N0 A1 A1 A1 A1 N0"}}, QStringLiteral("N0 A0 A0 A0 A0 N0")));
        fx.ctx.settings.ThresholdMultiplier = 1;
        sweepOnly(fx.ctx, 0.5);
        QVERIFY(report(fx, {"2"}));
        QCOMPARE(value(fx, "Number of True Positives - Simulated Events Detected"), QStringLiteral("0"));
        // Multiplier 1 turns the net response on; every event step is 0.9 against a 0.9 baseline,
        // so the median is 0.
        QCOMPARE(value(fx, "Use Net Response for Contamination Event Analysis"), QStringLiteral("yes"));
        QCOMPARE(value(fx, "Median Net Response for Simulated Events"), QStringLiteral("0"));
    }

    void triggerAccuracy_data() { test::addEngineRows(); }
    void triggerAccuracy()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Runs 3 and 4 are the edge cases their comments name; of the three runs only run 2 adds
        // to the accuracy.
        fx.ctx.settings.RequiredRatio = 0.25;
        const QStringList aThenAC = {"", "A", "A,C"};
        QVERIFY(simulated(fx, {{"2", "N0 A1 A1 A1 A1 N0", "CN", "011000", aThenAC},
                               // indicator share equal to the ratio: does not count
                               {"3", "N0 A1 A1 A1 A1 N0", "CN", "010000", {"", "A,B"}},
                               // no reactive parameter type: adds nothing
                               {"4", "N0 A1 A1 A1 A1 N0", "HG", "011110", aThenAC}}));
        QVERIFY(report(fx, {"2", "3", "4"}, 6));
        QCOMPARE(fx.row("Trigger Accuracy"), QStringLiteral("Trigger Accuracy,0.5"));
        // The same path is written again; with trigger 7 the row no longer carries 0.5.
        QVERIFY(report(fx, {"2", "3", "4"}, 7));
        QVERIFY(!fx.lines().contains(QStringLiteral("Trigger Accuracy,0.5")));
    }

    void combinedPercent_data() { test::addEngineRows(); }
    void combinedPercent()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Two user events, one detected; one event run, detected.
        QVERIFY(simulated(fx, {{"2", "N0 A1 A1 A1 A1 N0"}}, QStringLiteral("A1 N0 N0 N1 N0 N0")));
        sweepOnly(fx.ctx, 0.5);
        QVERIFY(report(fx, {"2"}));
        QCOMPARE(value(fx, "Percent of Events Detected - User-Identified and Simulated Events"),
                 QStringLiteral("66.6666666666667%"));
        QCOMPARE(value(fx, "Percent of User-Identified Events Detected"), QStringLiteral("50%"));
        QCOMPARE(value(fx, "Median Time to Detect for All Events - User-Identified and Simulated Events (timesteps)"),
                 QStringLiteral("0"));
        QCOMPARE(value(fx, "Average Time to Detect for Detected Events - User-Identified and Simulated Events "
                           "(timesteps)"),
                 QStringLiteral("0"));
    }

    void setpointReport_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("low");
        QTest::addColumn<int>("basic");
        QTest::addColumn<int>("lines");
        engineCases([](Engine e, const QString& n) {
            QTest::newRow(qPrintable(n + "HIGH")) << e << false << 6 << 32;
            QTest::newRow(qPrintable(n + "LOW")) << e << true << 6 << 32;
            QTest::newRow(qPrintable(n + "no summary")) << e << false << 7 << 15;
        });
    }
    void setpointReport()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, low);
        QFETCH(int, basic);
        QFETCH(int, lines);
        OPEN_REPORT_FIXTURE(fx, engine);
        // One normal step at 6 and one user event at 9, swept over setpoints 5, 6 and 7.
        QVERIFY(baseline(fx, {{6, "0"}, {9, "1"}}));
        fx.ctx.settings.ThresholdMinimum = 5;
        fx.ctx.settings.ThresholdMaximum = 7;
        fx.ctx.settings.ThresholdIncrement = 1;
        fx.dialogs.reply(fx.path);
        QVERIFY(SetpointSensitivityExport(fx.ctx, fx.progress, {"1"}, {}, 7, basic, low));
        QCOMPARE(fx.lines().size(), lines);
        QCOMPARE(fx.lines()[3], low ? QStringLiteral("Setpoint Type,Low to detect decrease in parameter value")
                                    : QStringLiteral("Setpoint Type,High to detect increase in parameter value"));
        QCOMPARE(fx.lines()[7], QStringLiteral("Setpoint Value Increment,1"));
        QCOMPARE(fx.progress.maximum(), 36.0f);
        // HIGH alerts when value >= setpoint: 6 at 5 and 6, not 7, giving 100%,100%,0%, and 9 at
        // every setpoint. LOW alerts when value <= setpoint: 6 at 6 and 7 only, and 9 never.
        if (lines == 32) {
            QCOMPARE(fx.lines()[22], QStringLiteral("Setpoint Value,5,6,7"));
            QCOMPARE(fx.lines()[24], QStringLiteral("Percent of Normal Timesteps that are False Positives,")
                                         + (low ? QStringLiteral("0%,100%,100%") : QStringLiteral("100%,100%,0%")));
            QCOMPARE(fx.lines()[29], QStringLiteral("Percent of User-Identified Events Detected,")
                                         + (low ? QStringLiteral("0%,0%,0%") : QStringLiteral("100%,100%,100%")));
            QCOMPARE(fx.lines().last(), QStringLiteral("Median Time to Detect for All Events - User-Identified and "
                                                       "Simulated Events (timesteps)"));
        }
    }

    void pollingInterval_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("row");
        engineCases([](Engine e, const QString& n) {
            QTest::newRow(qPrintable(n + "2 and 5")) << e << "5" << "Polling Interval, Multiple Polling Intervals";
            QTest::newRow(qPrintable(n + "2 and 2")) << e << "2" << "Polling Interval, 2";
        });
    }
    void pollingInterval()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, second);
        QFETCH(QString, row);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Two batches whose polling rates differ or match decide the polling interval row.
        QVERIFY(fx.batch("B1", "2") && fx.batch("B2", second) && fx.run("B1", "1") && fx.run("B2", "7"));
        QVERIFY(fx.archive("B1", "1", kDay, 2, steps("N0 A0")) && fx.archive("B2", "7", kDay, 2, steps("N0 N0")));
        fx.dialogs.reply(fx.path);
        // Both run ids are passed as runs, with no event runs.
        QVERIFY(AnalysisReportingExport(fx.ctx, fx.progress, {"1", "7"}, {}, 7, 7));
        QCOMPARE(fx.lines()[1], QStringLiteral("Number of Batches in Analysis,2"));
        QCOMPARE(fx.lines()[2], row);
    }

    void stops_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        engineCases([](Engine e, const QString& n) {
            const QString noBaseline = QStringLiteral(
                "Baseline data results for this batch are missing or the baseline run was not chosen.");
            QTest::newRow(qPrintable(n + "minimum below 0")) << e << "minimum"
                << "Threshold Minimum is less than or equal to zero.  Set a valid value and try again."
                << "Analysis Export";
            QTest::newRow(qPrintable(n + "negative increment")) << e << "increment"
                << "Threshold Increment is less than or equal to zero.  Set a valid value and try again."
                << "Analysis Export";
            QTest::newRow(qPrintable(n + "setpoint check title")) << e << "setpoint minimum"
                << "Threshold Minimum is less than or equal to zero.  Set a valid value and try again."
                << "Setpoint Sensitivity Export";
            QTest::newRow(qPrintable(n + "only event runs")) << e << "no list" << noBaseline << "No Baseline Data";
            QTest::newRow(qPrintable(n + "baseline not archived")) << e << "not archived" << noBaseline
                                                                   << "No Baseline Results";
            QTest::newRow(qPrintable(n + "no status 0 row")) << e << "no normal"
                << "No results for baseline data archived for this Run." << "No Analysis Results";
            QTest::newRow(qPrintable(n + "null time step")) << e << "null time step" << "Invalid use of Null"
                                                            << "AnalysisReportingExport()";
            QTest::newRow(qPrintable(n + "setpoint null time step")) << e << "setpoint null time step"
                                                                     << "Invalid use of Null"
                                                                     << "Setpoint sensitivity Export";
            QTest::newRow(qPrintable(n + "cancel")) << e << "cancel" << "" << "";
            QTest::newRow(qPrintable(n + "dialog cancelled")) << e << "no file" << "" << "";
            QTest::newRow(qPrintable(n + "full disk")) << e << "full disk" << "Could not write %1: File too large"
                                                       << "AnalysisReportingExport()";
        });
    }
    void stops()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, stop);
        QFETCH(QString, message);
        QFETCH(QString, title);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Every case but no normal has status-0 steps; no normal has only a null status and an
        // event step.
        QVERIFY(baseline(fx, steps(stop == "no normal" ? "N_ A1" : "N0 A0 N0")));
        // An export that stops must leave this file as it is.
        QVERIFY(fx.putOldFile());
        QStringList runs = {"1"};
        if (stop == "minimum" || stop == "setpoint minimum")
            fx.ctx.settings.ThresholdMinimum = -0.1;
        if (stop == "increment") {
            fx.ctx.settings.ThresholdIncrement = -0.1;
            fx.ctx.settings.ThresholdMaximum = 0;
        }
        // A result row with no TIME_STEP.
        if (stop.endsWith(QLatin1String("null time step")))
            QVERIFY(fx.db.exec("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID, DETECTION_INDICATOR, "
                               "DETECTION_PROBABILITY, EVENT_STATUS) VALUES ('B1', '1', 'L1', '0', 0, '0')"));
        if (stop == "no list")
            runs.clear();
        if (stop == "not archived")
            runs = QStringList{"99"};
        int yields = 0;
        // The hook sets the cancel flag on the third yield of the cancel case and does nothing
        // otherwise.
        const YieldHook previous = setYieldHook([&] {
            if (stop == "cancel" && ++yields == 3)
                fx.ctx.cancelFlag = true;
        });
        // Without a queued reply the save dialog returns nothing, as if cancelled.
        if (stop != "no file")
            fx.dialogs.reply(fx.path);
        std::optional<test::WriteLimit> limit;
        // Writes are capped at 64 bytes for this case, so writing the report fails.
        if (stop == "full disk")
            QVERIFY(limit.emplace(64).isSet());
        const bool ok = stop.startsWith(QLatin1String("setpoint"))
            ? SetpointSensitivityExport(fx.ctx, fx.progress, runs, {}, 7, 6, false)
            : AnalysisReportingExport(fx.ctx, fx.progress, runs, {}, 7, 7);
        // The limit and hook are undone before any check, since a failing QVERIFY returns at once
        // and would leave the hook capturing this frame's locals.
        limit.reset();
        setYieldHook(previous);
        QVERIFY(!ok);
        if (message.contains("%1"))
            message = message.arg(fx.path);
        QCOMPARE(fx.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!title.isEmpty())
            QCOMPARE(fx.dialogs.entries().last().title, title);
        // The old contents survive and no other report* file, hidden ones included, is left beside
        // it.
        QCOMPARE(fx.fileBytes(), QByteArray("old\r\n"));
        QCOMPARE(QDir(fx.dir->path()).entryList({"report*"}, QDir::Files | QDir::Hidden), QStringList{"report.csv"});
    }

    void windowStatementsAtEveryYield_data() { test::addEngineRows(); }
    // The report lets window events run all along: what a window reads and
    // writes meanwhile leaves the report as a lone run writes it.
    void windowStatementsAtEveryYield()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // The baseline has an alerting normal step, a user event detected at its second step and a
        // bad step.
        QVERIFY(simulated(fx, {{"2", "N0 N1 A1 A1 A1 N0", "CN", "001110", {"", "", "P_A", "P_A,P_C", "P_B"}},
                               {"3", "N0 N1 N1 A1 A1 N0"}},
                          "N0 A0 N1 A1 N-1 N0"));
        fx.ctx.settings.ThresholdMinimum = 0;
        fx.ctx.settings.ThresholdMaximum = 1;
        // Five thresholds, 0 to 1 by 0.25.
        fx.ctx.settings.ThresholdIncrement = 0.25;
        QVERIFY(report(fx, {"2", "3"}, 6, 7));
        // A run with nothing else happening gives the reference bytes.
        const QByteArray alone = fx.fileBytes();
        {
            test::WindowStatements window(fx.db);
            QVERIFY(report(fx, {"2", "3"}, 6, 7));
            // More than 20 yields shows the window statements really ran during the export.
            QVERIFY(window.yields > 20);
        }
        QCOMPARE(fx.fileBytes(), alone);
        const QStringList messages = fx.dialogs.messages();
        // Both exports, the lone one and the one beside the window, end with a completion message
        // and nothing else was shown.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.filter(QRegularExpression("^export Complete on ")), messages);
    }

    void getBaselineId_data() { test::addEngineRows(); }
    void getBaselineId()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // In each batch the run with no event start is the baseline and the one with PAT is an
        // event run; only B1's runs are archived.
        QVERIFY(fx.batch("B1", "2") && fx.run("B1", "9") && fx.run("B1", "10", kDay, "PAT"));
        QVERIFY(fx.batch("B2", "2") && fx.run("B2", "20") && fx.run("B2", "21", kDay, "PAT"));
        QVERIFY(fx.archive("B1", "9", kDay, 2, steps("N0")) && fx.archive("B1", "10", kDay, 2, steps("N0")));
        // Run 21's batch B2 differs from B1 only in having nothing archived, and 77 does not
        // exist; both give an empty id.
        QCOMPARE(GetBaselineID(fx.db, fx.dialogs, "10"), QStringLiteral("9"));
        QCOMPARE(GetBaselineID(fx.db, fx.dialogs, "21"), QString());
        QCOMPARE(GetBaselineID(fx.db, fx.dialogs, "77"), QString());
        QStringList ids = {"untouched"};
        // No archived baseline among the ids: 0, and ids keeps its old contents.
        QCOMPARE(int(GetBaselineRunIDs(fx.db, fx.dialogs, {"20"}, ids)), 0);
        QCOMPARE(ids, QStringList{"untouched"});
        // Only archived runs count; ids is replaced with them, 10 before 9, and 20 is left out.
        QCOMPARE(int(GetRunIDs(fx.db, fx.dialogs, {"9", "10", "20"}, ids)), 2);
        QCOMPARE(ids, (QStringList{"10", "9"}));
        // None of the lookups showed a message.
        QCOMPARE(fx.dialogs.messages(), QStringList());
    }
};

// QTEST_MAIN builds the application and runs each private slot, once per row of its _data slot.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
