/*
 * Writes the per-run CSV exports of archived analysis results. ExportRunDataWithResults reads a
 * run's samples and archived results into memory, makes one column per parameter from the sample
 * rows, then walks the samples in time order, groups them by their formatted time text and joins
 * each group to the result found for the parsed time. ExportRunResults walks the result tree's
 * ticked nodes and writes a results file for each ticked run through writeRunResults, unticking
 * nodes as it goes. Both call prepareExportFolder first, watch ctx.cancelFlag and drive the
 * ExportProgress bar.
 */
#include "export_manager/run_files.h"

#include "batch_execution/status_line.h"
#include "export_manager/export_file.h"
#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/mouse_pointer.h"

#include <QHash>
#include <QMap>
#include <QScopeGuard>
#include <QTreeWidget>
#include <vector>

namespace vestra {

namespace {

// The same mask formats the time steps and, in ExportRunDataWithResults, parses the text back to
// look up a line's result.
DateMask timeMask(bool twelveHour)
{
    return twelveHour ? DateMask::DateTimeAmPm : DateMask::DateTime24;
}

// One sample row as read; the value is trimmed.
struct SampleRow {
    QDateTime timeStep;
    QString parameterId;
    QString value;
};

// The archived result columns of one time step, each trimmed when read.
struct ResultFields {
    QString indicator;
    QString probability;
    QString comment;
    QString eventStatus;
    QString related;
};

// The samples of the run's archived time steps, of the parameters its location
// lists, in time and parameter order.
bool readRunSamples(Database& db, const QString& runId, std::vector<SampleRow>& rows)
{
    // Rows are appended to `rows`, which is not cleared; on false the caller takes the text from
    // db.lastError().
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT S.TIME_STEP, S.PARAMETER_ID, S.SAMPLE_VALUE "
                               "FROM ANALYSIS_SAMPLES S, ANALYSIS_RESULTS_ARCHIVE A, LOCATION_PARAMETERS LP "
                               "WHERE A.LOCATION_ID = LP.LOCATION_ID AND S.PARAMETER_ID = LP.PARAMETER_ID "
                               "AND S.TIME_STEP = A.TIME_STEP AND A.RUN_ID = ? "
                               "ORDER BY S.TIME_STEP, S.PARAMETER_ID"),
                {runId}))
        return false;
    // The join repeats a sample once for each archive row of its time step whose location lists
    // the parameter, so the writer keeps only the first value per column.
    while (q.next())
        rows.push_back({q.dateTime(0), q.text(1), q.text(2).trimmed()});
    // Tells a failed row read apart from the end of the rows.
    return !q.failed();
}

// The run's archived results by time step; the first row of a time step counts.
bool readRunResults(Database& db, const QString& runId, QHash<QDateTime, ResultFields>& results)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, ANALYSIS_COMMENTS, "
                               "EVENT_STATUS, RELATED_PARAMETER FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? "
                               "ORDER BY TIME_STEP NULLS LAST"),
                {runId}))
        return false;
    while (q.next()) {
        const QDateTime t = q.dateTime(0);
        // Rows without a valid time step are skipped (NULLS LAST puts them at the end), and a
        // later row of a time step already held is ignored.
        if (!t.isValid() || results.contains(t))
            continue;
        results.insert(t, {q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed(), q.text(4).trimmed(),
                           q.text(5).trimmed()});
    }
    return !q.failed();
}

