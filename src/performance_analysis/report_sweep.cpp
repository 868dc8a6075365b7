/*
 * Works out the per-value metrics of a performance report for a sweep of threshold or setpoint
 * values, appending one value per swept value to each row of a ReportRows. Phases loads every
 * baseline run's archived results into memory once, then runs its phases in a fixed order.
 * normalSweep fixes the normal count that alertSweep divides by, alertSweep gathers the normal
 * levels that normalLevelStatistics sorts, and userEventPass stores per-index event times that
 * simulatedRows merges with the simulated runs. Cancellation is read from the caller's flag at
 * each yield and throws ReportStop; database errors, null levels and non-numeric statuses throw
 * ReportError.
 */
#include "performance_analysis/report_sweep.h"

#include "foundation/statistics.h"
#include "foundation/text_format.h"
#include "performance_analysis/report_progress.h"
#include "performance_analysis/run_lists.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/event_yield.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vestra {

namespace {

// Time given to a missed event: it sorts after every real step count, and sentinelText prints it
// as "ND".
constexpr qint32 kNotDetected = 1000000;
// A quartile taken between real times and kNotDetected can land far above any real time; timeText
// prints "ND" for anything above this.
constexpr double kNdAbove = 500000;
// Rows worked between two looks at the window events (and the cancel flag).
constexpr int kRowsPerYield = 4096;

// Shown before stopping when a baseline run has no rows, when it has no row of status 0, or when
// an event step has no baseline level.
const QString kNoBaselineResults = QStringLiteral("No results for baseline data archived for this Run.");
const QString kNoAnalysisResults = QStringLiteral("No Analysis Results");
// Raised when a level or time step is null at the point it is used.
const QString kInvalidNull = QStringLiteral("Invalid use of Null");
// Raised when a status that must be numeric does not parse.
const QString kTypeMismatch = QStringLiteral("Type mismatch");

constexpr qint64 kUnixEpochDay = 2440588; // the Julian day of 01/01/1970

// A time step as seconds counted on its own date and time fields.
qint64 secondsOf(const QDateTime& value)
{
    // An invalid value counts as second 0.
    if (!value.isValid())
        return 0;
    // Day offset from the epoch times 86400 plus the whole seconds of the day, with milliseconds
    // dropped. Only the date and time fields are read, so no zone offset enters; 1970-01-02
    // 00:01:30 gives 1 * 86400 + 90 = 86490.
    return (value.date().toJulianDay() - kUnixEpochDay) * 86400 + value.time().msecsSinceStartOfDay() / 1000;
}

// The same for a stored time step as the driver gives it: the text
// 'yyyy-MM-dd HH:mm:ss' read digit by digit (a row of every result is read),
// any other form through the database layer.
qint64 secondsOf(const QVariant& stored)
{
    // Fast path for the text form; anything else falls through to the database layer.
    if (stored.metaType().id() == QMetaType::QString) {
        const QString text = stored.toString();
        // Reads count digits starting at at; any non-digit makes the result -1, which the checks
        // below reject.
        const auto digits = [&](int at, int count) {
            int n = 0;
            for (int i = at; i < at + count; ++i) {
                const int d = text.at(i).unicode() - '0';
                if (d < 0 || d > 9)
                    return -1;
                n = n * 10 + d;
            }
            return n;
        };
        // Only the length and the two separators at 4 and 10 are checked here; the digit fields
        // are checked by digits.
        if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char(' ')) {
            const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
            const int h = digits(11, 2), m = digits(14, 2), s = digits(17, 2);
            // A -1 from digits makes the date invalid or fails these sign checks, and the text
            // then goes the slow way.
            if (date.isValid() && h >= 0 && m >= 0 && s >= 0)
                return (date.toJulianDay() - kUnixEpochDay) * 86400 + h * 3600 + m * 60 + s;
        }
    }
    // Any other stored form goes through dateTimeFromStored and the QDateTime overload.
    return secondsOf(dateTimeFromStored(stored));
}

// The time step of those seconds, to bind as a value.
QDateTime stepAt(qint64 seconds)
{
    // Floor division, so negative seconds fall on the day before: -1 gives day -1 and
    // second-of-day 86399.
    const qint64 day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return wallClockTime(QDate::fromJulianDay(day + kUnixEpochDay),
                         QTime::fromMSecsSinceStartOfDay(int(seconds - day * 86400) * 1000));
}

// Floors to the whole minute, also for negative values: 125 gives 120 and -30 gives -60.
qint64 minuteOf(qint64 seconds)
{
    return seconds - ((seconds % 60) + 60) % 60;
}

// One archived result row of a baseline run.
struct ResultRow {
    // Seconds as counted by secondsOf.
    qint64 time = 0;
    double level = 0;
    // The level is kept as 0 here, and levelOf throws only when a null level is actually used.
    bool levelNull = false;
    bool normal = false; // status null or "0"
    bool bad = false;    // "-1"
    bool valid = false;  // "1"
    // event and zero are set only when the status is not null and parses as a number.
    bool event = false;  // a number equal to 1
    bool zero = false;   // a number equal to 0
    bool nonNumeric = false;
};

// Rows are in time order because the query sorts by TIME_STEP; markSpan and readBaselineValues
// binary-search them on that basis.
struct BaselineRun {
    QString id;
    std::vector<ResultRow> rows;
};

// One window row of an event run.
struct WindowRow {
    // Seconds as counted by secondsOf.
    qint64 time = 0;
    double level = 0;
    bool levelNull = false;
    bool event = false;
    bool indicator = false;
    QString location;
    QString relatedParameter;
    // The baseline run's level at the step's minute; left empty when no baseline row matches, and
    // simulatedPass stops on an event step that has none.
    std::optional<double> baseline;
};

// defined is false when ANALYSIS_RUNS has no row for the id; such a run has no rows, yet still
// counts in the number of simulated events.
struct EventRun {
    QString id;
    bool defined = false;
    std::vector<WindowRow> rows;
};

// Turns a null level into the ReportError at the moment the level is needed.
double levelOf(bool isNull, double level)
{
    if (isNull)
        throw ReportError{kInvalidNull};
    return level;
}

// Rounds the fraction half-even to four decimals before scaling: 0.123456 gives 0.1235 and prints
// "12.35%".
QString percentText(double fraction)
{
    return reportNumber(roundHalfEven(fraction, 4) * 100) + QLatin1Char('%');
}

QString timeText(double value)
{
    // Values above kNdAbove print as ND; anything else prints as a number.
    return value > kNdAbove ? QStringLiteral("ND") : reportNumber(value);
}

// Only the exact sentinel prints as ND; any other count prints as an integer.
QString sentinelText(qint32 value)
{
    return value == kNotDetected ? QStringLiteral("ND") : QString::number(value);
}

