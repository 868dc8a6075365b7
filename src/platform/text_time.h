#pragma once

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vestra {

// Reading time steps written as text ('mm/dd/yyyy hh:mi am' or
// 'mm/dd/yyyy hh24:mi', one- or two-digit month, day and hour) inside SQL, for
// the set-based moves of staged baseline data. A text the mask cannot read
// fails the statement; it never becomes NULL or a guess.

// Makes textTimeSql() usable in the transaction now open: on SQLite it
// registers the reading function on the connection, on PostgreSQL it sets the
// transaction's time zone to UTC (so that no daylight-saving gap moves a time).
bool useTextTime(Database& db);

// A large statement that writes many index pages runs better with a larger
// page cache (SQLite; PostgreSQL manages its own). Bounded, so that memory
// does not grow with the size of the data. restore = true brings back the
// default.
bool useBulkWriteCache(Database& db, bool restore = false);

// The SQL expression reading a text column as a date-time of the mask.
QString textTimeSql(Engine engine, const QString& column, bool twelveHour);

// The statements that move a staged time-series table (TIME_STEP,
// EVENT_STATUS, one text column per parameter) into BASELINE_DATA, one row
// per line and parameter, SAMPLE_QUALITY 'Normal'; run them in one
// transaction after useTextTime(). SQLite gets one statement per column (a
// compound SELECT is capped at 500 terms); PostgreSQL one statement that reads
// each line and its time once. Column names must be plain identifiers; the
// parameter ids are bound.
struct StatementList {
    QStringList sql;
    QList<QVariantList> values;
};
StatementList timeSeriesMoveSql(Engine engine, const QString& table, const QStringList& columns,
                                const QStringList& parameterIds, bool twelveHour);

// The same reading in C++: 'yyyy-MM-dd HH:mm:ss', or empty when the text does
// not fit the mask.
QString storedTimeFromText(const char* text, std::size_t length, bool twelveHour);

} // namespace vestra
