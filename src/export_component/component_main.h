/*
 * Declares the job object a client creates on its thread. Export only copies its arguments into a
 * pending job, and a one-shot timer later runs that job on the same thread, which reports through
 * the Status signal. The other export, posting and file-writing methods are direct calls. They
 * work on the module this object shares with other job objects on its thread, so they need the
 * module connection open first. Failure texts go into the module's lastError, which lastErrorText
 * reads back.
 */
#pragma once

#include "export_component/component_jobs.h"

#include <QObject>
#include <QTimer>

namespace vestra::exportcomponent {

// One job object: stores a job on Export and runs it from a one-shot timer on
// the caller's thread, reporting through Status.
class ComponentMain : public QObject, public clsMain {
    Q_OBJECT
public:
    ComponentMain();
    ~ComponentMain() override; // Class_Terminate

    qint16 Num_Para() const override { return m_numPara; }
    void setNum_Para(qint16 value) override { m_numPara = value; }
    bool Export(const QString& Dirname, const QString& Locations, const QString& StartDate, const QString& EndDate,
                const QString& ExportType, bool DataFormat, bool DateTimeFormat, bool BaselineExport,
                double Threshold, bool EventStatus, bool overwrite_flag) override;
    bool ExportResultsAndSampleData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                                    const QString& EndDate, bool Format12hrDatetime) override;
    bool ExportSampleData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                          const QString& EndDate, bool Format12hrDatetime) override;
    bool ExportResultsData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                           const QString& EndDate, bool Format12hrDatetime) override;
    bool ExportPostedData(const QString& Dirname, const QString& BatchID, bool TimeSeriesFormat,
                          bool Format12hrDatetime, bool Exportbaselinedata, bool IncludeEventStatus) override;
    bool ExportPostedDataByTimeNoBase(const QString& Dirname, const QString& BatchID, bool Format12hrDatetime,
                                      bool IncludeEventStatus) override;
    bool ExportPostedDataByTime(const QString& Dirname, const QString& BatchID, bool Format12hrDatetime,
                                bool IncludeEventStatus, bool ExportBaseline) override;
    bool ExportPostedDataByParameter(const QString& Dirname, const QString& BatchID, bool Format12hrDatetime,
                                     bool IncludeEventStatus, bool ExportBaseline) override;
    bool PostBaselineDataByDateRange(const QString& BatchID, const QString& RunID, const QString& LocationID,
                                     QString& StartDate, QString& EndDate, bool NoLog) override;
    bool PostBaselineDataByInterval(const QString& BatchID, const QString& RunID, const QString& LocationID,
                                    QString& StartDate, QString& EndDate, bool NoLog, qint16 PollingRate) override;
    bool PostEventData(const QString& BatchID, const QString& RunID, const QString& LocationID,
                       const QString& StartEvent, const QString& PatternID, const QString& ContaminantID,
                       const QString& Concentration, const QString& PeakExt, bool NoLog) override;
    bool ScreenEventData(QString& StartDate, QString& EndDate) override;
    bool ImportBatchResults(const QString& Dirname, const QString& BatchID, bool overwriteimport) override;
    bool CreateSQLLoaderFile(const QString& LoaderFilename, const QString& filename, const QString& TableName,
                             const QString& ColumnNames, qint16 SkipRecords) override;
    bool CreateBatchLoadFile(const QString& LoaderFilename, const QString& SysPass,
                             const QString& BatchFileName) override;
    bool ArchiveResults(const QString& BatchID, const QString& RunID) override;
    bool CreateBatchSQLPlusFile(const QString& BatchFileName, const QString& SQLPlusFilename) override;
    bool CreateSQLPlusFile(const QString& SQLPlusFilename, const QString& CSVFilename,
                           const QString& ColumnNamesQuery, const QString& DataQuery) override;
    QString RecordsetToCSV(const QStringList& columnNames, const QList<QVariantList>& rows, bool ShowColumnNames,
                           const QString& NULLStr) override;
    bool DeleteBatchResults(const QString& BatchID) override;

    void setStatusHandler(StatusHandler handler) override { m_statusHandler = std::move(handler); }
    void setNoticeHandler(NoticeHandler handler) override
    {
        // The hook is stored in the shared module rather than in this object, so every job object
        // using that module logs to whichever handler was set last; hookOwner records the object
        // that set it.
        m_module.dialogs.hook = std::move(handler);
        m_module.hookOwner = this;
    }
    // Returns this object itself, which carries the Status signal a client can connect to.
    QObject* statusObject() override { return this; }
    // Reads the module's error text, so it holds the latest failure of any job object sharing the
    // module, not only of this one.
    QString lastErrorText() const override { return m_module.lastError; }
    // Returns the location list of the job stored on this object, so it reflects this object's
    // latest stored job.
    QStringList jobLocations() const override { return m_job.locations; }
    void Release() override;

signals:
    void Status(const QString& message, int kind);

private:
    // Holds Export's arguments between the call and the timer tick that runs them, so each value
    // is kept here by copy.
    struct PendingJob {
        QString Dirname;
        QString batchId;
        QStringList locations;
        QString StartDate;
        QString EndDate;
        double Threshold = 0;
        bool DateTimeFormat = false;
        bool EventStatus = false;
        bool DataFormat = false;
        QString ExportType;
        bool BaselineExport = false;
        bool overwrite_flag = false;
    };

    void ProcTimer_Timer();
    void RunExportJob();
    void raise(const QString& message, StatusKind kind);
    JobEnv env();
    // A direct call needs the module connection; false with lastError when closed.
    bool ready();

    // Settings, connection and lastError live in this module, not in the object, and are seen by
    // every object that shares it.
    ComponentModule& m_module;
    // The one-shot timer that starts the stored job once Export has returned.
    QTimer m_procTimer;
    PendingJob m_job;
    qint16 m_numPara = 0;
    StatusHandler m_statusHandler;
    bool m_inTick = false;
    bool m_released = false;
};

} // namespace vestra::exportcomponent