// Holds references to the caller's objects, which must outlive run(). Results are stored at
// sweep.index[ti], not at ti, so the per-index lists are sized by sweep.count.
class Phases {
public:
    Phases(Database& db, Dialogs& dialogs, const bool& cancel, ReportProgress& progress, const SweepInputs& in,
           const Sweep& sweep, ReportRows& rows)
        : m_db(db), m_dialogs(dialogs), m_cancel(cancel), m_progress(progress), m_in(in), m_sweep(sweep),
          m_rows(rows)
    {
        // The closing steps get the swept values and their store indexes in sweep order.
        m_fig.sweep = sweep.values;
        m_fig.sweepIndex = sweep.index;
        m_fig.simRunCount = int(in.eventRuns.size());
        m_fig.triggerAnswer = in.triggerAnswer;
        // Sized to sweep.count so that the writes at m_sweep.index[ti] stay in range.
        m_fig.userDetected.resize(sweep.count);
        m_fig.simDetected.resize(sweep.count);
        m_userEvents.resize(sweep.count);
        m_userTimes.resize(sweep.count);
        m_userDetectedTimes.resize(sweep.count);
    }

    // The order of the calls matters: alertSweep reads the normal count set by normalSweep and
    // fills m_normalLevels, and simulatedPass reads the user times stored by userEventPass.
    ClosingFigures run()
    {
        loadBaselineRuns();
        normalSweep();
        alertSweep();
        normalLevelStatistics();
        userEventPass();
        // Without event runs the simulated rows and their figures stay as they are.
        if (!m_in.eventRuns.isEmpty())
            simulatedPass();
        return m_fig;
    }

private:
    // ---- helpers -------------------------------------------------------------

    bool alerts(double level, double rounded) const
    {
        // For a setpoint report, SetpointCompare sets the direction; a threshold report alerts at
        // or above the value.
        if (m_in.kind == ReportKind::Setpoint)
            return SetpointCompare(level, rounded, m_in.lowSetpoint);
        return level >= rounded;
    }

    void testCancel() const
    {
        // The flag is read through a reference, so a change made by a handler during yieldEvents
        // is seen here.
        if (m_cancel)
            throw ReportStop{};
    }
    void yieldAndTest() const
    {
        yieldEvents();
        testCancel();
    }
    // After every row: window events every few thousand rows.
    void pace(size_t row) const
    {
        // Yields on rows 4095, 8191 and so on, so long runs keep the window responsive without
        // yielding on every row.
        if (row % kRowsPerYield == kRowsPerYield - 1)
            yieldAndTest();
    }

    void fail() const { throw ReportError{m_db.lastError().text}; }

    // Shows the message, then unwinds the whole report with ReportStop rather than with an error.
    void stopWith(const QString& text, const QString& title) const
    {
        m_dialogs.info(text, title);
        throw ReportStop{};
    }

    bool detected(double fraction) const
    {
        // A positive ratio needs the fraction to reach it; with a ratio of 0 the fraction must be
        // strictly above 0, so an event with no alerting steps is then always missed.
        return m_in.requiredRatio > 0 ? fraction >= m_in.requiredRatio : fraction > m_in.requiredRatio;
    }

    // ---- data ----------------------------------------------------------------

    void loadBaselineRuns()
    {
        // One query per baseline run; the rows kept here serve every later phase.
        for (const QString& id : m_in.baselineRuns) {
            BaselineRun run{id, {}};
            Query q(m_db);
            if (!q.exec(QStringLiteral("SELECT TIME_STEP, DETECTION_PROBABILITY, EVENT_STATUS "
                                       "FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=? ORDER BY TIME_STEP"),
                        {id}))
                fail();
            while (q.next()) {
                // A row without a time step has no place in the sweep.
                if (q.isNull(0))
                    throw ReportError{kInvalidNull};
                ResultRow r;
                r.time = secondsOf(q.value(0));
                r.levelNull = q.isNull(1);
                // A null level is stored as 0 and flagged, so the error is raised only where the
                // level is used.
                r.level = r.levelNull ? 0 : q.real(1);
                const bool statusNull = q.isNull(2);
                const QString status = q.text(2);
                // These compare text, so a status of "0.0" is not normal although it is zero.
                r.normal = statusNull || status == QLatin1String("0");
                r.bad = status == QLatin1String("-1");
                r.valid = status == QLatin1String("1");
                // A non-null status that does not parse is only flagged here; collectNormalLevels
                // and userEventPass raise the error.
                if (!statusNull) {
                    const auto number = toNumber(status);
                    r.nonNumeric = !number;
                    r.event = number && *number == 1;
                    r.zero = number && *number == 0;
                }
                run.rows.push_back(r);
            }
            // Errors met while stepping through rows show only after next() returns false.
            if (q.failed())
                fail();
            m_baseline.push_back(std::move(run));
        }
    }

    // ---- normal data ---------------------------------------------------------

    void normalSweep()
    {
        // Only rows of normal status count: each one is a false positive when it alerts at the
        // rounded value and a true negative when it does not.
        qint32 fp = 0, tn = 0;
        for (double t : m_sweep.values) {
            // The swept value is rounded half-even to two decimals before comparing, so float
            // steps such as 0.30000000000000004 compare as 0.3.
            const double r = roundHalfEven(t, 2);
            fp = tn = 0;
            for (const BaselineRun& run : m_baseline) {
                // Empty runs skip the yield.
                if (!run.rows.empty())
                    yieldEvents();
                for (size_t i = 0; i < run.rows.size(); ++i) {
                    const ResultRow& row = run.rows[i];
                    const double level = levelOf(row.levelNull, row.level);
                    if (row.normal)
                        ++(alerts(level, r) ? fp : tn);
                    pace(i);
                }
                testCancel();
            }
            m_rows.add(Row::FalsePositives, QString::number(fp));
            m_progress.step();
            m_rows.add(Row::TrueNegatives, QString::number(tn));
            m_progress.step();
            // With no normal rows the divisor becomes 1, so the row reads 0%; with fp 3 and tn 97
            // it reads 3%.
            const double d = fp + tn == 0 ? 1 : double(fp + tn);
            m_rows.add(Row::PercentFalsePositives, reportNumber(roundHalfEven(100.0 * fp / d, 4)) + QLatin1Char('%'));
            m_progress.step();
            testCancel();
        }
        // Every normal row falls into exactly one of fp and tn, so their sum after the last value
        // is the count of normal rows; it is 0 when nothing was swept.
        m_fig.normalCount = qint64(fp) + tn;
        m_rows.set(Row::NormalCount, QString::number(m_fig.normalCount));
    }

