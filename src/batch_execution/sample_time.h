#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QVariant>

namespace vestra {

// Sample times as whole seconds since the start of the Julian day count: plain
// numbers for the walks over many samples, without a time zone (a reading in a
// daylight-saving gap stays where it is).
using SampleSeconds = qint64;
constexpr SampleSeconds kSecondsPerDay = 86400;

inline SampleSeconds sampleSeconds(const QDate& date, const QTime& time)
{
    return date.toJulianDay() * kSecondsPerDay + time.msecsSinceStartOfDay() / 1000;
}

inline SampleSeconds sampleSeconds(const QDateTime& value)
{
    return sampleSeconds(value.date(), value.time());
}

// A stored date-time as the driver returns it: 'yyyy-MM-dd HH:mm:ss' text
// (read by hand, for speed) or a date-time value. -1 for Null or another form.
inline SampleSeconds sampleSeconds(const QVariant& stored)
{
    if (stored.isNull())
        return -1;
    if (stored.metaType().id() == QMetaType::QString) {
        const QString s = stored.toString();
        if (s.size() == 19 && s[4] == u'-' && s[7] == u'-' && s[13] == u':' && s[16] == u':') {
            auto digits = [&s](int from, int count) {
                int n = 0;
                for (int i = from; i < from + count; ++i) {
                    const int d = s[i].unicode() - '0';
                    if (d < 0 || d > 9)
                        return -1;
                    n = n * 10 + d;
                }
                return n;
            };
            const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
            const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
            if (date.isValid() && time.isValid())
                return sampleSeconds(date, time);
        }
    }
    const QDateTime value = dateTimeFromStored(stored);
    return value.isValid() ? sampleSeconds(value) : -1;
}

inline SampleSeconds wholeMinute(SampleSeconds value)
{
    return value - value % 60;
}

inline QDate sampleDate(SampleSeconds value)
{
    return QDate::fromJulianDay(value / kSecondsPerDay);
}

inline QTime sampleClock(SampleSeconds value)
{
    return QTime::fromMSecsSinceStartOfDay(int(value % kSecondsPerDay) * 1000);
}

// For the caller: the date and time fields as the program's other date-times
// hold them (wallClockTime()).
inline QDateTime sampleDateTime(SampleSeconds value)
{
    return wallClockTime(sampleDate(value), sampleClock(value));
}

// For binding: the same.
inline QDateTime sampleBindable(SampleSeconds value)
{
    return sampleDateTime(value);
}

// The first and last TIME_STEP of a sample table in one row, each read from
// the end of the time index (both in one aggregate would read every row).
inline QString timeSpanSql(const QString& table)
{
    return QStringLiteral("SELECT (SELECT MIN(TIME_STEP) FROM %1), (SELECT MAX(TIME_STEP) FROM %1)").arg(table);
}

} // namespace vestra
