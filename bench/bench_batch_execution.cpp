// Times the execution of a whole batch with the built-in setpoint detector on
// a SQLite file: 3 event starts x 10 contaminants x 5 event profiles plus the
// baseline run (151 runs) over 30 days of 2-minute data for 10 parameters.
// Then times the archive step alone on runs of the same size. The same batch
// runs on PostgreSQL when VESTRA_TEST_PG (and its _USER and _PASSWORD) name a
// reachable server, as scripts/test sets them; otherwise its line says
// skipped. Run by hand from a Release build:
//   build-rel/bench/bench_batch_execution [folder]
#include "batch_execution/batch_runner.h"
#include "batch_execution/results_archive.h"
#include "batch_execution/setpoint_detector.h"
#include "foundation/app_context.h"
#include "platform/event_yield.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

using namespace vestra;

namespace {

constexpr int kParameters = 10;
constexpr int kDays = 30;
// With a 2-minute grid, 30 days hold 30 * 24 * 60 / 2 = 21,600 time steps per parameter, 216,000
// baseline rows in all.
constexpr int kPollingMinutes = 2;
const QDateTime kFirstDay(QDate(2020, 1, 1), QTime(0, 0));

// Prints the database's last error under the label and always returns false, so it can end a
// boolean chain.
bool fail(Database& db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(db.lastError().text));
    return false;
}

// All inserts share one transaction. ok guards every loop, so the first failing insert stops the
// seeding and the commit on the last line is skipped.
bool seed(Database& db)
{
    Transaction tx(db);
    bool ok = tx.isOpen() && db.exec(QStringLiteral("INSERT INTO LOCATIONS VALUES ('L1', 'Plant', 1)"));
    for (int p = 0; ok && p < kParameters; ++p) {
        const QString id = QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
        // Types cycle T0 to T4, two parameters per type; each contaminant below has one row per
        // type.
        const QString type = QStringLiteral("T%1").arg(p % 5);
        ok = db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, "
                                    "SETPOINT_LO, SETPOINT_HI) VALUES (?, ?, ?, 0.5, 2.5)"),
                     {id, id, type})
            && db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', ?)"), {id});
    }
    Query insert(db);
    // Prepared once and executed for every baseline row.
    ok = ok && insert.prepare(QStringLiteral("INSERT INTO BASELINE_DATA VALUES (?, ?, ?, 'Normal', '0')"));
    const int steps = kDays * 24 * 60 / kPollingMinutes;
    for (int s = 0; ok && s < steps; ++s) {
        const QDateTime time = kFirstDay.addSecs(qint64(s) * kPollingMinutes * 60);
        for (int p = 0; ok && p < kParameters; ++p)
            ok = insert.execPrepared({QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0')), time,
                                      QString::number(1.0 + 0.1 * ((s + p) % 7))});
    }
    // Ten contaminants times five types make 50 rows; for c = 0 the expression is 0.1*X.
    for (int c = 0; ok && c < 10; ++c)
        for (int t = 0; ok && t < 5; ++t)
            ok = db.exec(QStringLiteral("INSERT INTO CONTAMINANTS VALUES (?, ?, ?)"),
                         {QStringLiteral("C%1").arg(c), QStringLiteral("T%1").arg(t),
                          QStringLiteral("0.%1*X").arg(c + 1)});
    // Pattern k has 10 * k steps, 150 rows in all. The value is min(1, step / 5): 0.2, 0.4, 0.6,
    // 0.8, then 1.0 from step 5 on.
    for (int pattern = 1; ok && pattern <= 5; ++pattern)
        for (int step = 1; ok && step <= 10 * pattern; ++step)
            ok = db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES (?, ?, ?)"),
                         {QStringLiteral("PAT%1").arg(pattern), QString::number(step),
                          QString::number(qMin(1.0, step / 5.0))});
    // The batch covers the 30 days, ending one minute before midnight of day 31.
    ok = ok && db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES VALUES ('B1', 'L1', 'Setpoint Algorithm', ?, ?, ?)"),
                       {kFirstDay, kFirstDay.addDays(kDays).addSecs(-60), QString::number(kPollingMinutes)});
    ok = ok && db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION) "
                                      "VALUES ('B1', '1', '1-Baseline')"));
    // Run 1 is the baseline. Event runs 2 to 151 come from 3 start days times 10 contaminants
    // times 5 patterns, each starting at 06:00 on its start day.
    int run = 1;
    for (int start : {5, 15, 25})
        for (int c = 0; ok && c < 10; ++c)
            for (int pattern = 1; ok && pattern <= 5; ++pattern) {
                const QString id = QString::number(++run);
                ok = db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS VALUES ('B1', ?, ?, ?, ?, '5', ?, '0')"),
                             {id, id + QStringLiteral("-event"), kFirstDay.addDays(start).addSecs(6 * 3600),
                              QStringLiteral("C%1").arg(c), QStringLiteral("PAT%1").arg(pattern)});
            }
    // Commits only when every insert succeeded; otherwise fail prints the error and the result is
    // false.
    return (ok && tx.commit()) || fail(db, "seed");
}

