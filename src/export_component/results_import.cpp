// Loads the results files of a batch's runs ("Run_" + run id + "_Results.csv",
// as the Export Manager writes them) into the results archive, with the event
// status of each run's rebuilt samples.

#include "export_component/component_jobs.h"

#include "batch_execution/results_archive.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"

#include <QFile>
#include <QFileInfo>

namespace vestra::exportcomponent {

namespace {

// Appended to every failure text from reading the batch, its application or a results file, but
// not to the other failures reported during the import.
const QString kHeaderHint =
    QStringLiteral(" Expecting single header record.  If more than one, delete and import again.");
// A batch whose first run has this configuration is archived under the application id "VESTRA"
// without querying APPLICATION_VARIABLES.
const QString kSetpointConfiguration = QStringLiteral("Setpoint Algorithm");

// One data record of a results file, taken from its first five fields in this order; only comments
// keep their blanks, cut to 1000 characters.
struct ResultRow {
    QString timeStep;
    QString comments;
    QString indicator;
    QString probability;
    QString related;
};

// The records of a CSV text: fields split at commas outside double quotes, a
// doubled quote inside quotes is one quote; lines end in CR LF or LF.
QList<QStringList> csvRecords(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    // Set once the current line has produced a quote, comma or character, so a line holding only
    // "" still gives a record with one empty field, while a blank line gives none; for example
    // a,"b""c" CR LF CR LF yields the single record [a, b"c].
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, commas and line breaks are kept as field text; a quote that is not
        // doubled only ends quoting, and any characters after it join the same field.
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is consumed as one break; a lone CR or LF also ends the record.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !field.isEmpty()) {
                fields << field;
                records << fields;
            }
            fields.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // A last line without a line break still counts as a record.
    if (any || !field.isEmpty()) {
        fields << field;
        records << fields;
    }
    return records;
}

// The rows of a results file; a failure text when it cannot be read.
std::optional<QString> readResultsFile(const QString& path, QList<ResultRow>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QList<QStringList> records = csvRecords(QString::fromLocal8Bit(file.readAll()));
    // Record 0 is the header; its field count, at least five, becomes the minimum every later
    // record must reach, and fields past the fifth are ignored.
    if (records.isEmpty() || records.first().size() < 5)
        return QStringLiteral("The header of ") + QFileInfo(path).fileName()
               + QStringLiteral(" does not name five columns.");
    const qsizetype columns = records.first().size();
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QStringList& r = records[i];
        if (r.size() < columns)
            return QStringLiteral("Line %1 of %2 has fewer fields than its header.")
                .arg(i + 1)
                .arg(QFileInfo(path).fileName());
        ResultRow row{r[0].trimmed(), r[1].left(1000), r[2].trimmed(), r[3].trimmed(), r[4].trimmed()};
        // One oversized value fails the whole file rather than that row.
        if (row.timeStep.size() > 50 || row.indicator.size() > 50 || row.probability.size() > 50
            || row.related.size() > 4000)
            return kValueTooLargeText;
        // Rows without a time step or an indicator are dropped silently, so a file of only such
        // rows leaves rows empty.
        if (!row.timeStep.isEmpty() && !row.indicator.isEmpty())
            rows << row;
    }
    return std::nullopt;
}

// The tool a batch's results are archived under; a failure text when there is none.
std::optional<QString> readApplication(Database& db, const BatchRun& first, QString& applicationId)
{
    if (first.configurationId == kSetpointConfiguration) {
        applicationId = QStringLiteral("VESTRA");
        return std::nullopt;
    }
    Query tool(db);
    // Ordered so that, when the configuration has several applications, the lowest id is taken.
    if (!tool.exec(QStringLiteral("SELECT APPLICATION_ID FROM APPLICATION_VARIABLES WHERE CONFIGURATION_ID = ? "
                                  "ORDER BY APPLICATION_ID"),
                   {first.configurationId}))
        return db.lastError().text + kHeaderHint;
    // No row is either a failed fetch, reported with the database text, or a configuration with no
    // application.
    if (!tool.next())
        return tool.failed() ? db.lastError().text + kHeaderHint : QStringLiteral("No Configuration for this Batch!");
    applicationId = tool.text(0);
    tool.finish();
    return std::nullopt;
}

// The archived row count of a run, or -1 when the count cannot be read.
int archivedRows(Database& db, const QString& runId)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ?"), {runId}) || !q.next())
        return -1;
    return int(q.real(0));
}

} // namespace

