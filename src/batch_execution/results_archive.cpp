#include "batch_execution/results_archive.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/log_file.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/database.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"

#include <QDir>
#include <QMap>

namespace vestra {

namespace {

const QString kBad = QStringLiteral("BAD");
const QString kApplicationId = QStringLiteral("VESTRA");
const QString kNoParameterSamplesText = QStringLiteral("Sample Data has not been posted for the parameter!");
// What reading the first row of an empty result reports.
const QString kNoCurrentRecordText =
    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires "
                   "a current record.");

QDateTime nowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The parameter types in alarm per minute (as stored, 'yyyy-MM-dd hh:mm:00'),
// comma-joined in the order their rows were written; lastList is the list of
// the last row read.
bool readRelatedParameters(Database& db, QMap<QString, QStringList>& lists, QString& lastList)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT %1, PARAMETER_TYPE_ID FROM PARAMETER_TYPE_RESULTS ORDER BY %2")
                    .arg(minuteSql(db.engine(), QStringLiteral("TIME_STEP")), insertionOrderSql(db.engine()))))
        return false;
    while (q.next()) {
        QStringList& types = lists[q.text(0)];
        types << q.text(1);
        lastList = types.join(QLatin1Char(','));
    }
    return !q.failed();
}

// Each list lands on the run's archive rows of exactly its minute.
bool writeRelatedParameters(Database& db, const QString& runId, const QMap<QString, QStringList>& lists)
{
    if (lists.isEmpty())
        return true;
    Query update(db);
    if (!update.prepare(QStringLiteral(
            "UPDATE ANALYSIS_RESULTS_ARCHIVE SET RELATED_PARAMETER = ? WHERE RUN_ID = ? AND TIME_STEP = ?")))
        return false;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        if (!update.execPrepared({it.value().join(QLatin1Char(',')), runId, dateTimeFromStored(it.key())}))
            return false;
    return true;
}

// EVENT_STATUS of an archived step: '-1' where a sample of the step is
// marked '-1', else '1' where one is marked '1', else '0'.
const char* const kEventStatusSql =
    "CASE WHEN TIME_STEP IN (SELECT TIME_STEP FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS = ?) THEN ? "
    "WHEN TIME_STEP IN (SELECT TIME_STEP FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS = ?) THEN ? ELSE ? END";

// The values kEventStatusSql binds, in its order.
QVariantList eventStatusValues()
{
    return {QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")};
}

// EVENT_STATUS of all the run's archived steps, from the samples as they are now.
bool markEventStatus(Database& db, const QString& runId)
{
    return db.exec(QStringLiteral("UPDATE ANALYSIS_RESULTS_ARCHIVE SET EVENT_STATUS = ")
                       + QString::fromLatin1(kEventStatusSql) + QStringLiteral(" WHERE RUN_ID = ?"),
                   eventStatusValues() << runId);
}

} // namespace

bool EmptyResultTables(Database& db)
{
    return emptyTables(db, {QStringLiteral("PARAMETER_TYPE_RESULTS"), QStringLiteral("ANALYSIS_RESULTS")});
}

