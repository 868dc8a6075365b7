/*
 * Rebuilds one run's simulated samples and copies the resulting event marks onto that run's
 * archived results. The function refuses while a batch executes, then takes an execution job
 * through takeJob, which it keeps until it returns. It reads the run's location and polling rate
 * and gives the status label time to repaint. It then runs an immediately invoked lambda that
 * counts the archived rows, empties ANALYSIS_SAMPLES, reads the batch dates and event details, and
 * posts baseline data and then event data. The lambda finally rewrites EVENT_STATUS in one
 * transaction.
 */
#include "data_import/event_reflagging.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/event_simulation.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/database_lock.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "platform/mouse_pointer.h"

#include <QLabel>

namespace vestra {

namespace {

// Title of most message boxes raised here.
const QString kTitle = QStringLiteral("FlagEventsInResultsArchive");
const QString kInvalidEntry = QStringLiteral("Invalid Entry");

// Takes a null label, since callers may pass no status label.
void caption(QLabel* status, const QString& text)
{
    if (status)
        status->setText(text);
}

} // namespace

bool FlagEventsInResultsArchive(AppContext& ctx, QLabel* status, const QString& runId)
{
    if (ctx.batchExecuting) {
        ctx.dialogs.info(QStringLiteral("A batch is executing.  Events can be re-flagged when it has finished."), kTitle);
        return false;
    }
    Database& db = ctx.db();
    // An empty result means the job could not be taken. A non-empty one stays alive until the
    // function returns.
    const auto job = takeJob(db, QStringLiteral("A re-flagging of archived results"), DatabaseLockKind::Execution,
                             ctx.dialogs, kTitle);
    if (!job)
        return false;
    QString locationId;
    int pollingInterval = 0;
    {
        Query run(db);
        if (!run.exec(QStringLiteral("SELECT R.RUN_ID, B.LOCATION_ID, B.POLLING_RATE FROM ANALYSIS_BATCHES B, "
                                     "ANALYSIS_RUNS R WHERE R.RUN_ID=? AND B.BATCH_ID=R.BATCH_ID"),
                      {runId})) {
            ctx.dialogs.info(run.lastError().text, kTitle);
            return false;
        }
        // A missing row and a failed fetch look the same to next(). failed() tells them apart, so
        // a database error is shown instead of "Run not found!".
        if (!run.next()) {
            if (run.failed())
                ctx.dialogs.info(run.lastError().text, kTitle);
            else
                ctx.dialogs.info(QStringLiteral("Run not found!"), kInvalidEntry);
            return false;
        }
        locationId = run.text(1);
        // If toInt16 cannot give the rate as a qint16, the interval becomes 0, which picks
        // date-range posting below.
        const std::optional<qint16> rate = toInt16(run.text(2));
        pollingInterval = rate.value_or(0);
        // Releases the query before the long-running work starts.
        run.finish();
    }
    // These yields let the caption and the hourglass appear before the blocking database work.
    yieldEvents();
    caption(status, QStringLiteral("Retrieving Batch/Run information..."));
    yieldEvents();
    yieldEvents();
    SetMousePointer(MousePointer::Hourglass);
    caption(status, QString());
    if (status)
        status->setVisible(true);
    yieldEvents();

    // Wrapping the work in a lambda sends every early return through ResetMousePointer below, so
    // the hourglass never stays on.
    const bool result = [&] {
        Query archived(db);
        if (!archived.exec(QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=?"), {runId})
            || !archived.next()) {
            ctx.dialogs.info(archived.lastError().text, kTitle);
            return false;
        }
        const int archivedRows = archived.value(0).toInt();
        archived.finish();
        // With no archived rows there is nothing to re-flag, so the function stops before emptying
        // the sample table.
        if (archivedRows == 0) {
            ctx.dialogs.plain(QStringLiteral("No results posted!"));
            return false;
        }
        yieldEvents();
        // The sample table is cleared so that the postings below start from nothing. From here on,
        // a failure can leave ANALYSIS_SAMPLES partly filled, but the archive is only written at
        // the end.
        if (!emptyTable(db, QStringLiteral("ANALYSIS_SAMPLES"))) {
            ctx.dialogs.info(db.lastError().text, kTitle);
            return false;
        }

        Query details(db);
        if (!details.exec(QStringLiteral("SELECT B.START_DATE, B.END_DATE, R.EVENT_START_TIME_STEP, R.CONTAMINANT_ID, "
                                         "R.CONTAMINANT_CONCENTRATION, R.PATTERN_ID, R.PEAK_EXTENSION "
                                         "FROM ANALYSIS_BATCHES B, ANALYSIS_RUNS R "
                                         "WHERE R.RUN_ID=? AND B.BATCH_ID=R.BATCH_ID"),
                          {runId})) {
            ctx.dialogs.info(details.lastError().text, kTitle);
            return false;
        }
        if (!details.next()) {
            if (details.failed())
                ctx.dialogs.info(details.lastError().text, kTitle);
            else
                ctx.dialogs.info(QStringLiteral("Run ID: %1 does not exist for selected Batch ID!").arg(runId),
                                 kInvalidEntry);
            return false;
        }
        QDateTime start = details.dateTime(0);
        QDateTime end = details.dateTime(1);
        const QDateTime eventStart = details.dateTime(2);
        const QString contaminant = details.text(3);
        const QString concentration = details.text(4);
        const QString pattern = details.text(5);
        // An empty peak extension is passed on as "0".
        const QString peakExtension = details.text(6).isEmpty() ? QStringLiteral("0") : details.text(6);
        details.finish();

        yieldEvents();
        caption(status, QStringLiteral("Posting Baseline Data..."));
        yieldEvents();
        // A non-zero polling rate, for example 15, posts on that interval. A rate of 0 or an
        // unreadable one posts the batch's date range as stored.
        const bool posted = pollingInterval != 0
                                ? PostBaselineDataByInterval(ctx, QString(), locationId, start, end, true, pollingInterval)
                                : PostBaselineDataByDateRange(ctx, QString(), locationId, start, end, true);
        if (!posted)
            return false;
        caption(status, QStringLiteral("Posting Event Data..."));
        yieldEvents();
        // This check runs after the baseline posting, so a run without an event leaves the
        // baseline samples in place and the archive untouched.
        if (!eventStart.isValid() || contaminant.isEmpty() || concentration.isEmpty()) {
            ctx.dialogs.info(QStringLiteral("Run %1 has no event to post (event start, contaminant or concentration "
                                            "missing).")
                                 .arg(runId),
                             kTitle);
            return false;
        }
        if (!PostEventData(ctx, QString(), runId, locationId, eventStart, pattern, contaminant, concentration,
                           peakExtension, true))
            return false;
        yieldEvents();

        Query marked(db);
        if (!marked.exec(QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS='1'")) || !marked.next()) {
            ctx.dialogs.info(marked.lastError().text, kTitle);
            return false;
        }
        const int marks = marked.value(0).toInt();
        marked.finish();
        // The archive is rewritten only when at least one sample carries '1'. With zero marks, the
        // archived statuses stay as they were.
        if (marks > 0) {
            Transaction transaction(db);
            // For each archived row of the run, EVENT_STATUS becomes '1' if a sample at the same
            // TIME_STEP is marked, and NULL otherwise. With samples marked at steps 5 and 6, only
            // those two archive rows get '1'. A failure to open, execute or commit shows the
            // database error.
            if (!transaction.isOpen()
                || !db.exec(QStringLiteral("UPDATE ANALYSIS_RESULTS_ARCHIVE SET EVENT_STATUS = CASE WHEN EXISTS "
                                           "(SELECT 1 FROM ANALYSIS_SAMPLES S WHERE S.TIME_STEP = "
                                           "ANALYSIS_RESULTS_ARCHIVE.TIME_STEP AND S.EVENT_STATUS = '1') "
                                           "THEN '1' ELSE NULL END WHERE RUN_ID=?"),
                            {runId})
                || !transaction.commit()) {
                ctx.dialogs.info(db.lastError().text, kTitle);
                return false;
            }
        }
        yieldEvents();
        return true;
    }();
    // Reached on every path out of the lambda.
    ResetMousePointer();
    return result;
}

} // namespace vestra
