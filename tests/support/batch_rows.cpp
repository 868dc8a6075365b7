/*
 * Writes rows straight into the batch tables and the results archive, with location L1, fixed 2010
 * dates and literal values, so a test can set up a batch, its runs and archived results without
 * the program's own creation, execution or import. insertBaselineRun and insertEventRun both go
 * through insertRunRow, which derives the peak extension from the description.
 */
#include "support/batch_rows.h"

namespace vestra::test {

bool insertBatchRow(Database& db, const QString& batchId, const QString& pollingRate, const QString& configurationId)
{
    return db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, CONFIGURATION_ID, "
                                  "START_DATE, END_DATE, POLLING_RATE) VALUES (?, 'L1', ?, ?, ?, ?)"),
                   {batchId, configurationId, QDateTime(QDate(2010, 3, 7), QTime(0, 0)),
                    QDateTime(QDate(2010, 3, 8), QTime(0, 0)), pollingRate});
}

bool insertRunRow(Database& db, const RunRow& run)
{
    // An invalid eventStart is bound as a null QVariant, so the column stays NULL. The peak
    // extension is NULL for any description that holds "Baseline" (case-sensitive) and "0"
    // otherwise: "R1-Baseline" gets NULL, "R1-EVENT" gets "0".
    return db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, "
                                  "EVENT_START_TIME_STEP, CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, PATTERN_ID, "
                                  "PEAK_EXTENSION) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {run.batchId, run.runId, run.description,
                    run.eventStart.isValid() ? QVariant(run.eventStart) : QVariant(), run.contaminantId,
                    run.concentration, run.patternId, run.description.contains(QStringLiteral("Baseline"))
                                                          ? QString()
                                                          : QStringLiteral("0")});
}

bool insertBaselineRun(Database& db, const QString& batchId, const QString& runId)
{
    // The empty braces leave the event start invalid, which insertRunRow turns into a NULL start.
    return insertRunRow(db, {batchId, runId, runId + QStringLiteral("-Baseline"), {}, {}, {}, {}});
}

bool insertEventRun(Database& db, const QString& batchId, const QString& runId)
{
    return insertRunRow(db, {batchId, runId, runId + QStringLiteral("-EVENT"),
                             QDateTime(QDate(2010, 3, 7), QTime(6, 0)), QStringLiteral("CN"), QStringLiteral("5"),
                             QStringLiteral("PAT1")});
}

bool archiveRun(Database& db, const QString& batchId, const QString& runId, const QString& applicationId)
{
    const QDateTime step(QDate(2010, 3, 7), QTime(6, 0));
    // Both rows share the time step 06:00 am on 03/07/2010, the event start insertEventRun writes.
    // The parameter row is inserted only if the results row succeeded.
    return db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, "
                                  "LOCATION_ID, TIME_STEP, DETECTION_INDICATOR) VALUES (?, ?, ?, 'L1', ?, '0')"),
                   {batchId, runId, applicationId, step})
        && db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, "
                                  "LOCATION_ID, TIME_STEP, PARAMETER_TYPE_ID) VALUES (?, ?, ?, 'L1', ?, 'CL')"),
                   {batchId, runId, applicationId, step});
}

} // namespace vestra::test
