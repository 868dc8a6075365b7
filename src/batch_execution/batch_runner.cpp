#include "batch_execution/batch_runner.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/eds_launch.h"
#include "batch_execution/eds_messages.h"
#include "batch_execution/log_file.h"
#include "batch_execution/run_processing.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "platform/database_lock.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace vestra {

namespace {

const QString kBad = QStringLiteral("BAD");
const QString kSubmitBatchTitle = QStringLiteral("Submit Batch");

bool isBuiltIn(const QString& configurationId)
{
    return configurationId == QLatin1String("Setpoint Algorithm")
        || configurationId == QLatin1String("Setpoint Sensitivity Analysis");
}

QString generalDateText(const QDateTime& value)
{
    return value.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

class Runner {
public:
    Runner(AppContext& ctx, const QString& batchId, const QString& locationId, const QString& configurationId,
           const QDateTime& start, const QDateTime& end, qint16 pollingRate, const SubmitBatchHooks& hooks)
        : m_ctx(ctx), m_db(ctx.db()), m_configurationId(configurationId), m_builtIn(isBuiltIn(configurationId)),
          m_hooks(hooks)
    {
        m_batch.batchId = batchId;
        m_batch.locationId = locationId;
        m_batch.start = start;
        m_batch.end = end;
        m_batch.pollingRate = pollingRate;
    }

    bool run();
    void logFailure();
    void endTool();

private:
    QString logPath() const { return BatchLogPath(m_ctx, m_batch.batchId); }
    void log(const QString& line) { WriteLogFile(m_ctx.dialogs, line, 3, logPath()); }
    void markStep();
    QString loggedSinceStep() const;
    void logErrorOnce(const QString& error);
    // A refusal of the runner's own: its box (red on the status line as
    // well), then its line in the batch log.
    bool refused(const QString& box, const QString& title, const QString& logLine)
    {
        ShowRunFailureBox(m_ctx, box, title);
        if (!logLine.isEmpty())
            log(logLine);
        return false;
    }
    // A database failure: red on the status line, from where logFailure
    // writes it to the batch log.
    bool trapped(const QString& error)
    {
        ShowSystemMessage(m_ctx, error, kBad);
        return false;
    }

    std::optional<QString> toolOfConfiguration();
    bool emptyQueue();
    std::optional<bool> hasBaselineData();
    std::optional<QList<BatchRun>> runList();
    std::optional<bool> archived(const QString& runId);
    bool postBaseline();
    bool resolveTool(const QString& runId);
    bool runAll(const QList<BatchRun>& runs);
    bool stopTool();

    AppContext& m_ctx;
    Database& m_db;
    BatchExecution m_batch;
    QString m_configurationId;
    bool m_builtIn;
    const SubmitBatchHooks& m_hooks;
    bool m_toolShutDown = false;
    // The batch log's size where the step under way (the set-up, then each
    // run) began; the status line's count of red texts there is in ctx.
    qint64 m_logSizeAtStep = 0;
};

void Runner::markStep()
{
    m_ctx.statusBadTextsAtStep = m_ctx.statusBadTexts;
    m_logSizeAtStep = QFileInfo(logPath()).size();
}

// The tool named by the configuration's first variable row; the empty text
// when it has none, empty on failure.
std::optional<QString> Runner::toolOfConfiguration()
{
    Query q(m_db);
    if (!q.exec(QStringLiteral("SELECT APPLICATION_ID, VARIABLE_VALUE, VARIABLE_NAME FROM APPLICATION_VARIABLES "
                               "WHERE CONFIGURATION_ID = ?"),
                {m_configurationId}))
        return std::nullopt;
    if (q.next())
        return q.text(0).trimmed();
    if (q.failed())
        return std::nullopt;
    return QString();
}

// Only what waits for the program and for this batch's tool goes: other
// analysts' tools may share the queue.
bool Runner::emptyQueue()
{
    QString tool;
    if (!m_builtIn) {
        const std::optional<QString> found = toolOfConfiguration();
        if (!found)
            return false;
        tool = *found;
    }
    Transaction tx(m_db);
    return tx.isOpen()
        && m_db.exec(QStringLiteral("DELETE FROM MESSAGES WHERE RECIPIENT = ? OR RECIPIENT = ?"),
                     {kProgramQueueName, tool.isEmpty() ? kProgramQueueName : tool})
        && tx.commit();
}

std::optional<bool> Runner::hasBaselineData()
{
    Query q(m_db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM BASELINE_DATA B JOIN LOCATION_PARAMETERS LP "
                               "ON B.PARAMETER_ID = LP.PARAMETER_ID "
                               "WHERE LP.LOCATION_ID = ? AND B.TIME_STEP >= ? AND B.TIME_STEP <= ? LIMIT 1"),
                {m_batch.locationId, m_batch.start, m_batch.end}))
        return std::nullopt;
    const bool found = q.next();
    if (q.failed())
        return std::nullopt;
    return found;
}