// Returns true only when at least one run was imported and no failure stopped the loop; lastError
// then holds the count of imported files.
bool ImportBatchResults(JobEnv& env, const QString& dirname, const QString& batchId, bool overwrite)
{
    Database& db = env.db();
    const auto runs = ReadBatchRuns(env.m, batchId);
    if (!runs)
        return env.fail(env.m.lastError + kHeaderHint);
    if (runs->isEmpty())
        return env.fail(QStringLiteral("No Runs for this Batch!"));
    QString applicationId;
    if (const auto failure = readApplication(db, runs->first(), applicationId))
        return env.fail(*failure);

    int imported = 0;
    // Tells the caller's "no files" message apart from runs that were found but skipped or failed.
    bool fileFound = false;
    // Only the first run with a file to import posts the baseline; later runs rebuild the snapshot
    // instead.
    bool baselinePosted = false;
    bool completed = true;
    for (const BatchRun& run : *runs) {
        const QString path =
            QDir(dirname).filePath(QStringLiteral("Run_") + FileNameSafe(run.runId) + QStringLiteral("_Results.csv"));
        // Runs without a results file are skipped without a message.
        if (!QFileInfo(path).isFile())
            continue;
        fileFound = true;
        const int archived = archivedRows(db, run.runId);
        if (archived < 0) {
            env.m.lastError = db.lastError().text;
            completed = false;
            break;
        }
        // Runs that already have archived rows are kept as they are unless overwrite is set.
        if (archived > 0 && !overwrite)
            continue;

        QList<ResultRow> rows;
        if (const auto failure = readResultsFile(path, rows)) {
            env.m.lastError = *failure + kHeaderHint;
            completed = false;
            break;
        }
        env.status(QStringLiteral("Importing Run: ") + run.runId, StatusKind::Progress);

        // The run's samples: the baseline as posted for the first run, a clean
        // copy of it for every later one, with the run's own event.
        if (!baselinePosted) {
            QDateTime start = run.startDate, end = run.endDate;
            // A polling rate of 0 posts the baseline by date range; any other rate posts it at
            // that interval.
            const bool posted = run.pollingRate == 0
                                    ? PostBaselineByDateRange(env.m, batchId, run.locationId, start, end)
                                    : PostBaselineByInterval(env.m, batchId, run.locationId, start, end,
                                                             run.pollingRate);
            if (!posted) {
                env.m.lastError = QStringLiteral("Error posting baseline data!");
                completed = false;
                break;
            }
            baselinePosted = true;
        } else if (!RebuildSnapshot(db, true)) {
            env.m.lastError = db.lastError().text;
            completed = false;
            break;
        }
        // Runs whose description contains "Baseline" get no event posted on the snapshot.
        if (!run.description.contains(QLatin1String("Baseline"))
            && !PostEventOnSnapshot(env.m, batchId, run.runId, run.locationId, run.eventStart, run.patternId,
                                    run.contaminantId, run.concentration, run.peakExtension)) {
            env.m.lastError = QStringLiteral("Error posting event data!");
            completed = false;
            break;
        }

        // An empty file is reported by two notices and skipped; it does not stop the loop or count
        // as imported.
        if (rows.isEmpty()) {
            env.m.notice(QStringLiteral("Data file failed to load data for Run: ") + run.runId + QLatin1Char('.'),
                         QStringLiteral("Results Import"));
            env.m.notice(QStringLiteral("SQL Loader log file may be viewed at: ")
                             + QDir(env.m.ctx.programFolder).filePath(QStringLiteral("loader.log")) + QLatin1Char('.'),
                         QStringLiteral("Import Batch Results"));
            continue;
        }

        // Every time step is read as a date; the first eleven in text order
        // must be sample time steps.
        QList<QDateTime> times;
        // Times are collected in row order so that times[i] belongs to rows[i] in the insert
        // below; the first unreadable time step stops the whole import.
        QString unreadable;
        for (const ResultRow& row : std::as_const(rows)) {
            const auto time = parseMonthFirst(row.timeStep);
            if (!time) {
                unreadable = row.timeStep;
                break;
            }
            times << *time;
        }
        if (!unreadable.isEmpty()) {
            env.m.lastError = QStringLiteral("The time step '") + unreadable + QStringLiteral("' of Run: ") + run.runId
                              + QStringLiteral(" is not a date.");
            completed = false;
            break;
        }
        QStringList sorted;
        for (const ResultRow& row : std::as_const(rows))
            sorted << row.timeStep;
        // The sort is textual, so the eleven probed time steps are the smallest strings, not
        // always the earliest dates: "10/01/2020" sorts before "2/01/2020".
        sorted.sort();
        bool inSync = true;
        bool probed = true; // a probe that failed is no answer on the sync
        for (qsizetype i = 0; inSync && probed && i < sorted.size() && i < 11; ++i) {
            Query sample(db);
            probed = sample.exec(QStringLiteral("SELECT TIME_STEP FROM ANALYSIS_SAMPLE_BASE WHERE TIME_STEP = ?"),
                                 {*parseMonthFirst(sorted[i])});
            inSync = probed && sample.next();
            probed = probed && !sample.failed();
        }
        // A failed probe stops the whole import, while a missing sample time step only skips this
        // run.
        if (!probed) {
            env.m.lastError = db.lastError().text;
            completed = false;
            break;
        }
        if (!inSync) {
            // This message stays in lastError only if no run is imported, since the closing count
            // replaces it.
            env.m.lastError = QStringLiteral("Results for Run: ") + run.runId
                              + QStringLiteral(" are not in sync with the sample data. Skipping Run.");
            continue;
        }

        // The old rows of the run go in the same transaction that archives the
        // new ones: a failed import keeps them.
        const QDateTime now = QDateTime::currentDateTime();
        // Seconds precision: the same run date, without milliseconds, is stamped on every row of
        // the run.
        const QDateTime runDate(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        Transaction tx(db);
        bool ok = tx.isOpen();
        // Both archives lose the run's old rows only when rows were counted for it.
        if (ok && archived > 0)
            ok = db.exec(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ?"), {run.runId})
                 && db.exec(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE RUN_ID = ?"),
                            {run.runId});
        Query insert(db);
        ok = ok
             && insert.prepare(QStringLiteral(
                 "INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, LOCATION_ID, TIME_STEP, "
                 "ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY, RUN_DATE, RELATED_PARAMETER, "
                 "EVENT_STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QString badProbability;
        // An empty probability is inserted as null; a probability that is not a number stops the
        // loop before the commit, and the run is reported by its value.
        for (qsizetype i = 0; ok && i < rows.size(); ++i) {
            const ResultRow& row = rows[i];
            QVariant probability;
            if (!row.probability.isEmpty()) {
                const auto number = toNumber(row.probability);
                if (!number) {
                    badProbability = row.probability;
                    break;
                }
                probability = *number;
            }
            // Every row is inserted with event status "0", which the updates below then raise.
            ok = insert.execPrepared({batchId, run.runId, applicationId, run.locationId, times[i], row.comments,
                                      row.indicator, probability, runDate, row.related, QStringLiteral("0")});
        }
        if (!badProbability.isEmpty()) {
            env.m.lastError = QStringLiteral("The detection probability '") + badProbability
                              + QStringLiteral("' of Run: ") + run.runId + QStringLiteral(" is not a number.");
            completed = false;
            break;
        }
        // Status 1 is applied before -1, so a time step that carries both statuses in the sample
        // base ends at -1 in the archive.
        for (const QString& status : {QStringLiteral("1"), QStringLiteral("-1")})
            ok = ok
                 && db.exec(QStringLiteral("UPDATE ANALYSIS_RESULTS_ARCHIVE SET EVENT_STATUS = ? "
                                           "WHERE TIME_STEP IN (SELECT DISTINCT TIME_STEP FROM ANALYSIS_SAMPLE_BASE "
                                           "WHERE EVENT_STATUS = ?) AND RUN_ID = ?"),
                            {status, status, run.runId});
        // The result tables are emptied inside the same transaction, before the commit.
        ok = ok && EmptyResultTables(db) && tx.commit();
        if (!ok) {
            env.m.lastError = db.lastError().text;
            completed = false;
            break;
        }
        yieldEvents();
        ++imported;
    }

    // With nothing imported, lastError keeps the text of whatever stopped or skipped the last run,
    // unless no file was found at all.
    if (imported == 0) {
        if (!fileFound && completed)
            env.m.lastError = QStringLiteral("No files for Runs in this Batch were found!");
        return false;
    }
    // The count replaces any earlier error text, even when a later run stopped the loop and false
    // is returned.
    env.m.lastError = QString::number(imported) + QStringLiteral(" File(s) imported.");
    return completed;
}

} // namespace vestra::exportcomponent
