/*
 * Rebuilds each ticked run's sample tables and writes its data-with-results file, or writes only
 * its results, for the Export Manager page. ExportQueryCommand asks for a folder and three
 * Yes/No/Cancel answers. For analysed data it then takes the execution lock, disables the page's
 * other controls and calls ExportRunDataWithSamples; otherwise it calls ExportRunResults.
 * ExportRunDataWithSamples walks the ticked nodes, reads each run's batch row, checks the archive,
 * clears ANALYSIS_SAMPLES, posts or copies the baseline, simulates the event and writes the file.
 * The `prepared` string carries across nodes which base run the snapshot holds, and TreeWatch
 * stops the walk once the tree has been rebuilt.
 */
#include "export_manager/data_export.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/event_simulation.h"
#include "export_manager/export_file.h"
#include "export_manager/result_tree.h"
#include "export_manager/run_files.h"
#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "main_window/export_manager_page.h"
#include "platform/database_lock.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "platform/mouse_pointer.h"

#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace vestra {

namespace {

// Title of every information box that ExportRunDataWithSamples shows.
const QString kDataTitle = QStringLiteral("Results and Sample Data Export");

// A ticked run as the data export reads it.
struct RunRow {
    QString batchId;
    QDateTime start;
    QDateTime end;
    QString runId;
    QString locationId;
    QDateTime eventStart;
    QString pollingRate;
    QString contaminantId;
    QString concentration;
    QString patternId;
    QString peakExtension;
};

// Returns nullopt with `failed` false when no batch and run match the description, so the caller
// treats the node as no run; `failed` is true when the statement or the fetch failed. Only the
// first matching row is read.
std::optional<RunRow> readRun(Database& db, const QString& description, bool& failed)
{
    Query q(db);
    failed = !q.exec(QStringLiteral("SELECT B.Batch_ID, B.Start_Date, B.End_Date, R.Run_ID, B.Location_ID, "
                                    "R.Event_Start_Time_Step, B.Polling_Rate, R.Contaminant_ID, "
                                    "R.Contaminant_Concentration, R.Pattern_ID, R.Peak_Extension "
                                    "FROM Analysis_Batches B JOIN Analysis_Runs R ON B.Batch_ID = R.Batch_ID "
                                    "WHERE R.Run_Description = ?"),
                     {description});
    if (failed)
        return std::nullopt;
    if (!q.next()) {
        failed = q.failed();
        return std::nullopt;
    }
    // Column indexes follow the SELECT list, which is in the same order as RunRow's fields.
    return RunRow{q.text(0), q.dateTime(1), q.dateTime(2), q.text(3), q.text(4), q.dateTime(5),
                  q.text(6), q.text(7), q.text(8), q.text(9), q.text(10)};
}

// Set when the tree is rebuilt while the export lets window events run: its
// nodes are then gone.
class TreeWatch : public QObject {
public:
    // The connections use the watch as their context, so they end when the watch goes out of scope
    // with the export. A reset and any row removal both count, since either can delete items that
    // visitNodes still points at.
    explicit TreeWatch(QTreeWidget& tree)
    {
        connect(tree.model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { rebuilt = true; });
        connect(tree.model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { rebuilt = true; });
    }
    bool rebuilt = false;
};

} // namespace

RunPostings runPostings()
{
    // Through lambdas: the routines carry a further optional argument.
    return {[](AppContext& ctx, const QString& batchId, const QString& locationId, QDateTime& start, QDateTime& end,
               bool interactive, int pollingRate) {
                return PostBaselineDataByInterval(ctx, batchId, locationId, start, end, interactive, pollingRate);
            },
            [](AppContext& ctx, const QString& batchId, const QString& runId, const QString& locationId,
               const QDateTime& startEvent, const QString& patternId, const QString& contaminantId,
               const QString& concentration, const QString& peakExt, bool interactive) {
                return PostEventData(ctx, batchId, runId, locationId, startEvent, patternId, contaminantId,
                                     concentration, peakExt, interactive);
            }};
}

