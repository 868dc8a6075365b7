/*
 * Runs the Tool Bag dialog's three shortcuts on the working samples. Each posting button sends the
 * batch tree's selected node text to PostBaselineFromTree. That function takes an Execution job,
 * reads the run by its description, empties ANALYSIS_SAMPLES and posts the baseline through the
 * routines struct. Without events it then shows the posted range; with events it posts and screens
 * the event. Failures travel back as text and end in an "Error: " box. Every call, refused or not,
 * ends in the box "Done".
 */
#include "batch_execution/tool_bag.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/batch_tree.h"
#include "batch_execution/event_simulation.h"
#include "batch_execution/screening.h"
#include "export_manager/sample_grid.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/database_lock.h"
#include "platform/dialect.h"
#include "platform/job_guard.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vestra {

namespace {

const QString kPostBaselineTitle = QStringLiteral("Post Baseline Data");
const QString kPostEventTitle = QStringLiteral("Post Event Data");

// Reads the run whose description is `description` with its batch's row;
// empty when there is none or on a failure (then `error` is set).
std::optional<RunToPost> readRunToPost(Database& db, const QString& description, QString& error)
{
    // Joins the run to its batch row; the description must match exactly, and if several runs
    // share it only the first row read is used.
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT R.BATCH_ID, R.RUN_ID, B.LOCATION_ID, B.START_DATE, B.END_DATE, B.POLLING_RATE, "
                               "R.EVENT_START_TIME_STEP, R.PATTERN_ID, R.CONTAMINANT_ID, R.CONTAMINANT_CONCENTRATION, "
                               "R.PEAK_EXTENSION "
                               "FROM ANALYSIS_BATCHES B JOIN ANALYSIS_RUNS R ON B.BATCH_ID = R.BATCH_ID "
                               "WHERE R.RUN_DESCRIPTION = ?"),
                {description})) {
        error = db.lastError().text;
        return std::nullopt;
    }
    // No row is not a failure: error stays empty unless the cursor reported one, so the caller can
    // tell a missing run from a read error.
    if (!q.next()) {
        if (q.failed())
            error = db.lastError().text;
        return std::nullopt;
    }
    RunToPost run;
    run.batchId = q.text(0);
    run.runId = q.text(1);
    run.locationId = q.text(2);
    run.start = q.dateTime(3);
    run.end = q.dateTime(4);
    run.pollingRate = q.text(5).trimmed();
    run.eventStart = q.dateTime(6);
    run.patternId = q.text(7);
    run.contaminantId = q.text(8);
    run.concentration = q.text(9);
    // A NULL peak extension becomes "0", so the event posting always receives a number text.
    run.peakExtension = q.isNull(10) ? QStringLiteral("0") : q.text(10);
    return run;
}

// The first and last time step of the working samples.
bool readSampleRange(Database& db, QString& first, QString& last)
{
    Query q(db);
    // Aggregates over an empty table still give one row, so this returns false only on a query
    // failure.
    if (!q.exec(QStringLiteral("SELECT MIN(TIME_STEP), MAX(TIME_STEP) FROM ANALYSIS_SAMPLES")) || !q.next())
        return false;
    first = formatDate(q.dateTime(0), DateMask::DateTimeAmPm);
    last = formatDate(q.dateTime(1), DateMask::DateTimeAmPm);
    return true;
}

// Everything between the run's look-up and the closing box; a failure comes
// back as its text.
QString postRun(AppContext& ctx, RunToPost& run, bool withEvents, const ToolBagRoutines& routines)
{
    Database& db = ctx.db();
    Dialogs& dialogs = ctx.dialogs;
    const QString title = withEvents ? kPostEventTitle : kPostBaselineTitle;
    // The working samples are emptied first, so each posting replaces what they held instead of
    // adding to it.
    if (!emptyTable(db, QStringLiteral("ANALYSIS_SAMPLES")))
        return db.lastError().text;

    bool posted = false;
    // An empty rate counts as 0, and a rate that is not a number ends with "Type mismatch". A rate
    // of 0 posts by date range; any other rate posts by interval, rounded to an int.
    const std::optional<double> rate = run.pollingRate.isEmpty() ? 0.0 : toNumber(run.pollingRate);
    if (!rate)
        return QStringLiteral("Type mismatch");
    if (*rate == 0)
        posted = routines.postBaselineByDateRange(run);
    else
        posted = routines.postBaselineByInterval(run, static_cast<int>(roundHalfEven(*rate)));
    // A refused posting returns the empty text, so no Error box follows; the caller's "Done" still
    // shows.
    if (!posted)
        return {};

    if (!withEvents) {
        QString first, last;
        if (!readSampleRange(db, first, last))
            return db.lastError().text;
        dialogs.info(QStringLiteral("Baseline Start Date: ") + first, QStringLiteral("Start Date"));
        dialogs.info(QStringLiteral("Baseline End Date: ") + last, QStringLiteral("Start Date"));
        return {};
    }
    // Screening follows the event posting whatever that returns; its window is shown only when
    // screening returns true.
    routines.postEventData(run);
    QDateTime start, end;
    if (routines.screenEventData(start, end)) {
        dialogs.info(QStringLiteral("EDS Start Date: ") + formatDate(start, DateMask::DateTimeAmPm), title);
        dialogs.info(QStringLiteral("EDS End Date: ") + formatDate(end, DateMask::DateTimeAmPm), title);
    }
    return {};
}

} // namespace

