/*
 * Imports event runs from a CSV file, one line per run, grouped by batch id. CsvImport::run calls
 * the perRecord lambda for each line. The first time an id appears, the lambda checks the batch,
 * lets the user define it through defineBatch and reads its start, end and polling interval back
 * from ANALYSIS_BATCHES. Each line is then checked, its event start is moved onto the batch's
 * polling grid, and it is written as a run; the batch's first good line is preceded by a baseline
 * run. lastRunId, the accepted batches and the passed-over ids are shared across lines, and a
 * failed check removes the whole batch.
 */
#include "data_import/batch_run_import.h"

#include "batch_manager/add_batch.h"
#include "batch_manager/batch_creation.h"
#include "data_import/csv_import.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/dialect.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <cmath>

namespace vestra {

namespace {

// A batch accepted in this import: the settings its lines are checked against.
struct AcceptedBatch {
    QDate startDay;
    QDateTime endDate;
    int interval = 0;
    // Cleared once the baseline run is inserted, so only a batch's first written line creates one.
    bool baselinePending = true;
    // Runs of this batch already counted in rowCount; a drop subtracts them.
    int runsAdded = 0;
};

// Formats a grid time with or without seconds and lowercases the AM/PM marker, so 02:30 PM is
// written as 02:30 pm.
QString gridText(const QDateTime& time, bool seconds)
{
    const QString text = time.toString(seconds ? QStringLiteral("MM/dd/yyyy hh:mm:ss AP")
                                               : QStringLiteral("MM/dd/yyyy hh:mm AP"));
    return text.left(text.size() - 2) + text.right(2).toLower();
}

} // namespace

// Blocks until the dialog closes; the caller reads ANALYSIS_BATCHES to learn whether the batch was
// saved.
void defineBatchInDialog(AppContext& ctx, const QString& batchId)
{
    AddBatch dialog(ctx, QApplication::activeWindow());
    dialog.BatchID->setText(batchId);
    dialog.exec();
}

std::optional<QDateTime> gridTimeAtOrAfter(const QDateTime& eventStart, const QDate& startDay,
                                           const QDateTime& endDate, int intervalMinutes)
{
    const QDateTime first = wallClockTime(startDay);
    QDateTime grid = first;
    // An event at or before midnight of the start day, or a non-positive interval, leaves the grid
    // at that midnight.
    if (eventStart > first && intervalMinutes > 0) {
        const qint64 step = qint64(intervalMinutes) * 60;
        const qint64 offset = first.secsTo(eventStart);
        // Rounds the offset up to a whole step. With a 15-minute interval and an event 20 minutes
        // after midnight, offset 1200 s and step 900 s give (1200 + 899) / 900 = 2 steps, which is
        // 00:30.
        grid = first.addSecs((offset + step - 1) / step * step);
    }
    if (grid > endDate)
        return std::nullopt;
    return grid;
}

bool ImportBatchRuns(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount,
                     const DefineBatch& defineBatch)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Batch Data"), rowCount);
    // Cancel is tested inside perRecord, after a run is written, instead of after each line.
    imp.setCancelTestAtRecordStep(false);
    Database& db = ctx.db();

