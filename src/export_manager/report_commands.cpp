/*
 * Runs the two report exports over the ticked runs of the result tree. runReportCommand does the
 * shared steps: it checks the connection and splits ticked runs into baseline and simulated lists.
 * It then checks the threshold settings, calls a command-specific callback that asks its questions
 * and writes the report, and reports the outcome. The callback returns nullopt when the user backs
 * out, or the export result. PageReportProgress adapts a page's progress bar and cancel button to
 * ReportProgress and works without the bar.
 */
#include "export_manager/report_commands.h"

#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "foundation/statistics.h"
#include "performance_analysis/performance_report.h"
#include "performance_analysis/report_progress.h"
#include "performance_analysis/report_sweep.h"
#include "platform/mouse_pointer.h"

#include <QProgressBar>
#include <functional>
#include <optional>

namespace vestra {

namespace {

const QString kNoBaseline =
    QStringLiteral("Baseline data results for this batch are missing or the baseline run was not chosen.");

// The export routines take answers as these integers; any value not listed falls back to the
// Cancel code 2.
int answerCode(Answer answer)
{
    switch (answer) {
    case Answer::Yes: return 6;
    case Answer::No: return 7;
    case Answer::Cancel: return 2;
    case Answer::Ok: return 1;
    }
    return 2;
}

// success is the closing message, failureTitle the title for a failed or cancelled export, and
// errorTitle the title for connection errors and thrown failures.
struct CommandTexts {
    QString success;
    QString failureTitle;
    QString errorTitle;
};

// What both commands do around their questions: the run lists, the check of
// the threshold settings, the progress bar and the closing message.
void runReportCommand(AppContext& ctx, ReportProgress& progress, const QTreeWidget& tree,
                      const CommandTexts& texts,
                      const std::function<std::optional<bool>(const ReportRunLists&)>& askAndReport)
{
    Dialogs& dialogs = ctx.dialogs;
    SetMousePointer(MousePointer::Hourglass);
    // Every exit path calls this so the pointer and progress display are restored.
    const auto finish = [&] {
        progress.hide();
        ResetMousePointer();
    };
    if (!requireConnection(ctx, texts.errorTitle))
        return finish();
    try {
        ReportRunLists lists;
        // A failed look-up becomes a ReportFailure carrying the database error and is caught
        // below.
        if (!reportRunLists(ctx.db(), tree, lists))
            throw ReportFailure(ctx.db().lastError().text);
        // Without any ticked baseline run nothing is exported; an empty simulated list does not
        // stop the command.
        if (lists.baseline.isEmpty()) {
            dialogs.info(kNoBaseline, QStringLiteral("No Baseline Data"));
            return finish();
        }
        const auto rest = FloatMod(ctx.settings.ThresholdMaximum, ctx.settings.ThresholdIncrement);
        // An empty FloatMod result is reported as division by zero; a nonzero rest asks whether to
        // go on.
        if (!rest)
            throw ReportFailure(QStringLiteral("Division by zero"));
        if (*rest != 0
            && dialogs.message(QStringLiteral("Threshold maximum is not multiple of threshold increment, would you "
                                              "like to continue with the current setting?"),
                               Buttons::YesNo, Icon::None, QStringLiteral("Threshold Setting"))
                != Answer::Yes)
            return finish();
        // nullopt means the user backed out before exporting, so no closing box appears.
        const std::optional<bool> written = askAndReport(lists);
        if (written) {
            if (*written)
                dialogs.info(texts.success, QStringLiteral("Export Successful"));
            else
                dialogs.info(ctx.cancelFlag ? QStringLiteral("Export Canceled!") : QStringLiteral("Errors During Export!"),
                             texts.failureTitle);
        }
    } catch (const ReportFailure& failure) {
        dialogs.info(failure.text(), texts.errorTitle);
    }
    finish();
}

// Clears the flag before showing progress so a cancel from an earlier export does not carry over.
void startReport(AppContext& ctx, ReportProgress& progress)
{
    ctx.cancelFlag = false;
    progress.show();
}

} // namespace

bool reportRunLists(Database& db, const QTreeWidget& tree, ReportRunLists& lists)
{
    // Lists are appended to in tree order, so callers pass empty ones.
    const auto runs = tickedRuns(db, tree);
    if (!runs)
        return false;
    for (const TickedNode& run : *runs)
        (run.baseline ? lists.baseline : lists.simulated) << run.runId;
    return true;
}

PageReportProgress::PageReportProgress(QProgressBar* bar, QPushButton* cancel) : m_bar(bar), m_page(bar, cancel) {}

void PageReportProgress::setMinimum(float minimum)
{
    if (m_bar)
        m_bar->setMinimum(int(minimum));
}

void PageReportProgress::setMaximum(float maximum)
{
    if (m_bar)
        m_bar->setMaximum(int(maximum));
}

void PageReportProgress::setValue(float value)
{
    if (m_bar)
        m_bar->setValue(int(value));
}

float PageReportProgress::maximum() const
{
    return m_bar ? float(m_bar->maximum()) : 0;
}

float PageReportProgress::value() const
{
    return m_bar ? float(m_bar->value()) : 0;
}

void PageReportProgress::show()
{
    if (m_bar)
        m_bar->setVisible(true);
    // The cancel button is shown even when there is no bar.
    m_page.showCancel();
}

void PageReportProgress::hide()
{
    m_page.hide();
}

void ExportAnalysisButton_Click(AppContext& ctx, ReportProgress& progress, const QTreeWidget& tree)
{
    const CommandTexts texts{QStringLiteral("Data for analysis has been exported."), QStringLiteral("Export Analysis"),
                             QStringLiteral("Analysis Reporting")};
    runReportCommand(ctx, progress, tree, texts, [&](const ReportRunLists& lists) -> std::optional<bool> {
        // Both questions are asked before the Cancel check; Cancel on the second one still runs
        // the export with code 2.
        const Answer trigger = ctx.dialogs.message(QStringLiteral("Include Trigger Accuracy Metric?"),
                                                   Buttons::YesNoCancel, Icon::None, QStringLiteral("Trigger Accuracy"));
        const Answer basic = ctx.dialogs.message(QStringLiteral("Basic summary Report?"), Buttons::YesNoCancel,
                                                 Icon::None, QStringLiteral("Report Detail Level"));
        if (trigger == Answer::Cancel)
            return std::nullopt;
        startReport(ctx, progress);
        return AnalysisReportingExport(ctx, progress, lists.baseline, lists.simulated, answerCode(trigger),
                                       answerCode(basic));
    });
}

void Command12_Click(AppContext& ctx, ReportProgress& progress, const QTreeWidget& tree)
{
    const CommandTexts texts{QStringLiteral("Data for setpoint sensitivity has been exported."),
                             QStringLiteral("Export Setpoint Sensitivity"), QStringLiteral("Export Setpoint Sensitivity")};
    runReportCommand(ctx, progress, tree, texts, [&](const ReportRunLists& lists) -> std::optional<bool> {
        const Answer high = ctx.dialogs.message(
            QStringLiteral("Should setpoint be evaluated as a HIGH setpoint, with parameter values exceeding the "
                           "setpoint producing an alert? (NO = setpoint will be evaluated as a LOW setpoint, with "
                           "parameter values below the setpoint producing an alert)"),
            Buttons::YesNoCancel, Icon::None, QStringLiteral("Setpoint Value"));
        startReport(ctx, progress);
        // 7 and 6 are the codes answerCode gives No and Yes; any answer but Yes, Cancel included,
        // runs the report with the last argument true.
        return SetpointSensitivityExport(ctx, progress, lists.baseline, lists.simulated, 7, 6, high != Answer::Yes);
    });
}

} // namespace vestra
