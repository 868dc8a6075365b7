/*
 * Implements ComponentMain, the export component's entry object, over one shared ComponentModule
 * that holds the connection, settings, lastError and job state. The first object made on a thread
 * loads the settings and connects. An object being destroyed closes the connection unless a job is
 * armed or running. Export only records a PendingJob and starts a 500 ms single-shot timer; the
 * tick runs RunExportJob, which reports through raise. The other members call the job routines at
 * once, most of them behind underExecutionLock, and leave any failure text in lastError.
 */
#include "export_component/component_main.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/results_archive.h"
#include "batch_execution/screening.h"
#include "foundation/text_format.h"
#include "platform/database_lock.h"
#include "platform/job_guard.h"

namespace vestra::exportcomponent {

namespace {

// Runs once for each client thread, before its first object is handed out.
void Main(ComponentModule& m)
{
    // Without a connect string only the notice is given and no connection is tried.
    m.LoadComponentSettings();
    if (m.settings.OracleConnectString.isEmpty())
        m.notice(kNotConnectedText);
    else
        m.connect();
}

QString dateText(const QDateTime& value)
{
    // An invalid date becomes the empty text.
    return value.isValid() ? formatDate(value, DateMask::DateTimeAmPm) : QString();
}

// Runs a posting on two date texts and writes the dates it hands back into them.
template <typename Posting>
bool postOnTexts(ComponentModule& m, QString& startDate, QString& endDate, Posting post)
{
    // Both texts must parse, month first, before the connection is checked, so a bad date reports
    // "Type mismatch" even when there is no connection.
    const auto start = parseMonthFirst(startDate);
    const auto end = parseMonthFirst(endDate);
    if (!start || !end) {
        m.lastError = QStringLiteral("Type mismatch");
        return false;
    }
    if (!m.connected()) {
        m.lastError = kConnectionClosedText;
        return false;
    }
    QDateTime first = *start, last = *end;
    // The posting may move the dates, and the texts are overwritten only when it succeeds.
    if (!post(first, last))
        return false;
    startDate = dateText(first);
    endDate = dateText(last);
    return true;
}

// Runs a routine that writes the live sample or result tables under the
// database's execution lock; refused (lastError says by whom) while another
// session holds it. Without a connection the routine meets that itself.
template <typename Routine>
bool underExecutionLock(ComponentModule& m, Routine routine)
{
    // Without a connection the routine runs with neither guard nor lock and meets the closed
    // connection itself.
    if (!m.connected())
        return routine();
    // The job guard is taken before the execution lock, and the two are released in reverse order
    // when the scope ends after the routine returns.
    const JobGuard guard(*m.connection, QStringLiteral("A job of the export component"));
    if (!guard.isHeld()) {
        m.lastError = guard.refusal();
        return false;
    }
    const DatabaseLock lock(*m.connection, DatabaseLockKind::Execution);
    if (!lock.isHeld()) {
        m.lastError = lock.refusal();
        return false;
    }
    return routine();
}

} // namespace

ComponentMain::ComponentMain() : m_module(module())
{
    // mainRan is thread_local, so Main runs once per thread, for the first object made on that
    // thread.
    thread_local bool mainRan = false;
    if (!mainRan) {
        mainRan = true;
        Main(m_module);
    }
    ++m_module.objects;
    // The timer is single-shot, so each Export gives exactly one tick.
    m_procTimer.setSingleShot(true);
    QObject::connect(&m_procTimer, &QTimer::timeout, this, [this] { ProcTimer_Timer(); });
}

ComponentMain::~ComponentMain()
{
    // Class_Terminate. A job of another object still armed keeps the connection.
    m_procTimer.stop();
    // An object destroyed while its job is armed disarms that job, and since its timer is stopped
    // the job never runs.
    if (m_module.armedBy == this)
        m_module.armedBy = nullptr;
    --m_module.objects;
    // Only the object that set the dialog hook clears it.
    if (m_module.hookOwner == this) {
        m_module.dialogs.hook = nullptr;
        m_module.hookOwner = nullptr;
    }
    if (!m_module.armedBy && !m_module.running && m_module.connected())
        m_module.closeConnection();
}

void ComponentMain::Release()
{
    // When Release comes while a tick is running the job, the object is only marked;
    // ProcTimer_Timer deletes it after the job returns, so the job never runs on a deleted object.
    if (m_inTick) {
        m_released = true;
        return;
    }
    delete this;
}

void ComponentMain::raise(const QString& message, StatusKind kind)
{
    // The handler gets the message first, and then the Status signal carries it with the kind as
    // an int.
    if (m_statusHandler)
        m_statusHandler(message, kind);
    emit Status(message, int(kind));
}

JobEnv ComponentMain::env()
{
    // The status function captures this, so a JobEnv must not outlive the object.
    return JobEnv{m_module, [this](const QString& message, StatusKind kind) { raise(message, kind); }, m_numPara};
}

bool ComponentMain::ready()
{
    // Sets lastError without raising any status; the members return false after it.
    if (m_module.connected())
        return true;
    m_module.lastError = kConnectionClosedText;
    return false;
}

bool ComponentMain::Export(const QString& Dirname, const QString& Locations, const QString& StartDate,
                           const QString& EndDate, const QString& ExportType, bool DataFormat, bool DateTimeFormat,
                           bool BaselineExport, double Threshold, bool EventStatus, bool overwrite_flag)
{
    // Settings are reloaded on every call, so a changed connect string takes effect here.
    m_module.LoadComponentSettings();
    if (m_module.settings.OracleConnectString.isEmpty()) {
        raise(kNotConnectedText, StatusKind::Failure);
        return false;
    }
    // One job at a time: a second job would share the connection and the
    // scratch tables of the first.
    if (m_module.running || (m_module.armedBy && m_module.armedBy != this)) {
        raise(kAnotherJobText, StatusKind::Failure);
        return false;
    }
    m_module.connect();

    PendingJob job;
    // For the batch kinds the Locations argument carries the batch id. For the other kinds it is
    // an IN-list, which is turned into location ids now, when the job is armed.
    if (takesBatchId(ExportType))
        job.batchId = Locations;
    else
        job.locations = LoadLocationIDs(m_module, Locations);
    job.Dirname = Dirname;
    job.StartDate = StartDate;
    job.EndDate = EndDate;
    job.Threshold = Threshold;
    job.DateTimeFormat = DateTimeFormat;
    job.DataFormat = DataFormat;
    job.ExportType = ExportType;
    job.EventStatus = EventStatus;
    job.BaselineExport = BaselineExport;
    job.overwrite_flag = overwrite_flag;
    m_job = std::move(job);

    // Export returns at once, and the job runs 500 ms later on the timer's tick in this thread's
    // event loop.
    m_module.armedBy = this;
    m_procTimer.start(500);
    return true;
}

void ComponentMain::ProcTimer_Timer()
{
    m_procTimer.stop();
    // armedBy is cleared and running is set before the job runs, so the destructor keeps the
    // connection open and a second Export is refused for the whole run.
    m_module.armedBy = nullptr;
    m_module.running = true;
    m_inTick = true;
    RunExportJob();
    m_inTick = false;
    m_module.running = false;
    // deleteLater is used rather than delete because this code is still running inside the
    // object's own slot.
    if (m_released)
        deleteLater();
}

void ComponentMain::RunExportJob()
{
    JobEnv e = env();
    // The per-location kinds: one file per location, a failure does not stop the next.
    using PerLocation = std::function<bool(const QString& location)>;
    // Turns a routine taking the six common arguments into a per-location call; the routine is
    // copied in, and the environment and job are taken by reference.
    const auto sameArguments = [&](auto routine) -> PerLocation {
        return [&, routine](const QString& location) {
            return routine(e, m_job.Dirname, location, m_job.StartDate, m_job.EndDate, m_job.DateTimeFormat);
        };
    };
    const struct {
        const char* exportType;
        const char* successText;
        PerLocation routine;
    } perLocation[] = {
        {"ALARMS", "Alarm Results exported.  Filename(s) = <location_ID> _Alarms_<end date>.csv",
         [&](const QString& location) {
             return ExportLocationAlerts(e, m_job.Dirname, location, m_job.StartDate, m_job.EndDate,
                                         m_job.Threshold, m_job.DateTimeFormat);
         }},
        {"SAMPLES", "Sample Data exported.  Filename(s) = <location_ID> _Samples_<end date>.csv",
         sameArguments(exportcomponent::ExportSampleData)},
        {"RESULTS", "Results exported.  Filename(s) = <location_ID> _Results_<end date>.csv",
         sameArguments(exportcomponent::ExportResultsData)},
        {"RESULTS AND SAMPLES",
         "Results and Sample Data exported.  Filename(s) = <location_ID> _ResultsAndSamples_<end date>.csv",
         sameArguments(exportcomponent::ExportResultsAndSampleData)},
    };
    // Only the entry matching ExportType runs. The four per-location kinds and the branches below
    // are exclusive, and an unknown type raises only kDoneText.
    for (const auto& kind : perLocation) {
        if (m_job.ExportType != QLatin1String(kind.exportType))
            continue;
        // The working tables hold one whole run only while no execution or
        // posting rewrites them: a file holds all of it or is not written.
        const bool ran = underExecutionLock(m_module, [&] {
            for (const QString& location : std::as_const(m_job.locations)) {
                if (kind.routine(location))
                    raise(QString::fromLatin1(kind.successText), StatusKind::Success);
                else
                    raise(m_module.lastError + QStringLiteral(" Location is: ") + location, StatusKind::Failure);
            }
            return true;
        });
        // ran is false only when the guard or the lock refused, and then lastError is raised once.
        if (!ran)
            raise(m_module.lastError, StatusKind::Failure);
    }

    const auto report = [&](bool ok, const QString& successText) {
        if (ok)
            raise(successText, StatusKind::Success);
        else
            raise(m_module.lastError, StatusKind::Failure);
    };
    // ExportType is compared exactly, so a kind in other letter case matches nothing.
    if (m_job.ExportType == QLatin1String("ANALYSIS"))
        report(underExecutionLock(m_module,
                                  [&] {
                                      return exportcomponent::ExportAnalysisReport(e, m_job.Dirname, m_job.locations,
                                                                                   m_job.StartDate, m_job.EndDate);
                                  }),
               QStringLiteral("Analysis Report exported.  Filename = Analysis_<end date>.csv"));
    else if (m_job.ExportType == kExportKind)
        report(underExecutionLock(m_module,
                                  [&] {
                                      return ExportPostedData(m_job.Dirname, m_job.batchId, m_job.DataFormat,
                                                              m_job.DateTimeFormat, m_job.BaselineExport,
                                                              m_job.EventStatus);
                                  }),
               QStringLiteral("Batch test datasets exported.  Filename = Run_<Run ID>_Dataset.csv"));
    else if (m_job.ExportType == kImportKind)
        report(underExecutionLock(
                   m_module, [&] { return ImportBatchResults(m_job.Dirname, m_job.batchId, m_job.overwrite_flag); }),
               QStringLiteral("Batch results datasets imported."));
    else if (m_job.ExportType == kDeleteKind)
        report(DeleteBatchResults(m_job.batchId), QStringLiteral("Batch results datasets deleted."));
    // kDoneText is raised after every job, whatever came before it.
    raise(kDoneText, StatusKind::Done);
}

// ---- members ---------------------------------------------------------------

bool ComponentMain::ExportResultsAndSampleData(const QString& Dirname, const QString& LocationID,
                                               const QString& StartDate, const QString& EndDate,
                                               bool Format12hrDatetime)
{
    JobEnv e = env();
    // ready() runs first, so without a connection lastError names the closed connection and no
    // lock is tried.
    return ready() && underExecutionLock(m_module, [&] {
               return exportcomponent::ExportResultsAndSampleData(e, Dirname, LocationID, StartDate, EndDate,
                                                                  Format12hrDatetime);
           });
}

bool ComponentMain::ExportSampleData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                                     const QString& EndDate, bool Format12hrDatetime)
{
    JobEnv e = env();
    return ready() && underExecutionLock(m_module, [&] {
               return exportcomponent::ExportSampleData(e, Dirname, LocationID, StartDate, EndDate,
                                                        Format12hrDatetime);
           });
}