    // Filled on the first line from the highest run id in ANALYSIS_RUNS, or 0 when the table is
    // empty, then raised by one for each run inserted.
    std::optional<qint64> lastRunId;
    QHash<QString, AcceptedBatch> accepted;
    // Batches dropped or skipped in this import: their later lines are passed over.
    QSet<QString> passedOver;

    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!lastRunId) {
            Query max(db);
            if (!max.exec(QStringLiteral("SELECT MAX(%1) FROM ANALYSIS_RUNS").arg(leadingNumberSql(db.engine(), QStringLiteral("RUN_ID"))))
                || !max.next())
                throw ImportFailure{max.lastError().text};
            lastRunId = max.isNull(0) ? 0 : qint64(max.real(0));
            max.finish();
        }
        if (!r.header(1, QStringLiteral("BATCH_ID")))
            return Next::Stop;
        // Ids are compared upper-cased, so lines that differ only in case belong to one batch; a
        // space in any id stops the whole import.
        const QString batchId = r.cell(1).toUpper();
        if (batchId.contains(QLatin1Char(' '))) {
            ctx.dialogs.plain(QStringLiteral("There is space in the Batch ID. Import Aborted"));
            return Next::Stop;
        }
        if (passedOver.contains(batchId))
            return Next::Record;

        // A batch already in ANALYSIS_BATCHES is not added to passedOver, so each of its later
        // lines repeats this lookup and the message.
        if (!accepted.contains(batchId)) {
            if (r.exists(QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_BATCHES WHERE BATCH_ID=?"), {batchId})) {
                r.info(QStringLiteral("Batch ID already exists.  Skipping Batch."));
                return Next::Record;
            }
            // If no batch row exists after the dialog, the user did not save it; the id is then
            // passed over for the rest of the file.
            defineBatch(ctx, batchId);
            Query batch(db);
            if (!batch.exec(QStringLiteral("SELECT START_DATE, END_DATE, POLLING_RATE FROM ANALYSIS_BATCHES "
                                           "WHERE BATCH_ID=?"),
                            {batchId}))
                throw ImportFailure{batch.lastError().text};
            if (!batch.next()) {
                if (batch.failed())
                    throw ImportFailure{batch.lastError().text};
                r.info(QStringLiteral("Batch ID does not exist!  Skipping Batch."));
                passedOver.insert(batchId);
                return Next::Record;
            }
            AcceptedBatch settings;
            settings.startDay = batch.dateTime(0).date();
            settings.endDate = batch.dateTime(1);
            const QString polling = batch.text(2);
            batch.finish();
            QString refusal;
            // Polling text is checked in this order: numeric, above 0, no decimal point, at most
            // four characters. "1.5" fails the third check and "10000" the fourth.
            if (!isNumeric(polling))
                refusal = QStringLiteral("Polling Interval must be a integer value greater than 0. Skipping Batch");
            else if (*toNumber(polling) <= 0)
                refusal = QStringLiteral("Polling Interval must be greater than 0. Skipping Batch");
            else if (polling.contains(QLatin1Char('.')))
                refusal = QStringLiteral("Polling Interval must be a whole number. Skipping Batch");
            else if (polling.size() > 4)
                refusal = QStringLiteral("Polling Interval must be less than 5 characters. Skipping Batch");
            if (!refusal.isEmpty()) {
                r.info(refusal);
                passedOver.insert(batchId);
                return Next::Record;
            }
            settings.interval = static_cast<int>(*toNumber(polling));
            accepted.insert(batchId, settings);
        }
        AcceptedBatch& batch = accepted[batchId];

        // Drops the batch: its runs and row go in one transaction, its runs
        // leave the count, and its later lines are passed over.
        const auto drop = [&](const QString& message, const QString& title = {}) -> Next {
            ctx.dialogs.info(message, title.isEmpty() ? r.title() : title);
            Transaction transaction(db);
            if (!transaction.isOpen() || !db.exec(QStringLiteral("DELETE FROM ANALYSIS_RUNS WHERE BATCH_ID=?"), {batchId})
                || !db.exec(QStringLiteral("DELETE FROM ANALYSIS_BATCHES WHERE BATCH_ID=?"), {batchId})
                || !transaction.commit())
                throw ImportFailure{db.lastError().text};
            // Subtracted before the entry is removed, because removing it invalidates the batch
            // reference.
            rowCount -= batch.runsAdded;
            accepted.remove(batchId);
            passedOver.insert(batchId);
            // Leaves the current line at the batch's last line, so run's step moves on to the next
            // batch; with no line after it, the import ends as normal.
            const bool more = r.moveWhile(
                [&batchId](const CsvImport& next) { return next.cell(1).compare(batchId, Qt::CaseInsensitive) == 0; });
            return more ? Next::Record : Next::End;
        };

        if (!r.header(2, QStringLiteral("EVENT_START_TIME_STEP")))
            return Next::Stop;
        QString eventText = r.cell(2);
        // A date with no time is accepted only if it parses as a date and the user agrees to
        // midnight; otherwise the batch is dropped.
        if (!eventText.contains(QLatin1Char(':'))) {
            if (!parseMonthFirst(eventText)
                || ctx.dialogs.message(QStringLiteral("Missing time in Event Start Timestep. Default to midnight?"),
                                       Buttons::OkCancel, Icon::None, QStringLiteral("Missing Time"))
                       != Answer::Ok)
                return drop(QStringLiteral("Invalid Date/Time format. Skipping Batch ") + batchId);
            eventText += QStringLiteral(" 12:00 AM");
        }
        // A second colon marks seconds, as in 2:30:15 PM, so a moved time is written with seconds
        // too.
        const bool seconds = eventText.indexOf(QLatin1Char(':'), eventText.indexOf(QLatin1Char(':')) + 1) >= 0;
        std::optional<QDateTime> eventStart = parseMonthFirst(eventText);
        if (!eventStart)
            return drop(QStringLiteral("Event Start Timestep must be a valid date/time.  Skipping Batch: ") + batchId);

        if (const auto grid = gridTimeAtOrAfter(*eventStart, batch.startDay, batch.endDate, batch.interval);
            grid && *grid != *eventStart) {
            const QString gridShown = *grid == wallClockTime(batch.startDay)
                                          ? batch.startDay.toString(QStringLiteral("M/d/yyyy")) + QStringLiteral(" 12:00 AM")
                                          : gridText(*grid, seconds);
            r.info(QStringLiteral("Event Start Time Step: %1 is not compatible with the Batch: %2, polling interval.  "
                                  "Changing to: %3")
                       .arg(eventText, batchId, gridShown));
            // The moved time replaces the text so that the run description matches the stored
            // start.
            eventText = gridText(*grid, seconds);
            eventStart = grid;
        }
        if (*eventStart > batch.endDate)
            return drop(QStringLiteral("Event Start Time Step: %1 is past the Batch end date.  No time to apply event "
                                       "profile.  Skipping Batch: %2")
                            .arg(eventText, batchId));

        if (!r.header(3, QStringLiteral("CONTAMINANT_ID")))
            return Next::Stop;
        const QString contaminant = r.cell(3);
        if (!r.exists(QStringLiteral("SELECT CONTAMINANT_ID FROM CONTAMINANTS WHERE CONTAMINANT_ID=?"), {contaminant}))
            return drop(QStringLiteral("Contamination ID: %1 does not exist. Contaminant IDs are case-sensitive.  "
                                       "Skipping Batch: %2")
                            .arg(contaminant, batchId));
        if (!r.header(4, QStringLiteral("CONTAMINANT_CONCENTRATION")))
            return Next::Stop;
        const QString concentration = r.cell(4);
        if (!passesNumericTest(concentration))
            return drop(QStringLiteral("Contaminant Concentration must be a numeric value.  Skipping Batch: ") + batchId);
        // Thousands separators are removed before the sign test, so "1,500" is read as 1500; text
        // that still does not convert counts as 0 and passes.
        if (toNumber(QString(concentration).remove(QLatin1Char(','))).value_or(0) < 0)
            return drop(QStringLiteral("Contaminant Concentration must be a positive numeric value.  Skipping Batch: ")
                        + batchId);
        if (!r.header(5, QStringLiteral("EVENT_PROFILE")))
            return Next::Stop;
        const QString profile = r.cell(5);
        if (!r.exists(QStringLiteral("SELECT PATTERN_ID FROM PATTERNS WHERE PATTERN_ID=?"), {profile}))
            return drop(QStringLiteral("Event Profile does not exist: %1.  Event Profiles are case-sensitive.  "
                                       "Import Canceled.")
                            .arg(profile));

        // On a batch's first line, with the highest id at 40, the baseline run gets 41
        // ("41-Baseline") and the event run gets 42; the next line gets 43.
        ++*lastRunId;
        if (batch.baselinePending) {
            if (!InsertRun(ctx, batchId, qint32(*lastRunId), QString::number(*lastRunId) + QStringLiteral("-Baseline"),
                           true, {}, {}, {}, {}, {}))
                return drop(QStringLiteral("Error creating Baseline Run. Skipping Batch: ") + batchId,
                            QStringLiteral("Import Batch Runs"));
            // Counted in both rowCount and runsAdded so that a later drop takes it back out.
            ++rowCount;
            ++batch.runsAdded;
            ++*lastRunId;
            batch.baselinePending = false;
        }
        const QString description = QStringList{QString::number(*lastRunId), eventText, contaminant, concentration,
                                                profile}
                                        .join(QLatin1Char('-'));
        // write commits in its own transaction and raises rowCount; a failure stops the import and
        // keeps the batch's earlier runs.
        if (!r.write(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, "
                                    "EVENT_START_TIME_STEP, CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, PATTERN_ID) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {batchId, QString::number(*lastRunId), description, *eventStart, contaminant, concentration,
                      profile}))
            return Next::Stop;
        ++batch.runsAdded;
        // Checked only here, after a run is stored, so lines that are skipped or passed over do
        // not respond to cancel.
        if (ctx.cancelFlag)
            return Next::Stop;
        return Next::Record;
    };

    const bool result = imp.run(path, {1, 2, 3, 4, 5}, perRecord);
    // The trees are refreshed whenever runs were kept, even after a stop or a failure.
    if (rowCount > 0 && ctx.refreshBatchTrees)
        ctx.refreshBatchTrees();
    return result;
}

} // namespace vestra
