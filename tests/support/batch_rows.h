#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>

namespace vestra::test {

// Rows of the batch tables and the results archive, written as a creation,
// an execution or an import would have left them.

// An ANALYSIS_BATCHES row over 03/07/2010 to 03/08/2010 at location L1.
bool insertBatchRow(Database& db, const QString& batchId, const QString& pollingRate = QStringLiteral("2"),
                    const QString& configurationId = QStringLiteral("Setpoint Algorithm"));

// An ANALYSIS_RUNS row; the event columns stay NULL where empty.
struct RunRow {
    QString batchId;
    QString runId;
    QString description;
    QDateTime eventStart;
    QString contaminantId;
    QString concentration;
    QString patternId;
};
bool insertRunRow(Database& db, const RunRow& run);

// The baseline run "<id>-Baseline" and an event run "<id>-EVENT" at
// 03/07/2010 06:00 am, CN at 5, PAT1.
bool insertBaselineRun(Database& db, const QString& batchId, const QString& runId);
bool insertEventRun(Database& db, const QString& batchId, const QString& runId);

// One archived result row of the run under the tool, and one row of the
// archived parameter types.
bool archiveRun(Database& db, const QString& batchId, const QString& runId,
                const QString& applicationId = QStringLiteral("VESTRA"));

} // namespace vestra::test
