// What the component's jobs share: the postings on the snapshot, the location
// list, the deletion of a batch's results and the small file writers.

#include "export_component/component_jobs.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/event_simulation.h"
#include "foundation/text_format.h"
#include "foundation/whole_file.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"

namespace vestra::exportcomponent {

namespace {

// Every written line and every CSV row ends with CR LF, whatever the platform.
const QString kCrLf = QStringLiteral("\r\n");

// Writes lines (each ended by CR LF) into a new file; false with lastError.
bool writeLines(ComponentModule& m, const QString& path, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return WriteTextFile(m, path, text);
}

QString inProgramFolder(const ComponentModule& m, const QString& name)
{
    return QDir(m.ctx.programFolder).filePath(name);
}

} // namespace

// Returns one entry per run of the batch, carrying the batch's own columns. A non-numeric or null
// polling rate reads as 0 and a null peak extension as "0". Runs sort on the expression
// leadingNumberSql builds for the engine, with the run id text as tie-break. A failure in the
// query or while fetching gives no list and sets lastError; an empty list means the batch has no
// runs. m.connection must exist, as it is dereferenced unchecked.
std::optional<QList<BatchRun>> ReadBatchRuns(ComponentModule& m, const QString& batchId)
{
    Query q(*m.connection);
    if (!q.exec(QStringLiteral("SELECT B.BATCH_ID, R.RUN_ID, R.RUN_DESCRIPTION, B.LOCATION_ID, B.CONFIGURATION_ID, "
                               "B.START_DATE, B.END_DATE, B.POLLING_RATE, R.EVENT_START_TIME_STEP, R.CONTAMINANT_ID, "
                               "R.CONTAMINANT_CONCENTRATION, R.PATTERN_ID, R.PEAK_EXTENSION "
                               "FROM ANALYSIS_BATCHES B JOIN ANALYSIS_RUNS R ON R.BATCH_ID = B.BATCH_ID "
                               "WHERE B.BATCH_ID = ? ORDER BY ")
                    + leadingNumberSql(m.connection->engine(), QStringLiteral("R.RUN_ID")) + QStringLiteral(", R.RUN_ID"),
                {batchId})) {
        m.lastError = q.lastError().text;
        return std::nullopt;
    }
    QList<BatchRun> runs;
    while (q.next())
        runs.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.dateTime(5), q.dateTime(6),
                     int(toNumber(q.text(7)).value_or(0)), q.dateTime(8), q.text(9), q.text(10), q.text(11),
                     q.isNull(12) ? QStringLiteral("0") : q.text(12)});
    if (q.failed()) {
        m.lastError = q.lastError().text;
        return std::nullopt;
    }
    return runs;
}

bool WriteTextFile(ComponentModule& m, const QString& path, const QString& text)
{
    // The text is encoded in the local 8-bit encoding; an empty failure string means the write
    // succeeded.
    const QString failure = writeWholeFile(path, text.toLocal8Bit());
    if (failure.isEmpty())
        return true;
    m.lastError = failure;
    return false;
}

bool PostBaselineByDateRange(ComponentModule& m, const QString& batchId, const QString& locationId,
                             QDateTime& startDate, QDateTime& endDate)
{
    // The caller's end date moves one day later, since it is passed by reference; the posting is
    // always made with its flag set to true.
    endDate = endDate.addDays(1);
    return PostBaselineDataByDateRange(m.ctx, batchId, locationId, startDate, endDate, true);
}

bool PostBaselineByInterval(ComponentModule& m, const QString& batchId, const QString& locationId,
                            QDateTime& startDate, QDateTime& endDate, int pollingRate)
{
    // Same one-day extension of the caller's end date as the date-range posting, with the polling
    // rate passed through.
    endDate = endDate.addDays(1);
    return PostBaselineDataByInterval(m.ctx, batchId, locationId, startDate, endDate, true, pollingRate);
}

