/*
 * Wires the Launch Manager page's buttons, tree clicks and right mouse presses to batch
 * submission, and provides the database helpers that flow uses. A Submit click checks the selected
 * node. When the node is marked completed, it asks the archive whether runs remain. executeBatch
 * then reads the batch row, takes the execution, writes the log header and runs the batch through
 * submitBatch, with m_execution pointing at the held execution only for that call. executing()
 * combines the context flag with m_submitting, so a click that arrives while events are yielded
 * returns at once. showBatchResult reports the outcome and, after an abort, offers to delete the
 * archived results.
 */
#include "batch_execution/launch_manager.h"

#include "batch_execution/batch_runner.h"
#include "batch_execution/batch_tree.h"
#include "batch_execution/log_file.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "main_window/launch_manager_page.h"
#include "main_window/main_menu.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace vestra {

namespace {

const QString kSubmitBatchTitle = QStringLiteral("Submit Batch");
const QString kBatchSubmittalTitle = QStringLiteral("Batch Submittal");

QString nowText()
{
    return formatDate(QDateTime::currentDateTime(), DateMask::DateTimeSecondsAmPm);
}

// The tree's mark on a batch whose runs all had archived results when it was
// built.
bool markedCompleted(const QString& nodeText)
{
    // The mark is matched anywhere in the node text, ignoring case and the blanks around it.
    return nodeText.toUpper().contains(kBatchCompletedMark.trimmed().toUpper());
}

} // namespace

// An empty result means the node may be executed. A root or empty node is refused before the
// completed mark is looked at.
QString ExecuteBatchRefusal(const QString& nodeText)
{
    if (IsRootOrEmptyNodeText(nodeText))
        return QStringLiteral("Batch ID required.  Select a Batch.");
    if (markedCompleted(nodeText))
        return QStringLiteral("This Batch has already been submitted and has results posted for all Runs.");
    return {};
}

bool SelectBatchRow(Query& q, const QString& batchId)
{
    return q.exec(QStringLiteral("SELECT BATCH_ID, LOCATION_ID, CONFIGURATION_ID, START_DATE, END_DATE, POLLING_RATE "
                                 "FROM ANALYSIS_BATCHES WHERE BATCH_ID = ?"),
                  {batchId});
}

// error is cleared first so the caller can tell a missing row (empty result, empty error) from a
// failed query (empty result, error text). A blank polling rate keeps the struct's default. A
// numeric rate that does not fit in qint16, such as "40000", gives the overflow text; a
// non-numeric one, such as "abc", gives "Type mismatch".
std::optional<BatchToSubmit> ReadBatchToSubmit(Database& db, const QString& batchId, QString& error)
{
    error.clear();
    Query q(db);
    if (!SelectBatchRow(q, batchId)) {
        error = db.lastError().text;
        return std::nullopt;
    }
    if (!q.next()) {
        if (q.failed())
            error = db.lastError().text;
        return std::nullopt;
    }
    BatchToSubmit batch;
    batch.batchId = q.text(0);
    batch.locationId = q.text(1);
    batch.configurationId = q.text(2);
    batch.start = q.dateTime(3);
    batch.end = q.dateTime(4);
    const QString pollingRate = q.text(5).trimmed();
    if (!pollingRate.isEmpty()) {
        const std::optional<qint16> rate = toInt16(pollingRate);
        if (!rate) {
            error = isNumeric(pollingRate) ? kOverflowText : QStringLiteral("Type mismatch");
            return std::nullopt;
        }
        batch.pollingRate = *rate;
    }
    return batch;
}

// Counts the batch's runs that have no row in ANALYSIS_RESULTS_ARCHIVE. The result is true when at
// least one is left, and empty when the query or its single row fails.
std::optional<bool> BatchHasRunsToExecute(Database& db, const QString& batchId)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RUNS R WHERE R.BATCH_ID = ? AND NOT EXISTS "
                               "(SELECT 1 FROM ANALYSIS_RESULTS_ARCHIVE A "
                               "WHERE A.RUN_ID = R.RUN_ID AND A.BATCH_ID = R.BATCH_ID)"),
                {batchId})
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong() > 0;
}

