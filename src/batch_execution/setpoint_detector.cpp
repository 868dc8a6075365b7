#include "batch_execution/setpoint_detector.h"

#include "batch_execution/results_archive.h"
#include "batch_execution/sample_time.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/database.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/row_stream.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace vestra {

namespace {

const QString kBad = QStringLiteral("BAD");
const QString kApplicationId = QStringLiteral("VESTRA");
const QString kNoSamplesText = QStringLiteral("Sample Data has not been posted!");
const QString kResultsNotPostedText =
    QStringLiteral("Results not posted.  Confirm that VESTRA has been added to APPLICATIONS table.");
// What a comparison with a sample value that is not a number reports.
const QString kTypeMismatchText = QStringLiteral("Type mismatch");
const QString kNoParameterTypeText = QStringLiteral("Invalid use of Null");
// Rows read before a page is closed and worked.
constexpr size_t kPageRows = 4096;

// Why the results could not be written. A result row refused for its
// APPLICATION_ID (no 'VESTRA' row in APPLICATIONS) gets the hint to add it;
// any other failure (a busy database, a lost connection) says what it was.
QString resultsNotPostedText(const DbError& failure)
{
    static const QStringList foreignKeyCodes = {QStringLiteral("787"), QStringLiteral("23503")};
    if (isDatabaseBusy(failure))
        return failure.text;
    if (foreignKeyCodes.contains(failure.number))
        return kResultsNotPostedText;
    return QStringLiteral("Results not posted.  ") + failure.text;
}

// The outcome of one time step: its minute and the parameter types in alarm,
// each once, in the order of their first alarm.
struct StepResult {
    QVariant timeStep; // the minute's stored text, or a date-time for another form
    QStringList typesInAlarm;
    bool alarm = false;
};

std::optional<double> setpoint(const RowStream& q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.real(column);
}

// A parameter of the location, with what its samples are tested against.
struct Parameter {
    QByteArray id;
    QString idText;
    QString type;
    std::optional<double> lo;
    std::optional<double> hi;
};

// The location's parameters in PARAMETER_ID order, as the window's rows come.
bool readParameters(Database& db, const QString& locationId, std::vector<Parameter>& parameters)
{
    RowStream q(db);
    if (!q.prepare(QStringLiteral("SELECT P.PARAMETER_ID, P.PARAMETER_TYPE_ID, P.SETPOINT_LO, P.SETPOINT_HI "
                                  "FROM LOCATION_PARAMETERS LP JOIN PARAMETERS P ON P.PARAMETER_ID = LP.PARAMETER_ID "
                                  "WHERE LP.LOCATION_ID = ? ORDER BY P.PARAMETER_ID"))
        || !q.exec({locationId}))
        return false;
    while (q.next()) {
        const QString id = q.text(0);
        parameters.push_back({id.toUtf8(), id, q.text(1), setpoint(q, 2), setpoint(q, 3)});
    }
    return !q.failed();
}

// The parameter a row belongs to, or null for one of another location. Rows
// come in parameter order, so the one after the last is tried first.
const Parameter* rowParameter(const RowStream& q, const std::vector<Parameter>& parameters, size_t& last)
{
    for (size_t tried = 0, i = last + 1; tried < parameters.size(); ++tried, ++i) {
        if (i >= parameters.size())
            i = 0;
        if (q.equals(1, parameters[i].id.constData())) {
            last = i;
            return &parameters[i];
        }
    }
    return nullptr;
}

// Whether a time is in the stored form 'yyyy-MM-dd hh:mm:ss' and names a real
// date and time.
bool inStoredForm(const QString& time)
{
    return time.size() == 19 && time[10] == u' ' && sampleSeconds(QVariant(time)) >= 0;
}

// A minute in its stored form binds as it is: the text a date-time would be
// bound as. Another form is read as a date-time first.
QVariant stepTime(const QString& minute)
{
    if (inStoredForm(minute))
        return minute;
    return dateTimeFromStored(minute);
}

// The minute of a time step in its stored form, or a null text for any other
// form.
QString storedMinute(const QString& time)
{
    return inStoredForm(time) ? time.left(16) + QStringLiteral(":00") : QString();
}

// The minute of each row's time step as the database states it: the stored
// form is cut in place, any other goes through the database's own function.
class MinuteReader {
public:
    explicit MinuteReader(Database& db) : m_db(db), m_other(db) {}