bool PostEventOnSnapshot(ComponentModule& m, const QString& batchId, const QString& runId,
                         const QString& locationId, const QDateTime& startEvent, const QString& patternId,
                         const QString& contaminantId, const QString& concentration, const QString& peakExt)
{
    return PostEventData(m.ctx, batchId, runId, locationId, startEvent, patternId, contaminantId, concentration,
                         peakExt, true, snapshotOptions());
}

// In one transaction, empties the snapshot table, copies every sample into it with ids numbered by
// time step then parameter, and optionally sets each event status to "0". The chain stops at the
// first failing step, so commit runs only when all steps succeeded.
bool RebuildSnapshot(Database& db, bool clearStatus)
{
    Transaction tx(db);
    return tx.isOpen() && emptyTable(db, QStringLiteral("ANALYSIS_SAMPLE_BASE"))
           && db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLE_BASE "
                                     "(ID, TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS) "
                                     "SELECT ROW_NUMBER() OVER (ORDER BY TIME_STEP, PARAMETER_ID), TIME_STEP, "
                                     "PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS "
                                     "FROM ANALYSIS_SAMPLES"))
           && (!clearStatus
               || db.exec(QStringLiteral("UPDATE ANALYSIS_SAMPLE_BASE SET EVENT_STATUS = ?"), {QStringLiteral("0")}))
           && tx.commit();
}