    // Each run is checked as a whole before any level is taken: a non-numeric status throws, and a
    // run with no status-0 row stops the report.
    void collectNormalLevels()
    {
        for (const BaselineRun& run : m_baseline) {
            bool any = false;
            for (const ResultRow& row : run.rows) {
                if (row.nonNumeric)
                    throw ReportError{kTypeMismatch};
                any = any || row.zero;
            }
            // stopWith throws, so later runs are never read.
            if (!any)
                stopWith(kNoBaselineResults, kNoAnalysisResults);
            // Only rows whose status is numerically 0 add their level, and a null level among them
            // throws.
            yieldEvents();
            for (size_t i = 0; i < run.rows.size(); ++i) {
                if (run.rows[i].zero)
                    m_normalLevels << levelOf(run.rows[i].levelNull, run.rows[i].level);
                pace(i);
            }
            testCancel();
        }
    }

    void normalLevelStatistics()
    {
        // HeapSort runs only on a non-empty list.
        const qint32 n = qint32(m_normalLevels.size());
        if (n > 0)
            HeapSort(m_normalLevels);
        levelRows(m_normalLevels,
                  {Row::AvgNormalLevel, Row::MinNormalLevel, Row::Q1NormalLevel, Row::MedNormalLevel,
                   Row::Q3NormalLevel, Row::MaxNormalLevel, Row::StdNormalLevel});
    }

    // Mean, minimum, quartiles, maximum and standard deviation of sorted levels;
    // 0 each for none; a spread of one value is not applicable.
    void levelRows(const QList<double>& sorted, const std::array<Row, 7>& rows)
    {
        // With no levels, all seven rows read 0.
        const qint32 n = qint32(sorted.size());
        if (n == 0) {
            for (Row row : rows)
                m_rows.set(row, QStringLiteral("0"));
            return;
        }
        // Order of the rows parameter: mean, minimum, Q1, median, Q3, maximum, standard deviation.
        m_rows.set(rows[0], reportNumber(*Mean(sorted)));
        m_rows.set(rows[1], reportNumber(sorted.first()));
        for (int q = 1; q <= 3; ++q)
            m_rows.set(rows[1 + q], reportNumber(n == 1 ? sorted.first() : Quartile(m_dialogs, sorted, n, q)));
        m_rows.set(rows[5], reportNumber(sorted.last()));
        // The deviation needs at least two levels.
        m_rows.set(rows[6], n > 1 ? reportNumber(StdDev(m_dialogs, sorted, n)) : QStringLiteral("NA"));
    }

    // ---- alerts --------------------------------------------------------------

    enum Kind { Invalid = 0, Bad = 1, Valid = 2 };

    // invalid, bad and valid count alerts of each kind; badSteps and alertingBadSteps count only
    // in the first scan, and lengths holds the length of each invalid alert.
    struct AlertTotals {
        qint32 invalid = 0, bad = 0, valid = 0, badSteps = 0, alertingBadSteps = 0;
        QList<qint32> lengths;
    };

    // One scan over the rows at the given positions. Returns how many rows it
    // marked that no span covered before.
    qint64 scan(const BaselineRun& run, const std::vector<int>& order, bool first, double r, int runIndex,
                std::vector<quint8>& marks, AlertTotals& totals)
    {
        // One record per alert kind. counter counts the rows walked since the alert opened, and
        // length is counter + 1 at the last alerting row.
        struct Open {
            bool open = false;
            int startPos = 0;
            qint32 counter = 0, length = 0;
        };
        // A new alert opens only when none is open, so at most one record is open at a time.
        std::array<Open, 3> alert;
        qint32 k = 0;
        qint64 marked = 0;
        const auto anyOpen = [&] { return alert[0].open || alert[1].open || alert[2].open; };
        // An opened alert starts with length 1 and counter 0, and the matching total goes up by
        // one.
        const auto openAt = [&](Kind kind, int pos) {
            alert[kind] = {true, pos, 0, 1};
            ++(kind == Invalid ? totals.invalid : kind == Bad ? totals.bad : totals.valid);
        };
        // Closes the one open alert: an invalid one records its length, and markSpan marks its
        // rows with kind + 1 (1 invalid, 2 bad, 3 valid).
        const auto closeOpen = [&] {
            for (int kind = Invalid; kind <= Valid; ++kind) {
                if (!alert[kind].open)
                    continue;
                if (kind == Invalid)
                    totals.lengths << alert[kind].length;
                marked += markSpan(run, order, alert[kind].startPos, alert[kind].length, runIndex, quint8(kind + 1),
                                   marks);
                alert[kind] = {};
                return;
            }
        };

        // Walks positions into order, which lists all rows in the first scan and only the unmarked
        // rows after that.
        for (size_t pos = 0; pos < order.size(); ++pos) {
            const ResultRow& row = run.rows[size_t(order[pos])];
            const double level = levelOf(row.levelNull, row.level);
            // The row's status picks the kind of alert it opens; later alerting rows of any status
            // extend whatever alert is open.
            if (alerts(level, r)) {
                // An alerting row with a status outside 0, -1 and 1 opens nothing but still resets
                // k.
                if (!anyOpen() && row.normal)
                    openAt(Invalid, int(pos));
                if (alert[Invalid].open)
                    alert[Invalid].length = alert[Invalid].counter + 1;
                k = 0;
                if (row.bad) {
                    if (!anyOpen())
                        openAt(Bad, int(pos));
                    if (first)
                        ++totals.alertingBadSteps;
                }
                if (alert[Bad].open)
                    alert[Bad].length = alert[Bad].counter + 1;
                if (row.valid && !anyOpen())
                    openAt(Valid, int(pos));
                if (alert[Valid].open)
                    alert[Valid].length = alert[Valid].counter + 1;
            } else if (++k > m_in.alarmBuffer) {
                closeOpen();
            }
            for (Open& a : alert)
                if (a.open)
                    ++a.counter;
            // Bad-step counts and pacing happen in the first scan only, so the re-scans do not
            // count rows twice.
            if (first) {
                if (row.bad)
                    ++totals.badSteps;
                pace(pos);
            }
        }
        // An alert still open at the last position closes here.
        closeOpen();
        return marked;
    }

