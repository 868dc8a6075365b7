// Times the baseline data import of a year of one-minute data for ten
// parameters (525,600 lines, 5,256,000 rows) beside the database clients'
// own bulk loads of the same rows, and measures the peak memory of the
// program and the loader. Run by hand from a Release build:
//   build-rel/bench/bench_baseline_import
// PostgreSQL runs when VESTRA_TEST_PG (and its _USER and _PASSWORD) name a
// reachable server, as scripts/test sets them; otherwise its lines say skipped.
#include "data_import/baseline_import.h"
#include "data_import/csv_import.h"
#include "foundation/app_context.h"
#include "foundation/settings.h"
#include "platform/database.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <sys/resource.h>

using namespace vestra;

namespace {

// Ten parameters per time step: a year of 525,600 minutes gives the 5,256,000 rows loaded, and
// prepare registers exactly these ten ids before any load.
constexpr int kParameters = 10;

// Import host whose progress callbacks do nothing, so the timed import spends nothing on progress
// reporting beyond the calls themselves.
struct NoHost : ImportHost {
    void startProgress(int) override {}
    void advanceProgress() override {}
};

QString parameterId(int p)
{
    // One-based ids padded to two digits: p = 0 gives PARAM_01 and p = 9 gives PARAM_10. Every
    // writer and prepare build ids this way, so the file columns and the PARAMETERS rows name the
    // same ten ids.
    return QStringLiteral("PARAM_%1").arg(p + 1, 2, 10, QLatin1Char('0'));
}

// The import file: TIME_STEP, EVENT_STATUS and one column per parameter, or
// one line per parameter and time step.
void writeImportFile(const QString& path, int minutes, bool timeSeries)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray out;
    // The header differs by layout: the time-series layout has one value column per parameter
    // after TIME_STEP and EVENT_STATUS, while the per-parameter layout always has the same five
    // columns.
    if (timeSeries) {
        out = "TIME_STEP,EVENT_STATUS";
        for (int p = 0; p < kParameters; ++p)
            out += "," + parameterId(p).toLatin1();
    } else {
        out = "PARAMETER_ID,EVENT_STATUS,TIME_STEP,SAMPLE_VALUE,SAMPLE_QUALITY";
    }
    out += "\r\n";
    // A fixed start makes every run write identical files. Minute m is start plus m * 60 seconds,
    // so m = 61 gives 01/01/2008 01:01 AM in this 12-hour form.
    const QDateTime start(QDate(2008, 1, 1), QTime(0, 0));
    for (int m = 0; m < minutes; ++m) {
        const QByteArray time = start.addSecs(qint64(m) * 60).toString(QStringLiteral("MM/dd/yyyy hh:mm AP")).toLatin1();
        if (timeSeries) {
            out += time + ",0";
            for (int p = 0; p < kParameters; ++p)
                out += "," + QByteArray::number(0.5 + (m % 97) * 0.01 + p, 'f', 2);
            out += "\r\n";
        } else {
            // In this layout each parameter's value is the constant 0.5 + p at every minute, one
            // line per parameter and minute.
            for (int p = 0; p < kParameters; ++p)
                out += parameterId(p).toLatin1() + ",0," + time + "," + QByteArray::number(0.5 + p, 'f', 2)
                    + ",Normal\r\n";
        }
        // The buffer is flushed once it passes 1 MiB (1 << 20 bytes), so the year's file is never
        // built whole in memory.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    // Writes the remainder below the threshold. With minutes at 0 this is the header alone.
    file.write(out);
}

// The same rows as the clients load them: BASELINE_DATA's columns, time steps
// in stored form.
void writeStoredRows(const QString& path, int minutes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray out;
    const QDateTime start(QDate(2008, 1, 1), QTime(0, 0));
    for (int m = 0; m < minutes; ++m) {
        // The stored form uses a 24-hour yyyy-MM-dd HH:mm:ss time and LF endings, with no header.
        // The columns are ordered PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY,
        // EVENT_STATUS, as the psql \copy column list below names them.
        const QByteArray time = start.addSecs(qint64(m) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        // Values follow the same formula as the time-series file, so the client loads store the
        // same numbers the import reads.
        for (int p = 0; p < kParameters; ++p)
            out += parameterId(p).toLatin1() + "," + time + "," + QByteArray::number(0.5 + (m % 97) * 0.01 + p, 'f', 2)
                + ",Normal,0\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
}

// Opens the named database, passing the PostgreSQL credentials from the environment whatever the
// engine, then builds the schema and registers the ten parameters. Returns false at the first
// failure, with the reason left in db.lastError().
bool prepare(Database& db, const QString& name)
{
    if (!db.open(connectStringFor(name), qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                 qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD"))
        || !ensureSchema(db))
        return false;
    for (int p = 0; p < kParameters; ++p)
        if (!db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME) VALUES (?, ?)"),
                     {parameterId(p), parameterId(p)}))
            return false;
    return true;
}

// Returns a connection URL for a freshly created database. It returns an empty string when no
// server is named, when the server cannot be opened or when creation fails; callers print skipped
// on an empty result.
QString newPostgresDatabase(const QString& name)
{
    const QString server = qEnvironmentVariable("VESTRA_TEST_PG");
    Database admin;
    if (server.isEmpty()
        || !admin.open(connectStringFor(server), qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                       qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD")))
        return {};
    // The result is ignored: IF EXISTS makes a missing database harmless, and the drop clears what
    // a previous run left.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    if (!admin.exec(QStringLiteral("CREATE DATABASE ") + name))
        return {};
    // Only the path of the server URL is replaced, so the new database is reached through the same
    // scheme, host and port.
    QUrl url(server);
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

// Child mode: imports one file into one database and prints its time and the
// peak memory of this process and of the loader.
int importOnce(const QString& databaseName, const QString& path, bool timeSeries, const QString& folder)
{
    RecordingDialogs dialogs;
    AppContext ctx(dialogs, SettingsStore(folder + QStringLiteral("/settings.ini")));
    Database db;
    if (!prepare(db, databaseName)) {
        std::printf("error: %s\n", qPrintable(db.lastError().text));
        return 2;
    }
    // The import works through this already-open connection.
    ctx.sharedConnection = &db;
    ctx.programFolder = folder;
    ctx.settings.Server = databaseName;
    Settings stored;
    // The credentials are saved to the settings file and its path is exported as VESTRA_SETTINGS,
    // where any process started from here inherits it.
    stored.Username = qEnvironmentVariable("VESTRA_TEST_PG_USER");
    stored.Password = qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD");
    SaveSettings(stored, ctx.settingsStore);
    qputenv("VESTRA_SETTINGS", ctx.settingsStore.filePath().toLocal8Bit());
    NoHost host;
    int rows = 0;
    QElapsedTimer timer;
    timer.start();
    const bool ok = ImportBaselineData(ctx, host, path, timeSeries, rows);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::printf("error: %s\n", qPrintable(dialogs.messages().join(QStringLiteral(" / "))));
        return 3;
    }
    // On Linux ru_maxrss is in kilobytes, so / 1024 gives MB. RUSAGE_CHILDREN reports the largest
    // peak among waited-for child processes, which is one reason each import runs in a fresh
    // process.
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("%.3f %ld %ld\n", seconds, self.ru_maxrss / 1024, children.ru_maxrss / 1024);
    return 0;
}

// seconds stays at -1 when the child fails, and line() prints that as failed.
struct Measured {
    double seconds = -1;
    long programMb = 0;
    long loaderMb = 0;
};

// Re-runs this executable with --import and four arguments, so each import gets its own process
// and its own peak-memory figures. The child's stderr passes through and its stdout is parsed.
Measured runChild(const QString& databaseName, const QString& path, bool timeSeries, const QString& folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--import"), databaseName, path, timeSeries ? QStringLiteral("1") : QStringLiteral("0"),
                 folder});
    child.waitForFinished(-1);
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    Measured m;
    // A nonzero exit, or output that is not exactly three space-separated fields, returns the
    // default Measured with seconds at -1.
    if (child.exitCode() != 0 || parts.size() != 3) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(parts.join(QLatin1Char(' '))));
        return m;
    }
    m.seconds = parts[0].toDouble();
    m.programMb = parts[1].toLong();
    m.loaderMb = parts[2].toLong();
    return m;
}

