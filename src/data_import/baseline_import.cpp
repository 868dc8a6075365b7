/*
 * Imports a CSV file of baseline data into BASELINE_DATA in one of two layouts: time series
 * (TIME_STEP, EVENT_STATUS, then one column per parameter) or by parameter (one sample per line).
 * BaselineDataImportClick asks for the layout and the file. ImportBaselineData takes the database
 * job and the program folder's loader lock, and the chosen path then creates a text-only staging
 * table, writes the loader's control and batch files, and runs the external loader into it. The
 * staged rows are counted, their parameter ids checked against PARAMETERS and a 12- or 24-hour
 * time mask chosen. transfer then moves them in one transaction, reporting a refusal in a box and
 * in the loader's log.
 */
#include "data_import/baseline_import.h"

#include "data_import/bulk_loader_files.h"
#include "data_import/csv_import.h"
#include "data_import/csv_table.h"
#include "data_import/csv_tokenizer.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "platform/database_lock.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "platform/mouse_pointer.h"
#include "platform/process.h"
#include "platform/program_folder.h"
#include "platform/text_time.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>

namespace vestra {

namespace {

const QString kTitle = QStringLiteral("Import Baseline Data");
const QString kTitleLower = QStringLiteral("Import Baseline data");
// The staging tables the loader writes into, one per layout. Each import drops and recreates the
// table of its layout.
const QString kTimeSeriesTable = QStringLiteral("BASELINE_DATA_TSTEMP");
const QString kStagingTable = QStringLiteral("BASELINE_DATA_TEMP");
const QString kDuplicateText =
    QStringLiteral("Error during import.  Duplicate parameter/timestep data could not be imported.");
const QString kNoDataText = QStringLiteral("No Baseline Data Imported!");

QString folderOf(AppContext& ctx)
{
    // An empty programFolder in the context falls back to the platform's program folder. The
    // loader files, the lock file and the log all live in this folder.
    return ctx.programFolder.isEmpty() ? programFolder() : ctx.programFolder;
}

// NotStarted and Failed lead to different boxes in load. Failed covers a non-zero exit, an
// abnormal end and the time-out.
enum class LoaderOutcome { Loaded, NotStarted, Failed };

// Starts the loader in the program folder with the control file, no shell
// and no secret on its command line; the database name travels in
// VESTRA_DATABASE. Like an EDS tool it is tied to the program, so that an
// import killed midway leaves no loader behind. Waits for its end while
// window events run; a loader still running at the time-out is stopped.
// `complaint`: the last line the loader wrote to its error output (why it
// could not write its own files).
LoaderOutcome runLoader(AppContext& ctx, const QString& folder, QString& complaint)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESTRA_DATABASE"), ctx.settings.Server);
    TiedProgram loader;
    QString error;
    if (!loader.start(loaderProgram(), {QStringLiteral("control=loader.ctl")}, folder, environment, error, true))
        return LoaderOutcome::NotStarted;
    // The guard runs on every return after a successful start, the time-out included, so the last
    // error-output line reaches `complaint` whatever the outcome. The "vestra_loader: " prefix is
    // stripped, so "vestra_loader: cannot write loader.log" becomes "cannot write loader.log".
    const auto lastComplaint = qScopeGuard([&] {
        const QStringList lines =
            QString::fromLocal8Bit(loader.errorOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            complaint = QString(lines.last()).remove(QRegularExpression(QStringLiteral("^vestra_loader: "))).trimmed();
    });
    const QDeadlineTimer deadline(qint64(kLoaderTimeoutSeconds) * 1000);
    // Waits in 50 ms slices so that window events keep running. The deadline is checked only after
    // a slice ends without the loader finishing.
    while (!loader.waitForFinished(50)) {
        yieldEvents();
        if (deadline.hasExpired()) {
            loader.end(std::chrono::milliseconds(0));
            return LoaderOutcome::Failed;
        }
    }
    // Only a normal exit with code 0 counts as loaded; a crash or any non-zero code is Failed.
    return loader.exitedNormally() && loader.exitCode() == 0 ? LoaderOutcome::Loaded : LoaderOutcome::Failed;
}

// Writes the control and batch files and runs the loader into `table`; false
// after the failure's box. `logWritten` tells whether this loader wrote its
// log (an earlier import's log is removed first).
bool load(AppContext& ctx, const QString& path, const QString& table, const QString& columnList, bool& logWritten)
{
    const QString folder = folderOf(ctx);
    // The control file names the table with its VESTRA prefix and the column list in the file's
    // order. The batch file is then built from that control file.
    if (!CreateSQLLoaderFile(ctx.dialogs, folder, QStringLiteral("loader.ctl"), path,
                             QStringLiteral("VESTRA.") + table, columnList, 1)) {
        ctx.dialogs.info(QStringLiteral("Error creating loader control file!"), kTitleLower);
        return false;
    }
    if (!CreateBatchLoadFile(ctx.dialogs, folder, QStringLiteral("loader.ctl"), folder + QStringLiteral("/loader.bat"))) {
        ctx.dialogs.info(QStringLiteral("Error creating loader batch file!"), kTitleLower);
        return false;
    }
    const QString log = folder + QStringLiteral("/loader.log");
    // The old log is removed before the run, so a log that exists afterwards was written by this
    // loader. showLogBox relies on that.
    QFile::remove(log);
    QString complaint;
    const LoaderOutcome outcome = runLoader(ctx, folder, complaint);
    logWritten = QFile::exists(log);
    switch (outcome) {
    case LoaderOutcome::NotStarted:
        ctx.dialogs.info(QStringLiteral("Error executing loader batch file!"), kTitleLower);
        return false;
    case LoaderOutcome::Failed:
        // When the loader left a complaint, it follows the no-data text after two spaces.
        ctx.dialogs.info(complaint.isEmpty() ? kNoDataText : kNoDataText + QStringLiteral("  ") + complaint,
                         kTitleLower);
        return false;
    case LoaderOutcome::Loaded:
        break;
    }
    return true;
}

// The lines staged in the table; -1 after the failure's box.
int stagedRows(AppContext& ctx, const QString& table)
{
    Query count(ctx.db());
    // A failed query and a missing row both end in the error box and -1.
    if (!count.exec(QStringLiteral("SELECT COUNT(*) AS ROW_COUNT FROM ") + table) || !count.next()) {
        ctx.dialogs.info(count.lastError().text, kTitle);
        return -1;
    }
    const int rows = count.value(0).toInt();
    count.finish();
    // Zero staged rows get the no-data box and are returned as 0. The callers stop on both 0 and
    // -1.
    if (rows == 0)
        ctx.dialogs.info(kNoDataText, kTitleLower);
    return rows;
}

// The distinct parameter ids staged in the table; empty after the failure's box.
std::optional<QStringList> stagedParameterIds(AppContext& ctx, const QString& table)
{
    Query list(ctx.db());
    const bool ran = list.exec(QStringLiteral("SELECT DISTINCT PARAMETER_ID FROM ") + table);
    QStringList ids;
    // Rows are read only when exec succeeded, and a failure midway discards the partial list.
    while (ran && list.next())
        ids << list.text(0);
    if (!ran || list.failed()) {
        ctx.dialogs.info(list.lastError().text, kTitle);
        return std::nullopt;
    }
    return ids;
}

// One time step with AM or PM in the staging table chooses the 12-hour mask
// for all of them.
std::optional<bool> twelveHourMask(AppContext& ctx, const QString& table)
{
    Query count(ctx.db());
    // The LIKE runs on the upper-cased text, so "3:00 pm" counts as well as "3:00 PM". Any count
    // above 0 gives true.
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(TIME_STEP) LIKE '%AM%' "
                                   "OR UPPER(TIME_STEP) LIKE '%PM%'")
                        .arg(table))
        || !count.next()) {
        ctx.dialogs.info(count.lastError().text, kTitle);
        return std::nullopt;
    }
    return count.value(0).toInt() > 0;
}