    // Marks the rows of the run from the alert's first step to its first step
    // plus the polling interval times its length (by clock); without a polling
    // interval, its rows and the next row scanned.
    qint64 markSpan(const BaselineRun& run, const std::vector<int>& order, int startPos, qint32 length, int runIndex,
                    quint8 code, std::vector<quint8>& marks) const
    {
        // pollingRates is indexed by the baseline run's position in the list.
        if (runIndex >= m_in.pollingRates.size())
            throw ReportError{QStringLiteral("Subscript out of range")};
        const qint64 pollingRate = m_in.pollingRates[runIndex];
        // The span starts at the opening row's time, floored to the minute.
        const qint64 start = minuteOf(run.rows[size_t(order[size_t(startPos)])].time);
        qint64 end;
        if (pollingRate != 0) {
            // The polling rate is scaled by 60 seconds per interval: rate 5, length 3 and start
            // 600 give an end of 600 + 900 = 1500, marking all rows timed 600 to 1500.
            end = start + pollingRate * length * 60;
        } else {
            // Without a rate the span ends at the row scanned length positions after the start,
            // clamped to the last scanned row, so one row past the alert is included.
            const size_t last = std::min(size_t(startPos) + size_t(length), order.size() - 1);
            end = run.rows[size_t(order[last])].time;
        }
        const auto earlier = [](const ResultRow& row, qint64 time) { return row.time < time; };
        // Search over the whole run by time, so rows outside order that fall inside the span are
        // marked as well.
        auto it = std::lower_bound(run.rows.begin(), run.rows.end(), start, earlier);
        qint64 marked = 0;
        for (; it != run.rows.end() && it->time <= end; ++it) {
            quint8& mark = marks[size_t(it - run.rows.begin())];
            // Only rows that were unmarked count; a marked row gets the new code but adds nothing.
            marked += mark == 0;
            mark = code;
        }
        return marked;
    }

    void alertSweep()
    {
        // The count of normal rows set by normalSweep, used as the dividend of the invalid-alert
        // frequency.
        const qint64 normalCount = m_fig.normalCount;
        for (int ti = 0; ti < m_sweep.values.size(); ++ti) {
            const double r = roundHalfEven(m_sweep.values[ti], 2);
            AlertTotals totals;
            // The normal levels, and their checks, are collected once, before the first value.
            if (ti == 0)
                collectNormalLevels();
            for (size_t ri = 0; ri < m_baseline.size(); ++ri) {
                const BaselineRun& run = m_baseline[ri];
                // A baseline run without rows stops the whole report.
                if (run.rows.empty())
                    stopWith(kNoBaselineResults, kNoAnalysisResults);
                yieldEvents();
                // Marks are fresh for each value and each run.
                std::vector<quint8> marks(run.rows.size(), 0);
                std::vector<int> order(run.rows.size());
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = int(i);
                // The first scan covers all rows in time order.
                scan(run, order, true, r, int(ri), marks, totals);
                // Scan the rows no span covers again while alerting rows are
                // among them, until a scan marks nothing new.
                for (;;) {
                    order.clear();
                    bool alerting = false;
                    for (size_t i = 0; i < marks.size(); ++i) {
                        if (marks[i] != 0)
                            continue;
                        order.push_back(int(i));
                        const ResultRow& row = run.rows[i];
                        // Rows with a null level are skipped here rather than raising the error.
                        alerting = alerting || (!row.levelNull && alerts(row.level, r));
                    }
                    if (!alerting)
                        break;
                    yieldEvents();
                    // Each further pass must mark at least one new row, so the unmarked rows
                    // shrink and the loop ends.
                    if (scan(run, order, false, r, int(ri), marks, totals) == 0)
                        break;
                }
                testCancel();
            }
            // j is the number of invalid alerts; the sort runs only when there are some.
            const qint32 j = totals.invalid;
            if (j > 0)
                BubbleSortLong(totals.lengths);
            // Bad steps are counted independently of the value, so the last value's count stands
            // for all of them.
            m_fig.badCount = totals.badSteps;
            m_rows.add(Row::AlertingBadSteps, QString::number(totals.alertingBadSteps));
            m_rows.add(Row::BadAlerts, QString::number(totals.bad));
            // set, not add: this row holds one value rather than one per swept value.
            m_rows.set(Row::BadCount, QString::number(totals.badSteps));
            m_rows.add(Row::ValidAlerts, QString::number(totals.valid));
            m_rows.add(Row::InvalidAlerts, QString::number(j));
            m_progress.step();

            const QString na = QStringLiteral("NA");
            // A single invalid alert is its own quartile.
            const auto length = [&](int q) {
                return j == 1 ? reportNumber(totals.lengths.first())
                              : reportNumber(Quartile(m_dialogs, totals.lengths, j, q));
            };
            double sum = 0;
            for (qint32 l : totals.lengths)
                sum += l;
            // Frequency is normal rows per invalid alert, e.g. 1000 rows over 4 alerts gives 250.
            // The mean length is rounded to four decimals, except that a single alert's length is
            // printed as is; with no invalid alerts every row reads NA.
            const QString values[] = {
                j ? reportNumber(double(normalCount) / double(j)) : na,
                j ? reportNumber(j == 1 ? sum : roundHalfEven(sum / j, 4)) : na,
                j ? QString::number(totals.lengths.first()) : na,
                j ? length(1) : na,
                j ? length(2) : na,
                j ? length(3) : na,
                j ? QString::number(totals.lengths.last()) : na,
            };
            const Row rows[] = {Row::InvalidFrequency, Row::AvgInvalidLength, Row::MinInvalidLength,
                                Row::Q1InvalidLength,  Row::MedInvalidLength, Row::Q3InvalidLength,
                                Row::MaxInvalidLength};
            // values and rows pair up in this order, with one progress step each.
            for (int i = 0; i < 7; ++i) {
                m_rows.add(rows[i], values[i]);
                m_progress.step();
            }
            testCancel();
        }
    }

    // ---- user-identified events ----------------------------------------------

    struct UserEvent {
        // alerting counts the event's alerting steps, length all of its steps, and time the steps
        // before its first alert.
        qint32 alerting = 0, length = 0, time = 0;
        double fraction = 0;
        bool detected = false;
    };

