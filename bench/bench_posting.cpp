// Times the baseline posting on the polling grid and one event simulation on a
// SQLite file: 30 days of 1-minute readings of 10 parameters (432,000 rows)
// posted on the 2-minute grid, and beside it the same readings posted by date
// range (one copy inside the database). The same two postings run on a
// PostgreSQL server when VESTRA_TEST_PG (and its _USER and _PASSWORD) name one.
// Then, each in a process of its own, a year of them (5,256,000 rows) posted on
// the 2-minute grid, with the peak memory of that process and the longest
// stretch the posting went without letting window events run: onto empty
// tables, onto the tables of that posting (which it empties first), and
// aborted halfway (which empties them again). Run by hand from
// a Release build:
//   build-rel/bench/bench_posting [folder for the database file]
// rows_per_s counts the stored readings the posting works through per second.
#include "batch_execution/baseline_posting.h"
#include "batch_execution/event_simulation.h"
#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "platform/row_stream.h"
#include "platform/event_yield.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace vestra;

namespace {

constexpr int kDays = 30;
constexpr int kYearDays = 365;
constexpr int kParameters = 10;
const QDateTime kFirst(QDate(2010, 3, 1), QTime(0, 0));

QString parameterId(int p)
{
    return QStringLiteral("P%1").arg(p + 1, 2, 10, QLatin1Char('0'));
}

// The location, its parameters and the batch, with the readings of the days:
// 5 + ((minute * 7 + parameter) % 97) / 10 for every parameter at every minute.
// A server makes the readings itself.
bool seed(Database& db, int days)
{
    Transaction tx(db);
    bool ok = db.exec("INSERT INTO LOCATIONS VALUES ('L1', 'North Plant', 1)")
        && db.exec("INSERT INTO PARAMETER_TYPES VALUES ('T1', 'Type One', 0, 1000)")
        && db.exec("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, CONFIGURATION_ID, POLLING_RATE) "
                   "VALUES ('B1', 'L1', 'Setpoint Algorithm', '2')")
        && db.exec("INSERT INTO CONTAMINANTS VALUES ('C1', 'T1', '0.1*X')");
    for (int step = 1; ok && step <= 6; ++step)
        ok = db.exec("INSERT INTO PATTERNS VALUES ('PAT', ?, ?)",
                     {QString::number(step), QString::number(step <= 3 ? step / 3.0 : 1.0)});
    QStringList parameters;
    for (int p = 0; ok && p < kParameters; ++p) {
        parameters << parameterId(p);
        ok = db.exec("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) VALUES (?, ?, 'T1')",
                     {parameters.last(), parameters.last()})
            && db.exec("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', ?)", {parameters.last()});
    }
    if (db.engine() == Engine::PostgreSQL)
        return ok
            && db.exec("INSERT INTO BASELINE_DATA SELECT 'P' || lpad((p + 1)::text, 2, '0'), "
                       "CAST(? AS TIMESTAMP) + make_interval(mins => m), "
                       "trim_scale(5 + ((m * 7 + p) % 97) / 10.0)::text, 'Normal', '0' "
                       "FROM generate_series(0, ?) m, generate_series(0, ?) p",
                       {kFirst, days * 1440 - 1, kParameters - 1})
            && tx.commit();
    RowStream insert(db);
    ok = ok && insert.prepare("INSERT INTO BASELINE_DATA VALUES (?, ?, ?, 'Normal', '0')");
    for (int minute = 0; ok && minute < days * 1440; ++minute) {
        const QDateTime time = kFirst.addSecs(qint64(minute) * 60);
        for (int p = 0; ok && p < kParameters; ++p)
            ok = insert.exec({parameters[p], time, QString::number(5 + (minute * 7 + p) % 97 / 10.0)});
    }
    return ok && tx.commit();
}

struct Bench {
    explicit Bench(const QString& folder)
        : dir(folder.isEmpty() ? QString() : folder + "/bench_posting-XXXXXX"),
          ctx(dialogs, SettingsStore(dir.filePath("settings.ini")))
    {
        ctx.programFolder = dir.path();
        ctx.sharedConnection = &db;
    }
    bool open(int days)
    {
        if (db.open(connectStringFor(dir.filePath("bench.db")), {}, {}) && ensureSchema(db) && seed(db, days))
            return true;
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(db.lastError().text));
        return false;
    }
    // A new database of the name on the PostgreSQL server.
    bool openPostgres(const QString& name, int days)
    {
        const QString server = qEnvironmentVariable("VESTRA_TEST_PG");
        const QString user = qEnvironmentVariable("VESTRA_TEST_PG_USER");
        const QString password = qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD");
        {
            Database admin;
            if (!admin.open(connectStringFor(server), user, password)
                || !admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name)
                || !admin.exec(QStringLiteral("CREATE DATABASE ") + name)) {
                std::fprintf(stderr, "server setup failed: %s\n", qPrintable(admin.lastError().text));
                return false;
            }
        }
        QUrl url(server);
        url.setPath(QLatin1Char('/') + name);
        if (db.open(connectStringFor(url.toString()), user, password) && ensureSchema(db) && seed(db, days))
            return true;
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(db.lastError().text));
        return false;
    }
    QString failures() const { return dialogs.messages().join("; "); }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    AppContext ctx;
    Database db;
};

