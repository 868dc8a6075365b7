/*
 * Checks a new batch's entries before it is created. ValidateBatchEntries runs the form,
 * date-range, database and configuration checks in order. It then holds each event start against
 * the polling grid and each event profile through checkEventStart, which ValidateEventStart also
 * wraps for a single start. Grid arithmetic runs on plain seconds (Julian day × 86400 plus seconds
 * of the day), and a start off the grid is moved to the next step only when the user answers Yes.
 * Pattern lengths and baseline time steps are read from the database, and nothing is written to
 * it; a start the user agreed to move is written back into the caller's entries.
 */
#include "batch_manager/batch_validation.h"

#include "data_import/name_lookups.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/event_yield.h"

namespace vestra {

namespace {

const QString kTooShortText = QStringLiteral("Number of Steps in Pattern Exceeds End Date.");
const QString kVerifyDatesText = QStringLiteral(" Verify Start/End Date and the Event Start Date are valid.");
const QString kMoveQuestion = QStringLiteral(
    "One of the specified Event Start Timestep does not match the polling interval, do you want the program to "
    "update it to the next time step?");
const QString kMoveTitle = QStringLiteral("Start Time Auto Adjusting Permission");

// Time steps as whole seconds on a plain calendar, so that grid arithmetic
// never meets a daylight-saving shift of the machine's time zone.
qint64 plainSeconds(const QDateTime& dt)
{
    // Whole seconds since Julian day 0: 00:15:30 on Julian day 2 gives 2 × 86400 + 930 = 173730.
    // The integer division drops milliseconds.
    return dt.date().toJulianDay() * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
}

QDateTime fromPlainSeconds(qint64 seconds)
{
    // Floor division, so a negative count lands on the day before instead of rounding toward zero:
    // −1 gives day −1 and time 23:59:59, where plain division would give day 0 and a negative
    // time.
    const qint64 day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    return wallClockTime(QDate::fromJulianDay(day), QTime(0, 0).addSecs(static_cast<int>(seconds - day * 86400)));
}

// Passed means enough grid steps follow the start. Declined means the user refused the move.
// TooShort means the profile outruns the end bound. Failed covers a parse, interval, connection or
// query failure, with its text in `error`.
enum class StartCheck { Passed, Declined, TooShort, Failed };

// The profile's step count N and its steps at full peak F.
bool patternSteps(Database& db, const QString& patternId, qint64& steps, qint64& peakSteps)
{
    Query q(db);
    // COUNT(Steps) counts the profile's rows with a non-null Steps, and the SUM counts its rows
    // marked '1' in Percent_Peak_Concentration. Both are aggregates, so at most one row comes
    // back.
    if (!q.exec(QStringLiteral("SELECT COUNT(Steps), "
                               "SUM(CASE WHEN Percent_Peak_Concentration='1' THEN 1 ELSE 0 END) "
                               "FROM Patterns WHERE Pattern_ID=?"),
                {patternId}))
        return false;
    // Zeroed first, so a query that yields no row leaves both counts at 0 rather than at the
    // caller's values.
    steps = 0;
    peakSteps = 0;
    if (q.next()) {
        steps = q.value(0).toLongLong();
        peakSteps = q.value(1).toLongLong();
    }
    // A failure while stepping to the row gives false, just like a failure in exec.
    return !q.failed();
}

StartCheck checkEventStart(AppContext& ctx, QString& eventStart, const QString& startBoundText,
                           const QString& endBoundText, qint16 pollingInterval, const QString& patternId,
                           const QString& peakExtension, QString& error)
{
    // All three texts are read month first. The error names the first one that fails to parse,
    // checked in the order start bound, end bound, event start.
    const auto start = parseMonthFirst(startBoundText);
    const auto end = parseMonthFirst(endBoundText);
    const auto current = parseMonthFirst(eventStart);
    if (!start || !end || !current) {
        error = notADateText(!start ? startBoundText : !end ? endBoundText : eventStart);
        return StartCheck::Failed;
    }
    if (pollingInterval <= 0) {
        error = QStringLiteral("Polling Interval must be a numeric value greater than zero. Try again.");
        return StartCheck::Failed;
    }
    // The extension multiplies the profile's peak steps in the length check below;
    // ValidateBatchEntries passes "0" here.
    const auto extension = toNumber(peakExtension);
    if (!extension) {
        error = QStringLiteral("\"%1\" is not a number.").arg(peakExtension);
        return StartCheck::Failed;
    }

    // The grid: s + k x p for k = 0 .. last, not later than e.
    const qint64 s = plainSeconds(*start);
    const qint64 e = plainSeconds(*end);
    const qint64 p = qint64(pollingInterval) * 60;
    const qint64 t = plainSeconds(*current);
    // steps counts the grid points from s to e, both included, and is 0 when the end precedes the
    // start. Example: s = 0, e = 3600 and a 15-minute interval (p = 900) give the five steps 0,
    // 900, 1800, 2700 and 3600.
    const qint64 steps = e >= s ? (e - s) / p + 1 : 0;
    // The first grid step later than the start, and whether a step meets it.
    const qint64 firstLater = t < s ? 0 : (t - s) / p + 1;
    const bool onGrid = t >= s && (t - s) % p == 0 && (t - s) / p < steps;

    qint64 stepsFrom = 0;
    // When no grid step is left after t (firstLater ≥ steps), no question is asked and stepsFrom
    // stays 0. Any profile whose required length is above zero then ends as TooShort.
    if (firstLater < steps) {
        if (!onGrid) {
            if (ctx.dialogs.message(kMoveQuestion, Buttons::YesNo, Icon::None, kMoveTitle) != Answer::Yes)
                return StartCheck::Declined;
            // The start is rewritten in the date-time mask with AM/PM. For t = 2000 above it
            // becomes the step 2700 seconds past the start bound.
            eventStart = formatDate(fromPlainSeconds(s + firstLater * p), DateMask::DateTimeAmPm);
        }
        // Counts the grid steps from index firstLater through the last one: 5 − 3 = 2 in the
        // example (2700 and 3600). The count is the same whether the start was moved onto 2700 or
        // already sat on 1800.
        stepsFrom = steps - firstLater;
    }

    // The connection is checked only after the grid work, so the move question can appear before a
    // closed connection is reported.
    if (!ctx.hasConnection()) {
        error = kConnectionClosedText;
        return StartCheck::Failed;
    }
    qint64 patternCount = 0;
    qint64 peakCount = 0;
    if (!patternSteps(ctx.db(), patternId, patternCount, peakCount)) {
        error = ctx.db().lastError().text;
        return StartCheck::Failed;
    }
    // The profile needs its N steps plus its F peak steps times the extension. N = 6, F = 2 and an
    // extension of 1.5 need 6 + 3 = 9 grid steps, so 10 remaining steps pass and 8 give TooShort.
    const double required = *extension * double(peakCount) + double(patternCount);
    return double(stepsFrom) >= required ? StartCheck::Passed : StartCheck::TooShort;
}

} // namespace

bool firstBaselineTimeStep(Database& db, const QString& locationId, const QDateTime& from, const QDateTime& to,
                           std::optional<QDateTime>& first)
{
    // Cleared first, so a failed or empty query never leaves a value from an earlier call.
    first.reset();
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT MIN(Baseline_Data.Time_Step) FROM Baseline_Data, Location_Parameters "
                               "WHERE Location_Parameters.Location_ID=? "
                               "AND Baseline_Data.Time_Step>=? AND Baseline_Data.Time_Step<=? "
                               "AND Baseline_Data.Parameter_ID=Location_Parameters.Parameter_ID"),
                {locationId, from, to}))
        return false;
    // MIN over no matching rows still returns one row holding NULL, and that leaves `first` empty.
    if (q.next() && !q.isNull(0))
        first = q.dateTime(0);
    return !q.failed();
}