    // An event is a stretch of consecutive rows whose status is numerically 1 within one run;
    // stretches never join across runs.
    void userEventPass()
    {
        QList<double> eventLevels;
        qint32 n = 0, steps = 0;
        for (int ti = 0; ti < m_sweep.values.size(); ++ti) {
            // Results are stored at the value's store index k.
            const int k = m_sweep.index[ti];
            const double r = roundHalfEven(m_sweep.values[ti], 2);
            qint32 d = 0, missed = 0, alertingSteps = 0;
            // n and steps count events and event steps; these do not depend on the value, so the
            // last value's counts are the report's.
            n = steps = 0;
            std::vector<UserEvent> events;
            // Decides an event when it ends. Example: five steps alerting at the 3rd and 4th give
            // time 2 and fraction 0.4, and with a required ratio of 0.5 the event is missed, its
            // time becoming ND and its fraction 0.
            const auto judge = [&](UserEvent& e) {
                if (e.alerting == 0) {
                    e.fraction = 0;
                    e.time = 0;
                } else {
                    e.fraction = double(e.alerting) / double(e.length);
                }
                if (detected(e.fraction)) {
                    ++d;
                    e.detected = true;
                } else {
                    ++missed;
                    e.time = kNotDetected;
                    e.fraction = 0;
                }
            };
            for (const BaselineRun& run : m_baseline) {
                bool previousEvent = false;
                if (!run.rows.empty())
                    yieldEvents();
                for (size_t i = 0; i < run.rows.size(); ++i) {
                    const ResultRow& row = run.rows[i];
                    if (row.nonNumeric)
                        throw ReportError{kTypeMismatch};
                    if (row.event) {
                        ++steps;
                        const double p = levelOf(row.levelNull, row.level);
                        // Event levels are collected during the first value only.
                        if (ti == 0)
                            eventLevels << p;
                        if (!previousEvent) {
                            // The event count is held within the 16-bit signed range.
                            if (n == 32767)
                                throw ReportError{QStringLiteral("Overflow")};
                            ++n;
                            events.emplace_back();
                        }
                        UserEvent& e = events.back();
                        ++e.length;
                        if (alerts(p, r)) {
                            ++alertingSteps;
                            ++e.alerting;
                        } else if (e.alerting == 0) {
                            // Leading non-alerting steps count only until the event's first alert.
                            ++e.time;
                        }
                    } else if (previousEvent) {
                        // The first non-event row after an event closes it.
                        judge(events.back());
                    }
                    pace(i);
                    // previousEvent starts false for each run.
                    previousEvent = row.event;
                }
                // An event still open at the run's last row ends there.
                if (previousEvent)
                    judge(events.back());
                testCancel();
            }

            m_fig.userDetected[k] = d;
            m_rows.add(Row::UserDetected, QString::number(d));
            m_progress.step();
            m_rows.add(Row::UserMissed, QString::number(missed));
            m_progress.step();
            // With no events the percent row reads a plain 0, without a % sign.
            m_rows.add(Row::UserPercent,
                       n < 1 ? QStringLiteral("0")
                             : reportNumber(roundHalfEven(double(d) / n * 100, 4)) + QLatin1Char('%'));
            m_progress.step();
            m_rows.add(Row::UserDetectedSteps, QString::number(alertingSteps));
            m_progress.step();

            QList<qint32> all, found;
            QList<double> fractions, foundFractions;
            for (const UserEvent& e : events) {
                all << e.time;
                fractions << e.fraction;
                if (e.detected) {
                    found << e.time;
                    foundFractions << e.fraction;
                }
            }
            // Missed events carry kNotDetected, so after sorting the first d times are the
            // detected ones, which is what the next line keeps.
            BubbleSortLong(all);
            m_userEvents[k] = n;
            m_userTimes[k] = all;
            m_userDetectedTimes[k] = all.mid(0, d);
            // With at least one detection, the minimum is a detected time and the upper quartiles
            // may reach the sentinel, which timeText shows as ND.
            if (d > 0) {
                BubbleSortLong(found);
                m_rows.add(Row::UserMinTime, sentinelText(all.first()));
                m_progress.step();
                for (int q = 1; q <= 3; ++q) {
                    const Row row = q == 1 ? Row::UserQ1Time : q == 2 ? Row::UserMedTime : Row::UserQ3Time;
                    // A single event is its own quartile.
                    m_rows.add(row, n == 1 ? sentinelText(all.first()) : timeText(Quartile(m_dialogs, all, n, q)));
                }
                m_rows.add(Row::UserMaxTime, sentinelText(all.last()));
                // The mean covers detected events only, so no sentinel enters it.
                m_rows.add(Row::UserAvgTime, reportNumber(*Mean(found)));
                // The fraction quartiles cover every event, missed ones at 0, so the minimum can
                // read 0%.
                HeapSort(fractions);
                // The mean percent uses only detected events.
                m_rows.add(Row::UserAvgPercent, percentText(d == 1 ? foundFractions.first() : *Mean(foundFractions)));
                fractionRows(fractions, {Row::UserMinPercent, Row::UserQ1Percent, Row::UserMedPercent,
                                         Row::UserQ3Percent, Row::UserMaxPercent},
                             false);
            } else {
                // With no detection every time row reads ND and every percent row 0%.
                for (Row row : {Row::UserMinTime, Row::UserQ1Time, Row::UserMedTime, Row::UserQ3Time,
                                Row::UserMaxTime, Row::UserAvgTime})
                    m_rows.add(row, QStringLiteral("ND"));
                for (Row row : {Row::UserAvgPercent, Row::UserMinPercent, Row::UserQ1Percent, Row::UserMedPercent,
                                Row::UserQ3Percent, Row::UserMaxPercent})
                    m_rows.add(row, QStringLiteral("0%"));
            }
            testCancel();
        }
        m_fig.userEventCount = n;
        m_rows.set(Row::UserEventCount, QString::number(n));
        m_rows.set(Row::UserStepCount, QString::number(steps));
        // The levels of user-event steps go through the same statistics as the normal levels.
        if (!eventLevels.isEmpty())
            BubbleSortDouble(eventLevels);
        levelRows(eventLevels, {Row::AvgUserLevel, Row::MinUserLevel, Row::Q1UserLevel, Row::MedUserLevel,
                                Row::Q3UserLevel, Row::MaxUserLevel, Row::StdUserLevel});
    }

    // Minimum, quartiles and maximum of sorted fractions, in percent.
    void fractionRows(const QList<double>& sorted, const std::array<Row, 5>& rows, bool stepEach)
    {
        const qint32 n = qint32(sorted.size());
        // A single fraction is its own quartile.
        const auto quartile = [&](int q) { return n == 1 ? sorted.first() : Quartile(m_dialogs, sorted, n, q); };
        // The list must be non-empty; both callers reach this only with at least one detection,
        // and so with at least one fraction.
        const double values[] = {sorted.first(), quartile(1), quartile(2), quartile(3), sorted.last()};
        for (int i = 0; i < 5; ++i) {
            m_rows.add(rows[i], percentText(values[i]));
            // The simulated pass steps the progress here; the user pass does not.
            if (stepEach)
                m_progress.step();
        }
    }

    // ---- simulated events ----------------------------------------------------