bool ExportRunDataWithSamples(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree, const QString& folder,
                              bool eventStatus, bool twelveHour, const RunPostings& postings)
{
    // Restores the mouse pointer on every way out, the early returns included.
    const auto resetPointer = qScopeGuard([] { ResetMousePointer(); });
    if (!requireConnection(ctx, kDataTitle))
        return false;
    Database& db = ctx.db();
    // Shows the text in a box titled kDataTitle and yields false; the visitor returns that, which
    // also makes the export's result false.
    const auto fail = [&](const QString& text) {
        ctx.dialogs.info(text, kDataTitle);
        return false;
    };
    // An empty optional means the lookup of ticked nodes failed.
    const auto ticked = tickedNodes(db, tree);
    if (!ticked)
        return fail(db.lastError().text);
    // Built before the walk so that a rebuild during any posting sets `rebuilt`.
    TreeWatch watch(tree);
    QString prepared; // the base run whose baseline ANALYSIS_SAMPLE_BASE holds
    bool runFailed = false;
    const bool visited = visitNodes(tree, *ticked, [&](QTreeWidgetItem* node, const TickedNode* t) {
        // Checked first: after a rebuild `node` may point to a deleted item and must not be
        // touched.
        if (watch.rebuilt)
            return false;
        // A null entry means the node is not ticked: it is passed over and keeps its state, and
        // the walk goes on unless cancelled.
        if (!t)
            return !ctx.cancelFlag;
        bool failed = false;
        const auto run = readRun(db, t->description, failed);
        if (failed)
            return fail(db.lastError().text);
        // When no batch and run match, the node is simply unticked at the end.
        if (run) {
            // Takes the description's text before the first hyphen, so "12-Event A" is looked up
            // as "12"; a description without a hyphen is used whole.
            const QString archiveId = t->description.section(QLatin1Char('-'), 0, 0);
            Query count(db);
            if (!count.exec(QStringLiteral("SELECT COUNT(Run_ID) FROM Analysis_Results_Archive WHERE RUN_ID = ?"),
                            {archiveId})
                || !count.next())
                return fail(db.lastError().text);
            const qint64 archived = count.value(0).toLongLong();
            // No statement stays open while the postings let window events run.
            count.finish();
            // A run without archived results stops the whole export, not only this run.
            if (archived == 0)
                return fail(QStringLiteral("No results archived."));
            // Emptied first so that this run's samples never mix with the previous run's.
            if (!emptyTable(db, QStringLiteral("ANALYSIS_SAMPLES")))
                return fail(db.lastError().text);
            // A rate that toInt16 cannot convert, or one at or below zero, ends the export.
            const auto interval = toInt16(run->pollingRate);
            if (!interval || *interval <= 0)
                return fail(QStringLiteral("Polling Rate for the Batch is zero or NULL."));
            // Copies start and end into locals because the posting takes them by non-const
            // reference; the run's own dates stay as read.
            const auto postBaseline = [&] {
                QDateTime start = run->start;
                QDateTime end = run->end;
                return postings.baseline(ctx, run->batchId, run->locationId, start, end, true, *interval);
            };
            bool samplesReady = false;
            // A description containing "Baseline" needs only the baseline. Any other run is an
            // event laid over the baseline of its batch's base run.
            if (t->description.contains(QLatin1String("Baseline"))) {
                // A failed posting leaves no snapshot behind.
                samplesReady = postBaseline();
                // Records whose baseline the snapshot now holds. It is cleared on failure, so no
                // later event run copies a stale snapshot.
                prepared = samplesReady ? run->runId : QString();
            } else {
                Query base(db);
                // The base run is the batch's smallest Run_ID, compared as text with `prepared`.
                if (!base.exec(QStringLiteral("SELECT MIN(Run_ID) FROM Analysis_Runs WHERE Batch_ID = ?"), {run->batchId})
                    || !base.next())
                    return fail(db.lastError().text);
                const QString baseRun = base.text(0);
                base.finish();
                bool baselineReady = false;
                // When the last successful posting was for this base run, the snapshot is copied
                // into the emptied table in one transaction instead of posting again. For example,
                // three event runs of one batch post the baseline once and copy it twice.
                if (!prepared.isEmpty() && baseRun == prepared) {
                    Transaction tx(db);
                    baselineReady = tx.isOpen()
                        && db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, "
                                                  "SAMPLE_QUALITY, EVENT_STATUS) SELECT TIME_STEP, PARAMETER_ID, "
                                                  "SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM ANALYSIS_SAMPLE_BASE"))
                        && tx.commit();
                    // A failed copy stops the export, while a failed posting only marks the run.
                    if (!baselineReady)
                        return fail(db.lastError().text);
                } else {
                    baselineReady = postBaseline();
                    prepared = baselineReady ? baseRun : QString();
                }
                // The event is simulated only on a ready baseline, and an empty peak extension is
                // passed as "0".
                samplesReady = baselineReady
                    && postings.event(ctx, run->batchId, run->runId, run->locationId, run->eventStart, run->patternId,
                                     run->contaminantId, run->concentration,
                                     run->peakExtension.isEmpty() ? QStringLiteral("0") : run->peakExtension, true);
            }
            if (samplesReady) {
                // A failed file ends the walk at once; loggingMode is false for this interactive
                // export.
                if (!ExportRunDataWithResults(ctx, progress, folder, run->runId, eventStatus, twelveHour, false))
                    return false;
            } else {
                // The walk goes on, but the export's result becomes false.
                runFailed = true;
            }
            // Checked after the postings because they let window events run, so Cancel Export or a
            // tree rebuild may have happened meanwhile.
            if (ctx.cancelFlag || watch.rebuilt)
                return false;
            if (!samplesReady)
                return true; // the run keeps its tick
        }
        // Reached for runs that were written and for ticked nodes that matched no run.
        setTicked(node, false);
        return !ctx.cancelFlag;
    });
    // False when the walk was stopped, or when it ended with at least one failed run.
    return visited && !runFailed;
}