bool isDuplicate(const DbError& error)
{
    // A duplicate is recognised either by one of three engine error numbers, compared as text, or
    // by the unique-constraint or duplicate-key wording of the message. Either way, transfer then
    // shows kDuplicateText.
    static const QSet<QString> codes = {QStringLiteral("1555"), QStringLiteral("2067"), QStringLiteral("23505")};
    return codes.contains(error.number) || error.text.contains(QLatin1String("UNIQUE constraint"))
        || error.text.contains(QLatin1String("duplicate key"));
}

// The line of the first data record whose time step the mask cannot read;
// 0 when every one reads.
long long unreadableTimeLine(const QString& path, int timeColumn, bool twelveHour)
{
    // A file that cannot be opened returns 0, the same as a file whose every time step reads, so
    // the log then gets no line number.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return 0;
    CsvTokenizer records(file);
    long long line = 0;
    // The first record is the header, and blank lines are skipped, so only data records are
    // tested.
    for (bool header = true; records.next(); header = false) {
        if (header || records.blankLine())
            continue;
        // A record too short to reach the time column is tested as an empty step.
        const std::string_view step = timeColumn < records.fieldCount() ? records.field(timeColumn) : std::string_view();
        if (storedTimeFromText(step.data(), step.size(), twelveHour).isEmpty()) {
            line = records.recordLine();
            break;
        }
    }
    std::fclose(file);
    return line;
}