    std::vector<EventRun> loadEventRuns()
    {
        std::vector<EventRun> runs;
        // Caches, so that each pattern's step count and each batch's baseline run are queried only
        // once.
        QHash<QString, qint64> profileSteps;   // per profile
        QHash<QString, QString> baselineRuns;  // per batch
        for (const QString& id : m_in.eventRuns) {
            EventRun run{id, false, {}};
            Query q(m_db);
            if (!q.exec(QStringLiteral("SELECT R.EVENT_START_TIME_STEP, R.PATTERN_ID, B.POLLING_RATE, R.BATCH_ID "
                                       "FROM ANALYSIS_RUNS R JOIN ANALYSIS_BATCHES B ON B.BATCH_ID=R.BATCH_ID "
                                       "WHERE R.RUN_ID=?"),
                        {id}))
                fail();
            // A run with no entry is kept undefined, so positions in runs still match nSim.
            if (!q.next()) {
                if (q.failed())
                    fail();
                runs.push_back(std::move(run));
                continue;
            }
            run.defined = true;
            // A null event start or polling rate ends the report with an error.
            if (q.isNull(0) || q.isNull(2))
                throw ReportError{kInvalidNull};
            const QDateTime eventStart = q.dateTime(0);
            const QString patternId = q.text(1);
            // The polling rate is read from text and must parse as a number.
            const auto pollingRate = toNumber(q.text(2));
            const QString batchId = q.text(3);
            if (!pollingRate)
                throw ReportError{kTypeMismatch};
            // The query is finished before it is reused for the pattern count.
            q.finish();
            if (!profileSteps.contains(patternId)) {
                if (!q.exec(QStringLiteral("SELECT COUNT(STEPS) FROM PATTERNS WHERE PATTERN_ID=?"), {patternId})
                    || !q.next())
                    fail();
                profileSteps.insert(patternId, q.value(0).toLongLong());
                q.finish();
            }
            // The window's first row supplies the run id used to look up the batch's baseline run.
            const QString archivedRunId = readWindow(run, eventStart, profileSteps.value(patternId), *pollingRate);
            if (!run.rows.empty()) {
                // The baseline run is the batch's: found once per batch.
                if (!baselineRuns.contains(batchId))
                    baselineRuns.insert(batchId, GetBaselineID(m_db, m_dialogs, archivedRunId));
                // An empty baseline id leaves every step's baseline empty, and simulatedPass then
                // stops on the first event step.
                readBaselineValues(run, baselineRuns.value(batchId));
            }
            runs.push_back(std::move(run));
        }
        return runs;
    }

    // The run's rows from the event start to the start plus the profile's
    // length in polling intervals; without a polling interval, the profile's
    // length plus one rows from the start.
    // Returns the run id the rows carry.
    QString readWindow(EventRun& run, const QDateTime& eventStart, qint64 steps, double pollingRate)
    {
        const QString select = QStringLiteral(
            "SELECT LOCATION_ID, TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, EVENT_STATUS, RUN_ID, "
            "RELATED_PARAMETER FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=? AND TIME_STEP>=? %1 ORDER BY TIME_STEP");
        Query q(m_db);
        bool ok;
        qint64 limit = -1;
        // With a polling rate the window is timed: 10 steps at rate 5 end 10 * 5 * 60 = 3000
        // seconds after the start, rounded to whole seconds.
        if (pollingRate != 0) {
            const qint64 start = secondsOf(eventStart);
            const qint64 end = start + qint64(std::llround(double(steps) * pollingRate * 60));
            ok = q.exec(select.arg(QStringLiteral("AND TIME_STEP<=?")), {run.id, stepAt(start), stepAt(end)});
        } else {
            // Without a rate the query has no upper bound, and the loop stops after steps + 1
            // rows.
            limit = steps + 1;
            ok = q.exec(select.arg(QString()), {run.id, stepAt(secondsOf(eventStart))});
        }
        if (!ok)
            fail();
        QString archivedRunId;
        // The limit is checked before next(), so no row beyond it is fetched.
        while ((limit < 0 || qint64(run.rows.size()) < limit) && q.next()) {
            WindowRow w;
            w.location = q.text(0);
            w.time = secondsOf(q.value(1));
            const auto indicator = toNumber(q.text(2));
            // The indicator counts only when it parses and equals 1; the event status is read the
            // same way.
            w.indicator = indicator && *indicator == 1;
            w.levelNull = q.isNull(3);
            w.level = w.levelNull ? 0 : q.real(3);
            const auto status = toNumber(q.text(4));
            w.event = status && *status == 1;
            // The run id comes from the first row only.
            if (run.rows.empty())
                archivedRunId = q.text(5);
            w.relatedParameter = q.text(6);
            run.rows.push_back(w);
        }
        if (q.failed())
            fail();
        q.finish();
        return archivedRunId;
    }

    // The baseline run's level at each event step's time (to the minute), from
    // the rows read already when the baseline run is one of the report's.
    void readBaselineValues(EventRun& run, const QString& baselineId)
    {
        // An empty id leaves every baseline unset.
        if (baselineId.isEmpty())
            return;
        // Keys are the baseline rows' own times, and lookups below use each step's time floored to
        // the minute, so a step matches only a baseline row timed exactly on that minute.
        QHash<qint64, std::optional<double>> levels;
        const auto keep = [&](qint64 time, bool isNull, double level) {
            // On a repeated time the first row read is kept.
            if (!levels.contains(time))
                levels.insert(time, isNull ? std::nullopt : std::optional(level));
        };
        // The baseline range spans the window's first to last minute; the window is non-empty here
        // because loadEventRuns calls this only then.
        const qint64 first = minuteOf(run.rows.front().time), last = minuteOf(run.rows.back().time);
        // A baseline run already loaded for the report is searched in memory instead of queried.
        const auto loaded = std::find_if(m_baseline.begin(), m_baseline.end(),
                                         [&](const BaselineRun& b) { return b.id == baselineId; });
        if (loaded != m_baseline.end()) {
            const auto earlier = [](const ResultRow& row, qint64 time) { return row.time < time; };
            // Rows are sorted by time, so the search starts at the first row at or after first.
            for (auto it = std::lower_bound(loaded->rows.begin(), loaded->rows.end(), first, earlier);
                 it != loaded->rows.end() && it->time <= last; ++it)
                keep(it->time, it->levelNull, it->level);
        } else {
            Query q(m_db);
            if (!q.exec(QStringLiteral("SELECT TIME_STEP, DETECTION_PROBABILITY FROM ANALYSIS_RESULTS_ARCHIVE "
                                       "WHERE RUN_ID=? AND TIME_STEP>=? AND TIME_STEP<=? ORDER BY TIME_STEP"),
                        {baselineId, stepAt(first), stepAt(last)}))
                fail();
            while (q.next())
                keep(secondsOf(q.value(0)), q.isNull(1), q.isNull(1) ? 0 : q.real(1));
            if (q.failed())
                fail();
        }
        for (WindowRow& w : run.rows) {
            const auto it = levels.constFind(minuteOf(w.time));
            // A step with no baseline row at its minute keeps an empty baseline.
            if (it == levels.constEnd())
                continue;
            // A matched baseline row with a null level throws.
            if (!*it)
                throw ReportError{kInvalidNull};
            w.baseline = **it;
        }
    }

