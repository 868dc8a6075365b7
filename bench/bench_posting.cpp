// Times the baseline posting on the polling grid and one event simulation on a
// SQLite file: 30 days of 1-minute readings of 10 parameters (432,000 rows)
// posted on the 2-minute grid. Run by hand from a Release build:
//   build-rel/bench/bench_posting [folder for the database file]
// rows_per_s counts the stored readings the posting works through per second.
#include "batch_execution/baseline_posting.h"
#include "batch_execution/event_simulation.h"
#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace vestra;

namespace {

constexpr int kDays = 30;
constexpr int kParameters = 10;
const QDateTime kFirst(QDate(2010, 3, 1), QTime(0, 0));

bool seed(Database& db)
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
    Query insert(db);
    ok = ok && insert.prepare("INSERT INTO BASELINE_DATA VALUES (?, ?, ?, 'Normal', '0')");
    for (int minute = 0; ok && minute < kDays * 1440; ++minute) {
        const QDateTime time = kFirst.addSecs(minute * 60);
        for (int p = 0; ok && p < kParameters; ++p)
            ok = insert.execPrepared({parameters[p], time, QString::number(5 + (minute * 7 + p) % 97 / 10.0)});
    }
    return ok && tx.commit();
}

// The processor time of the process so far: beside the elapsed time, it shows
// what a loaded machine adds by waiting.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/bench_posting-XXXXXX" : QString());
    RecordingDialogs dialogs;
    AppContext ctx(dialogs, SettingsStore(dir.filePath("settings.ini")));
    ctx.programFolder = dir.path();
    Database db;
    if (!db.open(connectStringFor(dir.filePath("bench.db")), {}, {}) || !ensureSchema(db) || !seed(db)) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(db.lastError().text));
        return 1;
    }
    ctx.sharedConnection = &db;
    const int readings = kDays * 1440 * kParameters;

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QDateTime start = kFirst, end = kFirst.addDays(kDays).addSecs(-60);
    const bool posted = PostBaselineDataByInterval(ctx, "B1", "L1", start, end, false, 2);
    const double postingSeconds = timer.nsecsElapsed() / 1e9;
    const double postingCpuSeconds = cpuSeconds() - cpuStart;

    timer.restart();
    const bool simulated =
        PostEventData(ctx, "B1", "2", "L1", kFirst.addDays(15).addSecs(6 * 3600), "PAT", "C1", "10", "0", false);
    const double eventSeconds = timer.nsecsElapsed() / 1e9;
    if (!posted || !simulated) {
        std::fprintf(stderr, "posting or event simulation failed: %s\n", qPrintable(dialogs.messages().join("; ")));
        return 1;
    }
    Query count(db);
    count.exec("SELECT COUNT(*) FROM ANALYSIS_SAMPLES");
    count.next();
    std::printf("baseline_rows: %d\n", readings);
    std::printf("posted_rows: %s\n", qPrintable(count.text(0)));
    std::printf("event_s: %.3f\n", eventSeconds);
    std::printf("posting_cpu_s: %.3f\n", postingCpuSeconds);
    std::printf("posting_s: %.3f\n", postingSeconds);
    std::printf("rows_per_s: %.0f\n", readings / postingSeconds);
    return 0;
}
