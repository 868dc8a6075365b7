/*
 * Finds an event's screening window in a sample table: it reads the posted span and the span of
 * rows marked '1', widens the marked span to whole days by EDSStart and EDSEnd, and cuts it to the
 * posted span.
 */
#include "batch_execution/screening.h"

#include "batch_execution/sample_time.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"

#include <cmath>

namespace vestra {

namespace {

const QString kScreenTitle = QStringLiteral("Screen Event Data");

// The day that lies the given number of days (a fraction allowed) from a time.
QDate dayShifted(SampleSeconds time, double days)
{
    // The floor keeps a negative shift on the earlier day: noon of day J shifted by -1.5 days
    // lands at midnight, giving J-1.
    const double shifted = double(time) + days * double(kSecondsPerDay);
    return QDate::fromJulianDay(qint64(std::floor(shifted / double(kSecondsPerDay))));
}

struct Span {
    SampleSeconds first = -1;
    SampleSeconds last = -1;
};

// Empty after a failed statement; an end stays -1 when there is no row or its MIN/MAX is Null, as
// for an empty table.
std::optional<Span> readSpan(Database& db, const QString& table, bool eventOnly)
{
    Query q(db);
    const bool ok = eventOnly ? q.exec(QStringLiteral("SELECT MIN(TIME_STEP), MAX(TIME_STEP) FROM ") + table
                                           + QStringLiteral(" WHERE EVENT_STATUS = ?"),
                                       {QStringLiteral("1")})
                              : q.exec(timeSpanSql(table));
    if (!ok)
        return std::nullopt;
    Span span;
    if (q.next()) {
        span.first = sampleSeconds(q.value(0));
        span.last = sampleSeconds(q.value(1));
    } else if (q.failed()) {
        return std::nullopt;
    }
    return span;
}

} // namespace

bool ScreenEventData(AppContext& ctx, QDateTime& startDate, QDateTime& endDate,
                     const SampleRoutineOptions& options)
{
    // Reports to the first of the options' text, the context's sink or a box, and always gives
    // false so each check can return it.
    auto failed = [&](const QString& text) {
        if (options.failureText)
            *options.failureText = text;
        else if (ctx.runFailureSink)
            ctx.runFailureSink(text);
        else
            ShowRunFailureBox(ctx, text, kScreenTitle);
        return false;
    };
    if (!ctx.hasConnection())
        return failed(kConnectionClosedText);
    if (!isSampleTable(options.sampleTable))
        return failed(QStringLiteral("Unknown sample table: ") + options.sampleTable);
    Database& db = ctx.db();
    const std::optional<Span> posted = readSpan(db, options.sampleTable, false);
    // The marked span is read only after the posted one succeeded, so an empty result from either
    // leaves lastError's text.
    const std::optional<Span> marked = posted ? readSpan(db, options.sampleTable, true) : std::nullopt;
    if (!marked)
        return failed(db.lastError().text);
    if (posted->first < 0)
        return failed(QStringLiteral("No samples have been posted."));
    // The window's ends are minute texts: the seconds of a sample do not count.
    const SampleSeconds first = wholeMinute(posted->first);
    const SampleSeconds last = wholeMinute(posted->last);

    SampleSeconds start = first;
    if (ctx.settings.EDSStart && marked->first >= 0) {
        const SampleSeconds opening = sampleSeconds(dayShifted(marked->first, -*ctx.settings.EDSStart), QTime(0, 0));
        start = std::max(opening, first);
    }
    QDateTime end = sampleDateTime(last);
    if (ctx.settings.EDSEnd) {
        if (marked->last >= 0) {
            // The closing day ends at 23:59, and no later than the last posted minute.
            const SampleSeconds closing = sampleSeconds(dayShifted(marked->last, *ctx.settings.EDSEnd), QTime(23, 59));
            end = sampleDateTime(std::min(closing, last));
        } else {
            // Without marked samples the caller's end stands.
            end = endDate;
        }
    }
    // Both arguments change only here, after every check passed.
    startDate = sampleDateTime(start);
    endDate = end;
    return true;
}

} // namespace vestra
