#include "export_manager/report_commands.h"

#include "foundation/app_context.h"
#include "foundation/statistics.h"
#include "performance_analysis/performance_report.h"
#include "performance_analysis/report_progress.h"
#include "performance_analysis/report_sweep.h"
#include "platform/mouse_pointer.h"

#include <functional>
#include <optional>

namespace vestra {

namespace {

const QString kNoBaseline =
    QStringLiteral("Baseline data results for this batch are missing or the baseline run was not chosen.");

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

struct CommandTexts {
    QString success;
    QString failureTitle;
    QString errorTitle;
};

// What both commands do around their questions: the run lists, the check of
// the threshold settings, the progress bar and the closing message.
void runReportCommand(AppContext& ctx, ReportProgress& progress, const QStringList& tickedNodeTexts,
                      const CommandTexts& texts,
                      const std::function<std::optional<bool>(const ReportRunLists&)>& askAndReport)
{
    Dialogs& dialogs = ctx.dialogs;
    SetMousePointer(MousePointer::Hourglass);
    const auto finish = [&] {
        progress.hide();
        ResetMousePointer();
    };
    try {
        ReportRunLists lists;
        if (!reportRunLists(ctx, tickedNodeTexts, lists))
            throw ReportFailure(ctx.db().lastError().text);
        if (lists.baseline.isEmpty()) {
            dialogs.info(kNoBaseline, QStringLiteral("No Baseline Data"));
            return finish();
        }
        const auto rest = FloatMod(ctx.settings.ThresholdMaximum, ctx.settings.ThresholdIncrement);
        if (!rest)
            throw ReportFailure(QStringLiteral("Division by zero"));
        if (*rest != 0
            && dialogs.message(QStringLiteral("Threshold maximum is not multiple of threshold increment, would you "
                                              "like to continue with the current setting?"),
                               Buttons::YesNo, Icon::None, QStringLiteral("Threshold Setting"))
                != Answer::Yes)
            return finish();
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

void startReport(AppContext& ctx, ReportProgress& progress)
{
    ctx.cancelFlag = false;
    progress.show();
}

} // namespace

bool reportRunLists(AppContext& ctx, const QStringList& tickedNodeTexts, ReportRunLists& lists)
{
    for (const QString& text : tickedNodeTexts) {
        Query q(ctx.db());
        if (!q.exec(QStringLiteral("SELECT RUN_ID FROM ANALYSIS_RUNS WHERE RUN_DESCRIPTION=?"), {text}))
            return false;
        if (!q.next())
            continue;
        (text.contains(QLatin1String("Baseline"), Qt::CaseInsensitive) ? lists.baseline : lists.simulated)
            << q.text(0);
    }
    return true;
}

void ExportAnalysisButton_Click(AppContext& ctx, ReportProgress& progress, const QStringList& tickedNodeTexts)
{
    const CommandTexts texts{QStringLiteral("Data for analysis has been exported."), QStringLiteral("Export Analysis"),
                             QStringLiteral("Analysis Reporting")};
    runReportCommand(ctx, progress, tickedNodeTexts, texts, [&](const ReportRunLists& lists) -> std::optional<bool> {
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

void Command12_Click(AppContext& ctx, ReportProgress& progress, const QStringList& tickedNodeTexts)
{
    const CommandTexts texts{QStringLiteral("Data for setpoint sensitivity has been exported."),
                             QStringLiteral("Export Setpoint Sensitivity"), QStringLiteral("Export Setpoint Sensitivity")};
    runReportCommand(ctx, progress, tickedNodeTexts, texts, [&](const ReportRunLists& lists) -> std::optional<bool> {
        const Answer high = ctx.dialogs.message(
            QStringLiteral("Should setpoint be evaluated as a HIGH setpoint, with parameter values exceeding the "
                           "setpoint producing an alert? (NO = setpoint will be evaluated as a LOW setpoint, with "
                           "parameter values below the setpoint producing an alert)"),
            Buttons::YesNoCancel, Icon::None, QStringLiteral("Setpoint Value"));
        startReport(ctx, progress);
        return SetpointSensitivityExport(ctx, progress, lists.baseline, lists.simulated, 7, 6, high != Answer::Yes);
    });
}

void CancelExportButton_Click(AppContext& ctx)
{
    ctx.cancelFlag = true;
}

} // namespace vestra
