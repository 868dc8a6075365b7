// Times the threshold performance report on a batch of one baseline run and
// 150 event runs, 30 days of results at 2-minute steps each, swept over 101
// thresholds (increment 0.01), full layout with trigger accuracy. Run by hand:
//   build-rel/bench/bench_reports
// With $VESTRA_TEST_PG (and $VESTRA_TEST_PG_USER, $VESTRA_TEST_PG_PASSWORD)
// naming a reachable PostgreSQL server it times the report there first, in a
// database of its own that it drops afterwards.
#include "foundation/app_context.h"
#include "performance_analysis/performance_report.h"
#include "performance_analysis/report_progress.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

using namespace vestra;

namespace {

// Each event run lasts kPatternSteps steps of kStepMinutes, that is 30 × 2 = 60 minutes.
constexpr int kEventRuns = 150;
constexpr int kDays = 30;
constexpr int kStepMinutes = 2;
constexpr int kPatternSteps = 30;
const QDateTime kFirst(QDate(2010, 3, 1), QTime(0, 0));

// Returns false, so a failing step can end a boolean chain as `ok || fail(...)`.
bool fail(Database& db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(db.lastError().text));
    return false;
}

// The baseline run: a wavy alert level, a user event of 30 steps every day
// and a stretch of bad data every third day.
bool fillBaseline(Database& db)
{
    // 30 × 24 × 60 / 2 = 21600 rows; one day is 720 steps.
    const int steps = kDays * 24 * 60 / kStepMinutes;
    Transaction tx(db);
    Query insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID, "
                                       "TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, EVENT_STATUS) "
                                       "VALUES ('B1', '1', 'L1', ?, ?, ?, ?)")))
        return fail(db, "prepare");
    for (int i = 0; i < steps; ++i) {
        // For example, i = 1000 is step 280 of day 1.
        const int ofDay = i % (24 * 60 / kStepMinutes);
        // The level stays within 0 to 0.9 (0.45 ± 0.45) and is rounded to three decimals; at i = 0
        // it is 0.45.
        const double level = std::round((0.45 + 0.45 * std::sin(i * 0.013) * std::cos(i * 0.0007)) * 1000) / 1000;
        QString status = QStringLiteral("0");
        // Steps 300–329 of each day (30 steps) are an event. Steps 500–519 are bad data only on
        // days 0, 3, 6 and so on.
        if (ofDay >= 300 && ofDay < 330)
            status = QStringLiteral("1");
        else if ((i / (24 * 60 / kStepMinutes)) % 3 == 0 && ofDay >= 500 && ofDay < 520)
            status = QStringLiteral("-1");
        // The indicator is '1' when the level reaches 0.6. Row i lies i × 120 seconds after
        // kFirst.
        if (!insert.execPrepared({kFirst.addSecs(qint64(i) * kStepMinutes * 60),
                                  level >= 0.6 ? QStringLiteral("1") : QStringLiteral("0"), level, status}))
            return fail(db, "baseline row");
    }
    // A failed commit is reported and returns false.
    return tx.commit() || fail(db, "commit");
}

bool fillDatabase(Database& db, QStringList& eventRuns)
{
    // On failure, the first 40 characters of the statement name the failed step.
    const auto run = [&](const QString& sql, const QVariantList& values = {}) {
        return db.exec(sql, values) || fail(db, qPrintable(sql.left(40)));
    };
    bool ok = run(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID) VALUES ('L1')"))
        && run(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, POLLING_RATE) VALUES ('B1', 'L1', ?)"),
               {QString::number(kStepMinutes)})
        && run(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION) "
                              "VALUES ('B1', '1', '1-Baseline')"));
    for (int s = 1; ok && s <= kPatternSteps; ++s)
        ok = run(QStringLiteral("INSERT INTO PATTERNS VALUES ('PAT', ?, '1')"), {QString::number(s)});
    // Parameters P_A, P_B and P_C are linked to location L1 and to contaminant CN.
    for (const char* type : {"A", "B", "C"}) {
        const QString t = QString::fromLatin1(type);
        ok = ok && run(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_TYPE_ID) VALUES (?, ?)"),
                       {QStringLiteral("P_") + t, t})
            && run(QStringLiteral("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', ?)"), {QStringLiteral("P_") + t})
            && run(QStringLiteral("INSERT INTO CONTAMINANTS VALUES ('CN', ?, 'X')"), {t});
    }
    ok = ok && fillBaseline(db);
    // 43200 minutes / 150 = 288, then /2 × 2 = 288. The division rounds the spacing down to whole
    // steps.
    const qint64 spacing = qint64(kDays) * 24 * 60 / kEventRuns / kStepMinutes * kStepMinutes; // minutes
    for (int i = 0; ok && i < kEventRuns; ++i) {
        const QString id = QString::number(2 + i);
        // Run i starts 120 + 288·i minutes in. The last run (i = 149) starts at minute 43032 and
        // ends at 43092, inside the 43200 minutes of baseline.
        const QDateTime start = kFirst.addSecs((120 + i * spacing) * 60);
        const QDateTime end = start.addSecs(qint64(kPatternSteps) * kStepMinutes * 60);
        eventRuns << id;
        // Each run copies all 21600 baseline rows, so 150 runs add 3,240,000 rows. BETWEEN is
        // inclusive, so 31 steps take the event. The probability there becomes half the baseline
        // plus 0.3 + 0.002·i (0.3 for the first run, 0.598 for the last). Outside the window, the
        // baseline's '1' and '-1' statuses become '0'.
        ok = run(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, EVENT_START_TIME_STEP, "
                                "CONTAMINANT_ID, PATTERN_ID) VALUES ('B1', ?, ?, ?, 'CN', 'PAT')"),
                 {id, id + QStringLiteral("-event"), start})
            && run(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) VALUES "
                                  "('P_A', ?, '1'), ('P_B', ?, '1'), ('P_C', ?, '1')"),
                   {start, start, start})
            // The event run: the baseline's results with the event added in its window.
            && run(QStringLiteral(
                       "INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID, TIME_STEP, "
                       "DETECTION_INDICATOR, DETECTION_PROBABILITY, EVENT_STATUS, RELATED_PARAMETER) "
                       "SELECT BATCH_ID, ?, LOCATION_ID, TIME_STEP, "
                       "CASE WHEN TIME_STEP BETWEEN ? AND ? THEN '1' ELSE DETECTION_INDICATOR END, "
                       "CASE WHEN TIME_STEP BETWEEN ? AND ? THEN DETECTION_PROBABILITY * 0.5 + ? "
                       "ELSE DETECTION_PROBABILITY END, "
                       "CASE WHEN TIME_STEP BETWEEN ? AND ? THEN '1' ELSE '0' END, "
                       "CASE WHEN TIME_STEP BETWEEN ? AND ? THEN 'A,C' END "
                       "FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID='1'"),
                   {id, start, end, start, end, 0.3 + 0.002 * i, start, end, start, end});
    }
    return ok;
}