// The processor time of the process so far: beside the elapsed time, it shows
// what a loaded machine adds by waiting.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// One posting of the year, timed, with the longest stretch it went without
// letting window events run (every chance it gives them counts as a yield).
// With abortAfter above 0 a batch executes and Abort is pressed at the first
// yield after that many seconds: the posting then fails and empties the tables.
struct YearPosting {
    bool posted = false;
    double seconds = 0;
    double longestMs = 0;
    double afterAbortSeconds = 0;
};

YearPosting postYearOnce(Bench& bench, double abortAfter)
{
    YearPosting run;
    QElapsedTimer timer;
    qint64 lastYield = 0, longest = 0, abortedAt = -1;
    const YieldHook previous = setYieldHook([&] {
        const qint64 now = timer.nsecsElapsed();
        longest = std::max(longest, now - lastYield);
        lastYield = now;
        if (abortAfter > 0 && abortedAt < 0 && now >= qint64(abortAfter * 1e9)) {
            abortedAt = now;
            bench.ctx.abortFlag = true;
        }
    });
    bench.ctx.batchExecuting = abortAfter > 0;
    bench.ctx.abortFlag = false;
    timer.start();
    QDateTime start = kFirst, end = kFirst.addDays(kYearDays).addSecs(-60);
    run.posted = PostBaselineDataByInterval(bench.ctx, "B1", "L1", start, end, false, 2);
    const qint64 elapsed = timer.nsecsElapsed();
    setYieldHook(previous);
    run.seconds = elapsed / 1e9;
    run.longestMs = std::max(longest, elapsed - lastYield) / 1e6;
    run.afterAbortSeconds = abortedAt < 0 ? 0 : (elapsed - abortedAt) / 1e9;
    return run;
}