    // The distinct parameter types of the location's parameters sampled at the
    // step that react to the run's contaminant, upper-cased.
    QStringList reactiveTypes(const EventRun& run, const WindowRow& w)
    {
        Query q(m_db);
        if (!q.exec(QStringLiteral(
                        "SELECT DISTINCT P.PARAMETER_TYPE_ID "
                        "FROM BASELINE_DATA B, ANALYSIS_RUNS R, CONTAMINANTS C, LOCATION_PARAMETERS LP, PARAMETERS P "
                        "WHERE LP.LOCATION_ID=? AND B.TIME_STEP=? AND R.RUN_ID=? AND C.REACTION_FACTOR IS NOT NULL "
                        "AND B.PARAMETER_ID=LP.PARAMETER_ID AND R.CONTAMINANT_ID=C.CONTAMINANT_ID "
                        "AND P.PARAMETER_TYPE_ID=C.PARAMETER_TYPE_ID AND B.PARAMETER_ID=P.PARAMETER_ID"),
                    {w.location, stepAt(minuteOf(w.time)), run.id}))
            fail();
        QStringList types;
        while (q.next()) {
            // Types are upper-cased and kept once each, in the order read.
            const QString type = q.text(0).toUpper();
            if (!types.contains(type))
                types << type;
        }
        if (q.failed())
            fail();
        return types;
    }

    void simulatedPass()
    {
        // The event windows and baselines are read once and reused for every value.
        const std::vector<EventRun> runs = loadEventRuns();
        const qint32 nSim = qint32(runs.size());
        // Trigger data and reactive-type lookups are gathered during the first value only.
        bool collecting = true;
        // Trigger accuracy is collected only when the trigger answer is 6.
        const bool trigger = m_in.triggerAnswer == 6;
        // Net responses do not depend on the value; the list is cleared per value, so the last
        // value's list is the one reported.
        QList<double> net;
        qint32 steps = 0;
        for (int ti = 0; ti < m_sweep.values.size(); ++ti) {
            const int k = m_sweep.index[ti];
            const double t2 = roundHalfEven(m_sweep.values[ti], 2);
            // Per-run slots: undefined runs keep time 0, fraction 0 and not-found.
            QList<qint32> times(nSim, 0);
            QList<double> fractions(nSim, 0);
            QList<bool> found(nSim, false);
            qint32 d = 0, missed = 0, alertingSteps = 0;
            steps = 0;
            net.clear();
            for (int i = 0; i < nSim; ++i) {
                const EventRun& run = runs[size_t(i)];
                yieldEvents();
                if (!run.defined)
                    continue;
                qint32 runSteps = 0, runAlerting = 0, indicators = 0;
                bool firstAlert = false, fetched = false;
                QStringList reactive, named;
                for (size_t r = 0; r < run.rows.size(); ++r) {
                    const WindowRow& w = run.rows[r];
                    const double p = levelOf(w.levelNull, w.level);
                    if (w.event) {
                        ++runSteps;
                        ++steps;
                        // An event step without a baseline level stops the report.
                        if (!w.baseline)
                            stopWith(kNoBaselineResults, kNoAnalysisResults);
                        const double b = *w.baseline;
                        net << p - b;
                        if (w.indicator)
                            ++indicators;
                        if (collecting && trigger) {
                            if (!fetched) {
                                // Reactive types are looked up once per run, at its first event
                                // step.
                                reactive = reactiveTypes(run, w);
                                fetched = true;
                            }
                            // Related parameters are comma-separated and each name is kept once;
                            // they are not upper-cased, so the comparison with the types is exact
                            // text.
                            if (!w.relatedParameter.isEmpty())
                                for (const QString& item : w.relatedParameter.split(QLatin1Char(',')))
                                    if (!named.contains(item))
                                        named << item;
                        }
                        // A step alerts only if both the raw level and the level net of multiplier
                        // times baseline alert. At 0.5 with p 0.8, b 0.4 and multiplier 1, the net
                        // 0.4 fails, so the step does not alert.
                        if (alerts(p, t2) && alerts(p - m_in.multiplier * b, t2)) {
                            firstAlert = true;
                            ++runAlerting;
                            ++alertingSteps;
                        } else if (!firstAlert) {
                            // Steps before the run's first alert count as its detection time; once
                            // an alert happens the count stops.
                            ++times[i];
                        }
                    }
                    pace(r);
                }
                // A run with no event steps gets time 0 and counts as neither detected nor missed.
                if (runSteps > 0) {
                    const double fraction = double(runAlerting) / runSteps;
                    if (detected(fraction)) {
                        ++d;
                        found[i] = true;
                        fractions[i] = fraction;
                    } else {
                        ++missed;
                        times[i] = kNotDetected;
                    }
                } else {
                    times[i] = 0;
                }
                const double share = runSteps > 0 ? double(indicators) / runSteps : 0;
                // A run adds to trigger accuracy only if its share of indicator steps exceeds the
                // required ratio and some reactive type exists.
                if (trigger && collecting && share > m_in.requiredRatio && !reactive.isEmpty()) {
                    qint32 matches = 0;
                    for (const QString& item : named)
                        matches += reactive.contains(item);
                    // Adds the share of reactive types that were named: named A, B, C against
                    // reactive A, B gives 2/2; named A against A, B gives 1/2.
                    m_fig.triggerSum += double(matches) / reactive.size();
                    ++m_fig.triggerRuns;
                }
                testCancel();
            }
            simulatedRows(k, d, missed, alertingSteps, times, fractions, found);
            testCancel();
            // After the first value, trigger and reactive data are no longer collected.
            collecting = false;
        }
        m_rows.set(Row::SimEventCount, QString::number(nSim));
        m_rows.set(Row::SimStepCount, QString::number(steps));
        std::sort(net.begin(), net.end());
        const qint32 n = qint32(net.size());
        const Row netRows[] = {Row::AvgNetResponse, Row::MinNetResponse, Row::Q1NetResponse,
                               Row::MedNetResponse, Row::Q3NetResponse,  Row::MaxNetResponse};
        for (int i = 0; i < 6; ++i) {
            double value = 0;
            if (n > 0)
                value = i == 0 ? *Mean(net) : i == 1 ? net.first() : i == 5 ? net.last() : Quartile(m_dialogs, net, n, i - 1);
            m_rows.set(netRows[i], reportNumber(value));
        }
    }