// The archive step alone: the detector's results of a screening-window-sized
// run archived again and again.
double archiveMsPerRun(AppContext& ctx, int repeats)
{
    Database& db = ctx.db();
    // The window runs from day 2 to one minute before day 6. The copy below uses strict bounds, so
    // neither end time is included.
    const QDateTime windowStart = kFirstDay.addDays(2);
    const QDateTime windowEnd = kFirstDay.addDays(6).addSecs(-60);
    // ANALYSIS_SAMPLES is refilled from ANALYSIS_SAMPLE_BASE. main calls this only after the
    // batch, so it reads whatever rows the batch left there.
    db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES"));
    db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, "
                           "EVENT_STATUS) SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS "
                           "FROM ANALYSIS_SAMPLE_BASE WHERE TIME_STEP > ? AND TIME_STEP < ?"),
            {windowStart, windowEnd});
    qint64 archiving = 0;
    for (int i = 0; i < repeats; ++i) {
        // The detector runs again before each archive but outside the timer, so only
        // ArchiveResults is counted. Any failure returns -1.
        if (!RunSetpointAlgorithm(ctx, QStringLiteral("L1"), windowStart, windowEnd))
            return -1;
        QElapsedTimer timer;
        timer.start();
        // Archive ids A0, A1 and so on under batch BENCH give each repeat keys of its own.
        if (!ArchiveResults(ctx, QStringLiteral("BENCH"), QStringLiteral("A%1").arg(i)).archived)
            return -1;
        archiving += timer.nsecsElapsed();
    }
    // Total nanoseconds / 1e6 / repeats gives ms per run: 40,000,000 ns over 20 repeats gives 2
    // ms.
    return archiving / 1e6 / repeats;
}

// The whole batch, timed, and what it archived.
struct Timed {
    bool ok = false;
    double seconds = 0;
    int runs = 0;
    qint64 rows = 0;
};

Timed timeBatch(AppContext& ctx, Database& db)
{
    Timed t;
    QElapsedTimer timer;
    timer.start();
    t.ok = SubmitBatch(ctx, QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("Setpoint Algorithm"), kFirstDay,
                       kFirstDay.addDays(kDays).addSecs(-60), kPollingMinutes);
    t.seconds = timer.nsecsElapsed() / 1e9;
    Query q(db);
    // Counts distinct runs and rows over the whole archive table once the batch returns, whether
    // or not it succeeded.
    q.exec(QStringLiteral("SELECT COUNT(DISTINCT RUN_ID), COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE"));
    q.next();
    t.runs = q.value(0).toInt();
    t.rows = q.value(1).toLongLong();
    return t;
}

// The batch on a fresh PostgreSQL database; runs per second, or -1 when no
// server is given (-2 when it fails).
double postgresRunsPerSecond(AppContext& ctx)
{
    const QString server = qEnvironmentVariable("VESTRA_TEST_PG");
    const QString user = qEnvironmentVariable("VESTRA_TEST_PG_USER");
    const QString password = qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD");
    if (server.isEmpty())
        return -1;
    const QString name = QStringLiteral("bench_batch_execution");
    {
        Database admin;
        if (!admin.open(connectStringFor(server), user, password)) {
            fail(admin, "open server");
            return -2;
        }
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (!admin.exec(QStringLiteral("CREATE DATABASE ") + name)) {
            fail(admin, "create database");
            return -2;
        }
    }
    QUrl url(server);
    url.setPath(QLatin1Char('/') + name);
    Database db;
    if (!db.open(connectStringFor(url.toString()), user, password) || !ensureSchema(db) || !seed(db)) {
        fail(db, "postgresql");
        return -2;
    }
    ctx.sharedConnection = &db;
    const Timed batch = timeBatch(ctx, db);
    ctx.sharedConnection = nullptr;
    std::printf("runs_archived_postgresql: %d\n", batch.runs);
    std::printf("batch_s_postgresql: %.2f\n", batch.seconds);
    // A rate only when the batch succeeded; otherwise -2, which makes main print failed.
    return batch.ok ? batch.runs / batch.seconds : -2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    RecordingDialogs dialogs;
    AppContext ctx(dialogs, SettingsStore(folder + QStringLiteral("/bench.ini")));
    ctx.programFolder = folder;
    Database db;
    // fail always returns false, so this path always exits with 1.
    if (!db.open(connectStringFor(folder + QStringLiteral("/bench.db")), {}, {}) || !ensureSchema(db))
        return fail(db, "open") ? 0 : 1;
    ctx.sharedConnection = &db;
    // An empty yield hook, so each yield the batch makes does nothing during the timing.
    setYieldHook([] {});

    QElapsedTimer timer;
    timer.start();
    if (!seed(db))
        return 1;
    std::printf("seed_s: %.2f\n", timer.nsecsElapsed() / 1e9);

    const Timed batch = timeBatch(ctx, db);
    std::printf("result: %s\n", batch.ok ? "True" : "False");
    std::printf("runs_archived: %d\n", batch.runs);
    std::printf("archive_rows: %lld\n", batch.rows);
    std::printf("batch_s: %.2f\n", batch.seconds);
    // Runs after the batch, 20 repeats; it reuses the batch's database and context.
    std::printf("archive_ms_per_run: %.2f\n", archiveMsPerRun(ctx, 20));
    std::printf("runs_per_s: %.2f\n", batch.runs / batch.seconds);
    std::fflush(stdout);

    const double postgres = postgresRunsPerSecond(ctx);
    if (postgres == -1)
        std::printf("runs_per_s_postgresql: skipped (no server)\n");
    else if (postgres < 0)
        std::printf("runs_per_s_postgresql: failed\n");
    else
        std::printf("runs_per_s_postgresql: %.2f\n", postgres);
    // Exit 0 needs a successful SQLite batch and no PostgreSQL failure. A skipped server (-1)
    // still passes.
    return batch.ok && postgres != -2 ? 0 : 1;
}