// The loader's log counts the rows it staged; a transfer that refused them
// adds what became of the import, so that the log does not read as a load.
void logRefusedTransfer(AppContext& ctx, const QString& table, const QString& reason, long long line)
{
    QFile log(folderOf(ctx) + QStringLiteral("/loader.log"));
    // When the log cannot be opened nothing is added; the box shown by transfer still carries the
    // reason.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&log);
    out << "\nTransfer from " << table << " into BASELINE_DATA refused: no row was imported.\n  ";
    // The line prefix appears only when a bad time step was found; 0 leaves it out.
    if (line > 0)
        out << "Line " << line << ": ";
    out << reason << "\n";
}

// Moves the staged rows into BASELINE_DATA with one statement per source
// column, all in one transaction. False after the failure's box and its line
// in the loader's log.
bool transfer(AppContext& ctx, const QStringList& statements, const QList<QVariantList>& values, const QString& path,
              bool timeSeries, bool twelveHour)
{
    Database& db = ctx.db();
    // Bulk write caching is set here and set again with true on both the success and the failure
    // path.
    useBulkWriteCache(db);
    Transaction transaction(db);
    // When the transaction did not open or useTextTime fails, every statement is skipped and
    // control goes straight to the failure path.
    bool ok = transaction.isOpen() && useTextTime(db);
    // statements and values run pairwise in order, so values must hold one list per statement. The
    // first failing statement stops the rest.
    for (qsizetype i = 0; ok && i < statements.size(); ++i)
        ok = db.exec(statements[i], values[i]);
    if (ok && transaction.commit()) {
        useBulkWriteCache(db, true);
        return true;
    }
    // Read before the rollback, so the box reports the statement's failure rather than what the
    // rollback leaves behind.
    const DbError error = db.lastError();
    if (db.inTransaction() || db.transactionAborted())
        db.rollback();
    useBulkWriteCache(db, true);
    QString text;
    // Oversized values and duplicates get fixed texts. Other errors keep the engine's text, with "
    // Error in data transfer." appended in the time-series layout.
    if (error.text == kValueTooLargeText || isDuplicate(error))
        text = error.text == kValueTooLargeText ? kValueTooLargeText : kDuplicateText;
    else
        text = timeSeries ? error.text + QStringLiteral(" Error in data transfer.") : error.text;
    ctx.dialogs.info(text, kTitle);
    logRefusedTransfer(ctx, timeSeries ? kTimeSeriesTable : kStagingTable, text,
                       isDuplicate(error) ? 0 : unreadableTimeLine(path, timeSeries ? 0 : 2, twelveHour));
    return false;
}