    // times and fractions are taken by value because both are sorted here.
    void simulatedRows(int k, qint32 d, qint32 missed, qint32 alertingSteps, QList<qint32> times,
                       QList<double> fractions, const QList<bool>& found)
    {
        const qint32 nSim = qint32(times.size());
        m_fig.simDetected[k] = d;
        m_rows.add(Row::SimDetected, QString::number(d));
        m_progress.step();
        m_rows.add(Row::SimMissed, QString::number(missed));
        m_progress.step();
        // nSim counts undefined runs as well, and is at least 1 because this pass runs only when
        // there are event runs.
        m_rows.add(Row::SimPercent, reportNumber(roundHalfEven(double(d) / nSim * 100, 4)) + QLatin1Char('%'));
        m_progress.step();
        m_rows.add(Row::SimDetectedSteps, QString::number(alertingSteps));
        m_progress.step();

        QList<qint32> foundTimes;
        QList<double> foundFractions;
        for (int i = 0; i < nSim; ++i) {
            if (found[i]) {
                foundTimes << times[i];
                foundFractions << fractions[i];
            }
        }
        if (d == 0) {
            for (Row row : {Row::SimMinTime, Row::SimQ1Time, Row::SimMedTime, Row::SimQ3Time, Row::SimMaxTime,
                            Row::SimAvgTime})
                m_rows.add(row, QStringLiteral("ND"));
            for (Row row : {Row::SimAvgPercent, Row::SimMinPercent, Row::SimQ1Percent, Row::SimMedPercent,
                            Row::SimQ3Percent, Row::SimMaxPercent})
                m_rows.add(row, QStringLiteral("0%"));
        } else {
            // The time statistics cover every run, with missed runs at the sentinel and runs
            // without steps at 0; the mean covers detected runs only.
            QList<qint32> sorted = times;
            BubbleSortLong(foundTimes);
            BubbleSortLong(sorted);
            const auto step = [&](Row row, const QString& value) {
                m_rows.add(row, value);
                m_progress.step();
            };
            step(Row::SimMinTime, sentinelText(sorted.first()));
            step(Row::SimQ1Time, timeText(Quartile(m_dialogs, sorted, nSim, 1)));
            step(Row::SimMedTime, timeText(Quartile(m_dialogs, sorted, nSim, 2)));
            step(Row::SimQ3Time, timeText(Quartile(m_dialogs, sorted, nSim, 3)));
            step(Row::SimMaxTime, sentinelText(sorted.last()));
            step(Row::SimAvgTime, reportNumber(*Mean(foundTimes)));
            step(Row::SimAvgPercent, percentText(*Mean(foundFractions)));
            // Fraction quartiles cover every run, with missed and undefined ones at 0.
            BubbleSortDouble(fractions);
            fractionRows(fractions, {Row::SimMinPercent, Row::SimQ1Percent, Row::SimMedPercent, Row::SimQ3Percent,
                                     Row::SimMaxPercent},
                         true);
        }

        // Over the user-identified and the simulated events together.
        QList<qint32> all = times + m_userTimes[k];
        // Merged with the user events' sorted times for the same store index.
        BubbleSortLong(all);
        // Sentinels stay in the merged list, so a median that lands above kNdAbove prints as ND.
        m_rows.add(Row::AllMedTime, timeText(Quartile(m_dialogs, all, qint32(all.size()), 2)));
        QList<qint32> detectedTimes;
        // The detected times of both kinds, with any sentinel left out.
        for (qint32 time : m_userDetectedTimes[k] + foundTimes)
            if (time != kNotDetected)
                detectedTimes << time;
        m_rows.add(Row::AllAvgTime,
                   detectedTimes.isEmpty() ? QStringLiteral("ND") : reportNumber(*Mean(detectedTimes)));
    }

    // References to the caller's objects; none is owned here.
    Database& m_db;
    Dialogs& m_dialogs;
    const bool& m_cancel;
    ReportProgress& m_progress;
    const SweepInputs& m_in;
    const Sweep& m_sweep;
    ReportRows& m_rows;

    // Filled in across the phases and returned by value from run().
    ClosingFigures m_fig;
    std::vector<BaselineRun> m_baseline;
    QList<double> m_normalLevels;
    QList<qint32> m_userEvents;
    // All user-event times per store index, sorted, kept for the merge in simulatedRows.
    QList<QList<qint32>> m_userTimes;
    // The detected user-event times per store index: the first d of the sorted times.
    QList<QList<qint32>> m_userDetectedTimes;
};

} // namespace

// A low setpoint alerts at or below the setpoint, any other setpoint at or above it.
bool SetpointCompare(double value, double setpoint, bool lowSetpoint)
{
    return lowSetpoint ? value <= setpoint : value >= setpoint;
}

// The operator text matches the comparison SetpointCompare makes.
QString SetpointOperator(bool lowSetpoint)
{
    return lowSetpoint ? QStringLiteral("<=") : QStringLiteral(">=");
}

Sweep Sweep::of(double minimum, double maximum, double increment)
{
    // A zero increment fails: with equal bounds as Overflow, otherwise as Division by zero.
    if (increment == 0)
        throw ReportFailure(maximum - minimum == 0 ? QStringLiteral("Overflow") : QStringLiteral("Division by zero"));
    // The number of steps must convert through toInt16; when it does not, the sweep fails as
    // Overflow.
    const auto n = toInt16((maximum - minimum) / increment);
    if (!n)
        throw ReportFailure(QStringLiteral("Overflow"));
    // A negative step count, where the bounds and the increment disagree in sign, fails as out of
    // range.
    if (*n < 0)
        throw ReportFailure(QStringLiteral("Subscript out of range"));
    Sweep sweep;
    // One more value than steps: 0 to 1 by 0.25 gives n 4 and count 5.
    sweep.count = *n + 1;
    // A tenth of the increment of slack keeps float drift from dropping the last value: 0 to 1 by
    // 0.25 stops once t passes 1.025.
    const double limit = maximum + increment / 10;
    for (double t = minimum; !(limit < t); t += increment) {
        // Each value's store index is recomputed from its offset and must lie within count.
        const auto index = toInt16((t - minimum) / increment);
        if (!index || *index < 0 || *index >= sweep.count)
            throw ReportFailure(QStringLiteral("Subscript out of range"));
        sweep.values << t;
        sweep.index << *index;
    }
    return sweep;
}

ClosingFigures runMetricPhases(Database& db, Dialogs& dialogs, const bool& cancelFlag, ReportProgress& progress,
                               const SweepInputs& inputs, const Sweep& sweep, ReportRows& rows)
{
    // A fresh Phases runs once; ReportError and ReportStop pass on to the caller.
    return Phases(db, dialogs, cancelFlag, progress, inputs, sweep, rows).run();
}

} // namespace vestra