// The year, in a process of its own so that its peak memory is its own; on the
// server when engine is "postgresql". Posted onto empty tables, then again onto
// the rows of that posting, which it removes first, then once more aborted
// halfway, which removes the rows of the posting before and its own.
int postYear(const QString& engine, const QString& folder)
{
    const bool server = engine == QLatin1String("postgresql");
    Bench bench(folder);
    if (!(server ? bench.openPostgres(QStringLiteral("bench_posting_year"), kYearDays) : bench.open(kYearDays)))
        return 1;
    const YearPosting first = postYearOnce(bench, 0);
    const YearPosting again = first.posted ? postYearOnce(bench, 0) : YearPosting{};
    if (!again.posted) {
        std::fprintf(stderr, "year posting failed: %s\n", qPrintable(bench.failures()));
        return 1;
    }
    const YearPosting aborted = postYearOnce(bench, again.seconds / 2);
    Query left(bench.db);
    const bool emptied = left.exec("SELECT (SELECT COUNT(*) FROM ANALYSIS_SAMPLES) + "
                                   "(SELECT COUNT(*) FROM ANALYSIS_SAMPLE_BASE)")
        && left.next() && left.text(0) == QLatin1String("0");
    left.finish();
    if (aborted.posted || !emptied || !bench.failures().isEmpty()) {
        std::fprintf(stderr, "aborted year posting: posted %d, tables emptied %d, %s\n", int(aborted.posted),
                     int(emptied), qPrintable(bench.failures()));
        return 1;
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const QByteArray name = server ? QByteArray("posting_year_postgresql") : QByteArray("posting_year");
    std::printf("%s_s: %.3f\n", name.constData(), first.seconds);
    std::printf("%s_longest_without_yield_ms: %.1f\n", name.constData(), first.longestMs);
    std::printf("%s_onto_previous_s: %.3f\n", name.constData(), again.seconds);
    std::printf("%s_onto_previous_longest_without_yield_ms: %.1f\n", name.constData(), again.longestMs);
    std::printf("%s_aborted_after_abort_s: %.3f\n", name.constData(), aborted.afterAbortSeconds);
    std::printf("%s_aborted_longest_without_yield_ms: %.1f\n", name.constData(), aborted.longestMs);
    std::printf("%s_peak_rss_mb: %ld\n", name.constData(), self.ru_maxrss / 1024);
    return 0;
}

struct Postings {
    double grid = 0;
    double gridCpu = 0;
    double range = 0;
};

// The month on the grid, then by date range; false after a failure it printed.
bool postMonth(Bench& bench, Postings& took, bool simulate, double* eventSeconds = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QDateTime start = kFirst, end = kFirst.addDays(kDays).addSecs(-60);
    const bool posted = PostBaselineDataByInterval(bench.ctx, "B1", "L1", start, end, false, 2);
    took.grid = timer.nsecsElapsed() / 1e9;
    took.gridCpu = cpuSeconds() - cpuStart;
    if (posted && simulate) {
        timer.restart();
        const bool simulated = PostEventData(bench.ctx, "B1", "2", "L1", kFirst.addDays(15).addSecs(6 * 3600),
                                             "PAT", "C1", "10", "0", false);
        *eventSeconds = timer.nsecsElapsed() / 1e9;
        if (!simulated) {
            std::fprintf(stderr, "event simulation failed: %s\n", qPrintable(bench.failures()));
            return false;
        }
    }
    if (!posted) {
        std::fprintf(stderr, "posting failed: %s\n", qPrintable(bench.failures()));
        return false;
    }
    return true;
}

bool postRange(Bench& bench, Postings& took)
{
    QElapsedTimer timer;
    timer.start();
    QDateTime start = kFirst, end = kFirst.addDays(kDays).addSecs(-60);
    const bool ranged = PostBaselineDataByDateRange(bench.ctx, "B1", "L1", start, end, false);
    took.range = timer.nsecsElapsed() / 1e9;
    if (!ranged)
        std::fprintf(stderr, "posting by date range failed: %s\n", qPrintable(bench.failures()));
    return ranged;
}

bool runYear(const QString& engine, const QString& folder)
{
    QProcess year;
    year.setProcessChannelMode(QProcess::ForwardedChannels);
    year.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--year"), engine, folder});
    year.waitForFinished(-1);
    return year.exitStatus() == QProcess::NormalExit && year.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--year"))
        return postYear(args[2], args.value(3));
    const QString folder = args.value(1);
    const int readings = kDays * 1440 * kParameters;
    Postings sqlite;
    double eventSeconds = 0;
    QString postedRows;
    {
        Bench bench(folder);
        if (!bench.open(kDays) || !postMonth(bench, sqlite, true, &eventSeconds))
            return 1;
        Query count(bench.db);
        count.exec("SELECT COUNT(*) FROM ANALYSIS_SAMPLES");
        count.next();
        postedRows = count.text(0);
        count.finish();
        if (!postRange(bench, sqlite))
            return 1;
    }
    std::printf("baseline_rows: %d\n", readings);
    std::printf("posted_rows: %s\n", qPrintable(postedRows));
    std::printf("event_s: %.3f\n", eventSeconds);
    std::printf("posting_cpu_s: %.3f\n", sqlite.gridCpu);
    std::printf("posting_s: %.3f\n", sqlite.grid);
    std::printf("posting_range_s: %.3f\n", sqlite.range);
    std::printf("range_rows_per_s: %.0f\n", readings / sqlite.range);
    const bool withServer = !qEnvironmentVariableIsEmpty("VESTRA_TEST_PG");
    if (withServer) {
        Bench bench(folder);
        Postings pg;
        if (!bench.openPostgres(QStringLiteral("bench_posting"), kDays) || !postMonth(bench, pg, false)
            || !postRange(bench, pg))
            return 1;
        std::printf("posting_pg_s: %.3f\n", pg.grid);
        std::printf("posting_range_pg_s: %.3f\n", pg.range);
        std::printf("rows_per_s_postgresql: %.0f\n", readings / pg.grid);
    } else {
        std::printf("posting_pg_s: skipped (no server)\n");
    }
    std::fflush(stdout);

    if (!runYear(QStringLiteral("sqlite"), folder) || (withServer && !runYear(QStringLiteral("postgresql"), folder)))
        return 1;
    std::printf("rows_per_s: %.0f\n", readings / sqlite.grid);
    return 0;
}
