#pragma once

// Helpers of the detector and archive tests: samples, setpoints and the result
// tables read back as lines.

#include "platform/database.h"
#include "platform/dialect.h"

#include <QStringList>

namespace vestra::test {

inline const QDateTime kDay(QDate(2010, 3, 7), QTime(0, 0));

// 03/07/2010 at the minute (and second) after midnight.
inline QDateTime at(int minute, int second = 0)
{
    return kDay.addSecs(minute * 60 + second);
}

// One posted sample; an empty value or status is NULL.
inline bool addSample(Database& db, const QString& parameter, const QDateTime& time, const QString& value,
                      const QString& eventStatus = QStringLiteral("0"))
{
    return db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, "
                                  "SAMPLE_QUALITY, EVENT_STATUS) VALUES (?, ?, ?, 'Normal', ?)"),
                   {time, parameter, value, eventStatus});
}

// A live result row of the VESTRA tool at L1, and the types in alarm at it.
inline bool addResult(Database& db, const QDateTime& time, const QStringList& types = {})
{
    const QString alarm = types.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    if (!db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS VALUES ('VESTRA', 'L1', ?, NULL, ?, ?)"),
                 {time, alarm, alarm.toDouble()}))
        return false;
    for (const QString& type : types)
        if (!db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('VESTRA', 'L1', ?, ?)"), {time, type}))
            return false;
    return true;
}

// The rows of a query as lines, the columns joined by " "; NULL shows as "-",
// date-times as "HH:mm:ss".
inline QStringList lines(Database& db, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    Query q(db);
    if (!q.exec(sql, values))
        return {QStringLiteral("<failed: %1>").arg(db.lastError().text)};
    while (q.next()) {
        QStringList cols;
        for (int c = 0; c < q.columnCount(); ++c) {
            if (q.isNull(c))
                cols << QStringLiteral("-");
            else if (q.columnName(c).compare(QLatin1String("TIME_STEP"), Qt::CaseInsensitive) == 0)
                cols << q.dateTime(c).toString(QStringLiteral("HH:mm:ss"));
            else
                cols << q.text(c);
        }
        out << cols.join(QLatin1Char(' '));
    }
    return out;
}

// ANALYSIS_RESULTS as "time indicator probability", in time order (only the
// VESTRA rows of L1 without comment, as the detector writes them).
inline QStringList liveResults(Database& db)
{
    return lines(db, QStringLiteral("SELECT TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY "
                                    "FROM ANALYSIS_RESULTS WHERE APPLICATION_ID = 'VESTRA' AND LOCATION_ID = 'L1' "
                                    "AND ANALYSIS_COMMENTS IS NULL ORDER BY TIME_STEP"));
}

// How many rows a table holds.
inline int rowCount(Database& db, const QString& table)
{
    Query q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next() ? int(q.real(0)) : -1;
}

// PARAMETER_TYPE_RESULTS as "time type", in the order written.
inline QStringList liveTypes(Database& db)
{
    return lines(db, QStringLiteral("SELECT TIME_STEP, PARAMETER_TYPE_ID FROM PARAMETER_TYPE_RESULTS ORDER BY ") +
                         insertionOrderSql(db.engine()));
}

} // namespace vestra::test