// Both deletions run under one transaction. The && chain reaches commit only when both deletes
// succeed.
bool DeleteArchivedResults(Database& db, const QString& batchId)
{
    Transaction tx(db);
    return db.exec(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ?"), {batchId})
        && db.exec(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE BATCH_ID = ?"), {batchId})
        && tx.commit();
}

// This always gives true; the refresh callback is optional.
bool RefreshBatchTrees(AppContext& ctx)
{
    if (ctx.refreshBatchTrees)
        ctx.refreshBatchTrees();
    return true;
}

LaunchManagerHandlers::LaunchManagerHandlers(MainMenu& menu, AppContext& ctx)
    : QObject(menu.launchManagerPage), m_ctx(ctx), m_page(*menu.launchManagerPage)
{
    setObjectName(QStringLiteral("LaunchManagerHandlers"));
    // m_execution is set by executeBatch just before this runs and dereferenced here. The two
    // hooks let the runner show the current run ID and restore the buttons.
    submitBatch = [this](const BatchToSubmit& batch) {
        SubmitBatchHooks hooks;
        hooks.showRunId = [this](const QString& runId) { m_page.txtRunID->setText(runId); };
        hooks.switchButtonsBack = [this] {
            m_page.SubmitButton->setEnabled(true);
            m_page.AbortBatchButton->setEnabled(false);
        };
        return SubmitBatch(m_ctx, *m_execution, batch.batchId, batch.locationId, batch.configurationId, batch.start,
                           batch.end, batch.pollingRate, hooks);
    };
    connect(m_page.SubmitButton, &QPushButton::clicked, this, &LaunchManagerHandlers::SubmitButton_Click);
    connect(m_page.AbortBatchButton, &QPushButton::clicked, this, &LaunchManagerHandlers::AbortBatchButton_Click);
    connect(m_page.OpenBatchButton, &QPushButton::clicked, this, &LaunchManagerHandlers::OpenBatchButton_Click);
    connect(m_page.BatchLog, &QCheckBox::clicked, this, &LaunchManagerHandlers::BatchLog_Click);
    connect(m_page.TreeView1, &QTreeWidget::itemClicked, this, &LaunchManagerHandlers::TreeView1_NodeClick);
    connect(m_page.TreeView1, &QTreeWidget::itemDoubleClicked, this, &LaunchManagerHandlers::TreeView1_DblClick);
    // Mouse presses reach the viewport, not the tree widget itself, so the filter is installed
    // there.
    m_page.TreeView1->viewport()->installEventFilter(this);
}

bool LaunchManagerHandlers::executing() const
{
    return m_ctx.batchExecuting || m_submitting;
}

void LaunchManagerHandlers::SubmitButton_Click()
{
    if (executing())
        return;
    // m_submitting stays true until this method returns. A click delivered during yieldEvents or a
    // box is therefore turned away by executing().
    const QScopedValueRollback submitting(m_submitting, true);
    yieldEvents();
    ShowSystemMessage(m_ctx, QString(), QStringLiteral("CLEAR"));
    const QString nodeText = SelectedNodeText(*m_page.TreeView1);
    const QString refusal = ExecuteBatchRefusal(nodeText);
    if (refusal.isEmpty()) {
        executeBatch(nodeText);
    } else if (!markedCompleted(nodeText)) {
        m_ctx.dialogs.info(refusal, kSubmitBatchTitle);
    } else {
        // The mark is as old as the tree: another program may have deleted
        // results since. The archive decides.
        const QString batchId = BatchIdOfNodeText(nodeText);
        // Without a connection, runsLeft is false, so the completed message is shown and the
        // database is never touched.
        const std::optional<bool> runsLeft =
            m_ctx.hasConnection() ? BatchHasRunsToExecute(m_ctx.db(), batchId) : std::optional<bool>(false);
        if (!runsLeft)
            refuse(m_ctx.db().lastError().text, kSubmitBatchTitle);
        else if (!*runsLeft)
            m_ctx.dialogs.info(refusal, kSubmitBatchTitle);
        else
            executeBatch(batchId);
    }
    ResetMousePointer();
}

// nodeText is either the selected node's text or a batch ID found through the archive check. A run
// node's text matches no batch row, which leads to "Select a Batch".
void LaunchManagerHandlers::executeBatch(const QString& nodeText)
{
    Dialogs& dialogs = m_ctx.dialogs;
    if (!requireConnection(m_ctx, kSubmitBatchTitle))
        return;
    SetMousePointer(MousePointer::Hourglass);
    ShowSystemMessage(m_ctx, QStringLiteral("Submitting Batch for Analysis..."), QStringLiteral("NORMAL"));

    // The batch is looked up before its log is created: a run node's text is
    // no file name.
    QString error;
    // Both failure paths return before an execution is taken or a log is written.
    std::optional<BatchToSubmit> batch = ReadBatchToSubmit(m_ctx.db(), nodeText, error);
    if (!error.isEmpty()) {
        refuse(error, kSubmitBatchTitle);
        return;
    }
    if (!batch) {
        refuse(QStringLiteral("Select a Batch"), QStringLiteral("Batch ID Required"));
        return;
    }
    // The batch log belongs to the execution that holds these: one refused
    // here leaves it alone. Held to the end of the command: the deletion
    // offered after a failure and the log's last lines are this execution's too.
    QString refusal;
    const std::optional<HeldExecution> execution = TakeExecution(m_ctx, batch->batchId, refusal);
    if (!execution) {
        ResetMousePointer();
        ShowExecutionRefused(m_ctx, batch->batchId, refusal);
        return;
    }
    const QString logPath = BatchLogPath(m_ctx.programFolder, batch->batchId);
    WriteLogFile(dialogs, QString(), 1, logPath);

    ResetMousePointer();
    yieldEvents();
    for (const QString& line : {QStringLiteral("Submitted: ") + nowText(), QStringLiteral("Batch ID: ") + batch->batchId,
                                QStringLiteral("Location ID: ") + batch->locationId,
                                QStringLiteral("Start Date: ") + formatDate(batch->start, DateMask::DateTimeAmPm),
                                QStringLiteral("End Date: ") + formatDate(batch->end, DateMask::DateTimeAmPm)})
        WriteLogFile(dialogs, line, 3, logPath);

    // The abort flag is cleared so an earlier abort does not stop this run, and the buttons are
    // switched so only abort is available during it.
    m_ctx.abortFlag = false;
    m_page.AbortBatchButton->setEnabled(true);
    m_page.SubmitButton->setEnabled(false);
    m_page.txtBatchID->setText(batch->batchId);
    m_ctx.currentBatchId = batch->batchId;
    m_ctx.replyWaitStart = QDateTime();

    // The rollback restores m_execution's previous value once this method ends, so the pointer
    // never outlives the held execution.
    const QScopedValueRollback runsUnder(m_execution, &*execution);
    const bool executed = submitBatch(*batch);
    // The runner switches the buttons back itself; this keeps the page sound
    // whatever way it ended.
    m_page.SubmitButton->setEnabled(true);
    m_page.AbortBatchButton->setEnabled(false);
    // "Completed" alone would read as a finished batch.
    if (!executed)
        WriteLogFile(dialogs, QStringLiteral("Aborted: ") + nowText(), 3, logPath);

    // showBatchResult returns false only when deleting the archived results failed. In that case
    // no "Completed" line is written; otherwise one is written after an abort as well, following
    // the "Aborted" line.
    if (!showBatchResult(executed, batch->batchId))
        return;
    ResetMousePointer();
    WriteLogFile(dialogs, QStringLiteral("Completed: ") + nowText(), 3, logPath);
}

bool LaunchManagerHandlers::showBatchResult(bool executed, const QString& batchId)
{
    Dialogs& dialogs = m_ctx.dialogs;
    if (executed) {
        ShowSystemMessage(m_ctx, QString(), QStringLiteral("CLEAR"));
        ShowSystemMessage(m_ctx, QStringLiteral("Updating Batch Information..."), QStringLiteral("NORMAL"));
        refreshTrees();
        dialogs.info(QStringLiteral("Batch Processing Completed"), kBatchSubmittalTitle);
        ShowSystemMessage(m_ctx, QString(), QStringLiteral("CLEAR"));
        return true;
    }
    dialogs.info(QStringLiteral("Batch Processing Aborted"), kBatchSubmittalTitle);
    // Any answer other than Yes keeps the archive and counts as a normal end.
    if (dialogs.message(QStringLiteral("Delete all analysis results archived for this batch?"), Buttons::YesNo,
                        Icon::None, QStringLiteral("Delete Archived Results?"))
        != Answer::Yes)
        return true;
    SetMousePointer(MousePointer::Hourglass);
    yieldEvents();
    if (!DeleteArchivedResults(m_ctx.db(), batchId)) {
        ResetMousePointer();
        dialogs.info(m_ctx.db().lastError().text, kSubmitBatchTitle);
        return false;
    }
    refreshTrees();
    return true;
}

// Shows the text in red on the status line and in a box.
void LaunchManagerHandlers::refuse(const QString& text, const QString& title)
{
    ResetMousePointer();
    ShowSystemMessage(m_ctx, text, QStringLiteral("BAD"));
    m_ctx.dialogs.info(text, title);
}

// After a refresh, the first top-level item is selected, if there is one.
void LaunchManagerHandlers::refreshTrees()
{
    RefreshBatchTrees(m_ctx);
    QTreeWidget* tree = m_page.TreeView1;
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

// This only sets the flag that the running batch polls. The button stays disabled until the run
// ends, which also keeps tree clicks from re-enabling Submit.
void LaunchManagerHandlers::AbortBatchButton_Click()
{
    m_ctx.abortFlag = true;
    m_page.AbortBatchButton->setEnabled(false);
}

// Logging of results is switched on only when the box is checked and a folder is chosen.
// Cancelling the folder dialog leaves it off.
void LaunchManagerHandlers::BatchLog_Click()
{
    if (m_page.BatchLog->isChecked()) {
        const QString folder = FolderFromFileDialog(m_ctx.dialogs, QStringLiteral("Select Output Folder"));
        if (!folder.isEmpty()) {
            m_ctx.logOutputFolder = folder;
            m_ctx.logResultsFlag = true;
            return;
        }
    }
    m_ctx.logResultsFlag = false;
}

void LaunchManagerHandlers::TreeView1_NodeClick()
{
    // Also after "&Abort Processing" disabled itself, until the runner has ended.
    if (executing() || m_page.AbortBatchButton->isEnabled())
        return;
    m_page.SubmitButton->setEnabled(true);
    m_page.OpenBatchButton->setEnabled(true);
}

// The batch ID field is filled only when the batch exists. A missing row changes nothing, while a
// failed query shows the database error.
void LaunchManagerHandlers::TreeView1_DblClick()
{
    const QString text = SelectedNodeText(*m_page.TreeView1);
    if (!IsRootOrEmptyNodeText(text) && requireConnection(m_ctx, QStringLiteral("Launch Manager"))) {
        Query q(m_ctx.db());
        const bool ran = q.exec(QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_BATCHES WHERE BATCH_ID = ?"),
                                {BatchIdOfNodeText(text)});
        if (ran && q.next())
            m_page.txtBatchID->setText(q.text(0));
        else if (!ran || q.failed())
            m_ctx.dialogs.info(m_ctx.db().lastError().text, QStringLiteral("Launch Manager"));
    }
    ResetMousePointer();
}

// The right-clicked node is selected first, so the batch information opens for that node rather
// than the earlier selection.
void LaunchManagerHandlers::TreeView1_MouseDown(Qt::MouseButton button, const QPoint& pos)
{
    if (button != Qt::RightButton)
        return;
    SelectNodeAt(*m_page.TreeView1, pos);
    OpenBatchInfo(m_ctx, *m_page.TreeView1, exportComponent);
}

void LaunchManagerHandlers::OpenBatchButton_Click()
{
    OpenBatchInfo(m_ctx, *m_page.TreeView1, exportComponent);
}

// The event is never consumed, so the tree still handles the press itself.
bool LaunchManagerHandlers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page.TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        TreeView1_MouseDown(mouse->button(), mouse->position().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

// The page is the handlers' QObject parent, so they live and are deleted with it.
void installLaunchManager(MainMenu& menu, AppContext& ctx)
{
    new LaunchManagerHandlers(menu, ctx);
}

} // namespace vestra
