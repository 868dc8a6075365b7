// Executing a batch: the runner over run processing, with the built-in
// setpoint detector and with the sample EDS tool driven through the queue.

#include "batch_execution/baseline_posting.h"
#include "batch_execution/batch_runner.h"
#include "batch_execution/eds_launch.h"
#include "batch_execution/eds_messages.h"
#include "batch_execution/log_file.h"
#include "batch_execution/run_processing.h"
#include "batch_execution/status_line.h"
#include "foundation/oracle_connect.h"
#include "foundation/settings.h"
#include "platform/database_lock.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "reference_data/add_location.h"
#include "support/batch_fixture.h"
#include "support/lock_holder.h"
#include "support/processes.h"
#include "support/program_parts.h"
#include "support/write_limit.h"
#include "wait_seams.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <optional>
#include <tuple>

using namespace vestra;

namespace {

const QDateTime kStart = wallClockTime(QDate(2010, 3, 7));
const QDateTime kEnd = wallClockTime(QDate(2010, 3, 8), QTime(23, 59));

struct Run {
    QString id;
    QDateTime eventStart; // invalid: the baseline run
    QString pattern = QStringLiteral("PAT1");
};

bool insertBatch(Database& db, const QString& batchId, const QString& configuration, const QList<Run>& runs,
                 const QString& location = QStringLiteral("L1"))
{
    bool ok = db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES VALUES (?, ?, ?, ?, ?, '60')"),
                      {batchId, location, configuration, kStart, kEnd});
    for (const Run& r : runs) {
        if (!r.eventStart.isValid()) {
            ok = ok && db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION) "
                                              "VALUES (?, ?, ?)"),
                               {batchId, r.id, r.id + QStringLiteral("-Baseline")});
            continue;
        }
        ok = ok && db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS VALUES (?, ?, ?, ?, 'CN', '5', ?, '0')"),
                           {batchId, r.id, r.id + QStringLiteral("-event-") + r.pattern, r.eventStart, r.pattern});
    }
    return ok;
}

const QList<Run> kThreeRuns = {{QStringLiteral("9"), {}},
                               {QStringLiteral("10"), QDateTime(QDate(2010, 3, 7), QTime(6, 0))},
                               {QStringLiteral("11"), QDateTime(QDate(2010, 3, 8), QTime(6, 0)), QStringLiteral("PAT2")}};

// kThreeRuns with run ids 10 higher, for a second batch of the same runs.
QList<Run> threeRunsCopy()
{
    QList<Run> copy = kThreeRuns;
    for (Run& r : copy)
        r.id = QString::number(r.id.toInt() + 10);
    return copy;
}

// The database name as the user would type it, for the tool's environment.
QString typedName(Database& db)
{
    const QSqlDatabase h = db.handle();
    if (db.engine() == Engine::SQLite)
        return h.databaseName();
    return QStringLiteral("postgresql://%1:%2/%3").arg(h.hostName()).arg(h.port()).arg(h.databaseName());
}

QStringList archivedRuns(Database& db, const QString& batchId)
{
    return test::firstColumn(db, QStringLiteral("SELECT RUN_ID FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ? GROUP BY RUN_ID ORDER BY ")
                                     + toNumberSql(QStringLiteral("RUN_ID")),
                             {batchId});
}

QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        l = l.trimmed();
    return lines;
}

QStringList errorLines(const QString& logPath)
{
    return fileLines(logPath).filter(QRegularExpression(QStringLiteral("^Error: ")));
}

QStringList messagesOnly(const QStringList& log)
{
    QStringList out;
    for (const QString& l : log)
        out << l.section(QLatin1Char('|'), 0, 0);
    return out;
}

// The tool leaves `message` unanswered: once it has taken it, the reply wait
// gives up a second and a half after it began. Until then each reply may take
// the unit WaitSeams sets, so that a tool slow to start or to answer on a busy
// machine is not taken for a silent one.
void timeOutOnceTaken(const QString& messageLog, const QString& message)
{
    if (messagesOnly(fileLines(messageLog)).contains(message))
        setEdsResponseUnit(std::chrono::milliseconds(1500));
}

// A screening window of 2 days before and 1 after the event, and hourly
// readings of P_CL and P_PH from 03/09/2010 12:10 am to 03/16/2010 11:10 pm:
// all '1.5', or (varied) values that move, with one reading marked '1'.
void addLongBaseline(test::BatchLibrary& lib, bool varied)
{
    lib.ctx.settings.EDSStart = 2;
    lib.ctx.settings.EDSEnd = 1;
    for (int hour = 48; hour < 240; ++hour)
        for (const char* parameter : {"P_CL", "P_PH"})
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Baseline_Data VALUES (?, ?, ?, 'Normal', ?)"),
                                {QString::fromLatin1(parameter),
                                 QDateTime(QDate(2010, 3, 7), QTime(0, 10)).addSecs(hour * 3600),
                                 varied ? QString::number(1.2 + hour % 5 / 10.0) : QStringLiteral("1.5"),
                                 varied && hour == 130 ? "1" : "0"}));
}

// The rows of a query, each as its columns' texts joined by "|".
QStringList rowTexts(Database& db, const QString& sql, const QVariantList& values = {})
{
    QStringList rows;
    Query q(db);
    if (!q.exec(sql, values))
        return {db.lastError().text};
    while (q.next()) {
        QStringList columns;
        for (int c = 0; c < q.columnCount(); ++c)
            columns << q.text(c);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

const QString kSamplesSql = QStringLiteral("SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, "
                                           "EVENT_STATUS FROM ANALYSIS_SAMPLES ORDER BY TIME_STEP, PARAMETER_ID");
const QString kArchivedSql = QStringLiteral("SELECT TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, "
                                            "EVENT_STATUS, RELATED_PARAMETER FROM ANALYSIS_RESULTS_ARCHIVE "
                                            "WHERE RUN_ID = ? ORDER BY TIME_STEP");

// An event run of CN at 5 units.
BatchRun eventRun(const QDateTime& start, const char* pattern)
{
    BatchRun r;
    r.eventStart = start;
    r.contaminantId = QStringLiteral("CN");
    r.concentration = QStringLiteral("5");
    r.patternId = QString::fromLatin1(pattern);
    return r;
}

// Batch B1 of the long baseline up to 03/16/2010 11:59 pm, posted on the
// hourly grid as the runner leaves it before its first run.
bool postGridBatch(test::BatchLibrary& lib, BatchExecution& batch)
{
    const QDateTime end(QDate(2010, 3, 16), QTime(23, 59));
    batch = {QStringLiteral("B1"), QStringLiteral("L1"), kStart, end, 60, {}, {}, {}};
    lib.ctx.currentBatchId = batch.batchId;
    QDateTime from = kStart, to = end;
    return insertBatch(lib.db, batch.batchId, QStringLiteral("Setpoint Algorithm"), {})
        && PostBaselineDataByInterval(lib.ctx, batch.batchId, batch.locationId, from, to, false, 60);
}

// What an execution did to the page and the context.
struct Execution {
    QStringList runsShown;
    int refreshes = 0;
    bool executingSeen = false;
    int boxesWhenSwitchedBack = -1;
    bool result = false;
};

Execution execute(test::BatchLibrary& lib, const QString& batchId, const QString& configuration,
                  const QString& location = QStringLiteral("L1"))
{
    Execution e;
    lib.ctx.refreshBatchTrees = [&] {
        ++e.refreshes;
        e.executingSeen = e.executingSeen || lib.ctx.batchExecuting;
    };
    SubmitBatchHooks hooks;
    hooks.showRunId = [&](const QString& run) { e.runsShown << run; };
    hooks.switchButtonsBack = [&] { e.boxesWhenSwitchedBack = int(lib.dialogs.entries().size()); };
    e.result = SubmitBatch(lib.ctx, batchId, location, configuration, kStart, kEnd, 60, hooks);
    lib.ctx.refreshBatchTrees = nullptr;
    return e;
}

void prepare(test::BatchLibrary& lib, QLabel& status)
{
    lib.ctx.systemStatus = &status;
    lib.ctx.programFolder = lib.dir->path();
    lib.ctx.settings.EDSResponse = 1;
    QVERIFY(lib.db.exec(QStringLiteral("UPDATE PARAMETERS SET SETPOINT_HI = 1.7 WHERE PARAMETER_ID = 'P_CL'")));
}

void useSampleTool(test::BatchLibrary& lib, QList<QPair<QString, QString>> variables)
{
    test::givePasswordFile(*lib.dir);
    lib.ctx.settings.Server = typedName(lib.db);
    lib.ctx.settings.Username = test::postgresUser();
    variables << qMakePair(QStringLiteral("THRESHOLD"), QStringLiteral("0.2"))
              << qMakePair(QStringLiteral("MESSAGE_LOG"), lib.dir->filePath(QStringLiteral("messages.log")));
    QVERIFY(test::registerSampleTool(lib.db, lib.dir->filePath(QStringLiteral("eds data")), variables));
}

// Registers the sample tool's program as a launcher script that starts the
// tool as its child beside a helper that never ends by itself, as launchers
// that fork do, and waits for both. The launcher notes their process numbers
// in tool.pid and helper.pid.
void useLauncher(test::BatchLibrary& lib)
{
    const QString folder = lib.dir->filePath(QStringLiteral("launcher"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(test::writeScript(QDir(folder).filePath(QStringLiteral("run_eds")),
                              "#!/bin/sh\nsleep 600 &\necho $! > helper.pid\n'"
                                  + test::toolPath(QStringLiteral("sample_eds")).toLocal8Bit()
                                  + "' &\necho $! > tool.pid\nwait\n"));
    QVERIFY(lib.db.exec(QStringLiteral("UPDATE APPLICATION_PROPERTIES SET PROPERTY_VALUE = ? "
                                       "WHERE PROPERTY_NAME = 'APPDIRECTORY'"),
                        {folder}));
    QVERIFY(lib.db.exec(QStringLiteral("UPDATE APPLICATION_PROPERTIES SET PROPERTY_VALUE = 'run_eds' "
                                       "WHERE PROPERTY_NAME = 'APPFILENAME'")));
}

// B1 and B2 of the same three runs, B2 executed alone: what an execution of
// B1 is compared with.
bool comparedBatches(test::BatchLibrary& lib)
{
    return insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns)
        && insertBatch(lib.db, QStringLiteral("B2"), QStringLiteral("Setpoint Algorithm"), threeRunsCopy())
        && execute(lib, QStringLiteral("B2"), QStringLiteral("Setpoint Algorithm")).result;
}

// The archived rows of each run of a batch, in run order.
QStringList rowsPerRun(Database& db, const QString& batchId)
{
    return test::firstColumn(db,
                             QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ? "
                                            "GROUP BY RUN_ID ORDER BY ")
                                 + toNumberSql(QStringLiteral("RUN_ID")),
                             {batchId});
}

// The archived results of a batch in run order, without the keys and the
// archiving time, so that two batches of the same runs compare equal.
QStringList archivedResults(Database& db, const QString& batchId)
{
    return rowTexts(db,
                    QStringLiteral("SELECT APPLICATION_ID, LOCATION_ID, TIME_STEP, DETECTION_INDICATOR, "
                                   "DETECTION_PROBABILITY, EVENT_STATUS, RELATED_PARAMETER "
                                   "FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ? ORDER BY ")
                        + toNumberSql(QStringLiteral("RUN_ID")) + QStringLiteral(", TIME_STEP"),
                    {batchId});
}

// Boxes as recorded; the first box shown while a limit is set ends it, so that
// a full disk lasts from the moment a test sets it to the failure it causes.
class DiskFreeingDialogs : public RecordingDialogs {
public:
    std::optional<test::WriteLimit> limit;
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title = {}) override
    {
        limit.reset();
        return RecordingDialogs::message(text, buttons, icon, title);
    }
};

// The execution ended on `text`: red on the status line, and the batch log's
// one "Error: " line.
void verifyEndedOn(const QLabel& label, const QString& logPath, const QString& text)
{
    QCOMPARE(label.text(), text);
    QCOMPARE(errorLines(logPath), QStringList{QStringLiteral("Error: ") + text});
}

void verifyStartedAndFinished(const QStringList& boxes)
{
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.at(0).startsWith(QLatin1String("started at ")));
    QVERIFY(boxes.at(1).startsWith(QLatin1String("finished at ")));
}

} // namespace