// One run's results file; false after a failure it has reported.
bool writeRunResults(AppContext& ctx, ExportProgress& progress, const QString& folder, const QString& runId,
                     bool eventStatus, DateMask mask)
{
    const QString title = QStringLiteral("Data Export");
    Database& db = ctx.db();
    Query q(db);
    // Column 1 is the comment, 2 the indicator, 3 the probability, 4 the event status and 5 the
    // related parameter; the line below reorders them.
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY, "
                               "EVENT_STATUS, RELATED_PARAMETER FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? "
                               "ORDER BY TIME_STEP NULLS LAST"),
                {runId})) {
        ctx.dialogs.info(db.lastError().text, title);
        return false;
    }
    QStringList lines;
    while (q.next()) {
        // Written as time, comment, indicator, probability, related parameter: under the header
        // the indicator is ALARM_STATUS and the probability ALARM_LEVEL.
        QString line = formatDate(q.dateTime(0), mask) + QLatin1Char(',') + csvField(q.text(1).trimmed(), true)
            + QLatin1Char(',') + csvField(q.text(2).trimmed()) + QLatin1Char(',') + csvField(q.text(3).trimmed())
            + QLatin1Char(',') + csvField(q.text(5).trimmed(), true);
        if (eventStatus) {
            const QString status = q.text(4);
            // A blank status is written as "0"; any other status is written as read, without
            // trimming.
            line += QLatin1Char(',') + csvField(status.trimmed().isEmpty() ? QStringLiteral("0") : status);
        }
        lines << line;
    }
    if (q.failed()) {
        ctx.dialogs.info(db.lastError().text, title);
        return false;
    }
    // A run without archived rows opens no file and counts as success, so the caller goes on to
    // the next node.
    if (lines.isEmpty())
        return true;
    // One progress step per data line; the header is not counted.
    progress.start(int(lines.size()));
    progress.showCancel();
    ExportFile file;
    bool ok = file.open(JoinPath(folder, QStringLiteral("Run_%1_Results.csv").arg(FileNameSafe(runId))));
    QString header = QStringLiteral("TIME_STEP,ANALYSIS_COMMENTS,ALARM_STATUS,ALARM_LEVEL,CONTRIBUTING_PARAMETERS");
    if (eventStatus)
        header += QStringLiteral(",EVENT_STATUS");
    // Each step runs only while every earlier one succeeded, so the box shows the error of the
    // first step that failed.
    ok = ok && file.writeLine(header);
    for (qsizetype i = 0; ok && i < lines.size(); ++i) {
        ok = file.writeLine(lines[i]);
        progress.step();
    }
    ok = ok && file.commit();
    if (!ok)
        ctx.dialogs.info(file.errorString(), title);
    return ok;
}

// How the write lambda ended; the switch after it turns each outcome into the return value and
// message.
enum class Outcome { Written, NoData, Cancelled, Failed };

} // namespace

// An existing folder without files is handed to MakeDirectory like a missing one.
bool prepareExportFolder(AppContext& ctx, const QString& folder)
{
    if (!FolderHasFiles(folder) && !MakeDirectory(ctx.dialogs, folder)) {
        ctx.dialogs.info(QStringLiteral("Error creating export folder."), QStringLiteral("Export Error!"));
        return false;
    }
    ctx.logOutputFolder = folder;
    return true;
}