bool ValidateEventStart(AppContext& ctx, QString& eventStart, const QString& startBound, const QString& endBound,
                        qint16 pollingInterval, const QString& patternId, const QString& peakExtension,
                        QString& message)
{
    QString error;
    switch (checkEventStart(ctx, eventStart, startBound, endBound, pollingInterval, patternId, peakExtension,
                            error)) {
    case StartCheck::Passed: return true;
    case StartCheck::Declined: return false;
    case StartCheck::TooShort: message = kTooShortText; return false;
    case StartCheck::Failed: message = error; return false;
    }
    return false;
}

bool ValidateBatchEntries(AppContext& ctx, BatchEntries& entries, qint16 pollingInterval, QString& message)
{
    // All reads go through the const alias `e`. The only write to `entries` is the moved event
    // start in the loop at the end.
    const BatchEntries& e = entries;
    if (pollingInterval <= 0) {
        message = QStringLiteral("Polling Interval must be a numeric value greater than zero. Try again.");
        return false;
    }
    // Several wrong entries get the message of the first check in this order: interval, dates,
    // required fields, concentrations, date parsing, event starts, then the database.
    if (showsPlaceholder(e.startDate) || showsPlaceholder(e.endDate)) {
        message = QStringLiteral("Start and End Dates Required.  Try again.");
        return false;
    }
    if (requiredEntriesMissing(e)) {
        message = QStringLiteral("At least one entry is required for each field.  Try again.");
        return false;
    }
    // A nonzero result means some contaminant row lacks its concentration.
    if (rowWithoutConcentration(e) != 0) {
        message = QStringLiteral("Concentration required for each Contaminant ID entered.");
        return false;
    }

    // The dates are widened to whole days: a start date D and an end date E cover D 12:00 am
    // through E 11:59 pm. The same texts serve as the grid bounds further down.
    const QString startText = e.startDate + QStringLiteral(" 12:00 am");
    const QString endText = e.endDate + QStringLiteral(" 11:59 pm");
    const auto start = parseMonthFirst(startText);
    const auto end = parseMonthFirst(endText);
    if (!start || !end) {
        message = notADateText(!start ? startText : endText) + kVerifyDatesText;
        return false;
    }
    static const char* const ordinals[] = {"First", "Second", "Third"};
    // Blank or placeholder starts are skipped and the others still checked, so a filled third
    // start behind a blank second one is range-checked here.
    for (int i = 0; i < 3; ++i) {
        const QString& text = e.eventStarts[i];
        if (isBlank(text) || showsPlaceholder(text))
            continue;
        const auto at = parseMonthFirst(text);
        if (!at) {
            message = notADateText(text) + kVerifyDatesText;
            return false;
        }
        // Both bounds are inclusive: a start at exactly the end date's 11:59 pm passes.
        if (*at < *start || *at > *end) {
            message = QStringLiteral("%1 Event Start Timestep must be within Basline Start and End date range.")
                          .arg(QLatin1String(ordinals[i]));
            return false;
        }
    }

    if (!ctx.hasConnection()) {
        message = kConnectionClosedText;
        return false;
    }
    Database& db = ctx.db();
    Query existing(db);
    // A returned row means the id is taken. next() returning false can also mean a failure, which
    // is why failed() is checked after it.
    if (!existing.exec(QStringLiteral("SELECT Batch_ID FROM Analysis_Batches WHERE Batch_ID=?"), {e.batchId})) {
        message = db.lastError().text;
        return false;
    }
    if (existing.next()) {
        message = QStringLiteral("Batch ID already exists.  Try again.");
        return false;
    }
    if (existing.failed()) {
        message = db.lastError().text;
        return false;
    }

    // The location text is turned into its id, and the lookup covers the same whole-day range as
    // the grid.
    const QString locationId = GetLocationID(ctx, e.location);
    std::optional<QDateTime> first;
    if (!firstBaselineTimeStep(db, locationId, *start, *end, first)) {
        message = db.lastError().text;
        return false;
    }
    // A location with no baseline step in the range stops here, before any profile is read.
    if (!first) {
        message = QStringLiteral("No sample data for this Location within the Start and End Date Range!");
        return false;
    }
    if (isBlank(e.configuration)) {
        message = QStringLiteral("No Configuration ID provided!");
        return false;
    }

    // Every combination, each list up to its first blank entry. The same start
    // and profile are checked once per filled contaminant row.
    for (int i = 0; i < 3; ++i) {
        if (isBlank(e.eventStarts[i]) || showsPlaceholder(e.eventStarts[i]))
            break;
        // current carries across every row and profile. After the user accepts one move, the start
        // sits on the grid, so later checks of the same start ask nothing more.
        QString current = e.eventStarts[i];
        for (int row = 0; row < 10 && !isBlank(e.contaminants[row]); ++row) {
            for (int k = 0; k < 5 && !isBlank(e.profiles[k]); ++k) {
                QString error;
                // A peak extension of "0" makes the required length the profile's step count
                // alone.
                switch (checkEventStart(ctx, current, startText, endText, pollingInterval, e.profiles[k],
                                        QStringLiteral("0"), error)) {
                case StartCheck::Passed: break;
                case StartCheck::Declined: return false;
                case StartCheck::TooShort: message = kTooShortText; return false;
                case StartCheck::Failed: message = error + kVerifyDatesText; return false;
                }
                // Written after each pass, so a move already accepted stays in `entries` even when
                // a later profile fails. A move made in a check that then ends TooShort returns
                // before reaching this line and is not written.
                entries.eventStarts[i] = current;
                // Keeps window events running between checks. There can be up to 3 × 10 × 5 = 150
                // checks, each with its own pattern query.
                yieldEvents();
            }
        }
    }
    return true;
}

} // namespace vestra