bool ComponentMain::ExportResultsData(const QString& Dirname, const QString& LocationID, const QString& StartDate,
                                      const QString& EndDate, bool Format12hrDatetime)
{
    JobEnv e = env();
    return ready() && underExecutionLock(m_module, [&] {
               return exportcomponent::ExportResultsData(e, Dirname, LocationID, StartDate, EndDate,
                                                         Format12hrDatetime);
           });
}

bool ComponentMain::ExportPostedData(const QString& Dirname, const QString& BatchID, bool TimeSeriesFormat,
                                     bool Format12hrDatetime, bool Exportbaselinedata, bool IncludeEventStatus)
{
    // No lock is taken here, and RunExportJob wraps its call in one. TimeSeriesFormat chooses the
    // by-time layout; otherwise the by-parameter layout is used.
    return TimeSeriesFormat
               ? ExportPostedDataByTime(Dirname, BatchID, Format12hrDatetime, IncludeEventStatus, Exportbaselinedata)
               : ExportPostedDataByParameter(Dirname, BatchID, Format12hrDatetime, IncludeEventStatus,
                                             Exportbaselinedata);
}

bool ComponentMain::ExportPostedDataByTimeNoBase(const QString& Dirname, const QString& BatchID,
                                                 bool Format12hrDatetime, bool IncludeEventStatus)
{
    JobEnv e = env();
    // This member and the two that follow run their routines without the execution lock.
    return ready() && exportcomponent::ExportPostedDataByTimeNoBase(e, Dirname, BatchID, Format12hrDatetime,
                                                                    IncludeEventStatus);
}

