// The test datasets of a batch: for every run the data set the batch runner
// would hand an EDS tool (the posted baseline, the run's event, cut to its
// screening window), one file per run.

#include "export_component/component_jobs.h"

#include "batch_execution/screening.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/dialect.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

namespace vestra::exportcomponent {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The test dataset file of a run.
QString datasetPath(const QString& dirname, const QString& runId)
{
    return QDir(dirname).filePath(QStringLiteral("Run_") + FileNameSafe(runId) + QStringLiteral("_Dataset.csv"));
}

// The diagnostic log of one export: "debug" + yyyymmdd + ".csv" in the program
// folder, made anew by each export. The routines the export calls write their
// failure lines into it while it is open.
class DebugLog {
public:
    explicit DebugLog(ComponentModule& m)
        : m_module(m),
          m_file(QDir(m.ctx.programFolder)
                     .filePath(QStringLiteral("debug") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                               + QStringLiteral(".csv")))
    {
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m.debugLine = [this](const QString& text) { line(text); };
    }
    ~DebugLog() { m_module.debugLine = nullptr; }
    // Logs the failure the export ends with.
    bool failed()
    {
        line(m_module.lastError);
        return false;
    }
    bool failWith(const QString& text)
    {
        m_module.lastError = text;
        return failed();
    }
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    void line(const QString& text)
    {
        if (m_file.isOpen()) {
            m_file.write((text + kCrLf).toLocal8Bit());
            m_file.flush();
        }
    }

private:
    ComponentModule& m_module;
    QFile m_file;
};

// A CSV field: quoted when it holds a comma, a quote or a line break.
QString csvField(const QString& value)
{
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString stepText(const QDateTime& time, bool twelveHour)
{
    return formatDate(time, twelveHour ? DateMask::DateTimeAmPm : DateMask::DateTime24);
}

// The time-series layout: one line per time step, a column per parameter in
// id order (a missing sample leaves its field empty), the step's event status.
bool writeTimeSeries(JobEnv& env, const QString& path, const QString& runId, bool twelveHour, bool eventStatus)
{
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, EVENT_STATUS FROM ANALYSIS_SAMPLE_BASE "
                               "ORDER BY TIME_STEP, PARAMETER_ID")))
        return env.fail(env.db().lastError().text);
    struct Step {
        QDateTime time;
        QString status;
        QMap<QString, QString> values;
    };
    QList<Step> steps;
    QMap<QString, int> columns;
    while (q.next()) {
        const QDateTime time = q.dateTime(1);
        if (steps.isEmpty() || steps.last().time != time)
            steps.append({time, q.text(3), {}});
        Step& step = steps.last();
        // A step's rows carry one status; where they do not, bad data wins over the event.
        const QString status = q.text(3);
        if (status == QLatin1String("-1") || (status == QLatin1String("1") && step.status != QLatin1String("-1")))
            step.status = status;
        step.values.insert(q.text(0), q.text(2));
        columns.insert(q.text(0), 0);
    }
    if (q.failed())
        return env.fail(env.db().lastError().text);
    if (columns.isEmpty())
        return env.fail(QStringLiteral("No samples to export for Run: ") + runId);
    const QStringList parameters = columns.keys();
    env.numPara = qint16(parameters.size());

    QString text = (eventStatus ? QStringLiteral("Time_Step, Event_Status,") : QStringLiteral("Time_Step,"))
                   + parameters.join(QLatin1Char(',')) + kCrLf;
    for (const Step& step : std::as_const(steps)) {
        QStringList fields{stepText(step.time, twelveHour)};
        if (eventStatus)
            fields << step.status;
        for (const QString& parameter : parameters)
            fields << csvField(step.values.value(parameter));
        text += fields.join(QLatin1Char(',')) + kCrLf;
    }
    return WriteTextFile(env.m, path, text);
}

// The parameter layout: one line per sample, as SQL*Plus spools it (trailing
// blanks removed), without wrapping long lines.
bool writeParameterLayout(JobEnv& env, const QString& path, bool twelveHour, bool eventStatus)
{
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, EVENT_STATUS, SAMPLE_VALUE, SAMPLE_QUALITY, PARAMETER_ID "
                               "FROM ANALYSIS_SAMPLE_BASE ORDER BY TIME_STEP, ID")))
        return env.fail(env.db().lastError().text);
    QString text = (eventStatus ? QStringLiteral("TIME_STEP,EVENT_STATUS,SAMPLE_VALUE,SAMPLE_QUALITY,PARAMETER_ID")
                                : QStringLiteral("TIME_STEP,SAMPLE_VALUE,SAMPLE_QUALITY,PARAMETER_ID"))
                   + kCrLf;
    while (q.next()) {
        QStringList fields{stepText(q.dateTime(0), twelveHour)};
        if (eventStatus)
            fields << q.text(1);
        fields << q.text(2) << q.text(3) << q.text(4);
        QString line = fields.join(QLatin1Char(','));
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + kCrLf;
    }
    if (q.failed())
        return env.fail(env.db().lastError().text);
    return WriteTextFile(env.m, path, text);
}

