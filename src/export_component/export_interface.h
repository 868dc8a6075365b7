#pragma once

// The interface of the export component VESTRA-Export, for its clients. This
// header is all a client needs: it loads the library at run time (QLibrary)
// and calls the one exported factory; it links nothing of the component.
//
//     QLibrary library(vestra::exportcomponent::libraryPath(folder));
//     auto create = reinterpret_cast<vestra::exportcomponent::Factory>(
//         library.resolve(vestra::exportcomponent::kFactorySymbol));
//     vestra::exportcomponent::clsMain* job = create();
//     job->setStatusHandler([](const QString& text, StatusKind kind) { ... });
//     job->Export(folder, batchId, {}, {}, QStringLiteral("EXPORT TEST DATASETS"), true, true);
//     ... on StatusKind::Done: job->Release();
//
// The library must stay loaded while any object lives. Every member runs on
// the thread that created the object, which must run a Qt event loop: the job
// starts about 500 ms after Export from a timer on that thread.

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QObject;

namespace vestra::exportcomponent {

// What a Status text reports.
enum class StatusKind {
    Progress, // a job's progress ("Exporting Run: 12")
    Success,  // a job routine's success text
    Failure,  // a failure text (the job goes on or ends; a refused Export ends here)
    Done,     // "DONE": the last text of every job that ran
};

using StatusHandler = std::function<void(const QString& message, StatusKind kind)>;
// A notice the component would have shown in a box: also written to
// "VESTRA-Export.log" in the program folder.
using NoticeHandler = std::function<void(const QString& text, const QString& title)>;

// One job object. Created by the factory, ended by Release() (never delete it:
// an object released inside its own Status handler ends after its job).
//
// Status is also a Qt signal of statusObject(): "Status(QString,int)", the int
// being a StatusKind; connect to it by name:
//     QObject::connect(job->statusObject(), SIGNAL(Status(QString,int)), receiver, SLOT(...));
class clsMain {
public:
    // ---- the component's members --------------------------------------------
    virtual qint16 Num_Para() const = 0;
    virtual void setNum_Para(qint16 value) = 0;

    // Stores a job and arms its timer; true when a job was armed (a "DONE"
    // will follow), false when it was refused (its reason came as Status).
    // Kinds: "EXPORT TEST DATASETS", "IMPORT RESULTS DATASETS",
    // "DELETE RESULTS DATASETS" (Locations is the batch id), "ALARMS",
    // "SAMPLES", "RESULTS", "RESULTS AND SAMPLES", "ANALYSIS" (Locations is a
    // list of quoted location ids: 'L1','L2').
    virtual bool Export(const QString& Dirname, const QString& Locations, const QString& StartDate,
                        const QString& EndDate, const QString& ExportType, bool DataFormat = false,
                        bool DateTimeFormat = false, bool BaselineExport = false, double Threshold = 0,
                        bool EventStatus = false, bool overwrite_flag = false) = 0;

