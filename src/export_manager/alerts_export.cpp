/*
 * Writes the alert periods of the runs ticked in a results tree to a CSV file. ExportAlarmsCommand
 * asks for the file, for a threshold or alert-status mode and for the time format, then calls
 * ExportAlerts. ExportAlerts writes three header lines, visits the ticked nodes, and reads each
 * run's archived rows in time-step order. It hands those rows to one AlertWriter, which groups
 * alerting rows into periods and writes one line per period. Runs whose description contains
 * "Baseline" and event runs are grouped by different rules, and setting ctx.cancelFlag stops the
 * walk after the current node.
 */
#include "export_manager/alerts_export.h"

#include "export_manager/export_file.h"
#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QScopeGuard>
#include <QTreeWidget>

namespace vestra {

namespace {

const QString kTitle = QStringLiteral("Alerts Export");

// timeStep is already formatted with the chosen date mask, so periods are written as shown text.
struct AlertRow {
    QString timeStep;
    bool alerting = false;
    QString eventStatus; // trimmed
};

// The alert state of one export: it lives across runs, as every run ends with
// no open alert.
class AlertWriter {
public:
    // alarmBuffer is how many non-alerting rows a period may contain before it closes.
    AlertWriter(ExportFile& file, int alarmBuffer) : m_file(file), m_buffer(alarmBuffer) {}

    // Any alerting row opens a period, and its comment comes from the status of the opening row;
    // for example, with buffer 2 and rows A A N N N A, the third N closes the period from row 1 to
    // row 2, and the last A opens a period closed at the end of the run.
    bool baselineRun(const QString& runId, const QList<AlertRow>& rows)
    {
        for (const AlertRow& row : rows) {
            if (row.alerting) {
                if (!m_open) {
                    m_start = row.timeStep;
                    setBaselineComment(row.eventStatus);
                }
                m_gap = 0;
                m_end = row.timeStep;
                m_open = true;
            } else if (m_open && ++m_gap > m_buffer && !close(runId)) {
                return false;
            }
        }
        return !m_open || close(runId);
    }

    // Only an alerting row with event status 1 opens or renews a period, while other alerting rows
    // only reset the gap. The end is the row before the first non-alerting row of a gap; for
    // example, with buffer 1, rows E E N N give a period from the first E to the second E.
    bool eventRun(const QString& runId, const QList<AlertRow>& rows)
    {
        m_comment = {QStringLiteral("True Positive"), QStringLiteral("Simulated Event Detected")};
        bool endKnown = false;
        for (const AlertRow& row : rows) {
            if (row.alerting && row.eventStatus == QLatin1String("1")) {
                if (!m_open)
                    m_start = row.timeStep;
                m_gap = 0;
                endKnown = false;
                m_open = true;
            } else if (row.alerting) {
                m_gap = 0;
            } else if (m_open) {
                if (m_gap == 0) {
                    // m_previous is the row just before this one, which can be the last row of the
                    // previous run when a run starts with no open period.
                    m_end = m_previous;
                    endKnown = true;
                }
                if (++m_gap > m_buffer && !close(runId))
                    return false;
            }
            m_previous = row.timeStep;
        }
        if (!m_open)
            return true;
        // A period still open with no gap after its last event row ends at the run's last row.
        if (!endKnown)
            m_end = rows.last().timeStep;
        return close(runId);
    }

private:
    // An empty status counts as 0; any other value than 1, 0 or -1 leaves the comment of the
    // previous period in place.
    void setBaselineComment(const QString& eventStatus)
    {
        // An empty label is the normal one: no event.
        const auto status = eventStatus.isEmpty() ? std::optional<double>(0) : toNumber(eventStatus);
        if (status == 1)
            m_comment = {QStringLiteral("True Positive"), QStringLiteral(" Baseline Event Detected")};
        else if (status == 0)
            m_comment = {QStringLiteral("False Positive")};
        else if (status == -1)
            m_comment = {QStringLiteral("Bad Data Quality During Alert Period")};
    }

    // Writes the run id, start, end and comment parts as CSV fields: five fields for True Positive
    // periods, four for the others.
    bool close(const QString& runId)
    {
        m_open = false;
        QStringList fields{csvField(runId), csvField(m_start), csvField(m_end)};
        for (const QString& part : m_comment)
            fields << csvField(part);
        return m_file.writeLine(fields.join(QLatin1Char(',')));
    }

