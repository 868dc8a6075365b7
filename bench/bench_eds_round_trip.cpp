// Times the exchange with an EDS tool through the message queue on a SQLite
// file: the sample tool (built from tools/) answers 2,000 messages, each sent
// and awaited as a batch run does. Also measures the program's processor time
// while it waits: over the exchanges, and over a reply wait the tool leaves
// unanswered. Run by hand from a Release build:
//   build-rel/bench/bench_eds_round_trip [count]
#include "batch_execution/eds_messages.h"
#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace vestra;

namespace {

const QString kTool = QStringLiteral("SAMPLE_EDS");

// User plus system processor time of this process. Both microsecond parts are summed before
// dividing by 1e6.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // 2000 exchanges unless a count is given. The percentile lines read trips by index, so the
    // count must be at least 1.
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir tmp;
    RecordingDialogs dialogs;
    AppContext ctx(dialogs, SettingsStore(tmp.filePath(QStringLiteral("bench.ini"))));
    const QString database = tmp.filePath(QStringLiteral("queue.db"));
    Database db;
    if (!db.open(connectStringFor(database), {}, {}) || !ensureSchema(db)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(db.lastError().text));
        return 1;
    }
    ctx.sharedConnection = &db;
    ctx.currentEdsId = kTool;
    ctx.settings.EDSResponse = 1;

    const QString configFile = tmp.filePath(QStringLiteral("eds_cfg_1.csv"));
    QFile config(configFile);
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    // Key,value lines with CRLF endings. The file's path is sent as the argument of the START
    // message.
    config.write("DataDirectory,.\r\nPollingInterval,2\r\nEDS-Name,SAMPLE_EDS\r\nSILENT_ON,PING\r\n");
    config.close();

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool reaches the queue database through VESTRA_DATABASE in its environment.
    env.insert(QStringLiteral("VESTRA_DATABASE"), database);
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    // The tool is looked up at ../tools/sample_eds, relative to this executable's folder.
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/sample_eds"), {kTool});
    if (!tool.waitForStarted()) {
        std::fprintf(stderr, "the sample tool did not start\n");
        return 1;
    }
    QString error;
    // The start handshake happens before the timers, so the tool's start-up is not counted.
    if (!SendSystemMessage(ctx, kTool, kProgramQueueName, QStringLiteral("START L1"), configFile, error)
        || !WaitForEdsReply(ctx, QStringLiteral("START L1 COMPLETED"))) {
        std::fprintf(stderr, "no start reply\n");
        return 1;
    }

    std::vector<double> trips;
    trips.reserve(count);
    QElapsedTimer wall;
    wall.start();
    // Processor time over the whole loop, divided by its wall time, gives the percent: 100 means
    // one core busy throughout.
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer trip;
        trip.start();
        // Each trip is a send plus the wait for the matching reply, measured in milliseconds.
        if (!SendSystemMessage(ctx, kTool, kProgramQueueName, QStringLiteral("TIMESTEP START"),
                               QStringLiteral("01/01/2020 12:00 AM"), error)
            || !WaitForEdsReply(ctx, QStringLiteral("TIMESTEP START PROCESSED"))) {
            std::fprintf(stderr, "exchange %d failed\n", i);
            return 1;
        }
        trips.push_back(trip.nsecsElapsed() / 1e6);
    }
    const double exchangeCpu = cpuSeconds() - cpuBefore;
    const double exchangeWall = wall.nsecsElapsed() / 1e9;

    // A reply that never comes: the wait runs into its time-out.
    setEdsResponseUnit(std::chrono::milliseconds(3000));
    SendSystemMessage(ctx, kTool, kProgramQueueName, QStringLiteral("PING"), {}, error);
    wall.restart();
    const double idleBefore = cpuSeconds();
    WaitForEdsReply(ctx, QStringLiteral("PING COMPLETED"));
    const double idleCpu = cpuSeconds() - idleBefore;
    const double idleWall = wall.nsecsElapsed() / 1e9;
    setEdsResponseUnit(std::chrono::milliseconds(60000));

    // The results of the shutdown are not checked. The program then waits up to 10 s for the tool
    // to exit.
    SendSystemMessage(ctx, kTool, kProgramQueueName, QStringLiteral("SHUTDOWN"), {}, error);
    WaitForEdsReply(ctx, QStringLiteral("SHUTDOWN COMPLETED"));
    tool.waitForFinished(10000);

    std::sort(trips.begin(), trips.end());
    std::printf("messages: %d\n", count);
    // Index count * 9 / 10 of the sorted trips: for 2000 exchanges, element 1800.
    std::printf("round_trip_ms_p90: %.3f\n", trips[trips.size() * 9 / 10]);
    std::printf("exchange_cpu_percent: %.1f\n", 100.0 * exchangeCpu / exchangeWall);
    std::printf("idle_wait_s: %.2f\n", idleWall);
    std::printf("idle_wait_cpu_percent: %.1f\n", 100.0 * idleCpu / idleWall);
    std::printf("round_trip_ms_median: %.3f\n", trips[trips.size() / 2]);
    return 0;
}