// Keeps the snapshot's samples inside the window: from its start (included
// when keepStart) up to, not including, its end.
bool cutToWindow(Database& db, const QDateTime& start, const QDateTime& end, bool keepStart)
{
    const QString below = keepStart ? QStringLiteral("TIME_STEP < ?") : QStringLiteral("TIME_STEP <= ?");
    Transaction tx(db);
    return tx.isOpen()
           && db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLE_BASE WHERE ") + below
                          + QStringLiteral(" OR TIME_STEP >= ?"),
                      {start, end})
           && tx.commit();
}

enum class Layout { TimeSeries, Parameter };

bool postBaseline(JobEnv& env, const BatchRun& run, QDateTime start, QDateTime end)
{
    return run.pollingRate == 0
               ? PostBaselineByDateRange(env.m, run.batchId, run.locationId, start, end)
               : PostBaselineByInterval(env.m, run.batchId, run.locationId, start, end, run.pollingRate);
}

bool postEvent(JobEnv& env, const BatchRun& run)
{
    if (PostEventOnSnapshot(env.m, run.batchId, run.runId, run.locationId, run.eventStart, run.patternId,
                            run.contaminantId, run.concentration, run.peakExtension))
        return true;
    return env.fail(QStringLiteral("There was a problem posting event data for export!"));
}

bool exportPosted(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour, bool eventStatus,
                  bool exportBaseline, Layout layout)
{
    Database& db = env.db();
    const auto runs = ReadBatchRuns(env.m, batchId);
    if (!runs)
        return false;
    if (runs->isEmpty())
        return true;
    DebugLog log(env.m);
    if (!log.isOpen())
        return env.fail(log.errorString());

    bool firstRun = true;
    QDateTime windowStart, windowEnd;
    for (const BatchRun& run : *runs) {
        const QString progress = QStringLiteral("Exporting Run: ") + run.runId;
        env.status(progress, StatusKind::Progress);
        log.line(progress);
        const QString path = datasetPath(dirname, run.runId);
        if (!firstRun && !RebuildSnapshot(db, true))
            return log.failWith(db.lastError().text);
        if (firstRun) {
            if (!postBaseline(env, run, run.startDate, run.endDate))
                return log.failed();
            firstRun = false;
            if (!exportBaseline)
                continue;
        } else {
            if (!postEvent(env, run))
                return log.failed();
            if (!vestra::ScreenEventData(env.m.ctx, windowStart, windowEnd, snapshotOptions()))
                return log.failWith(
                    QStringLiteral("Error occurred while attempting to determine event start and end timesteps."));
            if (!cutToWindow(db, windowStart, windowEnd, layout == Layout::TimeSeries))
                return log.failWith(db.lastError().text);
        }
        const bool written = layout == Layout::TimeSeries
                                 ? writeTimeSeries(env, path, run.runId, twelveHour, eventStatus)
                                 : writeParameterLayout(env, path, twelveHour, eventStatus);
        if (!written)
            return log.failed();
    }
    return true;
}

} // namespace

bool ExportPostedDataByTime(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour,
                            bool eventStatus, bool exportBaseline)
{
    return exportPosted(env, dirname, batchId, twelveHour, eventStatus, exportBaseline, Layout::TimeSeries);
}

bool ExportPostedDataByParameter(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour,
                                 bool eventStatus, bool exportBaseline)
{
    return exportPosted(env, dirname, batchId, twelveHour, eventStatus, exportBaseline, Layout::Parameter);
}

bool ExportPostedDataByTimeNoBase(JobEnv& env, const QString& dirname, const QString& batchId, bool twelveHour,
                                  bool eventStatus)
{
    // Every event run on the baseline of the days around its event: EDSStart
    // days before to EDSEnd days after; runs with the same event start share
    // one posting. The baseline run gets no file.
    Database& db = env.db();
    const auto runs = ReadBatchRuns(env.m, batchId);
    if (!runs)
        return false;
    if (runs->size() < 2)
        return true;
    DebugLog log(env.m);
    if (!log.isOpen())
        return env.fail(log.errorString());
    QDateTime lastEventStart, dayStart, dayEnd;
    for (qsizetype i = 1; i < runs->size(); ++i) {
        const BatchRun& run = runs->at(i);
        const QString progress = QStringLiteral("Exporting Run: ") + run.runId;
        env.status(progress, StatusKind::Progress);
        log.line(progress);
        if (lastEventStart.isValid() && run.eventStart == lastEventStart) {
            log.line(QStringLiteral("Begin to copy baseline data from _base table"));
            if (!RebuildSnapshot(db, false))
                return log.failWith(db.lastError().text);
            log.line(QStringLiteral("Copy baseline data done"));
        } else {
            lastEventStart = run.eventStart;
            dayStart = wallClockTime(run.eventStart.date().addDays(-env.m.settings.EDSStart));
            dayEnd = wallClockTime(run.eventStart.date().addDays(env.m.settings.EDSEnd), QTime(23, 59));
            if (!postBaseline(env, run, dayStart, dayEnd))
                return log.failed();
        }
        log.line(QStringLiteral("About to start Post Event Data"));
        if (!postEvent(env, run))
            return log.failed();
        if (!cutToWindow(db, dayStart, dayEnd, true))
            return log.failWith(db.lastError().text);
        const QString path = datasetPath(dirname, run.runId);
        if (!writeTimeSeries(env, path, run.runId, twelveHour, eventStatus))
            return log.failed();
    }
    return true;
}

} // namespace vestra::exportcomponent