void ExportQueryCommand(AppContext& ctx, ExportManagerPage& page)
{
    // The guard below hides the bar and the button and resets the pointer on every return, the
    // dialog returns included.
    ExportProgress progress(page.ProgressBar, page.CancelExportButton);
    SetMousePointer(MousePointer::Hourglass);
    const auto end = qScopeGuard([&] {
        progress.hide();
        ResetMousePointer();
    });
    const QString title = QStringLiteral("Results and Sample data Export");
    if (!requireConnection(ctx, title))
        return;
    // Used only to refuse an empty selection before any question is asked; the exports read the
    // tree themselves.
    const auto runs = tickedRuns(ctx.db(), *page.TreeView2);
    if (!runs)
        return ctx.dialogs.info(ctx.db().lastError().text, title);
    if (runs->isEmpty())
        return ctx.dialogs.info(QStringLiteral("No Runs selected!"), QStringLiteral("Select Run"));
    const QString folder = BrowseForFolder(ctx.dialogs, QStringLiteral("Select Output Folder"));
    yieldEvents();
    if (folder.isEmpty())
        return;
    const auto ask = [&](const QString& text, const QString& boxTitle) {
        return ctx.dialogs.message(text, Buttons::YesNoCancel, Icon::None, boxTitle);
    };
    const Answer analysed = ask(QStringLiteral("Include analyzed data?"), QStringLiteral("Export Results and Data"));
    if (analysed == Answer::Cancel)
        return;
    // Only the analysed export is refused, since its postings write the sample tables an execution
    // works on.
    if (analysed == Answer::Yes && ctx.batchExecuting)
        return ctx.dialogs.info(QStringLiteral("A batch is executing: the samples it works on cannot be exported now."),
                                title);
    const Answer status = ask(QStringLiteral("Include event status?"), QStringLiteral("Export Results and Data"));
    if (status == Answer::Cancel)
        return;
    const Answer format =
        ask(QStringLiteral("Time Steps in 12-hr format (NO = 24-hr)?:"), QStringLiteral("Export Results/Samples"));
    if (format == Answer::Cancel)
        return;
    // Cleared before the export starts, so that a press from an earlier export is not taken as a
    // cancel; reportExportOutcome reads it afterwards to pick the message.
    ctx.cancelFlag = false;
    progress.showCancel();
    SetMousePointer(MousePointer::Hourglass);
    const bool eventStatus = status == Answer::Yes;
    const bool twelveHour = format == Answer::Yes;
    if (analysed == Answer::Yes) {
        // The postings write the live sample tables that an execution works on.
        const auto job = takeJob(ctx.db(), QStringLiteral("An export of results and sample data"),
                                 DatabaseLockKind::Execution, ctx.dialogs, title);
        if (!job)
            return;
        // The postings let window events run: nothing else on the page may start meanwhile.
        QList<QWidget*> disabled;
        // Only buttons that are enabled now are collected, so buttons already disabled stay
        // disabled afterwards; Cancel Export stays usable.
        for (QPushButton* b : page.findChildren<QPushButton*>())
            if (b != page.CancelExportButton && b->isEnabled())
                disabled << b;
        disabled << page.TreeView2;
        for (QWidget* w : disabled)
            w->setEnabled(false);
        // Declared after `job`, so it runs first: the controls come back before the lock is
        // released.
        const auto enable = qScopeGuard([&] {
            for (QWidget* w : disabled)
                w->setEnabled(true);
        });
        page.ProgressBar->setVisible(true);
        reportExportOutcome(ctx,
                            ExportRunDataWithSamples(ctx, progress, *page.TreeView2, folder, eventStatus, twelveHour),
                            title, QStringLiteral("Results and Sample data exported!"),
                            QStringLiteral("Export Canceled!"), QStringLiteral("Errors During Export!"));
    } else {
        // This path takes no lock and disables nothing, since it does not write the sample tables.
        reportExportOutcome(ctx, ExportRunResults(ctx, progress, *page.TreeView2, folder, eventStatus, twelveHour),
                            QStringLiteral("Results data Export"), QStringLiteral("Results data exported!"),
                            QStringLiteral("Results Canceled!"), QStringLiteral("Results During Export!"));
    }
}

} // namespace vestra