ArchiveOutcome ArchiveResults(AppContext& ctx, const QString& batchId, const QString& runId,
                              const ArchiveOptions& options)
{
    Database& db = ctx.db();
    if (options.writeBatchLog)
        WriteLogFile(ctx.dialogs, QStringLiteral("Run ID: ") + runId, 3, BatchLogPath(ctx, batchId));

    ArchiveOutcome outcome;
    QString lastList;
    bool late = false;
    const auto failed = [&] {
        outcome.error = db.lastError().text;
        if (late && options.reportLateFailures) {
            ShowSystemMessage(ctx,
                              batchId + QLatin1Char(' ') + runId + QLatin1Char(' ') + lastList + QLatin1Char('-') +
                                  outcome.error,
                              kBad);
            WriteLogFile(ctx.dialogs, QStringLiteral("Error: ") + outcome.error, 3, BatchLogPath(ctx, batchId));
            outcome.reported = true;
        }
        return outcome;
    };

    // One transaction: a run is archived whole or not at all, so that a run
    // that failed halfway is processed again at the next execution.
    Transaction tx(db);
    if (!tx.isOpen())
        return failed();
    // The copied rows get their event status as they are copied; a run with
    // earlier archive rows has them all marked again below.
    Query earlier(db);
    if (!earlier.exec(QStringLiteral("SELECT 1 FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? LIMIT 1"), {runId}))
        return failed();
    const bool markAfter = earlier.next();
    if (earlier.failed())
        return failed();
    earlier.finish();
    if (!db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, LOCATION_ID, "
                                "TIME_STEP, ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY, RUN_DATE, "
                                "EVENT_STATUS) "
                                "SELECT ?, ?, APPLICATION_ID, LOCATION_ID, TIME_STEP, ANALYSIS_COMMENTS, "
                                "DETECTION_INDICATOR, DETECTION_PROBABILITY, ?, ")
                     + QString::fromLatin1(kEventStatusSql) + QStringLiteral(" FROM ANALYSIS_RESULTS"),
                 QVariantList{batchId, runId, nowToTheSecond()} + eventStatusValues()))
        return failed();
    const qint64 rows = db.rowsAffected();
    if (options.archiveParameterTypes &&
        !db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, "
                                "LOCATION_ID, TIME_STEP, PARAMETER_TYPE_ID) "
                                "SELECT ?, ?, APPLICATION_ID, LOCATION_ID, TIME_STEP, PARAMETER_TYPE_ID "
                                "FROM PARAMETER_TYPE_RESULTS"),
                 {batchId, runId}))
        return failed();
    if (options.relatedParameters) {
        QMap<QString, QStringList> lists;
        if (!readRelatedParameters(db, lists, lastList) || !writeRelatedParameters(db, runId, lists))
            return failed();
    }
    late = true;
    if ((markAfter && !markEventStatus(db, runId)) || !EmptyResultTables(db) || !tx.commit())
        return failed();
    outcome.archived = true;
    outcome.rows = rows;

    // The file reads the archive and the samples, not the live tables; written
    // after the commit, its failures (which it reports itself) cannot undo the
    // archive.
    if (options.logExport && ctx.logResultsFlag && ctx.exportRunDataWithResults)
        ctx.exportRunDataWithResults(ctx.logOutputFolder, runId, true, true, true);
    return outcome;
}

bool ArchiveSensitivityData(AppContext& ctx, const QString& batchId, const QString& runId,
                            const QString& locationId, const QDateTime& windowStart, const QDateTime& windowEnd)
{
    Database& db = ctx.db();
    const auto failed = [&](const QString& text) {
        ShowSystemMessage(ctx, text, kBad);
        return false;
    };

    // The first parameter by PARAMETER_ID, so that both engines choose the same.
    Query parameter(db);
    if (!parameter.exec(QStringLiteral("SELECT PARAMETER_ID FROM LOCATION_PARAMETERS WHERE LOCATION_ID = ? "
                                       "ORDER BY PARAMETER_ID"),
                        {locationId}))
        return failed(db.lastError().text);
    if (!parameter.next())
        return failed(parameter.failed() ? db.lastError().text : kNoCurrentRecordText);
    const QString parameterId = parameter.text(0);
    parameter.finish();

    Query samples(db);
    if (!samples.exec(QStringLiteral("SELECT TIME_STEP, SAMPLE_VALUE, EVENT_STATUS FROM ANALYSIS_SAMPLES "
                                     "WHERE PARAMETER_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? "
                                     "ORDER BY TIME_STEP"),
                      {parameterId, windowStart, windowEnd}))
        return failed(db.lastError().text);
    struct Row {
        QDateTime timeStep;
        double value;
        QString eventStatus;
    };
    QList<Row> rows;
    while (samples.next())
        rows.append({samples.dateTime(0), toNumber(samples.text(1)).value_or(0.0), samples.text(2)});
    if (samples.failed())
        return failed(db.lastError().text);
    yieldEvents();
    if (rows.isEmpty())
        return failed(kNoParameterSamplesText);

    // All rows or none: a failed run leaves nothing that would count as done.
    Transaction tx(db);
    Query insert(db);
    if (!tx.isOpen() ||
        !insert.prepare(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, "
                                       "LOCATION_ID, TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, "
                                       "EVENT_STATUS, RUN_DATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return failed(db.lastError().text);
    for (const Row& row : rows)
        if (!insert.execPrepared({batchId, runId, kApplicationId, locationId, row.timeStep, QStringLiteral("0"),
                                  row.value, row.eventStatus, nowToTheSecond()}))
            return failed(db.lastError().text);
    if (!tx.commit())
        return failed(db.lastError().text);
    return true;
}

} // namespace vestra