bool ComponentMain::ExportPostedDataByTime(const QString& Dirname, const QString& BatchID, bool Format12hrDatetime,
                                           bool IncludeEventStatus, bool ExportBaseline)
{
    JobEnv e = env();
    return ready() && exportcomponent::ExportPostedDataByTime(e, Dirname, BatchID, Format12hrDatetime,
                                                              IncludeEventStatus, ExportBaseline);
}

bool ComponentMain::ExportPostedDataByParameter(const QString& Dirname, const QString& BatchID,
                                                bool Format12hrDatetime, bool IncludeEventStatus,
                                                bool ExportBaseline)
{
    JobEnv e = env();
    return ready() && exportcomponent::ExportPostedDataByParameter(e, Dirname, BatchID, Format12hrDatetime,
                                                                   IncludeEventStatus, ExportBaseline);
}

bool ComponentMain::PostBaselineDataByDateRange(const QString& BatchID, const QString&, const QString& LocationID,
                                                QString& StartDate, QString& EndDate, bool)
{
    // The lock is taken before the dates are parsed, and the unnamed arguments are ignored.
    return underExecutionLock(m_module, [&] {
        return postOnTexts(m_module, StartDate, EndDate, [&](QDateTime& first, QDateTime& last) {
            return PostBaselineByDateRange(m_module, BatchID, LocationID, first, last);
        });
    });
}