// The staging column of each parameter: its id when that is a plain
// identifier of at most 30 characters not yet taken (without regard to case),
// else LongPara_<position counted from 0>.
QStringList stagingNames(const QStringList& ids)
{
    // TIME_STEP and EVENT_STATUS are taken from the start, because the staging table has those two
    // columns first.
    QSet<QString> taken{QStringLiteral("TIME_STEP"), QStringLiteral("EVENT_STATUS")};
    QStringList names;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        QString name = ids[i];
        if (name.size() > 30 || !isValidIdentifier(name) || taken.contains(name.toUpper()))
            name = QStringLiteral("LongPara_%1").arg(i + 2);
        taken.insert(name.toUpper());
        names << name;
    }
    return names;
}

// Whether every id is a stored PARAMETER_ID, letter case counting; the first
// missing one is shown in `missingText` (its %1).
bool parametersExist(AppContext& ctx, const QStringList& ids, const QString& missingText)
{
    // An empty list passes, which is why the time-series path checks for missing parameter columns
    // separately afterwards.
    for (const QString& id : ids) {
        Query probe(ctx.db());
        if (!probe.exec(QStringLiteral("SELECT PARAMETER_ID FROM PARAMETERS WHERE PARAMETER_ID=?"), {id})) {
            ctx.dialogs.info(probe.lastError().text, kTitle);
            return false;
        }
        // No row means either a missing id or a failed fetch, and failed() decides which box is
        // shown.
        if (!probe.next()) {
            if (probe.failed())
                ctx.dialogs.info(probe.lastError().text, kTitle);
            else
                ctx.dialogs.info(missingText.arg(id), kTitleLower);
            return false;
        }
        probe.finish();
    }
    return true;
}

// Points at the loader's log, when this import's loader wrote one.
void showLogBox(AppContext& ctx, bool logWritten)
{
    if (!logWritten)
        return;
    ctx.dialogs.info(QStringLiteral("SQL Loader log file may be viewed at: ") + folderOf(ctx)
                         + QStringLiteral("/loader.log."),
                     kTitle);
}

} // namespace

void BaselineDataImportClick(AppContext& ctx, ImportHost& page)
{
    // Yes picks the time-series layout and No the by-parameter layout. Cancel skips straight to
    // the reset at the end.
    const Answer layout = ctx.dialogs.message(QStringLiteral("Import in Time-Series format (NO = by Parameter)?:"),
                                              Buttons::YesNoCancel, Icon::None, kTitle);
    if (layout != Answer::Cancel) {
        const bool timeSeries = layout == Answer::Yes;
        const QString reminder =
            timeSeries ? QStringLiteral("The user must validate that baseline data is in correct format (/TIME_STEP, "
                                        "EVENT_STATUS, (PARAMETER_ID), (PARAMETER_ID, etc.).  Continue?")
                       : QStringLiteral("The user must validate that baseline data is in correct format (PARAMETER_ID, "
                                        "EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY)");
        if (ctx.dialogs.message(reminder, Buttons::OkCancel, Icon::None, QStringLiteral("Import Format")) == Answer::Ok) {
            const QString path = OpenFileDialog(ctx.dialogs, QStringLiteral("CSV File (*.csv)|*.csv"),
                                                QStringLiteral("Select CSV File"), QStringLiteral("csv"));
            // An empty path means the file dialog was cancelled, and nothing is imported.
            if (!path.isEmpty()) {
                yieldEvents();
                // Cleared before the import, so only a cancel during this import is reported
                // afterwards.
                ctx.cancelFlag = false;
                page.setImporting(true);
                int rowCount = 0;
                const bool result = ImportBaselineData(ctx, page, path, timeSeries, rowCount);
                // A failed import shows its own boxes; this function adds a box on failure only
                // when the cancel flag is set.
                if (result)
                    ctx.dialogs.info(QString::number(rowCount) + QStringLiteral(" rows imported."),
                                     QStringLiteral("Baseline Import"));
                else if (ctx.cancelFlag)
                    ctx.dialogs.info(QStringLiteral("Import Canceled!"), QStringLiteral("Baseline Import"));
            }
        }
    }
    // Runs on every way out, including Cancel at either prompt, so the page leaves importing mode
    // and its progress ends.
    page.setImporting(false);
    page.endProgress();
}