    // Empty (as the database gives a time it cannot read) or the minute;
    // false after a failure.
    bool minute(const QString& time, qint64 rowid, QString& minute)
    {
        minute = storedMinute(time);
        if (!minute.isNull() || m_db.engine() != Engine::SQLite) {
            if (minute.isNull())
                minute = time; // a server gives the minute itself
            return true;
        }
        if (!m_prepared) {
            m_prepared = true;
            if (!m_other.prepare(QStringLiteral("SELECT ") + minuteSql(Engine::SQLite, QStringLiteral("TIME_STEP"))
                                 + QStringLiteral(" FROM ANALYSIS_SAMPLES WHERE rowid = ?")))
                return false;
        }
        if (!m_other.exec({rowid}))
            return false;
        minute = m_other.next() ? m_other.text(0) : QString();
        m_other.finish();
        return !m_other.failed();
    }

private:
    Database& m_db;
    RowStream m_other;
    bool m_prepared = false;
};

// Whether the row is in alarm; sets error when its value cannot be compared.
bool rowInAlarm(AppContext& ctx, const QString& sampleValue, const Parameter& parameter, QString& error)
{
    const QString value = sampleValue.trimmed();
    if (value.isEmpty())
        return false;
    const std::optional<double>& lo = parameter.lo;
    const std::optional<double>& hi = parameter.hi;
    if (!lo && !hi)
        return false;
    if (lo && hi && *lo >= *hi) {
        ShowSystemMessage(ctx,
                          QStringLiteral("Parameter ID: ") + parameter.idText +
                              QStringLiteral(". LO setpoint values must be less than the HI setpoint value."),
                          kBad);
        return false;
    }
    const std::optional<double> number = toNumber(value);
    if (!number) {
        error = kTypeMismatchText;
        return false;
    }
    return (lo && *number < *lo) || (hi && *number > *hi);
}

// Writes the finished time steps in one transaction, each step's
// ANALYSIS_RESULTS row before its PARAMETER_TYPE_RESULTS rows.
bool writeSteps(Database& db, const QString& locationId, const QList<StepResult>& steps)
{
    if (steps.isEmpty())
        return true;
    Transaction tx(db);
    if (!tx.isOpen())
        return false;
    RowStream result(db);
    RowStream type(db);
    if (!result.prepare(QStringLiteral("INSERT INTO ANALYSIS_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP, "
                                       "ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY) "
                                       "VALUES (?, ?, ?, ?, ?, ?)")) ||
        !type.prepare(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS VALUES (?, ?, ?, ?)")))
        return false;
    for (const StepResult& step : steps) {
        const QString indicator = step.alarm ? QStringLiteral("1") : QStringLiteral("0");
        if (!result.exec({kApplicationId, locationId, step.timeStep, QString(), indicator,
                                  step.alarm ? 1.0 : 0.0}))
            return false;
        for (const QString& t : step.typesInAlarm)
            if (!type.exec({kApplicationId, locationId, step.timeStep, t}))
                return false;
    }
    return tx.commit();
}

} // namespace

bool RunSetpointAlgorithm(AppContext& ctx, const QString& locationId, const QDateTime& windowStart,
                          const QDateTime& windowEnd)
{
    Database& db = ctx.db();
    // Rows an aborted or failed run left behind would otherwise be archived
    // under this run.
    if (!EmptyResultTables(db)) {
        ShowSystemMessage(ctx, db.lastError().text, kBad);
        return false;
    }

    // The location's parameters once, then one read of the window's samples
    // in time order along the time index. Rows are grouped by their minute;
    // a row with the same stored time as the last is of the same minute.
    std::vector<Parameter> parameters;
    if (!readParameters(db, locationId, parameters)) {
        ShowSystemMessage(ctx, db.lastError().text, kBad);
        return false;
    }
    // The rows are read in pages keyed by the stored time, each page closed
    // before its rows are worked (and window events run); a server gives each
    // row's minute beside it.
    const bool server = db.engine() != Engine::SQLite;
    // Samples of one time and parameter may repeat: the insertion order makes
    // the pages' order total.
    const QString rowOrder = insertionOrderSql(db.engine());
    KeyedPages pages(db, server ? 3 : 0, 4, int(kPageRows));
    if (!pages.prepare(QStringLiteral("SELECT ")
                       + (server ? minuteSql(db.engine(), QStringLiteral("TIME_STEP")) : QStringLiteral("TIME_STEP"))
                       + QStringLiteral(", PARAMETER_ID, SAMPLE_VALUE, ")
                       + (server ? QStringLiteral("TIME_STEP") : QStringLiteral("rowid"))
                       + QStringLiteral(", %1 FROM ANALYSIS_SAMPLES WHERE TIME_STEP >= ? AND TIME_STEP <= ? "
                                        "ORDER BY TIME_STEP, PARAMETER_ID, %1").arg(rowOrder))
        || !pages.start(windowStart, {windowEnd})) {
        ShowSystemMessage(ctx, db.lastError().text, kBad);
        return false;
    }
    pages.pause();
    yieldEvents();

    // A page's rows of the location; a row's time only where it differs from
    // the row before (rows of one stored time are of one minute).
    struct PageRow {
        const Parameter* parameter;
        QString time;
        QString value;
        qint64 rowid;
    };
    std::vector<PageRow> page;
    page.reserve(kPageRows);
    const RowStream& q = pages.row();
    size_t lastParameter = parameters.size() - 1;
    QByteArray lastTime; // the stored time of the last row, to tell the next row's without making a text of it
    QString readError;   // a page that could not be read: not the end of the window
    const auto readPage = [&] {
        page.clear();
        while (page.size() < kPageRows && pages.next()) {
            const Parameter* parameter = rowParameter(q, parameters, lastParameter);
            if (!parameter)
                continue;
            PageRow row{parameter, {}, q.text(2), server ? 0 : qint64(q.real(3))};
            if (lastTime.isNull() || !q.equals(0, lastTime.constData())) {
                row.time = q.text(0);
                lastTime = row.time.toUtf8();
            }
            page.push_back(std::move(row));
        }
        if (pages.failed())
            readError = db.lastError().text;
        const bool more = page.size() == kPageRows;
        pages.pause();
        return more;
    };

    // The steps are worked in memory and written at the end, so that no
    // transaction stays open while window events run.
    QList<StepResult> steps;
    StepResult current;
    QString currentMinute;
    MinuteReader minutes(db);
    bool any = false;
    QString error;
    bool aborted = false;
    for (bool more = true; more && error.isEmpty() && !aborted;) {
        more = readPage();
        for (const PageRow& row : page) {
            if (!row.time.isNull()) {
                QString minute;
                if (!minutes.minute(row.time, row.rowid, minute)) {
                    ShowSystemMessage(ctx, db.lastError().text, kBad);
                    return false;
                }
                if (!any || minute != currentMinute) {
                    if (any)
                        steps.append(current);
                    current = {stepTime(minute), {}, false};
                    currentMinute = minute;
                }
            }
            any = true;
            if (rowInAlarm(ctx, row.value, *row.parameter, error)) {
                const QString& type = row.parameter->type;
                if (type.isEmpty())
                    error = kNoParameterTypeText;
                current.alarm = true;
                if (!current.typesInAlarm.contains(type))
                    current.typesInAlarm.append(type);
            }
            if (!error.isEmpty())
                break;
            yieldEventsIfDue();
            if (ctx.abortFlag) {
                aborted = true;
                break;
            }
        }
        // A row that cannot be read ends the run as a failed statement does,
        // not as the end of the window.
        if (error.isEmpty() && !aborted && !readError.isEmpty())
            error = readError;
    }
    if (!any && error.isEmpty() && !aborted) {
        ShowSystemMessage(ctx, kNoSamplesText, kBad);
        return false;
    }
    const bool complete = error.isEmpty() && !aborted;
    if (complete)
        steps.append(current);

    // The steps finished before an abort or a failure stay written. A write
    // that fails after a failure (the read's connection lost) does not hide
    // the failure's own text.
    const bool written = writeSteps(db, locationId, steps);
    if (!error.isEmpty()) {
        ShowSystemMessage(ctx, error, kBad);
        return false;
    }
    if (!written) {
        ShowSystemMessage(ctx, resultsNotPostedText(db.lastError()), kBad);
        return false;
    }
    return complete;
}

} // namespace vestra
