#pragma once

// The routines of the component's jobs. Each returns true when it succeeded;
// a failure leaves its text in the module's lastError.

#include "batch_execution/baseline_posting.h"
#include "export_component/component_module.h"

#include <QDateTime>

namespace vestra::exportcomponent {

using StatusFn = std::function<void(const QString& message, StatusKind kind)>;

// What a job routine works with.
struct JobEnv {
    ComponentModule& m;
    StatusFn status;
    qint16& numPara;

    Database& db() { return *m.connection; }
    bool fail(const QString& text)
    {
        m.lastError = text;
        return false;
    }
};

// One run of a batch with what its data set is made of.
struct BatchRun {
    QString batchId;
    QString runId;
    QString description;
    QString locationId;
    QString configurationId;
    QDateTime startDate;
    QDateTime endDate;
    int pollingRate = 0; // 0: posted as stored, by date range
    QDateTime eventStart;
    QString contaminantId;
    QString concentration;
    QString patternId;
    QString peakExtension; // "0" when none
};
// The runs of a batch in numeric run order; empty with lastError set on failure.
std::optional<QList<BatchRun>> ReadBatchRuns(ComponentModule& m, const QString& batchId);

// Writes a text as a whole file (replacing one), or nothing of it; false with
// the failure's text in lastError.
bool WriteTextFile(ComponentModule& m, const QString& path, const QString& text);

// Baseline postings of a batch into ANALYSIS_SAMPLES and its snapshot: the
// end of the range is taken one day later.
bool PostBaselineByDateRange(ComponentModule& m, const QString& batchId, const QString& locationId,
                             QDateTime& startDate, QDateTime& endDate);
bool PostBaselineByInterval(ComponentModule& m, const QString& batchId, const QString& locationId,
                            QDateTime& startDate, QDateTime& endDate, int pollingRate);
// The run's event on the snapshot; its failure text in lastError.
// The options under which the component's event simulation and screening work
// on the snapshot ANALYSIS_SAMPLE_BASE.
inline SampleRoutineOptions snapshotOptions()
{
    SampleRoutineOptions options;
    options.sampleTable = QStringLiteral("ANALYSIS_SAMPLE_BASE");
    options.notPostedText = QStringLiteral("Error inserting events. Baseline data has not been posted!");
    return options;
}

bool PostEventOnSnapshot(ComponentModule& m, const QString& batchId, const QString& runId,
                         const QString& locationId, const QDateTime& startEvent, const QString& patternId,
                         const QString& contaminantId, const QString& concentration, const QString& peakExt);
// Numbers the snapshot anew from the posted samples; with clearStatus every
// event status becomes '0'.
bool RebuildSnapshot(Database& db, bool clearStatus);

// Test datasets.
bool ExportPostedDataByTime(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour,
                            bool eventStatus, bool exportBaseline);
bool ExportPostedDataByParameter(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour,
                                 bool eventStatus, bool exportBaseline);
bool ExportPostedDataByTimeNoBase(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour,
                                  bool eventStatus);

// Results.
bool ImportBatchResults(JobEnv& env, const QString& dirname, const QString& batchId, bool overwrite);
bool DeleteBatchResults(ComponentModule& m, const QString& batchId);

// Per-location files and the analysis report.
bool ExportSampleData(JobEnv& env, const QString& dirname, const QString& locationId, const QString& startDate,
                      const QString& endDate, bool twelveHour);
bool ExportResultsData(JobEnv& env, const QString& dirname, const QString& locationId, const QString& startDate,
                       const QString& endDate, bool twelveHour);
bool ExportResultsAndSampleData(JobEnv& env, const QString& dirname, const QString& locationId,
                                const QString& startDate, const QString& endDate, bool twelveHour);
bool ExportLocationAlerts(JobEnv& env, const QString& dirname, const QString& locationId, const QString& startDate,
                          const QString& endDate, double threshold, bool twelveHour);
bool ExportAnalysisReport(JobEnv& env, const QString& dirname, const QStringList& locations,
                          const QString& startDate, const QString& endDate);

// Script, batch and loader files, in the program folder (never a password).
bool CreateSQLPlusFile(ComponentModule& m, const QString& scriptName, const QString& csvPath,
                       const QString& columnNamesQuery, const QString& dataQuery);
bool CreateBatchSQLPlusFile(ComponentModule& m, const QString& batchName, const QString& scriptName);
bool CreateSQLLoaderFile(ComponentModule& m, const QString& loaderName, const QString& dataFile,
                         const QString& tableName, const QString& columnNames, qint16 skipRecords);
bool CreateBatchLoadFile(ComponentModule& m, const QString& loaderName, const QString& batchFile);
QString RecordsetToCSV(const QStringList& columnNames, const QList<QVariantList>& rows, bool showColumnNames,
                       const QString& nullText);

// The location ids of an IN-list text ('A','B'), as stored, in id order.
QStringList LoadLocationIDs(ComponentModule& m, const QString& inList);

// The file-name date of an end date text: yyyymmdd.
QString fileDate(const QString& endDate);

} // namespace vestra::exportcomponent