    ExportFile& m_file;
    int m_buffer;
    bool m_open = false;
    QString m_start;
    QString m_end;
    // The "True Positive" comments are two fields: the kind of alert, then
    // what was detected.
    QStringList m_comment;
    // Counts the non-alerting rows since the last alerting row; it is reset only by an alerting
    // row.
    int m_gap = 0;
    QString m_previous;
};

} // namespace

// Returns true only when the file was committed and at least one ticked run had archived rows. The
// header is written before the connection check.
bool ExportAlerts(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree, const QString& path,
                  double threshold, bool twelveHour)
{
    const PointerKeeper busy;
    ExportFile file;
    const auto fail = [&](const QString& text) {
        ctx.dialogs.info(text, kTitle);
        return false;
    };
    if (!file.open(path))
        return fail(file.errorString());
    // A threshold equal to kAlertStatusThreshold selects alert-status mode instead of comparing
    // probabilities.
    const bool byStatus = threshold == kAlertStatusThreshold;
    const QStringList head = {
        byStatus ? QStringLiteral("Analysis by Alert Status") : QStringLiteral("Threshold=") + doubleText(threshold),
        QStringLiteral("Alert Time Window=") + QString::number(ctx.settings.AlarmBuffer),
        QStringLiteral("RUN_ID,ALERT_START,ALERT_END,ALERT_COMMENT"),
    };
    for (const QString& line : head)
        if (!file.writeLine(line))
            return fail(file.errorString());
    if (!ctx.hasConnection())
        return fail(kConnectionClosedText);
    Database& db = ctx.db();
    const auto ticked = tickedNodes(db, tree);
    if (!ticked)
        return fail(db.lastError().text);

    const DateMask mask = twelveHour ? DateMask::DateTimeAmPm : DateMask::DateTime24;
    AlertWriter writer(file, ctx.settings.AlarmBuffer);
    bool found = false;
    QString error;
    // The visitor returns false to stop the walk; error tells a failure apart from a cancel.
    const bool visited = visitNodes(tree, *ticked, [&](QTreeWidgetItem* node, const TickedNode* t) {
        if (t) {
            if (t->isRun()) {
                Query q(db);
                if (!q.exec(QStringLiteral("SELECT TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, EVENT_STATUS "
                                           "FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? ORDER BY TIME_STEP NULLS LAST"),
                            {t->runId})) {
                    error = db.lastError().text;
                    return false;
                }
                QList<AlertRow> rows;
                while (q.next()) {
                    AlertRow row;
                    row.timeStep = formatDate(q.dateTime(0), mask);
                    // In threshold mode a null probability counts as 0, so it alerts only when the
                    // threshold is 0 or less; with threshold 0.5, a probability of 0.7 alerts.
                    row.alerting = byStatus ? q.text(1).trimmed() == QLatin1String("1")
                                            : (q.isNull(2) ? 0.0 : q.real(2)) >= threshold;
                    row.eventStatus = q.text(3).trimmed();
                    rows << row;
                }
                if (q.failed()) {
                    error = db.lastError().text;
                    return false;
                }
                if (!rows.isEmpty()) {
                    found = true;
                    progress.showCancel();
                    const bool ok = t->description.contains(QLatin1String("Baseline"))
                        ? writer.baselineRun(t->runId, rows)
                        : writer.eventRun(t->runId, rows);
                    if (!ok) {
                        error = file.errorString();
                        return false;
                    }
                }
            }
            // Every ticked node is unticked once visited, whether or not it is a run.
            setTicked(node, false);
        }
        return !ctx.cancelFlag;
    });
    if (!error.isEmpty())
        return fail(error);
    // A cancel returns false without a dialog and without committing the file.
    if (!visited)
        return false;
    // The file is committed before the results check, so it is kept even when no run had rows.
    if (!file.commit())
        return fail(file.errorString());
    if (!found) {
        ctx.dialogs.info(QStringLiteral("No results found!"), kTitle);
        return false;
    }
    return true;
}

void ExportAlarmsCommand(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree)
{
    SetMousePointer(MousePointer::Hourglass);
    // Hides the progress and resets the pointer on every return from this command.
    const auto end = qScopeGuard([&] {
        progress.hide();
        ResetMousePointer();
    });
    if (!requireConnection(ctx, kTitle))
        return;
    const auto runs = tickedRuns(ctx.db(), tree);
    if (!runs)
        return ctx.dialogs.info(ctx.db().lastError().text, kTitle);
    if (runs->isEmpty())
        return ctx.dialogs.info(QStringLiteral("No Runs selected!"), QStringLiteral("Select Run"));
    const QString path =
        SaveFileDialog(ctx.dialogs, QStringLiteral("CSV File (*.csv)|*.csv"), QStringLiteral("Enter/Select CSV File"),
                       QStringLiteral("csv"));
    yieldEvents();
    if (path.isEmpty())
        return;
    // The sentinel stays when the user answers No, which selects alert-status mode.
    double threshold = kAlertStatusThreshold;
    switch (ctx.dialogs.message(QStringLiteral("Enter Threshold to determine alert? (NO = use Alert Status)?:"),
                                Buttons::YesNoCancel, Icon::None, kTitle)) {
    case Answer::Yes: {
        // The input box offers "0"; text that is not a number ends the command.
        const auto typed = toNumber(
            ctx.dialogs.input(QStringLiteral("Threshold:"), QStringLiteral("Enter Threshold Value"), QStringLiteral("0")));
        if (!typed)
            return ctx.dialogs.info(QStringLiteral("Numeric value required for Threshold!"),
                                    QStringLiteral("Invalid Threshold"));
        threshold = *typed;
        break;
    }
    case Answer::No:
        break;
    default:
        return;
    }
    const Answer format = ctx.dialogs.message(QStringLiteral("Timesteps in 12-hr format (NO = 24-hr format):"),
                                              Buttons::YesNoCancel, Icon::None,
                                              QStringLiteral("Export Results and Data"));
    if (format != Answer::Yes && format != Answer::No)
        return;
    // Cleared just before the export so that a cancel from an earlier export does not stop this
    // one.
    ctx.cancelFlag = false;
    progress.showCancel();
    SetMousePointer(MousePointer::Hourglass);
    reportExportOutcome(ctx, ExportAlerts(ctx, progress, tree, path, threshold, format == Answer::Yes), kTitle,
                        QStringLiteral("Alert data exported!"), QStringLiteral("Alert export Canceled!"),
                        QStringLiteral("Error During Export!"));
}

} // namespace vestra