std::optional<QList<BatchRun>> Runner::runList()
{
    Query q(m_db);
    if (!q.exec(QStringLiteral("SELECT RUN_ID, RUN_DESCRIPTION, EVENT_START_TIME_STEP, CONTAMINANT_ID, "
                               "CONTAMINANT_CONCENTRATION, PATTERN_ID FROM ANALYSIS_RUNS WHERE BATCH_ID = ? "
                               "ORDER BY ")
                    + leadingNumberSql(m_db.engine(), QStringLiteral("RUN_ID")) + QStringLiteral(", RUN_ID"),
                {m_batch.batchId}))
        return std::nullopt;
    QList<BatchRun> runs;
    while (q.next()) {
        BatchRun r;
        r.runId = q.text(0);
        r.description = q.text(1);
        r.eventStart = q.dateTime(2);
        r.contaminantId = q.text(3).trimmed();
        r.concentration = q.text(4).trimmed();
        r.patternId = q.text(5).trimmed();
        r.baseline = r.description.contains(QLatin1String("Baseline"), Qt::CaseInsensitive);
        runs.append(r);
    }
    if (q.failed())
        return std::nullopt;
    return runs;
}

std::optional<bool> Runner::archived(const QString& runId)
{
    // Found through the run's index: SQLite would otherwise count the
    // batch's entries of the batch index, every archived row of the batch
    // again before each run. The concatenation keeps BATCH_ID off its index.
    Query q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? AND BATCH_ID || '' = ?"),
                {runId, m_batch.batchId})
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong() > 0;
}

// The batch's baseline, posted once before its first run whatever that run
// is, so that every event run starts from this batch's own snapshot.
bool Runner::postBaseline()
{
    if (m_batch.pollingRate == 0)
        return PostBaselineDataByDateRange(m_ctx, m_batch.batchId, m_batch.locationId, m_batch.start, m_batch.end,
                                           true);
    ShowSystemMessage(m_ctx, QStringLiteral("Preparing Baseline Data"), QStringLiteral("NORMAL"));
    return PostBaselineDataByInterval(m_ctx, m_batch.batchId, m_batch.locationId, m_batch.start, m_batch.end, false,
                                      m_batch.pollingRate);
}

// Finds the configuration's tool and its folders and writes its configuration
// file, named after the run about to start it.
bool Runner::resolveTool(const QString& runId)
{
    const std::optional<QString> tool = toolOfConfiguration();
    if (!tool)
        return trapped(m_db.lastError().text);
    if (tool->isEmpty())
        return refused(QStringLiteral("Unable to locate Configuration."), kSubmitBatchTitle,
                       QStringLiteral("Unable to locate Configuration!"));
    Query q(m_db);
    if (!q.exec(QStringLiteral("SELECT A.APPLICATION_ID, A.APPLICATION_NAME, P.PROPERTY_NAME, P.PROPERTY_VALUE "
                               "FROM APPLICATIONS A JOIN APPLICATION_PROPERTIES P "
                               "ON A.APPLICATION_ID = P.APPLICATION_ID WHERE A.APPLICATION_ID = ?"),
                {*tool}))
        return trapped(q.lastError().text);
    bool first = true;
    while (q.next()) {
        if (first)
            m_ctx.currentEdsId = q.text(0);
        first = false;
        const QString name = q.text(2).toUpper();
        const QString value = q.text(3).trimmed();
        if (name == QLatin1String("APPDIRECTORY"))
            m_ctx.currentEdsProgramFolder = value;
        else if (name == QLatin1String("APPFILENAME"))
            m_ctx.currentEdsProgramFile = value;
        else if (name == QLatin1String("DATADIRECTORY"))
            m_ctx.currentEdsDataFolder = value;
    }
    if (q.failed())
        return trapped(q.lastError().text);
    if (first)
        return refused(QStringLiteral("Unable to determine EDS from Configuration ID."), kSubmitBatchTitle,
                       QStringLiteral("Unable to determine EDS from Configuration ID!"));
    m_batch.configFileName = QStringLiteral("eds_cfg_") + FileNameSafe(runId);
    m_batch.configFilePath = JoinPath(m_ctx.currentEdsDataFolder, m_batch.configFileName + QStringLiteral(".csv"));
    if (!CreateScriptFile(m_ctx, m_batch.configFilePath, m_configurationId, m_batch.pollingRate))
        return refused(QStringLiteral("Error creating configuration file."), QStringLiteral("Configuration Error"),
                       QStringLiteral("Error creating configuration file!"));
    return true;
}