bool ExportRunDataWithResults(AppContext& ctx, ExportProgress& progress, const QString& folder,
                              const QString& runId, bool eventStatus, bool twelveHour, bool loggingMode)
{
    const PointerKeeper busy;
    if (!prepareExportFolder(ctx, folder))
        return false;
    QString error;
    ExportFile file;
    // Sets `error` before each Failed return; `file` lives outside the lambda so an empty file can
    // still be committed after NoData.
    const auto write = [&]() -> Outcome {
        if (!file.open(JoinPath(folder, QStringLiteral("Run_%1_DataWithResults.csv").arg(FileNameSafe(runId))))) {
            error = file.errorString();
            return Outcome::Failed;
        }
        // The file is opened before the connection is checked, so it exists even when the
        // connection is closed.
        if (!ctx.hasConnection()) {
            error = kConnectionClosedText;
            return Outcome::Failed;
        }
        Database& db = ctx.db();
        std::vector<SampleRow> samples;
        QHash<QDateTime, ResultFields> results;
        // Both reads finish before anything is written.
        if (!readRunSamples(db, runId, samples) || !readRunResults(db, runId, results)) {
            error = db.lastError().text;
            return Outcome::Failed;
        }
        if (samples.empty())
            return Outcome::NoData;
        // The map sorts by parameter id; indices are given after all inserts, e.g. parameters CL,
        // PH, TURB get 0, 1, 2.
        QMap<QString, int> columns; // parameter -> field index, in parameter order
        for (const SampleRow& s : samples)
            columns.insert(s.parameterId, 0);
        QString header = QStringLiteral("Time_Step");
        int index = 0;
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            it.value() = index++;
            header += QLatin1Char(',') + csvField(it.key());
            if (ctx.cancelFlag)
                return Outcome::Cancelled;
        }
        header += QStringLiteral(",ALARM_STATUS,ALARM_LEVEL,ANALYSIS_COMMENTS,CONTRIBUTING_PARAMETERS");
        if (eventStatus)
            header += QStringLiteral(",EVENT_STATUS");
        if (!file.writeLine(header)) {
            error = file.errorString();
            return Outcome::Failed;
        }
        // The bar counts sample rows, not lines.
        progress.start(int(samples.size()));
        progress.showCancel();
        const DateMask mask = timeMask(twelveHour);
        // `i` advances only in the inner loop, which consumes one group of rows sharing a time
        // text.
        for (size_t i = 0; i < samples.size();) {
            // A line per time step text: steps within one minute share a line.
            const QString t = formatDate(samples[i].timeStep, mask);
            // Unfilled entries stay empty, giving empty fields for parameters without a sample at
            // this step.
            QStringList values(columns.size());
            QList<bool> filled(columns.size(), false);
            for (; i < samples.size() && formatDate(samples[i].timeStep, mask) == t; ++i) {
                progress.step();
                const int column = columns.value(samples[i].parameterId);
                // The first sample of a column wins; repeated rows from the join are ignored.
                if (!filled[column]) {
                    values[column] = samples[i].value;
                    filled[column] = true;
                }
            }
            // Checked once per line, after its group is consumed and before it is written.
            if (ctx.cancelFlag)
                return Outcome::Cancelled;
            QString line = csvField(t, true);
            for (const QString& v : values)
                line += QLatin1Char(',') + csvField(v);
            // The key is the parsed minute, so only a result stored exactly at that minute
            // matches; a text that does not parse gives an invalid key, which the results never
            // hold, so the line gets NA.
            const auto found = results.constFind(parseDate(t, mask).value_or(QDateTime()));
            if (found == results.cend()) {
                // One NA per result column, plus one for event status.
                line += QStringLiteral(",NA,NA,NA,NA");
                if (eventStatus)
                    line += QStringLiteral(",NA");
            } else {
                const ResultFields& r = *found;
                // Order indicator, probability, comment, related parameter, following this file's
                // header rather than the results file's.
                line += QLatin1Char(',') + csvField(r.indicator) + QLatin1Char(',') + csvField(r.probability)
                    + QLatin1Char(',') + csvField(r.comment, true) + QLatin1Char(',') + csvField(r.related, true);
                if (eventStatus)
                    line += QLatin1Char(',') + csvField(r.eventStatus.isEmpty() ? QStringLiteral("0") : r.eventStatus);
            }
            if (!file.writeLine(line)) {
                error = file.errorString();
                return Outcome::Failed;
            }
        }
        if (!file.commit()) {
            error = file.errorString();
            return Outcome::Failed;
        }
        return Outcome::Written;
    };
    Outcome outcome = write();
    // A run without data leaves its file empty.
    if (outcome == Outcome::NoData && !file.commit()) {
        error = file.errorString();
        outcome = Outcome::Failed;
    }
    // Only Written returns true; a cancel shows nothing, the other two go to the status line as
    // "BAD" in logging mode or to a box otherwise.
    switch (outcome) {
    case Outcome::Written:
        return true;
    case Outcome::NoData:
        if (loggingMode)
            ShowSystemMessage(ctx, QStringLiteral("Data logging failed.  No Sample or Results data."),
                              QStringLiteral("BAD"));
        else
            ctx.dialogs.info(QStringLiteral("No results for Run ID: ") + runId, QStringLiteral("No Results Available"));
        return false;
    case Outcome::Failed:
        if (loggingMode)
            ShowSystemMessage(ctx, error, QStringLiteral("BAD"));
        else
            ctx.dialogs.info(asSentence(error) + QStringLiteral(" Run ID: ") + runId, QStringLiteral("Data Export"));
        return false;
    case Outcome::Cancelled:
        return false;
    }
    // Reached only for a value outside the four cases.
    return false;
}

bool ExportRunResults(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree, const QString& folder,
                      bool eventStatus, bool twelveHour)
{
    const QString title = QStringLiteral("Data Export");
    // Resets the mouse pointer on every return path.
    const auto resetPointer = qScopeGuard([] { ResetMousePointer(); });
    if (!prepareExportFolder(ctx, folder))
        return false;
    if (!ctx.hasConnection()) {
        ctx.dialogs.info(kConnectionClosedText, title);
        return false;
    }
    Database& db = ctx.db();
    // Null on a database failure, with the text in db.lastError().
    const auto ticked = tickedNodes(db, tree);
    if (!ticked) {
        ctx.dialogs.info(db.lastError().text, title);
        return false;
    }
    const DateMask mask = timeMask(twelveHour);
    // Stops at the first run whose write fails, leaving it and later nodes ticked; after a cancel
    // the node just handled is already unticked, and false is returned.
    return visitNodes(tree, *ticked, [&](QTreeWidgetItem* node, const TickedNode* t) {
        if (t) {
            if (t->isRun() && !writeRunResults(ctx, progress, folder, t->runId, eventStatus, mask))
                return false;
            // Non-run ticked nodes are unticked too; setTicked keeps the tick rules from running.
            setTicked(node, false);
        }
        return !ctx.cancelFlag;
    });
}

} // namespace vestra
