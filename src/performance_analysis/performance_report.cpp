/*
 * Runs the threshold and setpoint performance reports. runReport asks for the CSV path and checks
 * the sweep settings. It then looks up the baseline and event runs, sizes and shows the progress
 * bar, and hands the runs to runMetricPhases, which fills a ReportRows. closeRows and reportLines
 * turn those rows into text, written to the file as Latin-1 lines ending in CR LF. Failures inside
 * the report are thrown as ReportError and shown in a box, while ReportStop ends it without one;
 * both leave the chosen file as it was. The two public functions differ only in the report kind
 * and the setpoint direction.
 */
#include "performance_analysis/performance_report.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "foundation/whole_file.h"
#include "performance_analysis/report_progress.h"
#include "performance_analysis/report_rows.h"
#include "performance_analysis/report_sweep.h"
#include "performance_analysis/run_lists.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QDateTime>

namespace vestra {

namespace {

// Shown both when the baseline list is empty and when none of its runs has results, under
// different titles.
const QString kNoBaseline =
    QStringLiteral("Baseline data results for this batch are missing or the baseline run was not chosen.");

// Resets the pointer on every way out of runReport once it is built, whether by return or by a
// thrown error, so the hourglass set just before it never outlives the report.
struct DefaultPointerOnExit {
    ~DefaultPointerOnExit() { ResetMousePointer(); }
};

// "Polling Interval, 2", or " Multiple Polling Intervals" when the baseline
// runs' batches differ. Every run's rate, 0 where a run has none.
QList<qint16> pollingIntervals(Database& db, const QStringList& baselineRuns, ReportRows& rows)
{
    QList<qint16> rates;
    for (int i = 0; i < baselineRuns.size(); ++i) {
        Query q(db);
        // Each failure below ends the report through ReportError, whose text is what the box in
        // runReport shows.
        if (!q.exec(QStringLiteral("SELECT ANALYSIS_BATCHES.POLLING_RATE FROM ANALYSIS_RUNS "
                                   "LEFT JOIN ANALYSIS_BATCHES ON ANALYSIS_RUNS.BATCH_ID=ANALYSIS_BATCHES.BATCH_ID "
                                   "WHERE ANALYSIS_RUNS.RUN_ID=?"),
                    {baselineRuns[i]}))
            throw ReportError{db.lastError().text};
        // No row and no error: the run is skipped instead of failing the report.
        if (!q.next()) {
            if (q.failed())
                throw ReportError{db.lastError().text};
            continue;
        }
        if (q.isNull(0))
            throw ReportError{QStringLiteral("Invalid use of Null")};
        const auto number = toNumber(q.text(0));
        if (!number)
            throw ReportError{QStringLiteral("Type mismatch")};
        const auto rate = toInt16(*number);
        if (!rate)
            throw ReportError{kOverflowText};
        // The list grows only when a run has a rate, and resize fills skipped earlier slots with
        // 0; runs A (no row), B (rate 2), C (no row) give {0, 2}, with C absent.
        rates.resize(i + 1);
        rates[i] = *rate;
    }
    // Every run skipped leaves no rate to report, so the report stops with a box.
    if (rates.isEmpty())
        throw ReportError{QStringLiteral("Subscript out of range")};
    // Any two neighbouring rates that differ switch the text: {0, 2} reads Multiple Polling
    // Intervals, {2, 2} reads "Polling Interval, 2".
    QString text = QStringLiteral("Polling Interval, ") + QString::number(rates[0]);
    for (int i = 1; i < rates.size(); ++i)
        if (rates[i] != rates[i - 1])
            text = QStringLiteral("Polling Interval, Multiple Polling Intervals");
    rows[Row::PollingInterval] = text;
    return rates;
}

bool runReport(AppContext& ctx, ReportProgress& progress, const QStringList& baselineRunList,
               const QStringList& simRunList, int triggerAnswer, int basicAnswer, ReportKind kind, bool lowSetpoint)
{
    Dialogs& dialogs = ctx.dialogs;
    const Settings& s = ctx.settings;
    const bool setpoint = kind == ReportKind::Setpoint;
    const Sweep sweep = Sweep::of(s.ThresholdMinimum, s.ThresholdMaximum, s.ThresholdIncrement);

    const QString path = SaveFileDialog(dialogs, QStringLiteral("CSV File (*.csv)|*.csv"),
                                        QStringLiteral("Select CSV File"), QStringLiteral("csv"));
    yieldEvents();
    // An empty path means no file was chosen; nothing has been changed yet.
    if (path.isEmpty())
        return false;

    SetMousePointer(MousePointer::Hourglass);
    DefaultPointerOnExit pointer;
    // The chosen file's folder becomes the context's log output folder and stays so even when the
    // report later stops.
    ctx.logOutputFolder = FolderPart(path);
    // The folder is made only when FolderHasFiles is false; a failed make ends the report before
    // the file is opened.
    if (!FolderHasFiles(ctx.logOutputFolder) && !MakeDirectory(dialogs, ctx.logOutputFolder)) {
        dialogs.info(QStringLiteral("Error creating export folder."), QStringLiteral("Export Error!"));
        return false;
    }
    // The chosen file is replaced when the report is complete, not before: a
    // report that stops leaves the file that was there.
    WholeFile file;
    // Outside the try below, so an open failure reaches the caller as ReportFailure instead of a
    // box.
    if (!file.open(path))
        throw ReportFailure(file.errorString());

    // Every row starts as its label; the setpoint type row is written only for the setpoint kind.
    ReportRows rows(kind);
    if (setpoint)
        rows.set(Row::SetpointType, lowSetpoint ? QStringLiteral("Low to detect decrease in parameter value")
                                                : QStringLiteral("High to detect increase in parameter value"));
    const QString checkTitle = setpoint ? QStringLiteral("Setpoint Sensitivity Export") : QStringLiteral("Analysis Export");
    try {
        if (baselineRunList.isEmpty()) {
            dialogs.info(kNoBaseline, QStringLiteral("No Baseline Data"));
            return false;
        }
        // Written as !(x > 0) so that a NaN increment is refused as well as zero and negatives.
        if (!(s.ThresholdIncrement > 0)) {
            dialogs.info(QStringLiteral("Threshold Increment is less than or equal to zero.  Set a valid value and try "
                                        "again."),
                         checkTitle);
            return false;
        }
        rows.add(Row::Increment, reportNumber(s.ThresholdIncrement));
        if (s.ThresholdMinimum < 0) {
            dialogs.info(QStringLiteral("Threshold Minimum is less than or equal to zero.  Set a valid value and try "
                                        "again."),
                         checkTitle);
            return false;
        }
        rows.add(Row::Minimum, reportNumber(s.ThresholdMinimum));
        // Only a multiplier of exactly 1 reads yes.
        rows.add(Row::NetResponseSwitch, s.ThresholdMultiplier == 1 ? QStringLiteral("yes") : QStringLiteral("no"));
        rows.add(Row::Maximum, reportNumber(s.ThresholdMaximum));
        rows.add(Row::AlertWindow, QString::number(s.AlarmBuffer));
        rows.add(Row::RequiredRatio, reportNumber(s.RequiredRatio));

        SweepInputs in;
        in.kind = kind;
        in.lowSetpoint = lowSetpoint;
        in.triggerAnswer = triggerAnswer;
        in.multiplier = s.ThresholdMultiplier;
        in.alarmBuffer = s.AlarmBuffer;
        in.requiredRatio = s.RequiredRatio;
        Database& db = ctx.db();
        // The look-ups fill the run lists and return how many entries are usable; mid keeps that
        // many from the front of each list.
        const qint16 baselineCount = GetBaselineRunIDs(db, dialogs, baselineRunList, in.baselineRuns);
        if (baselineCount == 0) {
            // A look-up that failed has told why in its box (its last
            // statement failed): the event runs would meet the same failure.
            if (!db.lastError().isError())
                dialogs.info(kNoBaseline, QStringLiteral("No Baseline Results"));
            return false;
        }
        const qint16 eventCount = GetRunIDs(db, dialogs, simRunList, in.eventRuns);
        in.baselineRuns = in.baselineRuns.mid(0, baselineCount);
        in.eventRuns = in.eventRuns.mid(0, eventCount);
        rows.add(Row::SimRunCount, QString::number(eventCount));
        rows.add(Row::BatchCount, QString::number(baselineCount));

        // The threshold kind counts steps from the maximum alone, the setpoint kind from maximum
        // minus minimum. With maximum 10 and increment 0.5 there are 20 steps, so the range is 12
        // × 21 = 252, plus 21 × 21 = 441 when there are event runs: 693. Half-even rounding makes
        // 2.5 steps 2.
        const double steps = roundHalfEven(
            (setpoint ? s.ThresholdMaximum - s.ThresholdMinimum : s.ThresholdMaximum) / s.ThresholdIncrement);
        progress.setMinimum(0);
        progress.setValue(0);
        progress.setMaximum(float(12 * (steps + 1) + (eventCount > 0 ? 21 * (steps + 1) : 0)));
        progress.show();

        // Follows the trimming above, so the rates match the trimmed baseline list.
        in.pollingRates = pollingIntervals(db, in.baselineRuns, rows);
        // runMetricPhases fills the per-value rows first; closeRows then derives, copies and
        // overwrites them, so this order is required.
        ClosingFigures figures = runMetricPhases(db, dialogs, ctx.cancelFlag, progress, in, sweep, rows);
        figures.basicAnswer = basicAnswer;
        closeRows(rows, figures);

        const QStringList lines = reportLines(rows, basicAnswer);
        // Lines are joined with CR LF plus one after the last and encoded as Latin-1; both write
        // and commit must succeed for the file to be replaced.
        const QByteArray text = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
        if (!file.write(text) || !file.commit())
            throw ReportError{file.errorString()};
    } catch (const ReportError& error) {
        // The title depends on the kind; the box is all the caller learns of the failure besides
        // the false result.
        dialogs.info(error.text, setpoint ? QStringLiteral("Setpoint sensitivity Export")
                                          : QStringLiteral("AnalysisReportingExport()"));
        return false;
    } catch (const ReportStop&) {
        // A stop returns without a box; the file is not committed, so it stays as it was.
        return false;
    }
    // The range is worked out ahead from the sweep and may hold more steps
    // than were taken: a written report shows a full bar.
    progress.setValue(progress.maximum());
    dialogs.plain(QStringLiteral("export Complete on ")
                  + QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")));
    return true;
}

} // namespace

// Threshold kind: the setpoint direction does not apply and is passed as false.
bool AnalysisReportingExport(AppContext& ctx, ReportProgress& progress, const QStringList& baselineRunList,
                             const QStringList& simRunList, int triggerAnswer, int basicAnswer)
{
    return runReport(ctx, progress, baselineRunList, simRunList, triggerAnswer, basicAnswer, ReportKind::Threshold,
                     false);
}

// Setpoint kind: lowSetpoint picks the setpoint type text and is handed on to the sweep inputs.
bool SetpointSensitivityExport(AppContext& ctx, ReportProgress& progress, const QStringList& baselineRunList,
                               const QStringList& simRunList, int triggerAnswer, int basicAnswer, bool lowSetpoint)
{
    return runReport(ctx, progress, baselineRunList, simRunList, triggerAnswer, basicAnswer, ReportKind::Setpoint,
                     lowSetpoint);
}

} // namespace vestra