// Asks the tool to stop and shut down and waits for both answers. A tool
// that no run reached was never started: there is nothing to stop.
bool Runner::stopTool()
{
    if (m_builtIn || m_ctx.currentEdsId.isEmpty())
        return true;
    const QString stop = QStringLiteral("STOP ") + m_batch.locationId;
    m_toolShutDown = SendToEds(m_ctx, stop, {}) && WaitForEdsReply(m_ctx, stop + QStringLiteral(" COMPLETED"))
        && SendToEds(m_ctx, QStringLiteral("SHUTDOWN"), {})
        && WaitForEdsReply(m_ctx, QStringLiteral("SHUTDOWN COMPLETED"));
    return m_toolShutDown;
}

// Ends the tool this execution started, whatever became of the execution. One
// that has not answered SHUTDOWN (an abort, a failed run, a time-out) is told
// to stop and shut down without waiting for its answers (not over a lost
// connection: nothing reaches it there), then ended: left running, it would
// answer the next execution in place of that one's tool.
void Runner::endTool()
{
    if (!m_ctx.edsTool)
        return;
    if (!m_toolShutDown && m_ctx.edsTool->running() && m_ctx.hasConnection() && !m_ctx.db().isLost()) {
        SendToEds(m_ctx, QStringLiteral("STOP ") + m_batch.locationId, {});
        SendToEds(m_ctx, QStringLiteral("SHUTDOWN"), {});
    }
    EndEdsTool(m_ctx);
}

bool Runner::runAll(const QList<BatchRun>& runs)
{
    bool first = true;
    for (const BatchRun& run : runs) {
        markStep();
        log(QStringLiteral("Run ID: ") + run.runId);
        if (m_ctx.abortFlag)
            return false;
        yieldEvents();
        if (m_hooks.showRunId)
            m_hooks.showRunId(run.runId);
        m_ctx.currentRunId = run.runId;
        yieldEvents();
        if (first && !postBaseline())
            return false;
        first = false;
        const std::optional<bool> done = archived(run.runId);
        if (!done)
            return trapped(m_db.lastError().text);
        if (*done)
            continue;
        if (!m_builtIn && !m_ctx.edsLaunched && !resolveTool(run.runId))
            return false;
        m_ctx.replyWaitStart = QDateTime();
        if (!ProcessRun(m_ctx, m_batch, run))
            return false;
        if (m_ctx.refreshBatchTrees)
            m_ctx.refreshBatchTrees();
    }
    return stopTool();
}

QString Runner::loggedSinceStep() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_logSizeAtStep))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

// "Error: " + the error, unless the step under way logged it already, with or
// without the prefix (the posting's "No sample data ..." line is its own), as
// an entry of its own (of one line or several).
void Runner::logErrorOnce(const QString& error)
{
    const QString written = QStringLiteral("\r\n") + loggedSinceStep();
    const QString line = QStringLiteral("Error: ") + error;
    if (!written.contains(QStringLiteral("\r\n") + LogFileEntry(line))
        && !written.contains(QStringLiteral("\r\n") + LogFileEntry(error)))
        log(line);
}

// The batch log of a failed execution says why it ended, as the status line
// does: the red text that the failing step showed there (most steps that wait
// on the tool, the detector, the tool's start and the failures told in a box
// write only the status line), once. A lost connection fails whichever step
// met it, and only the first statement that met it gave its cause: one line
// names that cause, the step's red text when it holds the cause.
void Runner::logFailure()
{
    const bool held = m_ctx.statusHold && m_ctx.statusBadTexts != m_ctx.statusBadTextsAtStep;
    const QString cause = m_db.isLost() ? m_db.lossCause() : QString();
    if (cause.isEmpty()) {
        if (held)
            logErrorOnce(m_ctx.statusHeldText);
        return;
    }
    if (loggedSinceStep().contains(LogFileEntry(cause).chopped(2)))
        return;
    logErrorOnce(held && m_ctx.statusHeldText.contains(cause) ? m_ctx.statusHeldText : cause);
}