class TestBatchRunner : public QObject {
    Q_OBJECT

private slots:
    void setpointBatch_data() { test::addEngineRows(); }

    // A baseline and two event runs are analysed and archived in numeric run
    // order; executing again skips all three and succeeds quietly.
    void setpointBatch()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));

        const Execution first = execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"));
        QVERIFY(first.result);
        QCOMPARE(first.runsShown, (QStringList{"9", "10", "11"}));
        QCOMPARE(first.refreshes, 3);
        QVERIFY(first.executingSeen);
        QVERIFY(!lib.ctx.batchExecuting);
        QCOMPARE(first.boxesWhenSwitchedBack, 1);
        verifyStartedAndFinished(lib.dialogs.messages());
        QVERIFY2(archivedRuns(lib.db, QStringLiteral("B1")) == (QStringList{"9", "10", "11"}), qPrintable(status.text()));
        // The event of run 10 is marked and detected; the baseline has neither.
        QVERIFY(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '10' "
                                                    "AND EVENT_STATUS = '1' AND DETECTION_INDICATOR = '1'"))
                > 0);
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '9' "
                                                     "AND (EVENT_STATUS <> '0' OR DETECTION_INDICATOR <> '0')")),
                 0);
        // The event run's window starts at midnight, whose step the cut drops.
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '10' "
                                                     "AND TIME_STEP = ?"),
                              {kStart}),
                 0);
        const int archived = test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE"));
        QVERIFY(fileLines(BatchLogPath(lib.ctx, QStringLiteral("B1"))).contains(QStringLiteral("Run ID: 11")));

        lib.dialogs.clear();
        const Execution second = execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"));
        QVERIFY(second.result);
        QCOMPARE(second.refreshes, 0);
        verifyStartedAndFinished(lib.dialogs.messages());
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE")), archived);
    }

    void twoExecutionsAtOnce_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("secondBatch");
        for (const Engine engine : test::engines()) {
            QTest::newRow(qPrintable(test::engineName(engine) + QStringLiteral(" same batch"))) << engine << "B1";
            QTest::newRow(qPrintable(test::engineName(engine) + QStringLiteral(" other batch"))) << engine << "B2";
        }
    }

    // Another program's execution, started on the same database while this
    // one works on its second run, is refused with its box and changes
    // nothing; this execution archives what a lone one archives, run by run;
    // afterwards the other runs.
    void twoExecutionsAtOnce()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, secondBatch);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B2"), QStringLiteral("Setpoint Algorithm"), threeRunsCopy()));

        Database otherDb;
        QVERIFY2(test::openSecondConnection(otherDb, lib.db), qPrintable(otherDb.lastError().text));
        RecordingDialogs otherDialogs;
        AppContext other(otherDialogs, SettingsStore(lib.dir->filePath(QStringLiteral("other.ini"))));
        other.sharedConnection = &otherDb;
        QVERIFY(QDir(lib.dir->path()).mkdir(QStringLiteral("other")));
        other.programFolder = lib.dir->filePath(QStringLiteral("other"));
        QLabel otherStatus;
        other.systemStatus = &otherStatus;
        const auto submitOther = [&](const QString& batchId) {
            return SubmitBatch(other, batchId, QStringLiteral("L1"), QStringLiteral("Setpoint Algorithm"), kStart, kEnd,
                               60);
        };

        bool otherTried = false;
        bool otherResult = true;
        setYieldHook([&] {
            if (otherTried || lib.ctx.currentRunId != QLatin1String("10"))
                return;
            otherTried = true;
            otherResult = submitOther(secondBatch);
        });
        const Execution first = execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"));
        setYieldHook({});
        QVERIFY(otherTried);
        QVERIFY2(first.result, qPrintable(status.text()));
        QVERIFY(!otherResult);
        // One box that says the batch did not run and why; nothing "finished".
        const QStringList refusal = otherDialogs.messages();
        QCOMPARE(refusal.size(), 1);
        QVERIFY2(refusal.at(0).startsWith(QStringLiteral("Batch %1 was not executed.  ").arg(secondBatch)
                                          + kExecutionRunningText),
                 qPrintable(refusal.at(0)));
        QCOMPARE(otherStatus.text(), refusal.at(0));
        QVERIFY(!other.batchExecuting);
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B2")), QStringList{});
        QVERIFY(!QFile::exists(BatchLogPath(other, secondBatch)));

        // The other program's turn: B1 is done, B2 is a lone execution.
        QVERIFY(submitOther(secondBatch));
        if (secondBatch != QLatin1String("B2"))
            QVERIFY(submitOther(QStringLiteral("B2")));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), (QStringList{"9", "10", "11"}));
        QCOMPARE(rowsPerRun(lib.db, QStringLiteral("B1")), rowsPerRun(lib.db, QStringLiteral("B2")));
    }

    void windowsDuringAnExecution_data() { test::addEngineRows(); }

    // The windows that an execution's yields let through may not replace its
    // connection (the connection dialog refuses with a box naming the
    // execution); a write during its posting or between its runs is stored
    // and kept. The batch archives what a lone execution of the same runs does.
    void windowsDuringAnExecution()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        QVERIFY(comparedBatches(lib));
        lib.dialogs.clear();

        const QString server = lib.ctx.settings.Server;
        Database* const connection = lib.ctx.sharedConnection;
        OracleConnect dialog(lib.ctx);
        dialog.txtServer->setText(lib.dir->filePath(QStringLiteral("other.db")));
        bool inPosting = false;
        bool betweenRuns = false;
        setYieldHook([&] {
            if (!inPosting) {
                inPosting = true;
                QVERIFY(addLocation(lib.ctx, QStringLiteral("LIN"), QStringLiteral("DURING THE POSTING")));
            } else if (!betweenRuns && !lib.db.inTransaction() && lib.ctx.currentRunId == QLatin1String("10")) {
                betweenRuns = true;
                QVERIFY(addLocation(lib.ctx, QStringLiteral("LOUT"), QStringLiteral("BETWEEN RUNS")));
                dialog.cbOK->click();
            }
        });
        const Execution e = execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"));
        setYieldHook({});
        QVERIFY(inPosting);
        QVERIFY(betweenRuns);
        QVERIFY2(e.result, qPrintable(status.text()));
        QCOMPARE(rowsPerRun(lib.db, QStringLiteral("B1")), rowsPerRun(lib.db, QStringLiteral("B2")));
        const QStringList boxes = lib.dialogs.messages();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(1), QStringLiteral("A batch execution is running.  Wait until it has finished before "
                                             "connecting to a database."));
        QCOMPARE(lib.dialogs.entries().at(1).title, QStringLiteral("Database Connect"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(lib.ctx.sharedConnection, connection);
        QVERIFY(lib.ctx.hasConnection());
        QCOMPARE(lib.ctx.settings.Server, server);
        QCOMPARE(test::firstColumn(lib.db, QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_ID "
                                                          "IN ('LIN', 'LOUT') ORDER BY LOCATION_ID")),
                 (QStringList{"LIN", "LOUT"}));
        QCOMPARE(lib.db.runningJob(), QString());
    }

    void windowStatementsAtEveryYield_data() { test::addEngineRows("write", "write", "read"); }

    // A window's write, or its read of a list, at every yield of an execution
    // where the job's transaction lets it through (the posting's, the
    // detector's after each row, those between the runs) leaves the archive
    // exactly that of a lone execution of the same runs.
    void windowStatementsAtEveryYield()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, write);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        QVERIFY(comparedBatches(lib));

        int statements = 0;
        setYieldHook([&] {
            if (lib.db.inTransaction())
                return;
            ++statements;
            if (write) {
                QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, ?)"),
                                    {QStringLiteral("W%1").arg(statements), QStringLiteral("WINDOW")}));
                return;
            }
            QCOMPARE(test::firstColumn(lib.db, QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_BATCHES ORDER BY BATCH_ID")),
                     (QStringList{"B1", "B2"}));
        });
        const Execution e = execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"));
        setYieldHook({});
        QVERIFY2(e.result, qPrintable(status.text()));
        // Most of them after the detector's rows: 96 in the baseline run alone.
        QVERIFY2(statements > 96, qPrintable(QString::number(statements)));
        QCOMPARE(archivedResults(lib.db, QStringLiteral("B1")), archivedResults(lib.db, QStringLiteral("B2")));
        verifyStartedAndFinished(lib.dialogs.messages().mid(2));
    }

    void killedExecutionHolder_data() { test::addEngineRows(); }

    // While another program holds the execution lock nothing is executed;
    // once that program is killed, the batch executes.
    void killedExecutionHolder()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        test::LockHolder holder = test::holdLock(test::typedName(lib.db), QStringLiteral("execution"));
        QCOMPARE(holder.line, QStringLiteral("held"));

        QVERIFY(!execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm")).result);
        QVERIFY2(lib.dialogs.messages().value(0).contains(QStringLiteral("(process %1)").arg(holder.pid())),
                 qPrintable(lib.dialogs.messages().value(0)));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{});

        QVERIFY(holder.kill());
        // The server ends the killed program's session a moment after it died.
        QTRY_VERIFY_WITH_TIMEOUT(DatabaseLock(lib.db, DatabaseLockKind::Execution).isHeld(), 60000);
        QVERIFY(execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm")).result);
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), (QStringList{"9", "10", "11"}));
    }

    void killedProgramsTool_data() { test::addEngineRows(); }

    // Another program is killed while it waits for its tool on the batch's
    // second run: the tool dies with it, and the next execution of the batch
    // archives what a clean execution resumed after the first run archives.
    void killedProgramsTool()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        useSampleTool(lib, {qMakePair(QStringLiteral("SILENT_ON"), QStringLiteral("RESTART"))});
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), kThreeRuns));
        QList<Run> copy = kThreeRuns;
        for (Run& r : copy)
            r.id = QString::number(r.id.toInt() + 10);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE"), copy));

        QVERIFY(QDir(lib.dir->path()).mkdir(QStringLiteral("other")));
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VESTRA_DB_PASSWORD"), test::postgresPassword());
        other.setProcessEnvironment(env);
        other.start(test::toolPath(QStringLiteral("session_batch")),
                    {typedName(lib.db), test::postgresUser(), QStringLiteral("B1"),
                     lib.dir->filePath(QStringLiteral("other"))});
        QVERIFY2(other.waitForStarted(30000), qPrintable(other.errorString()));
        const QString messageLog = lib.dir->filePath(QStringLiteral("messages.log"));
        QTRY_VERIFY_WITH_TIMEOUT(messagesOnly(fileLines(messageLog)).contains(QStringLiteral("RESTART L1"))
                                     || other.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(other.state() == QProcess::Running, other.readAllStandardError().constData());
        const QList<qint64> tools = test::childrenOf(other.processId());
        other.kill();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitStatus(), QProcess::CrashExit);
        QCOMPARE(tools.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!test::running(tools.at(0)), 60000);
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{"9"});
        QVERIFY(lib.db.exec(QStringLiteral("DELETE FROM APPLICATION_VARIABLES WHERE VARIABLE_NAME = 'SILENT_ON'")));

        // The server ends the killed program's session a moment after it died.
        QTRY_VERIFY_WITH_TIMEOUT(DatabaseLock(lib.db, DatabaseLockKind::Execution).isHeld(), 60000);
        QVERIFY2(execute(lib, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE")).result, qPrintable(status.text()));
        QVERIFY2(execute(lib, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE")).result, qPrintable(status.text()));
        QVERIFY(lib.db.exec(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = 'B2' AND RUN_ID <> '19'")));
        QVERIFY2(execute(lib, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE")).result, qPrintable(status.text()));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), (QStringList{"9", "10", "11"}));
        const QStringList clean = archivedResults(lib.db, QStringLiteral("B2"));
        QVERIFY(!clean.isEmpty());
        QCOMPARE(archivedResults(lib.db, QStringLiteral("B1")), clean);
    }

    // Event runs numbered before the baseline run still start from this
    // batch's baseline, not from whatever snapshot an earlier batch left.
    void baselinePostedFirst()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel status;
        prepare(lib, status);
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLE_BASE VALUES (?, 'P_OTHER', '9', 'Normal', '0', 1)"),
                            {QDateTime(QDate(2001, 1, 1), QTime(0, 0))}));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"),
                            {{QStringLiteral("5"), QDateTime(QDate(2010, 3, 7), QTime(6, 0))}, {QStringLiteral("6"), {}}}));
        QVERIFY(execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm")).result);
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), (QStringList{"5", "6"}));
        QCOMPARE(status.text(), QString("Analyzing Baseline Data"));
    }

    // An event run's data set holds exactly the posted steps strictly inside
    // its screening window, wherever the event lies in a longer baseline.
    void eventWindow_data()
    {
        QTest::addColumn<QDateTime>("eventStart");
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("last"); // invalid: the step before the snapshot's last
        QTest::newRow("inside the data") << wallClockTime(QDate(2010, 3, 12), QTime(6, 0))
                                         << wallClockTime(QDate(2010, 3, 10), QTime(1, 0))
                                         << wallClockTime(QDate(2010, 3, 13), QTime(23, 0));
        QTest::newRow("opening before the data") << wallClockTime(QDate(2010, 3, 8), QTime(6, 0))
                                                 << wallClockTime(QDate(2010, 3, 7), QTime(1, 0))
                                                 << wallClockTime(QDate(2010, 3, 9), QTime(23, 0));
        QTest::newRow("closing after the data")
            << wallClockTime(QDate(2010, 3, 16), QTime(12, 0)) << wallClockTime(QDate(2010, 3, 14), QTime(1, 0)) << QDateTime();
    }

    void eventWindow()
    {
        QFETCH(QDateTime, eventStart);
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, last);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel status;
        prepare(lib, status);
        addLongBaseline(lib, false);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"),
                            {{QStringLiteral("1"), {}}, {QStringLiteral("2"), eventStart}}));
        QVERIFY2(SubmitBatch(lib.ctx, QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("Setpoint Algorithm"),
                             kStart, QDateTime(QDate(2010, 3, 16), QTime(23, 59)), 60),
                 qPrintable(status.text()));
        Query q(lib.db);
        if (!last.isValid()) {
            QVERIFY(q.exec(QStringLiteral("SELECT MAX(TIME_STEP) FROM ANALYSIS_SAMPLE_BASE")) && q.next());
            last = q.dateTime(0).addSecs(-3600);
        }
        QVERIFY(q.exec(QStringLiteral("SELECT MIN(TIME_STEP), MAX(TIME_STEP), COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE "
                                      "WHERE RUN_ID = '2'")));
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(0), first);
        QCOMPARE(q.dateTime(1), last);
        QCOMPARE(q.value(2).toLongLong(), first.secsTo(last) / 3600 + 1);
    }

    // The screening window is counted in days of the wall clock: an event at
    // 11:00 pm the day after a change of clocks keeps the steps of the day
    // two days before it, in every zone of the workstation (these tests run
    // under America/New_York and Europe/London too).
    void eventWindowAcrossClockChange_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QDate>("eventDay");
        const struct {
            const char* change;
            QDate eventDay;
        } changes[] = {{"New York autumn", QDate(2008, 11, 3)},
                       {"London autumn", QDate(2008, 10, 27)},
                       {"New York spring", QDate(2008, 3, 10)},
                       {"London spring", QDate(2008, 3, 31)}};
        for (const auto& c : changes)
            for (Engine engine : test::engines())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.change), test::engineName(engine))))
                    << engine << c.eventDay;
    }

    void eventWindowAcrossClockChange()
    {
        QFETCH(Engine, engine);
        QFETCH(QDate, eventDay);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        lib.ctx.settings.EDSStart = 2;
        lib.ctx.settings.EDSEnd = 1;
        const QDateTime start = wallClockTime(eventDay.addDays(-4));
        const QDateTime end = wallClockTime(eventDay.addDays(3), QTime(23, 59));
        Transaction tx(lib.db);
        for (QDateTime t = start; t < end; t = t.addSecs(3600))
            for (const char* parameter : {"P_CL", "P_PH"})
                QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Baseline_Data VALUES (?, ?, '1.5', 'Normal', '0')"),
                                    {QString::fromLatin1(parameter), t}));
        QVERIFY(tx.commit());
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"),
                            {{QStringLiteral("1"), {}}, {QStringLiteral("2"), wallClockTime(eventDay, QTime(23, 0))}}));
        QVERIFY2(SubmitBatch(lib.ctx, QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("Setpoint Algorithm"),
                             start, end, 60),
                 qPrintable(status.text()));
        // The event's steps run into the next day: the window holds the steps
        // strictly inside 12:00 AM two days before it and 11:59 PM two days after.
        QCOMPARE(rowTexts(lib.db,
                          QStringLiteral("SELECT MIN(TIME_STEP), MAX(TIME_STEP), COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE "
                                         "WHERE RUN_ID = '2'")),
                 QStringList{storedDateTimeText(wallClockTime(eventDay.addDays(-2), QTime(1, 0))) + u'|'
                             + storedDateTimeText(wallClockTime(eventDay.addDays(2), QTime(23, 0))) + QStringLiteral("|119")});
    }

    void carriedSnapshot_data() { test::addEngineRows(); }

    // An event run starts from what the run before it left in the data set
    // and restores only what differs from the snapshot; its data set and its
    // archived results equal those of the same run started from the snapshot
    // reloaded whole, wherever its window lies. A baseline run in between
    // forgets what the data set held.
    void carriedSnapshot()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        addLongBaseline(lib, true);
        BatchExecution carried;
        QVERIFY(postGridBatch(lib, carried));

        const auto event = [](int day, int hour, const char* pattern) {
            return eventRun(QDateTime(QDate(2010, 3, day), QTime(hour, 0)), pattern);
        };
        BatchRun baseline;
        baseline.baseline = true;
        const QList<BatchRun> runs = {event(12, 6, "PAT1"), event(12, 6, "PAT2"), event(12, 9, "PAT1"),
                                      event(9, 6, "PAT3"),  event(16, 12, "PAT2"), event(12, 6, "PAT1"),
                                      baseline,             event(13, 6, "PAT1"),  event(13, 7, "PAT2")};
        for (int i = 0; i < runs.size(); ++i) {
            BatchRun run = runs[i];
            BatchExecution fresh = carried; // a posting moves the batch's first and last steps
            fresh.heldSteps.reset();
            run.runId = lib.ctx.currentRunId = QStringLiteral("c%1").arg(i);
            QVERIFY2(ProcessRun(lib.ctx, carried, run), qPrintable(status.text()));
            QCOMPARE(bool(carried.heldSteps), !run.baseline);
            const QStringList carriedSamples = rowTexts(lib.db, kSamplesSql);
            QVERIFY(!carriedSamples.isEmpty());

            run.runId = lib.ctx.currentRunId = QStringLiteral("f%1").arg(i);
            QVERIFY2(ProcessRun(lib.ctx, fresh, run), qPrintable(status.text()));
            QCOMPARE(carriedSamples, rowTexts(lib.db, kSamplesSql));
            QCOMPARE(rowTexts(lib.db, kArchivedSql, {QStringLiteral("c%1").arg(i)}),
                     rowTexts(lib.db, kArchivedSql, {QStringLiteral("f%1").arg(i)}));
        }
    }

    void firstDaysWithoutReadings_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("emptyDays");
        for (const Engine engine : test::engines())
            for (const int days : {1, 2})
                QTest::newRow(qPrintable(test::engineName(engine) + QStringLiteral(" %1 day(s)").arg(days)))
                    << engine << days;
    }

    // The batch's first days hold only empty and 'NA' readings: the grid
    // starts at the first day with a reading, and an event that starts in the
    // empty days begins at the first posted step, whatever its profile. Its
    // run archives what the same run with its start on that step archives.
    void firstDaysWithoutReadings()
    {
        QFETCH(Engine, engine);
        QFETCH(int, emptyDays);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        addLongBaseline(lib, true);
        lib.ctx.settings.EDSEnd = 0;
        const QDateTime firstPosted(kStart.date().addDays(emptyDays), QTime(0, 0));
        QVERIFY(lib.db.exec(QStringLiteral("UPDATE Baseline_Data SET Sample_Value = NULL WHERE Time_Step < ?"),
                            {firstPosted}));
        QVERIFY(lib.db.exec(QStringLiteral("UPDATE Baseline_Data SET Sample_Value = 'NA' "
                                           "WHERE Time_Step < ? AND Parameter_ID = 'P_PH'"),
                            {firstPosted}));
        const QDateTime empty(kStart.date().addDays(emptyDays - 1), QTime(0, 0));
        // Each event run, then its twin with the start on the first posted step.
        const QList<Run> runs = {{QStringLiteral("1"), {}},
                                 {QStringLiteral("2"), kStart.addSecs(6 * 3600)},
                                 {QStringLiteral("3"), empty.addSecs(23 * 3600 + 1800), QStringLiteral("PAT2")},
                                 {QStringLiteral("4"), empty.addSecs(10 * 3600)},
                                 {QStringLiteral("5"), firstPosted},
                                 {QStringLiteral("6"), firstPosted, QStringLiteral("PAT2")}};
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), runs));

        QVERIFY2(SubmitBatch(lib.ctx, QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("Setpoint Algorithm"),
                             kStart, QDateTime(QDate(2010, 3, 16), QTime(23, 59)), 60),
                 qPrintable(status.text()));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_SAMPLE_BASE WHERE TIME_STEP < ?"),
                              {firstPosted}),
                 0);
        for (const auto& [run, twin] : {std::pair{"2", "5"}, std::pair{"3", "6"}, std::pair{"4", "5"}}) {
            const QStringList archived = rowTexts(lib.db, kArchivedSql, {QString::fromLatin1(run)});
            QCOMPARE(archived, rowTexts(lib.db, kArchivedSql, {QString::fromLatin1(twin)}));
        }
        // The window opens on the first posted step, which the cut drops: the
        // event's second step is the first archived with its mark.
        QCOMPARE(test::firstColumn(lib.db, QStringLiteral("SELECT MIN(TIME_STEP) FROM ANALYSIS_RESULTS_ARCHIVE "
                                                          "WHERE RUN_ID = '2' AND EVENT_STATUS = '1'")),
                 test::firstColumn(lib.db, QStringLiteral("SELECT MIN(TIME_STEP) FROM ANALYSIS_SAMPLE_BASE "
                                                          "WHERE TIME_STEP > ?"),
                                   {firstPosted}));
    }

    void windowSettings_data()
    {
        QTest::addColumn<double>("edsStart");
        QTest::addColumn<double>("edsEnd");
        QTest::addColumn<QDateTime>("eventStart");
        const QDateTime afternoon(QDate(2010, 3, 12), QTime(14, 0));
        QTest::newRow("EDSStart below 0") << -0.5 << 1.0 << afternoon;
        QTest::newRow("EDSStart a day below 0") << -1.0 << 1.0 << QDateTime(QDate(2010, 3, 12), QTime(3, 0));
        QTest::newRow("EDSEnd below 0") << 2.0 << -1.0 << afternoon;
        QTest::newRow("both below 0") << -0.05 << -0.01 << QDateTime(QDate(2010, 3, 12), QTime(23, 0));
    }

    // Whatever the settings file holds (the dialog refuses values below 0),
    // an event run on the grid loads every step that its event and window
    // touch: its data set and its archive equal those of the same run started
    // from the snapshot reloaded whole.
    void windowSettings()
    {
        QFETCH(double, edsStart);
        QFETCH(double, edsEnd);
        QFETCH(QDateTime, eventStart);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel status;
        prepare(lib, status);
        addLongBaseline(lib, true);
        QVERIFY(lib.ctx.settingsStore.write(QStringLiteral("EDSStart"), QString::number(edsStart)));
        QVERIFY(lib.ctx.settingsStore.write(QStringLiteral("EDSEnd"), QString::number(edsEnd)));
        LoadSettings(lib.ctx.settings, lib.ctx.settingsStore);
        QCOMPARE(*lib.ctx.settings.EDSStart, edsStart);
        lib.ctx.settings.EDSResponse = 1;
        BatchExecution grid;
        QVERIFY(postGridBatch(lib, grid));
        // No polling rate: nothing is told about the steps, the snapshot is reloaded whole.
        BatchExecution whole = grid;
        whole.pollingRate = 0;

        BatchRun run = eventRun(eventStart, "PAT1");
        run.runId = lib.ctx.currentRunId = QStringLiteral("grid");
        QVERIFY2(ProcessRun(lib.ctx, grid, run), qPrintable(status.text()));
        const QStringList samples = rowTexts(lib.db, kSamplesSql);
        run.runId = lib.ctx.currentRunId = QStringLiteral("whole");
        QVERIFY2(ProcessRun(lib.ctx, whole, run), qPrintable(status.text()));
        QCOMPARE(samples, rowTexts(lib.db, kSamplesSql));
        const QStringList archived = rowTexts(lib.db, kArchivedSql, {QStringLiteral("grid")});
        QVERIFY(!archived.isEmpty());
        QCOMPARE(archived, rowTexts(lib.db, kArchivedSql, {QStringLiteral("whole")}));
    }

    void toolChangingSamples_data() { test::addEngineRows(); }

    // An outside tool that rounds and deletes the samples of its window once
    // it has scored them: each later event run starts from the snapshot all
    // the same, and archives what it archives after a baseline run, which
    // posts the samples anew.
    void toolChangingSamples()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        addLongBaseline(lib, true);
        useSampleTool(lib, {qMakePair(QStringLiteral("REWRITE_SAMPLES"), QStringLiteral("1"))});
        const QList<QPair<QDateTime, QString>> events = {
            {QDateTime(QDate(2010, 3, 12), QTime(6, 0)), QStringLiteral("PAT1")},
            {QDateTime(QDate(2010, 3, 12), QTime(9, 0)), QStringLiteral("PAT2")},
            {QDateTime(QDate(2010, 3, 13), QTime(6, 0)), QStringLiteral("PAT1")},
            {QDateTime(QDate(2010, 3, 12), QTime(6, 0)), QStringLiteral("PAT1")}};
        QList<Run> carried;
        QList<Run> afterBaseline;
        for (int i = 0; i < events.size(); ++i) {
            carried.append({QString::number(i + 1), events[i].first, events[i].second});
            afterBaseline.append({QString::number(2 * i + 11), {}});
            afterBaseline.append({QString::number(2 * i + 12), events[i].first, events[i].second});
        }
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), carried));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE"), afterBaseline));
        const QDateTime end(QDate(2010, 3, 16), QTime(23, 59));
        for (const char* batch : {"B1", "B2"})
            QVERIFY2(SubmitBatch(lib.ctx, QString::fromLatin1(batch), QStringLiteral("L1"), QStringLiteral("CFG_SAMPLE"),
                                 kStart, end, 60),
                     qPrintable(status.text()));
        for (int i = 0; i < events.size(); ++i) {
            const QStringList archived = rowTexts(lib.db, kArchivedSql, {QString::number(i + 1)});
            QVERIFY(!archived.isEmpty());
            QCOMPARE(archived, rowTexts(lib.db, kArchivedSql, {QString::number(2 * i + 12)}));
        }
    }

    // Refusals before any run reaches a tool: the boxes between "started at"
    // and "finished at", the batch log, and the refusal red on the status line
    // (the cause, when a box of the configuration file gave it) and in the
    // batch log after "Error: ", unless the log's own line says it already.
    void refused_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("withRuns");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("errors"); // the log's "Error: " lines
        const QString unavailable = "Baseline data unavailable for this location and date range!";
        QTest::newRow("no baseline data") << "Setpoint Algorithm" << "L2" << true << QStringList{unavailable}
                                          << unavailable << unavailable << QStringList{};
        const QString noRuns = "You have selected a Run or Run Parameter.  You must select a Batch ID.";
        QTest::newRow("no runs") << "Setpoint Algorithm" << "L1" << false << QStringList{noRuns} << "" << noRuns
                                 << QStringList{"Error: " + noRuns};
        QTest::newRow("configuration without variables")
            << "NOCFG" << "L1" << true << QStringList{"Unable to locate Configuration."}
            << "Unable to locate Configuration!" << "Unable to locate Configuration."
            << QStringList{"Error: Unable to locate Configuration."};
        QTest::newRow("built-in name in another case is a tool's")
            << "setpoint algorithm" << "L1" << true << QStringList{"Unable to locate Configuration."}
            << "Unable to locate Configuration!" << "Unable to locate Configuration."
            << QStringList{"Error: Unable to locate Configuration."};
        QTest::newRow("tool without properties")
            << "CFG1" << "L1" << true << QStringList{"Unable to determine EDS from Configuration ID."}
            << "Unable to determine EDS from Configuration ID!" << "Unable to determine EDS from Configuration ID."
            << QStringList{"Error: Unable to determine EDS from Configuration ID."};
        for (const auto& [row, configuration, box] :
             {std::tuple{"program outside its folder", "CFG3", "EDS application directory or executable does not exist."},
              std::tuple{"program not defined", "CFG4", "EDS application directory or filename not defined."}})
            QTest::newRow(row) << configuration << "L1" << true
                               << QStringList{box, "Error creating configuration file."}
                               << "Error creating configuration file!" << box
                               << QStringList{QStringLiteral("Error: ") + box};
    }

    void refused()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, location);
        QFETCH(bool, withRuns);
        QFETCH(QStringList, boxes);
        QFETCH(QString, logLine);
        QFETCH(QString, status);
        QFETCH(QStringList, errors);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel label;
        prepare(lib, label);
        // EDS3's program lies outside its folder; EDS4 has none.
        for (const char* tool : {"EDS3", "EDS4"}) {
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Applications VALUES (?, 'Tool')"), {tool}));
            for (const QString& p : {QStringLiteral("APPDIRECTORY|") + lib.dir->path(),
                                     QStringLiteral("DATADIRECTORY|") + lib.dir->filePath(QStringLiteral("data"))})
                QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Properties VALUES (?, ?, ?)"),
                                    {tool, p.section(QLatin1Char('|'), 0, 0), p.section(QLatin1Char('|'), 1)}));
        }
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Properties VALUES ('EDS3', 'APPFILENAME', '../x')")));
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Variables VALUES ('CFG3', 'EDS3', 'LEVEL', '1')")));
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Variables VALUES ('CFG4', 'EDS4', 'LEVEL', '1')")));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), configuration, withRuns ? kThreeRuns : QList<Run>{}, location));

        const Execution e = execute(lib, QStringLiteral("B1"), configuration, location);
        QVERIFY(!e.result);
        QVERIFY(!lib.ctx.batchExecuting);
        QStringList shown = lib.dialogs.messages();
        verifyStartedAndFinished({shown.takeFirst(), shown.takeLast()});
        QCOMPARE(shown, boxes);
        QCOMPARE(e.boxesWhenSwitchedBack, boxes.size() + 1);
        const QStringList log = fileLines(BatchLogPath(lib.ctx, QStringLiteral("B1")));
        QCOMPARE(log.contains(logLine), !logLine.isEmpty());
        QCOMPARE(label.text(), status);
        QVERIFY(lib.ctx.statusHold);
        QCOMPARE(errorLines(BatchLogPath(lib.ctx, QStringLiteral("B1"))), errors);
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), 0);
        QVERIFY(!lib.db.inTransaction());
    }

    // Boxes that end a run in its steps (the refusals of the runner's own are
    // in refused, the launch file's in launchFileNotWritten, the posting's
    // "No sample data" in laterRunsFailure): each is shown once, with its
    // title and icon, stands red on the status line (the box's text, or its
    // database text without "Error: ") and is in the batch log once after
    // "Error: ", also when Abort was pressed as its run started.
    void runEndingBoxes_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("failure"); // what the test breaks
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Icon>("icon");
        QTest::addColumn<QString>("status");    // the red text, %1 the test's folder; empty: the database's
        QTest::addColumn<QString>("boxPrefix"); // the box: this + the red text
        QTest::addColumn<QStringList>("after"); // the boxes of the runner's own after it
        const QString notAnExpression =
            "The Reaction Factor is not in the form of an expression.  An expression is required and should contain "
            "an 'X' to represent (Percent Peak Concentration * Concentration).";
        for (Engine engine : test::engines())
            QTest::newRow(qPrintable(test::engineName(engine) + ": reaction factor without X"))
                << engine << "factor" << false << "Event Simulation" << Icon::Information << notAnExpression << ""
                << QStringList{};
        QTest::newRow("reaction factor without X while an abort is pending")
            << Engine::SQLite << "factor" << true << "Event Simulation" << Icon::Information << notAnExpression << ""
            << QStringList{};
        QTest::newRow("value search") << Engine::SQLite << "value search" << false << "FindParameterValue"
                                      << Icon::Information << kReadCutShortText << "" << QStringList{};
        QTest::newRow("screening window") << Engine::SQLite << "screening" << false << "Screen Event Data"
                                          << Icon::Information << "" << "" << QStringList{};
        QTest::newRow("posting as stored") << Engine::SQLite << "posting" << false << "Post Baseline Data"
                                           << Icon::Information << "" << "Error: " << QStringList{};
        QTest::newRow("tool data folder that cannot be made")
            << Engine::SQLite << "data folder" << false << "MakeDirectory" << Icon::Exclamation
            << "Could not create \"%1/file/data\": Not a directory. Error creating directory." << ""
            << QStringList{"Error creating configuration file."};
    }

    void runEndingBoxes()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, failure);
        QFETCH(bool, abort);
        QFETCH(QString, title);
        QFETCH(Icon, icon);
        QFETCH(QString, status);
        QFETCH(QString, boxPrefix);
        QFETCH(QStringList, after);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        const auto noSeam = qScopeGuard([] { setReadCutShortForTests({}, 0); });
        QString configuration = QStringLiteral("Setpoint Algorithm");
        qint16 pollingRate = 60;
        if (failure == QLatin1String("factor")) {
            QVERIFY(lib.db.exec(QStringLiteral("UPDATE CONTAMINANTS SET REACTION_FACTOR = '5' "
                                               "WHERE CONTAMINANT_ID = 'CN'")));
        } else if (failure == QLatin1String("value search")) {
            // The readings begin at 12:10 am: the grid's 12:00 am looks back.
            setReadCutShortForTests(QStringLiteral("ORDER BY B.TIME_STEP DESC LIMIT 1"), 0);
        } else if (failure == QLatin1String("screening")) {
            setReadCutShortForTests(QStringLiteral("SELECT (SELECT MIN(TIME_STEP) FROM ANALYSIS_SAMPLES)"), 0);
        } else if (failure == QLatin1String("posting")) {
            pollingRate = 0;
            QVERIFY(lib.db.exec(QStringLiteral("CREATE TRIGGER FORCED_FAILURE BEFORE INSERT ON ANALYSIS_SAMPLES "
                                               "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")));
        } else {
            // A file stands where the tool's data folder would be made.
            QFile file(lib.dir->filePath(QStringLiteral("file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            configuration = QStringLiteral("CFG5");
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Applications VALUES ('EDS5', 'Tool')")));
            for (const auto& [name, value] :
                 {std::pair{"APPDIRECTORY", lib.dir->path()}, std::pair{"APPFILENAME", QStringLiteral("tool")},
                  std::pair{"DATADIRECTORY", lib.dir->filePath(QStringLiteral("file/data"))}})
                QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Properties VALUES ('EDS5', ?, ?)"),
                                    {QString::fromLatin1(name), value}));
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Variables "
                                               "VALUES ('CFG5', 'EDS5', 'LEVEL', '1')")));
        }
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), configuration, kThreeRuns));
        setYieldHook([&] {
            if (abort && lib.ctx.currentRunId == QLatin1String("10"))
                lib.ctx.abortFlag = true;
        });

        QVERIFY(!SubmitBatch(lib.ctx, QStringLiteral("B1"), QStringLiteral("L1"), configuration, kStart, kEnd,
                             pollingRate));
        QCOMPARE(lib.ctx.abortFlag, abort);
        const QString red = lib.ctx.statusHeldText;
        if (status.isEmpty())
            QVERIFY(!red.isEmpty());
        else
            QCOMPARE(red, status.replace(QLatin1String("%1"), lib.dir->path()));
        QCOMPARE(label.text(), red.section(QLatin1Char('\n'), 0, 0));
        const QList<RecordingDialogs::Entry> boxes = lib.dialogs.entries();
        QCOMPARE(boxes.size(), 3 + after.size()); // with "started at" and "finished at"
        QCOMPARE(boxes.at(1).text, boxPrefix + red);
        QCOMPARE(boxes.at(1).title, title);
        QCOMPARE(boxes.at(1).icon, icon);
        QCOMPARE(lib.dialogs.messages().mid(2, after.size()), after);
        QCOMPARE(errorLines(BatchLogPath(lib.ctx, QStringLiteral("B1"))),
                 QStringList{QStringLiteral("Error: ") + label.text()});
    }

    void sampleTool_data() { test::addEngineRows(); }

    // The sample tool started for the batch answers every message in the
    // documented order and its results are archived per run; a second
    // execution has nothing left to run and sends nothing.
    void sampleTool()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        useSampleTool(lib, {});
        QVERIFY(insertBatch(lib.db, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE"), kThreeRuns));

        const Execution first = execute(lib, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE"));
        QVERIFY2(first.result, qPrintable(status.text()));
        const QString messageLog = lib.dir->filePath(QStringLiteral("messages.log"));
        const QStringList log = fileLines(messageLog);
        QCOMPARE(messagesOnly(log),
                 (QStringList{"START L1", "TIMESTEP START", "TIMESTEP END", "RESTART L1", "TIMESTEP START",
                              "TIMESTEP END", "RESTART L1", "TIMESTEP START", "TIMESTEP END", "STOP L1", "SHUTDOWN"}));
        const QString configFile = lib.dir->filePath(QStringLiteral("eds data/eds_cfg_9.csv"));
        QCOMPARE(log.at(0), QStringLiteral("START L1|") + configFile);
        QCOMPARE(log.at(3), QStringLiteral("RESTART L1|") + configFile);
        QCOMPARE(log.at(1), QStringLiteral("TIMESTEP START|03/07/2010 12:00 AM"));
        QCOMPARE(log.at(7), QStringLiteral("TIMESTEP START|03/07/2010 12:00 AM"));
        QCOMPARE(log.at(2), QStringLiteral("TIMESTEP END|03/08/2010 11:00 PM"));
        // The baseline run posts again up to its last posted step, whose last
        // reading lies an hour earlier: the snapshot the later runs start
        // from ends there.
        QCOMPARE(log.at(8), QStringLiteral("TIMESTEP END|03/08/2010 10:00 PM"));
        QVERIFY(QFile::exists(lib.dir->filePath(QStringLiteral("eds data/Launch_SAMPLE_EDS.sh"))));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B2")), (QStringList{"9", "10", "11"}));
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE "
                                                     "WHERE APPLICATION_ID <> 'SAMPLE_EDS'")),
                 0);
        QVERIFY(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '10' "
                                                    "AND DETECTION_INDICATOR = '1' AND RELATED_PARAMETER = 'CL'"))
                > 0);
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), 0);

        lib.dialogs.clear();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(execute(lib, QStringLiteral("B2"), QStringLiteral("CFG_SAMPLE")).result);
        verifyStartedAndFinished(lib.dialogs.messages());
        QTest::qWait(300);
        QCOMPARE(fileLines(messageLog).size(), log.size());
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), 0);
    }

    // How a run ends when the tool fails, keeps silent, talks nonsense, or
    // another sender answers in its place, and when the user aborts. The tool,
    // and all a launcher started with it, is gone when the execution ends.
    void toolOutcomes_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("intruder"); // a message from OTHER once the tool has TIMESTEP START
        QTest::addColumn<bool>("abort");       // abort once the tool has TIMESTEP START
        QTest::addColumn<bool>("launcher");    // started through a launcher that forks (useLauncher)
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("status");
        for (Engine engine : test::engines()) {
            const QByteArray name = test::engineName(engine).toLatin1() + ": ";
            for (bool launcher : {false, true}) {
                const QByteArray how = launcher ? " through a launcher" : "";
                QTest::newRow(name + "failed reply" + how) << engine << "FAIL_ON" << "TIMESTEP START" << "" << false
                                                           << launcher << false << "TIMESTEP START FAILED";
                QTest::newRow(name + "time-out" + how) << engine << "SILENT_ON" << "TIMESTEP END" << "" << false
                                                       << launcher << false << "No Response From EDS!";
                QTest::newRow(name + "abort during a wait" + how) << engine << "SILENT_ON" << "TIMESTEP START" << ""
                                                                  << true << launcher << false
                                                                  << "Analyzing Baseline Data";
            }
            QTest::newRow(name + "unknown text") << engine << "UNEXPECTED_ON" << "TIMESTEP START" << "" << false
                                                 << false << true << "Unknown message received: UNEXPECTED REPLY";
            QTest::newRow(name + "reply from another sender")
                << engine << "SILENT_ON" << "TIMESTEP START" << "TIMESTEP START PROCESSED" << false << false << false
                << "No Response From EDS!";
            QTest::newRow(name + "misspelt reference") << engine << "REFERENCE" << "PREVOIUS" << "" << false << false
                                                       << false << "START L1 FAILED: REFERENCE must be FIRST or PREVIOUS";
        }
    }

    void toolOutcomes()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, intruder);
        QFETCH(bool, abort);
        QFETCH(bool, launcher);
        QFETCH(bool, result);
        QFETCH(QString, status);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        useSampleTool(lib, {qMakePair(variable, value)});
        if (launcher)
            useLauncher(lib);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), {{QStringLiteral("9"), {}}}));
        const QString messageLog = lib.dir->filePath(QStringLiteral("messages.log"));
        bool acted = false;
        QList<qint64> processes; // the started program, and what a launcher started
        setYieldHook([&] {
            // The tool from its start on: a START it refuses ends the run before TIMESTEP START.
            if (processes.isEmpty() && lib.ctx.edsTool && lib.ctx.edsTool->processId() > 0)
                processes << lib.ctx.edsTool->processId();
            if (variable == QLatin1String("SILENT_ON"))
                timeOutOnceTaken(messageLog, value);
            if (acted || !messagesOnly(fileLines(messageLog)).contains(QStringLiteral("TIMESTEP START")))
                return;
            acted = true;
            for (const char* file : {"launcher/tool.pid", "launcher/helper.pid"})
                if (launcher)
                    processes << test::pidInFile(lib.dir->filePath(QString::fromLatin1(file)));
            if (!intruder.isEmpty())
                Message::Add_Message(lib.db, kProgramQueueName, QStringLiteral("OTHER"), intruder, {});
            if (abort)
                lib.ctx.abortFlag = true;
        });

        QCOMPARE(execute(lib, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE")).result, result);
        QCOMPARE(label.text(), status);
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), result ? QStringList{"9"} : QStringList{});
        // A failure that ends the run is in the batch log as on the status line, once.
        QCOMPARE(errorLines(BatchLogPath(lib.ctx, QStringLiteral("B1"))),
                 result || abort ? QStringList{} : QStringList{QStringLiteral("Error: ") + status});
        if (!intruder.isEmpty())
            QVERIFY(fileLines(BatchLogPath(lib.ctx, QStringLiteral("B1")))
                        .contains(QStringLiteral("Skipped message from OTHER: ") + intruder));
        // Stopped and shut down in every case, awaited or not, and ended.
        QCOMPARE(messagesOnly(fileLines(messageLog)).join(QLatin1Char(',')).section(QLatin1Char(','), -2),
                 QStringLiteral("STOP L1,SHUTDOWN"));
        QCOMPARE(processes.size(), launcher ? 3 : 1);
        for (qint64 pid : std::as_const(processes))
            QVERIFY2(pid > 0 && !test::running(pid), qPrintable(QString::number(pid)));
        QVERIFY(!lib.db.inTransaction());
    }

    void timedOutToolEnded_data() { test::addEngineRows(); }

    // A tool that hangs past the time-out takes neither STOP nor SHUTDOWN: it
    // is ended before the next execution starts its tool, and that execution,
    // under another configuration, archives what a clean one archives.
    void timedOutToolEnded()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        useSampleTool(lib, {qMakePair(QStringLiteral("HANG_ON"), QStringLiteral("TIMESTEP END")),
                            qMakePair(QStringLiteral("HANG_SECONDS"), QStringLiteral("6"))});
        for (const auto& [name, value] : {qMakePair(QStringLiteral("THRESHOLD"), QStringLiteral("0.05")),
                                          qMakePair(QStringLiteral("MESSAGE_LOG"),
                                                    lib.dir->filePath(QStringLiteral("messages.log")))})
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Variables VALUES ('CFG_OTHER', 'SAMPLE_EDS', ?, ?)"),
                                {name, value}));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), {{QStringLiteral("9"), {}}}));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B2"), QStringLiteral("CFG_OTHER"), threeRunsCopy()));
        QList<Run> clean = threeRunsCopy();
        for (Run& r : clean)
            r.id = QString::number(r.id.toInt() + 10);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B3"), QStringLiteral("CFG_OTHER"), clean));
        const QString messageLog = lib.dir->filePath(QStringLiteral("messages.log"));
        qint64 hung = 0;
        setYieldHook([&] {
            if (!hung && lib.ctx.edsTool)
                hung = lib.ctx.edsTool->processId();
            timeOutOnceTaken(messageLog, QStringLiteral("TIMESTEP END"));
        });

        QVERIFY(!execute(lib, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE")).result);
        QCOMPARE(label.text(), QStringLiteral("No Response From EDS!"));
        QCOMPARE(messagesOnly(fileLines(messageLog)).value(2), QStringLiteral("TIMESTEP END"));
        QVERIFY(hung > 0);
        QVERIFY(!test::running(hung));
        setYieldHook({});
        setEdsResponseUnit(test::WaitSeams::kFullUnit);
        QVERIFY2(execute(lib, QStringLiteral("B2"), QStringLiteral("CFG_OTHER")).result, qPrintable(label.text()));
        QVERIFY2(execute(lib, QStringLiteral("B3"), QStringLiteral("CFG_OTHER")).result, qPrintable(label.text()));
        const QStringList expected = archivedResults(lib.db, QStringLiteral("B3"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(archivedResults(lib.db, QStringLiteral("B2")), expected);
    }

    void missingProgram_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("status");
        for (Engine engine : test::engines()) {
            const QByteArray name = test::engineName(engine).toLatin1() + ": ";
            QTest::newRow(name + "program that cannot start")
                << engine << QByteArray("#!/no/such/interpreter\n")
                << "execve: No such file or directory - LaunchBatchFile";
            QTest::newRow(name + "launcher whose tool cannot start")
                << engine << QByteArray("#!/bin/sh\nexec /no/such/tool\n") << "No Response From EDS!";
        }
    }

    // A tool program that cannot be started fails the run at once, with the
    // start error when the program itself could not start; nothing waits for
    // the response time-out.
    void missingProgram()
    {
        QFETCH(Engine, engine);
        QFETCH(QByteArray, program);
        QFETCH(QString, status);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        useSampleTool(lib, {});
        useLauncher(lib);
        QVERIFY(test::writeScript(lib.dir->filePath(QStringLiteral("launcher/run_eds")), program));
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), kThreeRuns));
        QElapsedTimer timer;
        timer.start();

        const Execution e = execute(lib, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"));
        QVERIFY(!e.result);
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        verifyEndedOn(label, BatchLogPath(lib.ctx, QStringLiteral("B1")), status);
        QCOMPARE(e.runsShown, QStringList{"9"});
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{});
    }

    void failedEventRunLogged_data() { test::addEngineRows(); }

    // An event run whose profile is missing: the event simulation logs its
    // own failure, and the batch log also says why the run ended, as the
    // status line does, once.
    void failedEventRunLogged()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"),
                            {kThreeRuns.at(0), {QStringLiteral("10"), kThreeRuns.at(1).eventStart, QStringLiteral("NOPAT")}}));

        QVERIFY(!execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm")).result);
        const QString ended = QStringLiteral("Error occurred while simulating events in the baseline data.");
        QCOMPARE(status.text(), ended);
        const QStringList log = fileLines(BatchLogPath(lib.ctx, QStringLiteral("B1")));
        QVERIFY2(log.contains(QStringLiteral("Unable to locate Pattern ID!")), qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(errorLines(BatchLogPath(lib.ctx, QStringLiteral("B1"))), QStringList{QStringLiteral("Error: ") + ended});
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{"9"});
    }

    void toolWithoutStart_data() { test::addEngineRows(); }

    // Another instance of the tool takes START and answers it: the tool
    // started for the batch never learns the run's location and answers its
    // end without results. The run fails and stays for the next execution.
    void toolWithoutStart()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        useSampleTool(lib, {});
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), {{QStringLiteral("9"), {}}}));
        QString taken;
        setYieldHook([&] {
            if (!taken.isEmpty() || lib.ctx.currentEdsId.isEmpty() || lib.db.inTransaction())
                return;
            const Message::Received r = Message::Get_Message(lib.db, QStringLiteral("SAMPLE_EDS"));
            if (!r.status.isEmpty())
                return;
            taken = r.message;
            Message::Add_Message(lib.db, kProgramQueueName, QStringLiteral("SAMPLE_EDS"),
                                 r.message + QStringLiteral(" COMPLETED"), {});
        });

        const Execution e = execute(lib, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"));
        QCOMPARE(taken, QStringLiteral("START L1"));
        QVERIFY(!e.result);
        QCOMPARE(e.refreshes, 0);
        QCOMPARE(label.text(), QStringLiteral("No Results From EDS!"));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{});
        QCOMPARE(errorLines(BatchLogPath(lib.ctx, QStringLiteral("B1"))),
                 QStringList{QStringLiteral("Error: No Results From EDS!")});
    }

    // The server ends the session while the event simulation writes the event
    // (from a trigger on the samples): the status line gives the step's own
    // text and then the cause, the batch log the cause, once.
    void lostDuringEventSimulation()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::PostgreSQL);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        QVERIFY(lib.db.exec(QStringLiteral("CREATE FUNCTION END_SESSION() RETURNS TRIGGER AS $$ BEGIN "
                                           "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ "
                                           "LANGUAGE plpgsql")));
        bool armed = false;
        setYieldHook([&] {
            if (armed || lib.ctx.currentRunId != QLatin1String("10") || lib.db.inTransaction())
                return;
            armed = lib.db.exec(QStringLiteral("CREATE TRIGGER END_SESSION BEFORE UPDATE ON ANALYSIS_SAMPLES "
                                               "FOR EACH ROW EXECUTE FUNCTION END_SESSION()"));
        });

        QVERIFY(!execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm")).result);
        QVERIFY(armed);
        const QStringList log = fileLines(BatchLogPath(lib.ctx, QStringLiteral("B1")));
        const QStringList errors = log.filter(QRegularExpression(QStringLiteral("^Error: ")));
        QCOMPARE(errors.size(), 1);
        const QString cause = errors.at(0).mid(7);
        QVERIFY2(test::namesTheEnd(cause), qPrintable(log.join(QLatin1Char('|'))));
        QVERIFY(log.indexOf(errors.at(0)) > log.indexOf(QStringLiteral("Peak Ext: 0")));
        QCOMPARE(label.text(), QStringLiteral("Error occurred while simulating events in the baseline data.  ") + cause);
    }

    void multiLineErrorLoggedOnce_data() { test::addEngineRows(); }

    // A run fails on a database text of two lines (a trigger's): the batch log
    // holds it once, as two lines.
    void multiLineErrorLoggedOnce()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        const QString text = QStringLiteral("The samples are kept as they are.\nAsk the administrator why.");
        QStringList refusal;
        if (engine == Engine::SQLite) {
            for (const char* change : {"INSERT", "DELETE", "UPDATE"})
                refusal << QStringLiteral("CREATE TRIGGER KEEP_%1 BEFORE %1 ON ANALYSIS_SAMPLES BEGIN "
                                          "SELECT RAISE(ABORT, '%2'); END")
                               .arg(QLatin1String(change), text);
        } else {
            QVERIFY(lib.db.exec(QStringLiteral("CREATE FUNCTION KEEP_SAMPLES() RETURNS TRIGGER AS $$ BEGIN "
                                               "RAISE EXCEPTION USING MESSAGE = E'%1'; END $$ LANGUAGE plpgsql")
                                    .arg(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")))));
            refusal << QStringLiteral("CREATE TRIGGER KEEP_SAMPLES BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                      "ON ANALYSIS_SAMPLES FOR EACH STATEMENT EXECUTE FUNCTION KEEP_SAMPLES()");
        }
        bool armed = false;
        setYieldHook([&] {
            if (armed || lib.ctx.currentRunId != QLatin1String("10") || lib.db.inTransaction())
                return;
            armed = true;
            for (const QString& sql : std::as_const(refusal))
                QVERIFY2(lib.db.exec(sql), qPrintable(lib.db.lastError().text));
        });

        QVERIFY(!execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm")).result);
        QVERIFY(armed);
        const QString held = lib.ctx.statusHeldText;
        QVERIFY2(held.contains(QLatin1String("The samples are kept as they are.")), qPrintable(held));
        QFile log(BatchLogPath(lib.ctx, QStringLiteral("B1")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString written = QString::fromLocal8Bit(log.readAll());
        QCOMPARE(written.count(LogFileEntry(QStringLiteral("Error: ") + held)), 1);
        QCOMPARE(errorLines(log.fileName()).size(), 1);
    }

    void laterRunsFailure_data() { test::addEngineRows(); }

    // An earlier run leaves a red text and goes on (its results' logging
    // failed); a later run ends on a failure told in a box (its baseline,
    // posted as stored, finds no data): the status line and the batch log
    // give the later run's failure, not the earlier text.
    void laterRunsFailure()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel label;
        prepare(lib, label);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"),
                            {kThreeRuns.at(1), {QStringLiteral("11"), {}}}));
        lib.ctx.logResultsFlag = true;
        const QString loggingFailed = QStringLiteral("Data logging failed.  No Sample or Results data.");
        bool deleted = false;
        lib.ctx.exportRunDataWithResults = [&](const QString&, const QString&, bool, bool, bool) {
            ShowSystemMessage(lib.ctx, loggingFailed, QStringLiteral("BAD"));
            deleted = lib.db.exec(QStringLiteral("DELETE FROM BASELINE_DATA"));
            return false;
        };

        QVERIFY(!SubmitBatch(lib.ctx, QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("Setpoint Algorithm"),
                             kStart, kEnd, 0));
        QVERIFY(deleted);
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{"10"});
        QCOMPARE(lib.dialogs.messages().value(1), kNoSampleDataText);
        verifyEndedOn(label, BatchLogPath(lib.ctx, QStringLiteral("B1")), kNoSampleDataText);
    }

    void launchFileNotWritten_data() { test::addEngineRows("fullDisk", "full disk", "folder under its name"); }

    // The tool's launch file cannot be written: the run ends with the box
    // that says why, which stands red on the status line and goes to the
    // batch log after "Error: ".
    void launchFileNotWritten()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, fullDisk);
        OPEN_BATCH_LIBRARY(lib, engine);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        useSampleTool(lib, {});
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), kThreeRuns));
        const QString launchFile =
            LaunchFilePath(lib.dir->filePath(QStringLiteral("eds data")), QStringLiteral("SAMPLE_EDS"));
        if (!fullDisk)
            QVERIFY(QDir().mkpath(launchFile));
        DiskFreeingDialogs dialogs;
        AppContext ctx(dialogs, SettingsStore(lib.dir->filePath(QStringLiteral("full.ini"))));
        ctx.sharedConnection = &lib.db;
        ctx.programFolder = lib.ctx.programFolder;
        ctx.settings = lib.ctx.settings;
        ctx.systemStatus = &label;
        // The disk fills once START waits on the queue, right before the launch file.
        setYieldHook([&] {
            if (fullDisk && ctx.lastEdsMessageNumber > 0 && !dialogs.limit && dialogs.entries().size() == 1)
                QVERIFY(dialogs.limit.emplace(16).isSet());
        });

        QVERIFY(!SubmitBatch(ctx, QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("CFG_SAMPLE"), kStart,
                             kEnd, 60));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), QStringList{});
        QVERIFY(!dialogs.limit);
        QStringList boxes = dialogs.messages();
        verifyStartedAndFinished({boxes.takeFirst(), boxes.takeLast()});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(dialogs.entries().at(1).title, QStringLiteral("Error creating batch file!"));
        QVERIFY2(boxes.at(0).startsWith(QStringLiteral("Could not write ") + launchFile), qPrintable(boxes.at(0)));
        verifyEndedOn(label, BatchLogPath(ctx, QStringLiteral("B1")), boxes.at(0));
    }

    void batchLogsOfOneFolder_data() { test::addEngineRows("sameBatch", "same batch id", "another batch id"); }

    // A program on another database that keeps its batch logs in the same
    // folder executes a batch of the same id while this one runs: it is
    // refused and says why, and this execution's log stays as it was. A batch
    // of another id has another log, which it may write.
    void batchLogsOfOneFolder()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, sameBatch);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        OPEN_BATCH_LIBRARY(other, engine);
        const QString otherBatch = sameBatch ? QStringLiteral("B1") : QStringLiteral("B2");
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        QVERIFY(insertBatch(other.db, otherBatch, QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        const QString logPath = BatchLogPath(lib.ctx, QStringLiteral("B1"));
        QByteArray logBefore;
        QByteArray logAfter;
        QProcess second;
        setYieldHook([&] {
            if (second.state() != QProcess::NotRunning || !logBefore.isEmpty()
                || lib.ctx.currentRunId != QLatin1String("10"))
                return;
            QFile log(logPath);
            QVERIFY(log.open(QIODevice::ReadOnly));
            logBefore = log.readAll();
            log.close();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VESTRA_DB_PASSWORD"), test::postgresPassword());
            second.setProcessEnvironment(env);
            second.start(test::toolPath(QStringLiteral("session_batch")),
                         {test::typedName(other.db), test::postgresUser(), otherBatch, lib.dir->path()});
            QVERIFY2(second.waitForFinished(60000), qPrintable(second.errorString()));
            QVERIFY(log.open(QIODevice::ReadOnly));
            logAfter = log.readAll();
        });
        const Execution first = execute(lib, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"));
        setYieldHook({});

        QVERIFY(!logBefore.isEmpty());
        QCOMPARE(logAfter, logBefore);
        const QString refusal = QString::fromLocal8Bit(second.readAllStandardError()).trimmed();
        if (sameBatch) {
            QCOMPARE(second.exitCode(), 4);
            QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), QStringLiteral("aborted"));
            QVERIFY2(refusal.startsWith(QStringLiteral("Batch B1 was not executed.  ") + kBatchLogBusyText),
                     qPrintable(refusal));
        } else {
            QVERIFY2(!refusal.contains(kBatchLogBusyText), qPrintable(refusal));
            QVERIFY(QFileInfo(BatchLogPath(lib.ctx, otherBatch)).isFile());
        }
        QVERIFY2(first.result, qPrintable(status.text()));
        QCOMPARE(archivedRuns(lib.db, QStringLiteral("B1")), (QStringList{"9", "10", "11"}));
        QCOMPARE(archivedRuns(other.db, QStringLiteral("B1")), QStringList{});
    }

    void lostConnectionShown_data()
    {
        QTest::addColumn<bool>("atRefresh");
        QTest::newRow("while the detector works") << false;
        QTest::newRow("while the trees are rebuilt") << true;
    }

    // The server ends the program's session while the built-in detector
    // works on a run, or while the trees are rebuilt after the first run,
    // where the read that met it gave its cause (in a box, as the trees do)
    // and the next run fails on a connection that no longer gives it. The
    // batch log names the cause in one line; the status line shows the cause
    // where the run met it, not a guess.
    void lostConnectionShown()
    {
        QFETCH(bool, atRefresh);
        OPEN_BATCH_LIBRARY(lib, Engine::PostgreSQL);
        QLabel label;
        prepare(lib, label);
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("Setpoint Algorithm"), kThreeRuns));
        const int session = test::scalar(lib.db, QStringLiteral("SELECT pg_backend_pid()"));
        Database admin;
        QVERIFY2(test::openNamed(admin, typedName(lib.db)), qPrintable(admin.lastError().text));
        bool ended = false;
        setYieldHook([&] {
            if (!atRefresh && !ended && lib.ctx.currentRunId == QLatin1String("10") && !lib.db.inTransaction())
                ended = admin.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {session});
        });
        QString told; // what the trees' read gave
        lib.ctx.refreshBatchTrees = [&] {
            if (!atRefresh || ended)
                return;
            ended = test::endSession(admin, session);
            QVERIFY(!lib.db.exec(QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_BATCHES")));
            told = lib.db.lastError().text;
            lib.dialogs.info(told, QStringLiteral("LoadTreeView1"));
        };

        const bool executed = SubmitBatch(lib.ctx, QStringLiteral("B1"), QStringLiteral("L1"),
                                          QStringLiteral("Setpoint Algorithm"), kStart, kEnd, 60);
        setYieldHook({});
        lib.ctx.refreshBatchTrees = nullptr;
        QVERIFY(!executed);
        QVERIFY(ended);
        const QString logPath = BatchLogPath(lib.ctx, QStringLiteral("B1"));
        const QString cause = errorLines(logPath).value(0).mid(7);
        QVERIFY2(test::namesTheEnd(cause), qPrintable(fileLines(logPath).join(QLatin1Char('|'))));
        QCOMPARE(errorLines(logPath), QStringList{QStringLiteral("Error: ") + cause});
        QVERIFY2(!label.text().contains(QLatin1String("APPLICATIONS")), qPrintable(label.text()));
        if (atRefresh) {
            QCOMPARE(cause, told.section(QLatin1Char('\n'), 0, 0));
            QCOMPARE(label.text(), kConnectionLostText);
        } else {
            QVERIFY2(label.text().contains(cause), qPrintable(label.text()));
        }
    }

    // The server ends the program's session while it waits on the queue: the
    // batch log and the status line say why, once.
    void lostConnectionLogged()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::PostgreSQL);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        useSampleTool(lib, {qMakePair(QStringLiteral("SILENT_ON"), QStringLiteral("TIMESTEP START"))});
        QVERIFY(insertBatch(lib.db, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE"), {{QStringLiteral("9"), {}}}));
        const int session = test::scalar(lib.db, QStringLiteral("SELECT pg_backend_pid()"));
        Database admin;
        QVERIFY2(test::openNamed(admin, typedName(lib.db)), qPrintable(admin.lastError().text));
        const QString messageLog = lib.dir->filePath(QStringLiteral("messages.log"));
        bool ended = false;
        qint64 tool = 0;
        setYieldHook([&] {
            if (!ended && messagesOnly(fileLines(messageLog)).contains(QStringLiteral("TIMESTEP START"))) {
                tool = lib.ctx.edsTool->processId();
                ended = admin.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {session});
            }
        });

        QVERIFY(!execute(lib, QStringLiteral("B1"), QStringLiteral("CFG_SAMPLE")).result);
        QVERIFY(ended);
        const QStringList log = fileLines(BatchLogPath(lib.ctx, QStringLiteral("B1")));
        QVERIFY2(log.value(log.size() - 1).startsWith(QStringLiteral("Error: ")), qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(log.count(log.last()), 1);
        // The status line keeps that cause: the tool's end is not sent over the lost connection.
        QCOMPARE(label.text(), log.last().mid(7));
        // The program could not tell the tool to end: it ended it.
        QVERIFY(tool > 0);
        QVERIFY(!test::running(tool));
    }
};

VESTRA_TEST_MAIN_IN_PARTS(TestBatchRunner)
#include "test_batch_runner.moc"