ToolBagRoutines defaultToolBagRoutines(AppContext& ctx)
{
    // Each lambda captures ctx by reference, so the routines must not outlive the context they
    // were made from.
    ToolBagRoutines r;
    r.exportSamples = [&ctx](const QString& fileName, const QString& pollingInterval) {
        ExportSamples(ctx, fileName, pollingInterval);
    };
    r.postBaselineByInterval = [&ctx](RunToPost& run, int pollingRate) {
        return PostBaselineDataByInterval(ctx, run.batchId, run.locationId, run.start, run.end, false, pollingRate);
    };
    r.postBaselineByDateRange = [&ctx](RunToPost& run) {
        return PostBaselineDataByDateRange(ctx, run.batchId, run.locationId, run.start, run.end, false);
    };
    r.postEventData = [&ctx](RunToPost& run) {
        return PostEventData(ctx, run.batchId, run.runId, run.locationId, run.eventStart, run.patternId,
                             run.contaminantId, run.concentration, run.peakExtension, false);
    };
    r.screenEventData = [&ctx](QDateTime& start, QDateTime& end) { return ScreenEventData(ctx, start, end); };
    return r;
}

void ExportSamplesToCsv(AppContext& ctx, const ToolBagRoutines& routines)
{
    // Neither entry is checked here; both go on exactly as typed.
    const QString fileName = ctx.dialogs.input(QStringLiteral("Output Filename: "), QString());
    const QString pollingInterval = ctx.dialogs.input(QStringLiteral("Polling Interval: "), QString());
    routines.exportSamples(fileName, pollingInterval);
}

void PostBaselineFromTree(AppContext& ctx, const QString& nodeText, bool withEvents, const ToolBagRoutines& routines)
{
    Dialogs& dialogs = ctx.dialogs;
    const QString title = withEvents ? kPostEventTitle : kPostBaselineTitle;
    const QString text = nodeText.trimmed();
    // Held for the rest of the call; it is taken only after the connection check passes, because
    // && stops at the first false.
    std::optional<HeldJob> job;
    if (ctx.batchExecuting) {
        // The working samples belong to the executing batch until it ends.
        dialogs.info(QStringLiteral("A batch is being executed.  Try again when it has finished."), title);
    } else if (IsRootOrEmptyNodeText(text)) {
        dialogs.info(QStringLiteral("Select a Run ID and try again."), title);
    } else if (requireConnection(ctx, title)
               && (job = takeJob(ctx.db(), QStringLiteral("A posting from the Tool Bag"), DatabaseLockKind::Execution,
                                 dialogs, title))) {
        SetMousePointer(MousePointer::Hourglass);
        // error gathers a look-up failure or a posting failure; a missing run with an empty error
        // means no run has that description.
        QString error;
        std::optional<RunToPost> run = readRunToPost(ctx.db(), text, error);
        if (run)
            error = postRun(ctx, *run, withEvents, routines);
        // The pointer is reset before any box, so the boxes do not show the hourglass.
        ResetMousePointer();
        if (!error.isEmpty())
            dialogs.info(QStringLiteral("Error: ") + error, title);
        else if (!run)
            dialogs.info(QStringLiteral("Be sure to select a Run ID and try again."),
                         withEvents ? kPostEventTitle : QStringLiteral("Submit Batch"));
    }
    // Reset again on every path, including the refusals that never set it.
    ResetMousePointer();
    dialogs.info(QStringLiteral("Done"), title);
}

// The routines member is public and filled with the defaults; the button lambdas read it through
// this at click time, so it can be replaced after construction.
ToolBag::ToolBag(AppContext& ctx, QTreeWidget& batchTree, QWidget* parent)
    : QDialog(parent), routines(defaultToolBagRoutines(ctx)), m_ctx(ctx), m_tree(batchTree)
{
    setObjectName(QStringLiteral("ToolBag"));
    setWindowTitle(QStringLiteral("Tool Bag"));
    Option1 = new QPushButton(QStringLiteral("Export Samples to CSV"));
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QPushButton(QStringLiteral("Post Baseline Data"));
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QPushButton(QStringLiteral("Post Baseline w/Events"));
    Option3->setObjectName(QStringLiteral("Option3"));
    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* frame = new QGroupBox;
    auto* options = new QVBoxLayout(frame);
    for (QPushButton* b : {Option1, Option2, Option3})
        options->addWidget(b);
    auto* side = new QVBoxLayout;
    side->addWidget(OKButton);
    side->addWidget(CancelButton);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(side);
    makeFixedDialog(this);
    centreOnScreen(this);

    connect(Option1, &QPushButton::clicked, this, [this] { ExportSamplesToCsv(m_ctx, routines); });
    // The node text is read at click time, so the tree's current selection is used.
    connect(Option2, &QPushButton::clicked, this,
            [this] { PostBaselineFromTree(m_ctx, SelectedNodeText(m_tree), false, routines); });
    connect(Option3, &QPushButton::clicked, this,
            [this] { PostBaselineFromTree(m_ctx, SelectedNodeText(m_tree), true, routines); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vestra