// Seconds the report takes on the database, or a negative number on failure.
double timeReport(Database& db, const QString& folder)
{
    QStringList eventRuns;
    if (!fillDatabase(db, eventRuns))
        return -1;
    RecordingDialogs dialogs;
    // Settings and the report CSV live in the given folder, apart from the user's own settings.
    AppContext ctx(dialogs, SettingsStore(folder + QStringLiteral("/settings.ini")));
    ctx.sharedConnection = &db;
    // 0 to 1 in steps of 0.01 is 101 thresholds.
    ctx.settings.ThresholdMinimum = 0;
    ctx.settings.ThresholdMaximum = 1;
    ctx.settings.ThresholdIncrement = 0.01;
    MemoryProgress progress;
    // Queues the report file path as the recording dialogs' reply.
    dialogs.reply(folder + QStringLiteral("/report.csv"));
    QElapsedTimer timer;
    // Only the report is timed; filling the database is not.
    timer.start();
    const bool ok = AnalysisReportingExport(ctx, progress, {QStringLiteral("1")}, eventRuns, 6, 7);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        // The messages the recording dialogs gathered show why the report failed.
        std::fprintf(stderr, "report failed: %s\n", qPrintable(dialogs.messages().join(QStringLiteral(" | "))));
        return -1;
    }
    return seconds;
}

void timePostgres(const QString& folder)
{
    const QString server = qEnvironmentVariable("VESTRA_TEST_PG");
    // Without the variable the PostgreSQL timing is skipped silently. It is also skipped when the
    // admin connection or CREATE DATABASE fails.
    if (server.isEmpty())
        return;
    const QString user = qEnvironmentVariable("VESTRA_TEST_PG_USER");
    const QString password = qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD");
    Database admin;
    if (!admin.open(connectStringFor(server), user, password))
        return;
    // The process ID in the name keeps parallel runs apart.
    const QString name = QStringLiteral("bench_reports_%1").arg(QCoreApplication::applicationPid());
    if (!admin.exec(QStringLiteral("CREATE DATABASE ") + name))
        return;
    {
        QString url = server;
        // Keeps the server text up to and including its last '/', then appends the new database
        // name.
        url.truncate(url.lastIndexOf(QLatin1Char('/')) + 1);
        Database db;
        if (db.open(connectStringFor(url + name), user, password) && ensureSchema(db)) {
            const double seconds = timeReport(db, folder);
            if (seconds >= 0)
                std::printf("report_s_postgresql: %.3f\n", seconds);
        }
        // The connection to the new database is closed before the admin connection drops it.
        db.close();
    }
    // Runs whether or not the timing succeeded.
    admin.exec(QStringLiteral("DROP DATABASE ") + name);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder holds the settings, the report and the database file for both timings.
    QTemporaryDir dir;
    timePostgres(dir.path());
    Database db;
    if (!db.open(connectStringFor(dir.filePath(QStringLiteral("bench.db"))), {}, {}) || !ensureSchema(db))
        return fail(db, "open"), 1;
    const double seconds = timeReport(db, dir.path());
    if (seconds < 0)
        return 1;
    std::printf("report_s: %.3f\n", seconds);
    return 0;
}