bool ImportBaselineData(AppContext& ctx, ImportHost& page, const QString& path, bool timeSeries, int& rowCount)
{
    yieldEvents();
    // The staging tables are the database's, the loader files the program
    // folder's: one import at a time on each.
    const auto job =
        takeJob(ctx.db(), QStringLiteral("A baseline import"), DatabaseLockKind::BaselineImport, ctx.dialogs, kTitle);
    if (!job)
        return false;
    const FileLock loaderFiles(folderOf(ctx) + QStringLiteral("/loader.lock"));
    if (!loaderFiles.isHeld()) {
        // When the lock failed without an error text, another holder has it, and the box names
        // that holder.
        ctx.dialogs.info(loaderFiles.error().isEmpty() ? lockRefusal(kLoaderFilesBusyText, loaderFiles.holder())
                                                       : loaderFiles.error(),
                         kTitle);
        return false;
    }
    return timeSeries ? ImportBaselineTimeSeries(ctx, page, path, rowCount)
                      : ImportBaselineByParameter(ctx, path, rowCount);
}

bool ImportBaselineTimeSeries(AppContext& ctx, ImportHost& page, const QString& path, int& rowCount)
{
    SetImportRegistrySettings(ctx.dialogs);
    SetMousePointer(MousePointer::Hourglass);
    Database& db = ctx.db();
    bool logWritten = false;
    // The steps run in a lambda so that the log box and the pointer reset after it follow every
    // return inside.
    const bool result = [&] {
        QStringList names;
        bool hasData = false;
        QString error;
        if (!readCsvHeader(path, names, hasData, error)) {
            ctx.dialogs.info(error, kTitle);
            return false;
        }
        if (!hasData) {
            ctx.dialogs.info(QStringLiteral("Input file is empty.  Import aborted."), kTitle);
            return false;
        }
        // names.value gives an empty text for a missing column, so a one-column header fails these
        // checks instead of reading past the end.
        if (names.value(0).toUpper() != QLatin1String("TIME_STEP")) {
            ctx.dialogs.info(QStringLiteral("'Time_Step' label expected in FIRST column of first header record!"), kTitle);
            return false;
        }
        if (names.value(1).toUpper() != QLatin1String("EVENT_STATUS")) {
            ctx.dialogs.info(QStringLiteral("'Event_Status' label expected in SECOND column of first header record!"),
                             kTitle);
            return false;
        }
        page.startProgress(1);
        // Every column after the first two is a parameter id, and each one must exist before
        // anything is staged.
        const QStringList ids = names.mid(2);
        if (!parametersExist(ctx, ids,
                             QStringLiteral("Parameter ID: %1 does not exist (case-sensitive).  Add or Import the "
                                            "Parameter and try again.")))
            return false;
        if (ids.isEmpty()) {
            ctx.dialogs.info(QStringLiteral("The header names no parameter column."), kTitle);
            return false;
        }
        const QStringList staging = stagingNames(ids);
        // Every staging column is text; the times and values are converted only in the transfer.
        QList<ColumnDef> columns{{QStringLiteral("TIME_STEP"), QStringLiteral("VARCHAR(200)")},
                                 {QStringLiteral("EVENT_STATUS"), QStringLiteral("VARCHAR(50)")}};
        for (const QString& name : staging)
            columns << ColumnDef{name, QStringLiteral("VARCHAR(200)")};
        // The table is dropped and rebuilt on each import, so its columns follow the current
        // file's header.
        if (!dropTableIfExists(db, kTimeSeriesTable) || !createTable(db, kTimeSeriesTable, columns)) {
            ctx.dialogs.info(db.lastError().text, kTitle);
            return false;
        }
        if (!load(ctx, path, kTimeSeriesTable,
                  QStringLiteral("(TIME_STEP,EVENT_STATUS,") + staging.join(QLatin1Char(',')) + QLatin1Char(')'),
                  logWritten))
            return false;
        // A count of -1 (failed query) is clamped to 0, so the caller never sees a negative count.
        rowCount = stagedRows(ctx, kTimeSeriesTable);
        if (rowCount <= 0) {
            rowCount = std::max(rowCount, 0);
            return false;
        }
        const std::optional<bool> twelveHour = twelveHourMask(ctx, kTimeSeriesTable);
        if (!twelveHour)
            return false;
        // The unpivot and the move in one.
        QStringList trimmedIds;
        for (const QString& id : ids)
            trimmedIds << id.trimmed();
        const StatementList move = timeSeriesMoveSql(db.engine(), kTimeSeriesTable, staging, trimmedIds, *twelveHour);
        if (!transfer(ctx, move.sql, move.values, path, true, *twelveHour))
            return false;
        yieldEvents();
        return true;
    }();
    // The log box appears after success as well as after failure, whenever this loader wrote its
    // log. The time-series staging table stays in place until the next import drops it.
    showLogBox(ctx, logWritten);
    ResetMousePointer();
    return result;
}