bool Runner::run()
{
    markStep();
    m_ctx.dialogs.plain(QStringLiteral("started at ") + generalDateText(QDateTime::currentDateTime()));
    if (!emptyQueue())
        return trapped(m_db.lastError().text);
    const std::optional<bool> baseline = hasBaselineData();
    if (!baseline)
        return trapped(m_db.lastError().text);
    if (!*baseline)
        return refused(QStringLiteral("Baseline data unavailable for this location and date range!"),
                       QStringLiteral("No Data"),
                       QStringLiteral("Baseline data unavailable for this location and date range!"));
    m_ctx.currentEdsId.clear();
    m_ctx.edsLaunched = false;
    const std::optional<QList<BatchRun>> runs = runList();
    if (!runs)
        return trapped(m_db.lastError().text);
    if (runs->isEmpty())
        return refused(QStringLiteral("You have selected a Run or Run Parameter.  You must select a Batch ID."),
                       kSubmitBatchTitle, {});
    return runAll(*runs);
}

} // namespace

std::optional<HeldExecution> TakeExecution(AppContext& ctx, const QString& batchId, QString& refusal)
{
    if (!ctx.hasConnection()) {
        refusal = kConnectionClosedText;
        return std::nullopt;
    }
    std::optional<HeldJob> job =
        takeJob(ctx.db(), QStringLiteral("A batch execution"), DatabaseLockKind::Execution, refusal);
    if (!job)
        return std::nullopt;
    // The database's lock does not reach a program on another database that
    // keeps its batch logs in the same folder and executes a batch of the
    // same id, whose log has the same name.
    auto batchLog = std::make_unique<FileLock>(BatchLogPath(ctx, batchId) + QStringLiteral(".lock"));
    if (!batchLog->isHeld()) {
        refusal = batchLog->error().isEmpty() ? lockRefusal(kBatchLogBusyText, batchLog->holder()) : batchLog->error();
        return std::nullopt;
    }
    return HeldExecution{std::move(*job), std::move(batchLog)};
}

void ShowExecutionRefused(AppContext& ctx, const QString& batchId, const QString& refusal)
{
    const QString text = QStringLiteral("Batch %1 was not executed.  ").arg(batchId) + refusal;
    ShowSystemMessage(ctx, text, kBad);
    ctx.dialogs.info(text, kSubmitBatchTitle);
}

bool SubmitBatch(AppContext& ctx, const HeldExecution&, const QString& batchId, const QString& locationId,
                 const QString& configurationId, const QDateTime& start, const QDateTime& end, qint16 pollingRate,
                 const SubmitBatchHooks& hooks)
{
    bool result = false;
    {
        ctx.batchExecuting = true;
        ctx.currentBatchId = batchId;
        Runner runner(ctx, batchId, locationId, configurationId, start, end, pollingRate, hooks);
        result = runner.run();
        // Whatever a failing step began must not hold the shared connection.
        if (ctx.db().inTransaction() || ctx.db().transactionAborted())
            ctx.db().rollback();
        // Also after an abort: a failure that a step met meanwhile is logged
        // (an abort alone leaves nothing red and the connection live).
        if (!result)
            runner.logFailure();
        runner.endTool();
        ctx.batchExecuting = false;
    }
    if (hooks.switchButtonsBack)
        hooks.switchButtonsBack();
    ctx.dialogs.plain(QStringLiteral("finished at ") + generalDateText(QDateTime::currentDateTime()));
    return result;
}

bool SubmitBatch(AppContext& ctx, const QString& batchId, const QString& locationId, const QString& configurationId,
                 const QDateTime& start, const QDateTime& end, qint16 pollingRate, const SubmitBatchHooks& hooks)
{
    // Refused before it starts: nothing ran, so there is no "finished".
    QString refusal;
    const std::optional<HeldExecution> execution = TakeExecution(ctx, batchId, refusal);
    if (!execution) {
        if (hooks.switchButtonsBack)
            hooks.switchButtonsBack();
        ShowExecutionRefused(ctx, batchId, refusal);
        return false;
    }
    return SubmitBatch(ctx, *execution, batchId, locationId, configurationId, start, end, pollingRate, hooks);
}

} // namespace vestra