bool ComponentMain::PostBaselineDataByInterval(const QString& BatchID, const QString&, const QString& LocationID,
                                               QString& StartDate, QString& EndDate, bool, qint16 PollingRate)
{
    return underExecutionLock(m_module, [&] {
        return postOnTexts(m_module, StartDate, EndDate, [&](QDateTime& first, QDateTime& last) {
            return PostBaselineByInterval(m_module, BatchID, LocationID, first, last, PollingRate);
        });
    });
}

bool ComponentMain::PostEventData(const QString& BatchID, const QString& RunID, const QString& LocationID,
                                  const QString& StartEvent, const QString& PatternID, const QString& ContaminantID,
                                  const QString& Concentration, const QString& PeakExt, bool)
{
    // The event start is parsed before ready(), so a bad date reports "Type mismatch" even when
    // there is no connection.
    const auto start = parseMonthFirst(StartEvent);
    if (!start) {
        m_module.lastError = QStringLiteral("Type mismatch");
        return false;
    }
    return ready() && underExecutionLock(m_module, [&] {
               return PostEventOnSnapshot(m_module, BatchID, RunID, LocationID, *start, PatternID, ContaminantID,
                                          Concentration, PeakExt);
           });
}

bool ComponentMain::ScreenEventData(QString& StartDate, QString& EndDate)
{
    // An unparsable date becomes an invalid QDateTime rather than an error, and the screening runs
    // with the snapshot options.
    QDateTime start = parseMonthFirst(StartDate).value_or(QDateTime());
    QDateTime end = parseMonthFirst(EndDate).value_or(QDateTime());
    if (!ready()
        || !underExecutionLock(m_module,
                               [&] { return vestra::ScreenEventData(m_module.ctx, start, end, snapshotOptions()); }))
        return false;
    StartDate = dateText(start);
    // The start text is always rewritten, and is empty when the start is invalid. The end text is
    // kept as given when the screening leaves no valid end.
    EndDate = end.isValid() ? dateText(end) : EndDate;
    return true;
}