bool ImportBaselineByParameter(AppContext& ctx, const QString& path, int& rowCount)
{
    SetImportRegistrySettings(ctx.dialogs);
    SetMousePointer(MousePointer::Hourglass);
    Database& db = ctx.db();
    bool logWritten = false;
    const bool result = [&] {
        // The loader takes any bytes the database stores: a file that is not
        // text is refused before anything is staged.
        QString notText;
        if (!checkTextFile(path, notText)) {
            ctx.dialogs.info(notText, kTitle);
            return false;
        }
        dropTableIfExists(db, kStagingTable);
        createTable(db, kStagingTable,
                    {{QStringLiteral("PARAMETER_ID"), QStringLiteral("VARCHAR(200)")},
                     {QStringLiteral("EVENT_STATUS"), QStringLiteral("VARCHAR(50)")},
                     {QStringLiteral("TIME_STEP"), QStringLiteral("VARCHAR(200)")},
                     {QStringLiteral("SAMPLE_VALUE"), QStringLiteral("VARCHAR(200)")},
                     {QStringLiteral("SAMPLE_QUALITY"), QStringLiteral("VARCHAR(200)")}});
        if (!load(ctx, path, kStagingTable,
                  QStringLiteral("(PARAMETER_ID, EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY)"),
                  logWritten))
            return false;
        rowCount = stagedRows(ctx, kStagingTable);
        if (rowCount <= 0) {
            rowCount = std::max(rowCount, 0);
            return false;
        }
        const std::optional<QStringList> ids = stagedParameterIds(ctx, kStagingTable);
        if (!ids
            || !parametersExist(ctx, *ids,
                                QStringLiteral("Parameter ID: %1 does not exist (case-sensitive)!  Add or Import the "
                                               "Parameter and try again."))) {
            // When an id is missing, the staging table is dropped, just as after a successful
            // transfer. The other failures leave it for the next import to drop.
            dropTableIfExists(db, kStagingTable);
            return false;
        }
        const std::optional<bool> twelveHour = twelveHourMask(ctx, kStagingTable);
        if (!twelveHour)
            return false;
        // Ids and texts are trimmed, and an empty event status, value or quality becomes NULL. The
        // time text goes through textTimeSql with the mask chosen above.
        const QString statement =
            QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, "
                           "SAMPLE_QUALITY) SELECT TRIM(PARAMETER_ID), NULLIF(TRIM(EVENT_STATUS), ''), %1, "
                           "NULLIF(TRIM(SAMPLE_VALUE), ''), NULLIF(TRIM(SAMPLE_QUALITY), '') FROM %2")
                .arg(textTimeSql(db.engine(), QStringLiteral("TIME_STEP"), *twelveHour), kStagingTable);
        // One statement with an empty value list, since this statement takes no bound values.
        if (!transfer(ctx, {statement}, {QVariantList{}}, path, false, *twelveHour))
            return false;
        dropTableIfExists(db, kStagingTable);
        return true;
    }();
    ResetMousePointer();
    // Unlike the time-series path, this path shows the log box only when the import failed.
    if (!result)
        showLogBox(ctx, logWritten);
    return result;
}

} // namespace vestra
