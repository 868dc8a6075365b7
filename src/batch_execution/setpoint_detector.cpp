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

// A minute in its stored form binds as it is: the text a date-time would be
// bound as. Another form is read as a date-time first.
QVariant stepTime(const QString& minute)
{
    const bool stored = minute.size() == 19 && minute[4] == u'-' && minute[7] == u'-' && minute[10] == u' '
        && minute[13] == u':' && minute[16] == u':' && sampleSeconds(QVariant(minute)) >= 0;
    if (stored)
        return minute;
    return dateTimeFromStored(minute);
}

// Whether the row is in alarm; sets error when its value cannot be compared.
bool rowInAlarm(AppContext& ctx, const RowStream& q, QString& error)
{
    const QString value = q.text(3).trimmed();
    if (value.isEmpty())
        return false;
    const std::optional<double> lo = setpoint(q, 5);
    const std::optional<double> hi = setpoint(q, 6);
    if (!lo && !hi)
        return false;
    if (lo && hi && *lo >= *hi) {
        ShowSystemMessage(ctx,
                          QStringLiteral("Parameter ID: ") + q.text(1) +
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

    // One read of the window's samples in time order: the rows of the tools'
    // view ANALYSIS_SAMPLES_EDS, joined from its tables so that SQLite walks
    // the time index instead of sorting the window. Rows are grouped by their
    // minute as the database gives it (the stored text), so that a step is
    // told from the next without reading every date.
    RowStream q(db);
    if (!q.prepare(QStringLiteral("SELECT ") + minuteSql(db.engine(), QStringLiteral("S.TIME_STEP"))
                   + QStringLiteral(", S.PARAMETER_ID, P.PARAMETER_TYPE_ID, S.SAMPLE_VALUE, S.SAMPLE_QUALITY, "
                                    "P.SETPOINT_LO, P.SETPOINT_HI "
                                    "FROM ANALYSIS_SAMPLES S CROSS JOIN LOCATION_PARAMETERS LP CROSS JOIN PARAMETERS P "
                                    "WHERE LP.PARAMETER_ID = S.PARAMETER_ID AND P.PARAMETER_ID = S.PARAMETER_ID "
                                    "AND LP.LOCATION_ID = ? AND S.TIME_STEP >= ? AND S.TIME_STEP <= ? "
                                    "ORDER BY S.TIME_STEP, S.PARAMETER_ID"))
        || !q.exec({locationId, windowStart, windowEnd})) {
        ShowSystemMessage(ctx, db.lastError().text, kBad);
        return false;
    }
    yieldEvents();

    // The steps are worked in memory and written at the end, so that no
    // transaction stays open while window events run.
    QList<StepResult> steps;
    StepResult current;
    QString currentMinute;
    QByteArray currentBytes; // the same, for comparing a row's minute without making a text of it
    bool any = false;
    QString error;
    bool aborted = false;
    while (q.next()) {
        if (!any || !q.equals(0, currentBytes.constData())) {
            const QString minute = q.text(0);
            if (!any || minute != currentMinute) {
                if (any)
                    steps.append(current);
                current = {stepTime(minute), {}, false};
                currentMinute = minute;
                currentBytes = minute.toUtf8();
            }
        }
        any = true;
        if (rowInAlarm(ctx, q, error)) {
            const QString type = q.text(2);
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
    q.finish();
    if (!any && error.isEmpty() && !aborted) {
        ShowSystemMessage(ctx, kNoSamplesText, kBad);
        return false;
    }
    const bool complete = error.isEmpty() && !aborted;
    if (complete)
        steps.append(current);

    // The steps finished before an abort or a failure stay written.
    if (!writeSteps(db, locationId, steps)) {
        ShowSystemMessage(ctx, isDatabaseBusy(db.lastError()) ? db.lastError().text : kResultsNotPostedText, kBad);
        return false;
    }
    if (!error.isEmpty())
        ShowSystemMessage(ctx, error, kBad);
    return complete;
}

} // namespace vestra