    virtual bool ExportResultsAndSampleData(const QString& Dirname, const QString& LocationID,
                                            const QString& StartDate, const QString& EndDate,
                                            bool Format12hrDatetime) = 0;
    virtual bool ExportSampleData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                                  const QString& EndDate, bool Format12hrDatetime) = 0;
    virtual bool ExportResultsData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                                   const QString& EndDate, bool Format12hrDatetime) = 0;
    virtual bool ExportPostedData(const QString& Dirname, const QString& BatchID, bool TimeSeriesFormat,
                                  bool Format12hrDatetime, bool Exportbaselinedata, bool IncludeEventStatus) = 0;
    virtual bool ExportPostedDataByTimeNoBase(const QString& Dirname, const QString& BatchID,
                                              bool Format12hrDatetime, bool IncludeEventStatus) = 0;
    virtual bool ExportPostedDataByTime(const QString& Dirname, const QString& BatchID, bool Format12hrDatetime,
                                        bool IncludeEventStatus, bool ExportBaseline) = 0;
    virtual bool ExportPostedDataByParameter(const QString& Dirname, const QString& BatchID,
                                             bool Format12hrDatetime, bool IncludeEventStatus,
                                             bool ExportBaseline) = 0;
    // Dates as 'mm/dd/yyyy hh:mi am' texts; both come back changed.
    virtual bool PostBaselineDataByDateRange(const QString& BatchID, const QString& RunID,
                                             const QString& LocationID, QString& StartDate, QString& EndDate,
                                             bool NoLog) = 0;
    virtual bool PostBaselineDataByInterval(const QString& BatchID, const QString& RunID,
                                            const QString& LocationID, QString& StartDate, QString& EndDate,
                                            bool NoLog, qint16 PollingRate) = 0;
    virtual bool PostEventData(const QString& BatchID, const QString& RunID, const QString& LocationID,
                               const QString& StartEvent, const QString& PatternID, const QString& ContaminantID,
                               const QString& Concentration, const QString& PeakExt, bool NoLog) = 0;
    virtual bool ScreenEventData(QString& StartDate, QString& EndDate) = 0;
    virtual bool ImportBatchResults(const QString& Dirname, const QString& BatchID, bool overwriteimport) = 0;
    virtual bool CreateSQLLoaderFile(const QString& LoaderFilename, const QString& filename,
                                     const QString& TableName, const QString& ColumnNames, qint16 SkipRecords) = 0;
    virtual bool CreateBatchLoadFile(const QString& LoaderFilename, const QString& SysPass,
                                     const QString& BatchFileName) = 0;
    virtual bool ArchiveResults(const QString& BatchID, const QString& RunID) = 0;
    virtual bool CreateBatchSQLPlusFile(const QString& BatchFileName, const QString& SQLPlusFilename) = 0;
    virtual bool CreateSQLPlusFile(const QString& SQLPlusFilename, const QString& CSVFilename,
                                   const QString& ColumnNamesQuery, const QString& DataQuery) = 0;
    // A table of rows as comma-separated lines (CR LF), a null value as NULLStr.
    virtual QString RecordsetToCSV(const QStringList& columnNames, const QList<QVariantList>& rows,
                                   bool ShowColumnNames = true, const QString& NULLStr = {}) = 0;
    virtual bool DeleteBatchResults(const QString& BatchID) = 0;

    // ---- for the client --------------------------------------------------------
    virtual void setStatusHandler(StatusHandler handler) = 0;
    virtual void setNoticeHandler(NoticeHandler handler) = 0;
    // Emits Status(QString,int).
    virtual QObject* statusObject() = 0;
    // The text the last failing routine left (shared by the thread's objects).
    virtual QString lastErrorText() const = 0;
    // The location ids the pending job runs for, as the database listed them:
    // empty for the batch kinds, and for a list that did not parse or named no
    // known location.
    virtual QStringList jobLocations() const = 0;
    // Ends the object (at once, or after its running job when called from a
    // Status handler). The module connection closes with the last object that
    // has no job pending.
    virtual void Release() = 0;

protected:
    virtual ~clsMain() = default;
};

// The one exported function: a new object.
using Factory = clsMain* (*)();
inline constexpr char kFactorySymbol[] = "VestraExportCreateMain";

// The library's base name; QLibrary adds "lib" and ".so" (or ".dll").
inline constexpr char kLibraryBaseName[] = "VESTRA-Export";
inline QString libraryPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kLibraryBaseName));
}

// The job kinds that take a batch id as Locations; every other kind takes a
// list of quoted location ids.
inline const QString kImportKind = QStringLiteral("IMPORT RESULTS DATASETS");
inline const QString kExportKind = QStringLiteral("EXPORT TEST DATASETS");
inline const QString kDeleteKind = QStringLiteral("DELETE RESULTS DATASETS");
inline bool takesBatchId(const QString& kind)
{
    return kind == kImportKind || kind == kExportKind || kind == kDeleteKind;
}

// The texts that end a refused Export.
inline const QString kNotConnectedText = QStringLiteral("Oracle Database Not Connected!");
inline const QString kAnotherJobText = QStringLiteral("Another export job is still running.");
inline const QString kDoneText = QStringLiteral("DONE");

} // namespace vestra::exportcomponent