bool ComponentMain::ImportBatchResults(const QString& Dirname, const QString& BatchID, bool overwriteimport)
{
    JobEnv e = env();
    return ready() && exportcomponent::ImportBatchResults(e, Dirname, BatchID, overwriteimport);
}

bool ComponentMain::CreateSQLLoaderFile(const QString& LoaderFilename, const QString& filename,
                                        const QString& TableName, const QString& ColumnNames, qint16 SkipRecords)
{
    // File creators need no connection and take no lock.
    return exportcomponent::CreateSQLLoaderFile(m_module, LoaderFilename, filename, TableName, ColumnNames,
                                                SkipRecords);
}

bool ComponentMain::CreateBatchLoadFile(const QString& LoaderFilename, const QString&, const QString& BatchFileName)
{
    return exportcomponent::CreateBatchLoadFile(m_module, LoaderFilename, BatchFileName);
}

bool ComponentMain::ArchiveResults(const QString& BatchID, const QString& RunID)
{
    if (!ready())
        return false;
    // The archive keeps parameter types but skips the batch log, the related parameters, the
    // export log and the late-failure reports.
    ArchiveOptions options;
    options.writeBatchLog = false;
    options.relatedParameters = false;
    options.archiveParameterTypes = true;
    options.logExport = false;
    options.reportLateFailures = false;
    return underExecutionLock(m_module, [&] {
        const ArchiveOutcome outcome = vestra::ArchiveResults(m_module.ctx, BatchID, RunID, options);
        // The outcome's error becomes lastError only when archiving fails.
        if (!outcome.archived)
            m_module.lastError = outcome.error;
        return outcome.archived;
    });
}

bool ComponentMain::CreateBatchSQLPlusFile(const QString& BatchFileName, const QString& SQLPlusFilename)
{
    return exportcomponent::CreateBatchSQLPlusFile(m_module, BatchFileName, SQLPlusFilename);
}

bool ComponentMain::CreateSQLPlusFile(const QString& SQLPlusFilename, const QString& CSVFilename,
                                      const QString& ColumnNamesQuery, const QString& DataQuery)
{
    return exportcomponent::CreateSQLPlusFile(m_module, SQLPlusFilename, CSVFilename, ColumnNamesQuery, DataQuery);
}

QString ComponentMain::RecordsetToCSV(const QStringList& columnNames, const QList<QVariantList>& rows,
                                      bool ShowColumnNames, const QString& NULLStr)
{
    return exportcomponent::RecordsetToCSV(columnNames, rows, ShowColumnNames, NULLStr);
}

bool ComponentMain::DeleteBatchResults(const QString& BatchID)
{
    // An execution elsewhere would archive the batch's runs again as it goes.
    return ready()
        && underExecutionLock(m_module, [&] { return exportcomponent::DeleteBatchResults(m_module, BatchID); });
}

} // namespace vestra::exportcomponent

// The one exported function.
extern "C" __attribute__((visibility("default"))) vestra::exportcomponent::clsMain* VestraExportCreateMain()
{
    // Each call makes a new ComponentMain, and the first call on a thread also runs Main.
    return new vestra::exportcomponent::ComponentMain();
}
