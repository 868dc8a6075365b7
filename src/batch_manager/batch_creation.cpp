/*
 * Creates a batch and its runs from the Batch Manager's entries. CreateBatchRunsCommand checks the
 * batch ID and polling interval and validates the entries. CreateBatchAndRuns then checks the
 * required fields and that the ID is new, and moves the start to the first baseline time step. In
 * one immediate transaction it locks run numbering and writes the batch row, a baseline run and
 * one event run per event start, contaminant row and profile. Failures inside that transaction
 * roll it back and return 0. InsertRun writes one run, joining an open transaction or opening its
 * own.
 */
#include "batch_manager/batch_creation.h"

#include "batch_manager/batch_validation.h"
#include "data_import/name_lookups.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QScopeGuard>
#include <cmath>
#include <limits>

namespace vestra {

namespace {

const QString kInvalidEntry = QStringLiteral("Invalid Entry");
const QString kCreateTitle = QStringLiteral("Create Batch & Runs");
const QString kInsertRunTitle = QStringLiteral("Insert Run");

// One ANALYSIS_RUNS row; the empty text of an error means written.
QString writeRun(Database& db, const QString& batchId, qint32 runNumber, const QString& description, bool baseline,
                 const QString& eventStart, const QString& contaminantId, const QString& concentration,
                 const QString& patternId, const QString& peakExtension)
{
    // Run IDs are stored as the text of the number.
    const QString runId = QString::number(runNumber);
    // A baseline run carries only its ID and description; the event columns stay unset.
    if (baseline) {
        if (!db.exec(QStringLiteral("INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description) VALUES (?, ?, ?)"),
                     {batchId, runId, description}))
            return db.lastError().text;
        return {};
    }
    // The event start must parse month first; otherwise nothing is written and the failure names
    // the text.
    const auto start = parseMonthFirst(eventStart);
    if (!start)
        return notADateText(eventStart);
    if (!db.exec(QStringLiteral("INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description, Event_Start_Time_Step, "
                                "Contaminant_ID, Contaminant_Concentration, Pattern_ID, Peak_Extension) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {batchId, runId, description, *start, contaminantId, concentration, patternId, peakExtension}))
        return db.lastError().text;
    return {};
}

// Two analysts creating batches at once must not take the same run numbers:
// numbering holds the write lock of ANALYSIS_RUNS until the batch is committed.
bool lockRunNumbering(Database& db)
{
    return lockTableForWriting(db, QStringLiteral("ANALYSIS_RUNS"));
}

// The number after the highest RUN_ID of all batches, the ids compared as
// numbers (after "9" and "10" comes 11); 1 for an empty table. `runs` more
// numbers must fit in 32 bits.
bool nextRunNumber(Database& db, int runs, qint32& next, QString& error)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT Run_ID FROM Analysis_Runs"))) {
        error = db.lastError().text;
        return false;
    }
    // highest starts at 0, so an empty table, or IDs that are all below 1, gives 1.
    double highest = 0;
    while (q.next()) {
        const QString id = q.text(0);
        // Every ID must read as a number; one that does not stops creation instead of being
        // skipped.
        const auto value = toNumber(id);
        if (!value) {
            error = QStringLiteral("Run ID \"%1\" is not a number.").arg(id);
            return false;
        }
        highest = std::max(highest, *value);
    }
    if (q.failed()) {
        error = db.lastError().text;
        return false;
    }
    // A fractional highest ID is floored first, so 7.5 gives 8. Room must remain for all runs:
    // after a highest of 2147483640, 11 runs fail because 2147483641 + 11 passes the 32-bit limit.
    const double first = std::floor(highest) + 1;
    if (first + runs > double(std::numeric_limits<qint32>::max())) {
        error = kOverflowText;
        return false;
    }
    next = static_cast<qint32>(first);
    return true;
}

QString eventRunDescription(qint32 runNumber, const QString& eventStart, const QString& contaminant,
                            const QString& concentration, const QString& pattern)
{
    // For example, run 12 gives "12-" followed by the start, contaminant, concentration and
    // pattern, each ending in a hyphen, and a closing "0".
    return QStringList{QString::number(runNumber), eventStart, contaminant, concentration, pattern,
                       QStringLiteral("0")}
        .join(QLatin1Char('-'));
}

// The number of event runs creation makes: each list up to its first blank.
int eventRunsToCreate(const BatchEntries& e)
{
    // Each list counts only up to its first blank, with a placeholder also ending the starts, as
    // the creation loop does; 2 starts, 3 contaminants and 4 profiles give 24 event runs.
    int starts = 0;
    while (starts < 3 && !isBlank(e.eventStarts[starts]) && !showsPlaceholder(e.eventStarts[starts]))
        ++starts;
    int rows = 0;
    while (rows < 10 && !isBlank(e.contaminants[rows]))
        ++rows;
    int profiles = 0;
    while (profiles < 5 && !isBlank(e.profiles[profiles]))
        ++profiles;
    return starts * rows * profiles;
}

} // namespace

bool InsertRun(AppContext& ctx, const QString& batchId, qint32 runNumber, const QString& description, bool baseline,
               const QString& eventStart, const QString& contaminantId, const QString& concentration,
               const QString& patternId, const QString& peakExtension)
{
    if (!requireConnection(ctx, kInsertRunTitle))
        return false;
    Database& db = ctx.db();
    // Inside a caller's transaction the run joins it, and the commit is left to the caller;
    // otherwise the run gets its own transaction, committed only after a successful write.
    const bool ownTransaction = !db.inTransaction();
    std::optional<Transaction> tx;
    QString error;
    if (ownTransaction) {
        tx.emplace(db);
        if (!tx->isOpen())
            error = db.lastError().text;
    }
    if (error.isEmpty())
        error = writeRun(db, batchId, runNumber, description, baseline, eventStart, contaminantId, concentration,
                         patternId, peakExtension);
    if (error.isEmpty() && ownTransaction && !tx->commit())
        error = db.lastError().text;
    // Every failure, whether in opening, writing or committing, shows in one "Insert Run" box.
    if (!error.isEmpty()) {
        ctx.dialogs.info(error, kInsertRunTitle);
        return false;
    }
    return true;
}

qint16 CreateBatchAndRuns(AppContext& ctx, BatchEntries& e, const CreateBatchOptions& options)
{
    // Placeholder dates count as missing, and they are checked before the other required entries.
    if (showsPlaceholder(e.startDate) || showsPlaceholder(e.endDate)) {
        ctx.dialogs.info(QStringLiteral("Start and End Dates Required.  Try again."), kInvalidEntry);
        return 0;
    }
    if (requiredEntriesMissing(e)) {
        ctx.dialogs.info(QStringLiteral("At least one entry is required for each field.  Try again."), kInvalidEntry);
        return 0;
    }
    if (rowWithoutConcentration(e) != 0) {
        ctx.dialogs.info(QStringLiteral("Concentration required for each Contaminant ID entered."),
                         QStringLiteral("Concentration Required"));
        return 0;
    }
    if (!requireConnection(ctx, kCreateTitle))
        return 0;
    Database& db = ctx.db();
    const QString batchId = e.batchId;
    {
        Query existing(db);
        // The ID must be new; a read failure, during execution or while stepping, is reported
        // apart from a duplicate.
        if (!existing.exec(QStringLiteral("SELECT Batch_ID FROM Analysis_Batches WHERE Batch_ID=?"), {batchId})) {
            ctx.dialogs.info(db.lastError().text, kCreateTitle);
            return 0;
        }
        if (existing.next()) {
            ctx.dialogs.info(QStringLiteral("Batch ID already exists.  Try again."), kInvalidEntry);
            return 0;
        }
        if (existing.failed()) {
            ctx.dialogs.info(db.lastError().text, kCreateTitle);
            return 0;
        }
    }

    // to bounds the baseline search, while endDate, from the trimmed text, is what gets stored;
    // all three bounds must parse.
    const QString locationId = GetLocationID(ctx, e.location);
    const auto from = startBound(e.startDate);
    const auto to = endBound(e.endDate);
    const auto endDate = endBound(e.endDate.trimmed());
    if (!from || !to || !endDate) {
        ctx.dialogs.info(notADateText(!from ? e.startDate : e.endDate), kCreateTitle);
        return 0;
    }
    std::optional<QDateTime> first;
    if (!firstBaselineTimeStep(db, locationId, *from, *to, first)) {
        ctx.dialogs.info(db.lastError().text, kCreateTitle);
        return 0;
    }
    if (!first) {
        ctx.dialogs.info(QStringLiteral("No sample data for this Location within the batch Start and End Date range!"),
                         kInvalidEntry);
        return 0;
    }
    // The batch starts at its first baseline time step, to the minute.
    const QDateTime batchStart = wallClockTime(first->date(), QTime(first->time().hour(), first->time().minute()));
    // The entries' start date is rewritten to the moved day, so the caller's later showEntries
    // displays it; seconds are dropped, so 06:15:30 is stored as 06:15.
    e.startDate = formatDate(batchStart, DateMask::DateOnly);

    // The batch row and all of its runs stand or fall together.
    Transaction tx(db, /*immediate=*/true);
    // fail rolls back before the box, so the batch row never outlives a failed step.
    const auto fail = [&](const QString& error) -> qint16 {
        db.rollback();
        ctx.dialogs.info(error, kCreateTitle);
        return 0;
    };
    // The run lock is taken before the batch row or any numbering, so the highest RUN_ID read
    // below cannot change until the transaction ends.
    if (!tx.isOpen() || !lockRunNumbering(db))
        return fail(db.lastError().text);
    if (!db.exec(QStringLiteral("INSERT INTO Analysis_Batches (Batch_ID, Location_ID, Configuration_ID, Start_Date, "
                                "End_Date, Polling_Rate) VALUES (?, ?, ?, ?, ?, ?)"),
                 {batchId, locationId, e.configuration.trimmed(), batchStart, *endDate,
                  e.pollingInterval.trimmed()}))
        return fail(db.lastError().text);
    qint32 n = 0;
    QString error;
    // Numbers for the baseline and every event run are checked up front: 1 + eventRunsToCreate
    // must fit past the highest ID.
    if (!nextRunNumber(db, 1 + eventRunsToCreate(e), n, error))
        return fail(error);
    // whileNumbering runs while the lock is held, before any run is written.
    if (options.whileNumbering)
        options.whileNumbering();

    int inserts = 0;
    const auto insert = [&](qint32 runNumber, const QString& description, bool baseline, const QString& eventStart,
                            const QString& contaminant, const QString& concentration, const QString& pattern) {
        // When the write count reaches options.failAtInsert, that write is replaced by a failure
        // text instead of being written.
        ++inserts;
        const QString failure =
            inserts == options.failAtInsert
                ? QStringLiteral("Run %1 could not be written.").arg(runNumber)
                : writeRun(db, batchId, runNumber, description, baseline, eventStart, contaminant, concentration,
                           pattern, QStringLiteral("0"));
        if (failure.isEmpty())
            return true;
        // The rollback undoes the batch row and every run already written; two boxes follow, first
        // the cause, then which kind of run failed.
        db.rollback();
        ctx.dialogs.info(failure, kInsertRunTitle);
        ctx.dialogs.info(baseline ? QStringLiteral("Error creating Baseline Run!") : QStringLiteral("Error creating Run!"),
                         kCreateTitle);
        return false;
    };

    // The baseline takes the first number n, and event runs take n+1 onward, ordered by start,
    // then contaminant row, then profile.
    if (!insert(n, QString::number(n) + QStringLiteral("-Baseline"), true, {}, {}, {}, {}))
        return 0;
    qint16 count = 1;
    for (int i = 0; i < 3; ++i) {
        const QString& eventStart = e.eventStarts[i];
        // Uses the same stop rule as eventRunsToCreate, so the numbers checked match the runs
        // written.
        if (isBlank(eventStart) || showsPlaceholder(eventStart))
            break;
        for (int row = 0; row < 10 && !isBlank(e.contaminants[row]); ++row) {
            const QString& contaminant = e.contaminants[row];
            // Concentrations are stored trimmed, while starts, contaminants and profiles are
            // stored as entered.
            const QString concentration = e.concentrations[row].trimmed();
            for (int k = 0; k < 5 && !isBlank(e.profiles[k]); ++k) {
                ++n;
                if (!insert(n, eventRunDescription(n, eventStart, contaminant, concentration, e.profiles[k]), false,
                            eventStart, contaminant, concentration, e.profiles[k]))
                    return 0;
                // At most 1 + 3 × 10 × 5 = 151 runs are counted, which is well within qint16.
                ++count;
            }
        }
    }
    if (!tx.commit()) {
        ctx.dialogs.info(db.lastError().text, kCreateTitle);
        return 0;
    }

    // The trees reload only after a successful commit, so they never show an uncommitted batch.
    if (options.reloadBatchTrees)
        options.reloadBatchTrees();
    return count;
}

void CreateBatchRunsCommand(AppContext& ctx, BatchEntries& entries, const CreateBatchOptions& options)
{
    SetMousePointer(MousePointer::Hourglass);
    yieldEvents();
    // The scope guard resets the hourglass on every return below.
    const auto done = qScopeGuard([] { ResetMousePointer(); });

    if (isBlank(entries.batchId)) {
        ctx.dialogs.info(QStringLiteral("Batch ID Required"), QStringLiteral("Entry Required"));
        return;
    }
    // A non-empty message means the interval text is refused; a text that passes can still fail
    // toInt16, which is reported as the overflow text.
    QString message = PollingIntervalMessage(entries.pollingInterval);
    if (!message.isEmpty()) {
        ctx.dialogs.info(message, QStringLiteral("Create Batch Runs"));
        return;
    }
    const auto interval = toInt16(entries.pollingInterval);
    if (!interval) {
        ctx.dialogs.info(kOverflowText, QStringLiteral("Batch Manager"));
        return;
    }
    // The entries are non-const and can change during validation, so showEntries redraws them both
    // after validation and after creation.
    const bool valid = ValidateBatchEntries(ctx, entries, *interval, message);
    if (options.showEntries)
        options.showEntries(entries);
    if (!valid) {
        // An empty message: the user declined to move an event start, and
        // knows why nothing was created.
        if (!message.isEmpty())
            ctx.dialogs.info(message, QStringLiteral("Create Batch Runs"));
        return;
    }
    const qint16 runs = CreateBatchAndRuns(ctx, entries, options);
    if (options.showEntries)
        options.showEntries(entries);
    // Zero means creation failed and has already shown why; any other count is a success.
    if (runs != 0)
        ctx.dialogs.info(QStringLiteral("Batch ID and Runs created."), QStringLiteral("Batch Manager"));
}

} // namespace vestra