// Wall-clock time of a client program from start to exit, including its start-up, or -1 on a crash
// or nonzero exit.
double timeProcess(const QString& program, const QStringList& arguments, const QString& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // Input is written only when given. Closing the write channel then tells the program its input
    // has ended.
    if (!input.isEmpty()) {
        process.write(input.toUtf8());
        process.closeWriteChannel();
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

void line(const char* name, double value)
{
    if (value < 0)
        std::printf("%s: failed\n", name);
    else
        std::printf("%s: %.3f\n", name, value);
    // Flushes after each line, so results appear while later, longer steps run even when stdout is
    // a pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: exactly six arguments with --import first, as runChild passes them.
    if (args.size() == 6 && args[1] == QLatin1String("--import"))
        return importOnce(args[2], args[3], args[4] == QLatin1String("1"), args[5]);

    QTemporaryDir dir;
    const QString folder = dir.path();
    // Both variables point into the temporary folder, and the child imports inherit them.
    qputenv("VESTRA_HOME", folder.toLocal8Bit());
    qputenv("VESTRA_REGISTRY", (folder + QStringLiteral("/registry.ini")).toLocal8Bit());
    // year = 365 * 1440 minutes; month = 31 * 1440 = 44,640 minutes.
    const int year = 525600;
    const int month = 31 * 1440;
    const QString yearFile = folder + QStringLiteral("/year.csv");
    const QString monthFile = folder + QStringLiteral("/month.csv");
    const QString byParameterFile = folder + QStringLiteral("/by_parameter.csv");
    const QString storedFile = folder + QStringLiteral("/stored.csv");
    writeImportFile(yearFile, year, true);
    writeImportFile(monthFile, month, true);
    writeImportFile(byParameterFile, year, false);
    // The stored rows always cover the year, matching year.csv, with which the client loads are
    // compared.
    writeStoredRows(storedFile, year);

    // SQLite: the import, then the sqlite3 client's .import of the same rows.
    const Measured monthRun = runChild(folder + QStringLiteral("/month.db"), monthFile, true, folder);
    // The month run comes first. Only its memory figures are reported, on the peak_rss_mb_month
    // line at the end.
    const Measured yearRun = runChild(folder + QStringLiteral("/year.db"), yearFile, true, folder);
    line("import_s", yearRun.seconds);
    double client = -1;
    {
        Database db;
        // The client database gets the same schema and parameters, then is closed so that sqlite3
        // has the file to itself.
        if (prepare(db, folder + QStringLiteral("/client.db"))) {
            db.close();
            // sqlite3 opens the file and runs each later argument as a command. Because
            // BASELINE_DATA already exists, .import treats every line of stored.csv as data, and
            // stored.csv has no header line.
            client = timeProcess(QStringLiteral("sqlite3"),
                                 {folder + QStringLiteral("/client.db"), QStringLiteral(".mode csv"),
                                  QStringLiteral(".import ") + storedFile + QStringLiteral(" BASELINE_DATA")});
        }
    }
    line("sqlite_client_s", client);
    // A year in the per-parameter layout, ten lines per minute, into its own database.
    const Measured byParameter = runChild(folder + QStringLiteral("/by_parameter.db"), byParameterFile, false, folder);
    line("by_parameter_import_s", byParameter.seconds);

    // PostgreSQL: the import beside psql's \copy.
    const QString pgImport = newPostgresDatabase(QStringLiteral("bench_baseline_import"));
    // Separate databases, so the import and the client load each start from empty tables.
    const QString pgClient = newPostgresDatabase(QStringLiteral("bench_baseline_client"));
    if (pgImport.isEmpty() || pgClient.isEmpty()) {
        std::printf("import_postgresql_s: skipped (no server)\npsql_copy_s: skipped (no server)\n"
                    "ratio_postgresql: skipped (no server)\n");
    } else {
        const Measured pg = runChild(pgImport, yearFile, true, folder);
        line("import_postgresql_s", pg.seconds);
        double copy = -1;
        {
            Database db;
            if (prepare(db, pgClient)) {
                db.close();
                // psql reads the password from PGPASSWORD.
                qputenv("PGPASSWORD", qgetenv("VESTRA_TEST_PG_PASSWORD"));
                // \copy reads the local file on the client side. ON_ERROR_STOP=1 makes psql exit
                // nonzero on an error, which timeProcess turns into -1.
                copy = timeProcess(QStringLiteral("psql"),
                                   {QStringLiteral("--dbname=") + pgClient, QStringLiteral("--username=")
                                        + qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                                    QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                    QStringLiteral("\\copy BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, "
                                                   "SAMPLE_QUALITY, EVENT_STATUS) FROM '")
                                        + storedFile + QStringLiteral("' WITH (FORMAT csv)")});
            }
        }
        line("psql_copy_s", copy);
        // Above 1 the import is slower than psql; with either timing failed the -1 prints as
        // failed.
        line("ratio_postgresql", pg.seconds > 0 && copy > 0 ? pg.seconds / copy : -1);
    }

    std::printf("peak_rss_mb_month: program %ld, loader %ld\n", monthRun.programMb, monthRun.loaderMb);
    std::printf("peak_rss_mb_year: program %ld, loader %ld\n", yearRun.programMb, yearRun.loaderMb);
    // The year import against the sqlite3 load. It is printed last, after the memory lines.
    line("ratio_sqlite", yearRun.seconds > 0 && client > 0 ? yearRun.seconds / client : -1);
    return 0;
}
