// Times the baseline posting on the polling grid and one event simulation on a
// SQLite file: 30 days of 1-minute readings of 10 parameters (432,000 rows)
// posted on the 2-minute grid, and the same readings posted by date range.
// Then, in a process of its own, a year of them (5,256,000 rows) posted on the
// 2-minute grid, with the peak memory of that process. Run by hand from a
// Release build:
//   build-rel/bench/bench_posting [folder for the database file]
// rows_per_s counts the stored readings the posting works through per second.
#include "batch_execution/baseline_posting.h"
#include "batch_execution/event_simulation.h"
#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "platform/row_stream.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace vestra;

namespace {

constexpr int kDays = 30;
constexpr int kYearDays = 365;
constexpr int kParameters = 10;
const QDateTime kFirst(QDate(2010, 3, 1), QTime(0, 0));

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
    for (int p = 1; ok && p <= kParameters; ++p) {
        parameters << QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
        ok = db.exec("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) VALUES (?, ?, 'T1')",
                     {parameters.last(), parameters.last()})
            && db.exec("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', ?)", {parameters.last()});
    }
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

// The year, in a process of its own so that its peak memory is its own.
int postYear(const QString& folder)
{
    Bench bench(folder);
    if (!bench.open(kYearDays))
        return 1;
    QElapsedTimer timer;
    timer.start();
    QDateTime start = kFirst, end = kFirst.addDays(kYearDays).addSecs(-60);
    if (!PostBaselineDataByInterval(bench.ctx, "B1", "L1", start, end, false, 2)) {
        std::fprintf(stderr, "year posting failed: %s\n", qPrintable(bench.failures()));
        return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("posting_year_s: %.3f\n", seconds);
    std::printf("posting_year_peak_rss_mb: %ld\n", self.ru_maxrss / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("--year"))
        return postYear(args.value(2));
    const QString folder = args.value(1);
    Bench bench(folder);
    if (!bench.open(kDays))
        return 1;
    Database& db = bench.db;
    const int readings = kDays * 1440 * kParameters;

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QDateTime start = kFirst, end = kFirst.addDays(kDays).addSecs(-60);
    const bool posted = PostBaselineDataByInterval(bench.ctx, "B1", "L1", start, end, false, 2);
    const double postingSeconds = timer.nsecsElapsed() / 1e9;
    const double postingCpuSeconds = cpuSeconds() - cpuStart;

    timer.restart();
    const bool simulated = PostEventData(bench.ctx, "B1", "2", "L1", kFirst.addDays(15).addSecs(6 * 3600), "PAT",
                                         "C1", "10", "0", false);
    const double eventSeconds = timer.nsecsElapsed() / 1e9;
    if (!posted || !simulated) {
        std::fprintf(stderr, "posting or event simulation failed: %s\n", qPrintable(bench.failures()));
        return 1;
    }
    Query count(db);
    count.exec("SELECT COUNT(*) FROM ANALYSIS_SAMPLES");
    count.next();
    const QString postedRows = count.text(0);
    count.finish();

    timer.restart();
    QDateTime rangeStart = kFirst, rangeEnd = kFirst.addDays(kDays).addSecs(-60);
    const bool ranged = PostBaselineDataByDateRange(bench.ctx, "B1", "L1", rangeStart, rangeEnd, false);
    const double rangeSeconds = timer.nsecsElapsed() / 1e9;
    if (!ranged) {
        std::fprintf(stderr, "posting by date range failed: %s\n", qPrintable(bench.failures()));
        return 1;
    }
    std::printf("baseline_rows: %d\n", readings);
    std::printf("posted_rows: %s\n", qPrintable(postedRows));
    std::printf("event_s: %.3f\n", eventSeconds);
    std::printf("posting_cpu_s: %.3f\n", postingCpuSeconds);
    std::printf("posting_s: %.3f\n", postingSeconds);
    std::printf("rows_per_s: %.0f\n", readings / postingSeconds);
    std::printf("posting_range_s: %.3f\n", rangeSeconds);
    std::printf("range_rows_per_s: %.0f\n", readings / rangeSeconds);
    std::fflush(stdout);

    QProcess year;
    year.setProcessChannelMode(QProcess::ForwardedChannels);
    year.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--year"), folder});
    year.waitForFinished(-1);
    return year.exitStatus() == QProcess::NormalExit && year.exitCode() == 0 ? 0 : 1;
}