// Parses a list such as 'A', 'O''B' into A and O'B, then keeps only the ids present in LOCATIONS,
// sorted. Unknown ids are dropped without error. An empty result comes back on any failure with
// lastError set, and also when no id matches. A trailing comma, as in 'A',, is accepted.
QStringList LoadLocationIDs(ComponentModule& m, const QString& inList)
{
    // 'A','B' -> A, B; a quote inside an id is doubled.
    QStringList ids;
    const QString text = inList.trimmed();
    int i = 0;
    bool valid = !text.isEmpty();
    while (valid && i < text.size()) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        // An empty text, or anything but a quote where an id must start, makes the list invalid.
        if (i >= text.size() || text[i] != u'\'') {
            valid = false;
            break;
        }
        QString id;
        ++i;
        bool closed = false;
        while (i < text.size()) {
            if (text[i] == u'\'') {
                if (i + 1 < text.size() && text[i + 1] == u'\'') {
                    id += u'\'';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            id += text[i++];
        }
        while (i < text.size() && text[i].isSpace())
            ++i;
        // After the closing quote only spaces may come before a comma or the end; an id left
        // unclosed also fails here.
        valid = closed && (i >= text.size() || text[i] == u',');
        if (i < text.size())
            ++i;
        ids << id;
    }
    if (!valid) {
        m.lastError = QStringLiteral("The location list is not a list of quoted location ids: ") + inList;
        return {};
    }
    // The connection is checked only after parsing, so a malformed list reports the parse error
    // even when closed.
    if (!m.connected()) {
        m.lastError = kConnectionClosedText;
        return {};
    }
    // One placeholder per parsed id keeps the ids out of the SQL text.
    QStringList marks;
    QVariantList values;
    for (const QString& id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    Query q(*m.connection);
    if (!q.exec(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_ID IN (%1) ORDER BY LOCATION_ID")
                    .arg(marks.join(QLatin1Char(','))),
                values)) {
        m.lastError = q.lastError().text;
        return {};
    }
    QStringList found;
    while (q.next())
        found << q.text(0);
    if (q.failed()) {
        m.lastError = q.lastError().text;
        return {};
    }
    return found;
}

// Turns a month-first end date into yyyyMMdd for file names; text that does not parse gives an
// empty string.
QString fileDate(const QString& endDate)
{
    const auto date = parseMonthFirst(endDate.trimmed());
    return date ? date->toString(QStringLiteral("yyyyMMdd")) : QString();
}

bool DeleteBatchResults(ComponentModule& m, const QString& batchId)
{
    Database& db = *m.connection;
    // Both tables or neither.
    Transaction tx(db);
    // Both archive tables are cleared in one transaction, so a failure in either leaves both
    // untouched by the commit.
    if (!tx.isOpen()
        || !db.exec(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ?"), {batchId})
        || !db.exec(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE BATCH_ID = ?"), {batchId})
        || !tx.commit()) {
        // The database error text gets a trailing space.
        m.lastError = db.lastError().text + QLatin1Char(' ');
        return false;
    }
    // Pending events run only after a successful delete.
    yieldEvents();
    return true;
}

bool CreateSQLPlusFile(ComponentModule& m, const QString& scriptName, const QString& csvPath,
                       const QString& columnNamesQuery, const QString& dataQuery)
{
    // The script goes into the program folder. The settings drop paging and feedback, output is
    // spooled to csvPath, and the column-names query runs before the data query, so its lines come
    // first in the file.
    const bool ok = writeLines(m, inProgramFolder(m, scriptName),
                               {QStringLiteral("set linesize 250"), QStringLiteral("set pagesize 0"),
                                QStringLiteral("set feedback off"), QStringLiteral("set trimspool on"),
                                QStringLiteral("set termout off"), QStringLiteral("set head on"),
                                QStringLiteral("spool '") + csvPath + QLatin1Char('\''), columnNamesQuery, dataQuery,
                                QStringLiteral("spool off"), QStringLiteral("exit")});
    // Events are yielded whether or not the write succeeded.
    yieldEvents();
    return ok;
}

bool CreateBatchSQLPlusFile(ComponentModule& m, const QString& batchName, const QString& scriptName)
{
    // SQL*Plus asks for the password itself: it is never written into a file.
    const bool ok = writeLines(m, inProgramFolder(m, batchName),
                               {QStringLiteral("cd \\"), QStringLiteral("cd ") + m.ctx.programFolder,
                                QStringLiteral("sqlplus VESTRA @") + scriptName});
    yieldEvents();
    return ok;
}

bool CreateSQLLoaderFile(ComponentModule& m, const QString& loaderName, const QString& dataFile,
                         const QString& tableName, const QString& columnNames, qint16 skipRecords)
{
    // Writes a SQL*Loader control file in the program folder that skips skipRecords leading lines
    // and loads missing trailing fields as null.
    return writeLines(m, inProgramFolder(m, loaderName),
                      {QStringLiteral("options (SKIP=") + QString::number(skipRecords)
                           + QStringLiteral(", SILENT=(HEADER, FEEDBACK))"),
                       QStringLiteral("load data"), QStringLiteral(" infile '") + dataFile + QLatin1Char('\''),
                       QStringLiteral(" into table ") + tableName, QStringLiteral(" trailing nullcols"),
                       QLatin1Char(' ') + columnNames});
}

bool CreateBatchLoadFile(ComponentModule& m, const QString& loaderName, const QString& batchFile)
{
    // The loader asks for the password itself: it is never written into a file.
    return writeLines(m, batchFile,
                      {QStringLiteral("cd \"") + m.ctx.programFolder + QLatin1Char('"'),
                       QStringLiteral("sqlldr VESTRA control=") + loaderName});
}

// Values are joined with commas exactly as they convert to text, with no quoting; a null becomes
// nullText, so the row 1, null with nullText "NULL" gives "1,NULL" and CR LF.
QString RecordsetToCSV(const QStringList& columnNames, const QList<QVariantList>& rows, bool showColumnNames,
                       const QString& nullText)
{
    QString out;
    if (showColumnNames)
        out += columnNames.join(QLatin1Char(',')) + kCrLf;
    for (const QVariantList& row : rows) {
        QStringList fields;
        for (const QVariant& value : row)
            fields << (value.isNull() ? nullText : value.toString());
        out += fields.join(QLatin1Char(',')) + kCrLf;
    }
    return out;
}

} // namespace vestra::exportcomponent
