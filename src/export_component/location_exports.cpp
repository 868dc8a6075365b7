// Per-location files of the working tables (samples, results, both side by
// side), the alert periods of a location and the analysis report over several
// locations.

#include "export_component/component_jobs.h"

#include "foundation/statistics.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/dialect.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace vestra::exportcomponent {

namespace {

// Every line these exports write ends in CR LF, the header lines included.
const QString kCrLf = QStringLiteral("\r\n");
const QString kProcessedText = QStringLiteral(" Timesteps Processed...");

struct Period {
    QDateTime from;
    QDateTime to;
};

// Parses both texts month-first after trimming. If either fails, it reports one failure naming the
// two texts as given and the export stops before any file is written.
std::optional<Period> readPeriod(JobEnv& env, const QString& startDate, const QString& endDate)
{
    const auto from = parseMonthFirst(startDate.trimmed());
    const auto to = parseMonthFirst(endDate.trimmed());
    if (!from || !to) {
        env.fail(QStringLiteral("The period ") + startDate + QStringLiteral(" to ") + endDate
                 + QStringLiteral(" is not made of two dates."));
        return std::nullopt;
    }
    return Period{*from, *to};
}

// The flag picks one of two masks for every time step a file shows: the am/pm form or the 24-hour
// form.
QString stepText(const QDateTime& time, bool twelveHour)
{
    return formatDate(time, twelveHour ? DateMask::DateTimeAmPm : DateMask::DateTime24);
}

QString outputPath(const QString& dirname, const QString& name)
{
    return QDir(dirname).filePath(name);
}

// Returns what WriteTextFile returns, so a successful export's result is the result of its final
// write.
bool writeText(JobEnv& env, const QString& path, const QString& text)
{
    return WriteTextFile(env.m, path, text);
}

// The period and file of a per-location export, after its first progress text.
struct LocationFile {
    Period period;
    QString path;
};
// Checks the period before it sends the progress text, so a bad period gives only the failure
// text. The file name is the location id made file-safe, then the kind (such as "__Samples_"),
// then the file form of the end date, then ".csv".
std::optional<LocationFile> startLocationFile(JobEnv& env, const QString& dirname, const QString& locationId,
                                              const QString& kind, const QString& startDate, const QString& endDate,
                                              const QString& progress)
{
    const auto period = readPeriod(env, startDate, endDate);
    if (!period)
        return std::nullopt;
    env.status(progress, StatusKind::Progress);
    return LocationFile{*period,
                        outputPath(dirname, FileNameSafe(locationId) + kind + fileDate(endDate) + QStringLiteral(".csv"))};
}

// The progress texts of a read of `count` rows, one per hundred, raised once the
// read has ended: a Status handler may let window events run, and a statement
// of theirs on the connection would end a read still open.
void reportSteps(JobEnv& env, qsizetype count)
{
    // Runs only after a read has finished. A count of 250 gives "100 Timesteps Processed..." and
    // "200 Timesteps Processed..."; a count of 99 or fewer gives no text.
    for (qsizetype done = 100; done <= count; done += 100)
        env.status(QString::number(done) + kProcessedText, StatusKind::Progress);
}

// The parameter types in alarm per time step of a location, in written order.
bool readTypesInAlarm(JobEnv& env, const QString& locationId, const Period& period,
                      QMap<QDateTime, QStringList>& types)
{
    // The engine-specific ORDER BY keeps each step's types in the order their rows were written.
    // This query is read to its end and closed before any caller opens its own read.
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, PARAMETER_TYPE_ID FROM PARAMETER_TYPE_RESULTS "
                               "WHERE LOCATION_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY ")
                    + insertionOrderSql(env.db().engine()),
                {locationId, period.from, period.to}))
        return env.fail(env.db().lastError().text);
    // A step with several rows collects all of its type ids in one list under that step's time.
    while (q.next())
        types[q.dateTime(0)] << q.text(1);
    // Ending the loop does not mean the rows ran out, so a read that stopped on an error is
    // checked here.
    if (q.failed())
        return env.fail(env.db().lastError().text);
    return true;
}

} // namespace

// Writes one line for each sample of the location's parameters within the period. Lines are
// ordered by time step, then by parameter.
bool ExportSampleData(JobEnv& env, const QString& dirname, const QString& locationId, const QString& startDate,
                      const QString& endDate, bool twelveHour)
{
    const auto file = startLocationFile(env, dirname, locationId, QStringLiteral("__Samples_"), startDate, endDate,
                                        QStringLiteral("Retrieving Results..."));
    if (!file)
        return false;
    // The period and path point into the optional, which lives until the function returns.
    const Period* period = &file->period;
    const QString& path = file->path;
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT S.PARAMETER_ID, S.TIME_STEP, S.SAMPLE_VALUE, S.SAMPLE_QUALITY "
                               "FROM ANALYSIS_SAMPLES S JOIN LOCATION_PARAMETERS LP ON LP.PARAMETER_ID = S.PARAMETER_ID "
                               "WHERE LP.LOCATION_ID = ? AND S.TIME_STEP >= ? AND S.TIME_STEP <= ? "
                               "ORDER BY S.TIME_STEP, S.PARAMETER_ID"),
                {locationId, period->from, period->to}))
        return env.fail(env.db().lastError().text);
    QString text;
    int count = 0;
    while (q.next()) {
        // The header goes in with the first row. With no rows the file is written empty and the
        // export still returns the write's result.
        if (text.isEmpty())
            text = QStringLiteral("PARAMETER_ID,TIME_STEP,SAMPLE_VALUE,SAMPLE_QUALITY") + kCrLf;
        ++count;
        // Value and quality are trimmed; the parameter id is written as read.
        text += q.text(0) + u',' + stepText(q.dateTime(1), twelveHour) + u',' + q.text(2).trimmed() + u','
                + q.text(3).trimmed() + kCrLf;
    }
    if (q.failed())
        return env.fail(env.db().lastError().text);
    reportSteps(env, count);
    return writeText(env, path, text);
}

// Reads the alarm types fully before the results query opens. That way no second statement runs on
// the connection while the results read is open.
bool ExportResultsData(JobEnv& env, const QString& dirname, const QString& locationId, const QString& startDate,
                       const QString& endDate, bool twelveHour)
{
    const auto file = startLocationFile(env, dirname, locationId, QStringLiteral("__Results_"), startDate, endDate,
                                        QStringLiteral("Retrieving Results..."));
    if (!file)
        return false;
    const Period* period = &file->period;
    const QString& path = file->path;
    QMap<QDateTime, QStringList> types;
    if (!readTypesInAlarm(env, locationId, *period, types))
        return false;
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY "
                               "FROM ANALYSIS_RESULTS WHERE LOCATION_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? "
                               "ORDER BY TIME_STEP"),
                {locationId, period->from, period->to}))
        return env.fail(env.db().lastError().text);
    QString text;
    int count = 0;
    while (q.next()) {
        if (text.isEmpty())
            text = QStringLiteral("TIME_STEP,ANALYSIS_COMMENTS,DETECTION_INDICATOR,DETECTION_PROBABILITY,"
                                  "CONTRIBUTING_PARAMETERS")
                   + kCrLf;
        ++count;
        const QDateTime time = q.dateTime(0);
        // Comments are wrapped in double quotes so that commas in them stay inside one field. A
        // step with no types in alarm ends in an empty last field, because an absent key gives an
        // empty list.
        text += stepText(time, twelveHour) + QStringLiteral(",\"") + q.text(1).trimmed() + QStringLiteral("\",")
                + q.text(2).trimmed() + u',' + q.text(3).trimmed() + u',' + types.value(time).join(u'/') + kCrLf;
    }
    if (q.failed())
        return env.fail(env.db().lastError().text);
    reportSteps(env, count);
    return writeText(env, path, text);
}

// Writes one line for each time step, with one column per parameter, followed by that step's
// result fields. The inner join drops samples at steps that have no result.
bool ExportResultsAndSampleData(JobEnv& env, const QString& dirname, const QString& locationId,
                                const QString& startDate, const QString& endDate, bool twelveHour)
{
    const auto file = startLocationFile(env, dirname, locationId, QStringLiteral("__ResultsAndSamples_"), startDate, endDate,
                                        QStringLiteral("Retrieving Results and Sample Data..."));
    if (!file)
        return false;
    const Period* period = &file->period;
    const QString& path = file->path;
    const QString noResults = QStringLiteral("No results for Location: ") + locationId;
    QMap<QDateTime, QStringList> types;
    if (!readTypesInAlarm(env, locationId, *period, types))
        return false;
    // The samples of the location's parameters at the time steps it has a result for.
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT S.TIME_STEP, S.PARAMETER_ID, S.SAMPLE_VALUE, R.DETECTION_INDICATOR, "
                               "R.DETECTION_PROBABILITY, R.ANALYSIS_COMMENTS "
                               "FROM ANALYSIS_SAMPLES S "
                               "JOIN LOCATION_PARAMETERS LP ON LP.PARAMETER_ID = S.PARAMETER_ID "
                               "JOIN ANALYSIS_RESULTS R ON R.TIME_STEP = S.TIME_STEP AND R.LOCATION_ID = LP.LOCATION_ID "
                               "WHERE LP.LOCATION_ID = ? AND S.TIME_STEP >= ? AND S.TIME_STEP <= ? "
                               "ORDER BY S.TIME_STEP, S.PARAMETER_ID"),
                {locationId, period->from, period->to}))
        return env.fail(env.db().lastError().text);
    // values keeps one step's sample values in the order the rows give them. tail is the step's
    // result part, starting with its leading comma.
    struct Line {
        QDateTime time;
        QStringList values;
        QString tail;
    };
    QList<Line> lines;
    QMap<QString, int> parameters;
    while (q.next()) {
        const QDateTime time = q.dateTime(0);
        // A new line starts whenever the time changes. This works only because the query sorts by
        // time step first.
        if (lines.isEmpty() || lines.last().time != time) {
            QStringList distinct;
            // Type ids are trimmed and de-duplicated, keeping first-seen order. For types " A",
            // "B", "A" the list becomes "A/B".
            for (const QString& type : types.value(time))
                if (!distinct.contains(type.trimmed()))
                    distinct << type.trimmed();
            // The result fields repeat on every row of a step, so the tail is taken only from the
            // step's first row.
            lines.append({time, {}, u',' + q.text(3).trimmed() + u',' + q.text(4).trimmed() + QStringLiteral(",\"")
                                        + q.text(5).trimmed() + QStringLiteral("\",") + distinct.join(u'/')});
        }
        lines.last().values << q.text(2).trimmed();
        // The map serves only as a set: each parameter id appears once in the header, in the map's
        // key order, whatever its value.
        parameters.insert(q.text(1), 0);
    }
    if (q.failed())
        return env.fail(env.db().lastError().text);
    // With no matching rows an empty file is still written, and the export then fails with the
    // no-results text. The write's own result is ignored.
    if (lines.isEmpty()) {
        writeText(env, path, {});
        return env.fail(noResults);
    }
    QString text = QStringLiteral("Time_Step");
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        text += u',' + it.key();
    text += QStringLiteral(",DETECTION_INDICATOR,DETECTION_PROBABILITY,ANALYSIS_COMMENTS,CONTRIBUTING_PARAMETERS")
            + kCrLf;
    // Progress here counts output lines, which are time steps, not rows read.
    reportSteps(env, lines.size());
    for (const Line& line : std::as_const(lines)) {
        text += u'"' + stepText(line.time, twelveHour) + u'"';
        for (const QString& value : line.values)
            text += u',' + value;
        text += line.tail + kCrLf;
    }
    return writeText(env, path, text);
}

// Writes the start and end steps of each alert period for the location. From the header onward,
// every failure still writes the file with what it holds.
bool ExportLocationAlerts(JobEnv& env, const QString& dirname, const QString& locationId, const QString& startDate,
                          const QString& endDate, double threshold, bool twelveHour)
{
    const auto period = readPeriod(env, startDate, endDate);
    if (!period)
        return false;
    const QString path = outputPath(dirname, FileNameSafe(locationId) + QStringLiteral("__Alerts_") + fileDate(endDate)
                                                 + QStringLiteral(".csv"));
    // A threshold of -1 selects indicator mode, where a step alerts when its detection indicator
    // reads "1". Any other value compares the detection probability against the threshold.
    const bool byIndicator = threshold == -1;
    // The buffer is the number of non-alerting steps an alert survives. For example, with a buffer
    // of 2, A N N A forms one alert, and A N N N closes at the third N with its end at the first
    // A.
    const qint16 buffer = env.m.settings.AlarmBuffer;
    QString text = (byIndicator ? QStringLiteral("Analysis by Detection Indicator")
                                : QStringLiteral("Threshold=") + doubleText(threshold))
                   + kCrLf + QStringLiteral("Alert Buffer=") + QString::number(buffer) + kCrLf
                   + QStringLiteral("ALERT_START,ALERT_END") + kCrLf;
    env.status(QStringLiteral("Retrieving Alert Data..."), StatusKind::Progress);
    Query q(env.db());
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY FROM ANALYSIS_RESULTS "
                               "WHERE LOCATION_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY TIME_STEP"),
                {locationId, period->from, period->to})) {
        writeText(env, path, text);
        return env.fail(env.db().lastError().text);
    }
    int count = 0;
    bool open = false;
    int gap = 0;
    QString from, to;
    while (q.next()) {
        ++count;
        // A null probability counts as 0, so it alerts only when the threshold is 0 or below.
        const bool alerting = byIndicator ? q.text(1).trimmed() == QLatin1String("1")
                                          : (q.isNull(2) ? 0.0 : q.real(2)) >= threshold;
        const QString step = stepText(q.dateTime(0), twelveHour);
        if (alerting) {
            // An alert that is already open keeps its start; each alerting step moves its end
            // forward and clears the gap.
            if (!open)
                from = step;
            to = step;
            gap = 0;
            open = true;
        } else if (open && ++gap > buffer) {
            text += from + u',' + to + kCrLf;
            open = false;
        }
    }
    if (q.failed()) {
        writeText(env, path, text);
        return env.fail(env.db().lastError().text);
    }
    // An alert still open when the rows run out is written with its last alerting step as its end.
    if (open)
        text += from + u',' + to + kCrLf;
    reportSteps(env, count);
    // A period with no results still writes the header-only file before it fails.
    if (count == 0) {
        writeText(env, path, text);
        return env.fail(QStringLiteral("No results available for the selected Location and Date Range."));
    }
    return writeText(env, path, text);
}

// Writes a header block, then metric rows with one column per threshold, then probability
// statistics pooled over all the given locations. From the header onward, each failure writes the
// text built so far before it returns.
bool ExportAnalysisReport(JobEnv& env, const QString& dirname, const QStringList& locations,
                          const QString& startDate, const QString& endDate)
{
    const ComponentSettings& s = env.m.settings;
    const QString path = outputPath(dirname, QStringLiteral("Analysis_") + fileDate(endDate) + QStringLiteral(".csv"));
    QString text = kCrLf + QStringLiteral("Locations:,") + locations.join(u',') + kCrLf + QStringLiteral("Start Date:,")
                   + startDate + kCrLf + QStringLiteral("End Date:,") + endDate + kCrLf
                   + QStringLiteral("Threshold Increment,") + doubleText(s.ThresholdIncrement) + kCrLf
                   + QStringLiteral("Threshold Maximum,") + doubleText(s.ThresholdMaximum) + kCrLf
                   + QStringLiteral("Alert Buffer,") + QString::number(s.AlarmBuffer) + kCrLf + kCrLf + kCrLf;
    // Without a positive increment the sweep would never end.
    if (!(s.ThresholdIncrement > 0)) {
        writeText(env, path, text);
        return env.fail(QStringLiteral("Threshold Increment must be greater than 0."));
    }
    QList<double> thresholds;
    // Thresholds step up from 0 by the increment while they stay at or below the maximum. An
    // increment of 0.25 with a maximum of 1 gives 0, 0.25, 0.5, 0.75 and 1.
    for (double t = 0; t <= s.ThresholdMaximum; t += s.ThresholdIncrement)
        thresholds << t;
    text += QStringLiteral("Threshold");
    for (double t : thresholds)
        text += u',' + doubleText(t);
    text += kCrLf;
    // The count shown in progress texts is computed from the increment alone. An increment of 0.25
    // gives 1/0.25 + 1 = 5, which matches the thresholds for a maximum of 1.
    const QString total = QString::number(*toInt16(roundHalfEven(1.0 / s.ThresholdIncrement + 1)));
    if (locations.isEmpty()) {
        writeText(env, path, text);
        return env.fail(QStringLiteral("No Locations Defined."));
    }
    const auto start = parseMonthFirst(startDate.trimmed());
    const auto end = parseMonthFirst(endDate.trimmed());
    if (!start || !end) {
        writeText(env, path, text);
        return env.fail(QStringLiteral("The period ") + startDate + QStringLiteral(" to ") + endDate
                        + QStringLiteral(" is not made of two dates."));
    }
    // Each location's probabilities, rounded to 2 decimals, in time order.
    QList<QList<double>> series;
    for (const QString& location : locations) {
        Query q(env.db());
        // Only the dates of the two texts are used; the end runs to 23:59 of its day.
        if (!q.exec(QStringLiteral("SELECT DETECTION_PROBABILITY FROM ANALYSIS_RESULTS "
                                   "WHERE LOCATION_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY TIME_STEP"),
                    {location, wallClockTime(start->date()), wallClockTime(end->date(), QTime(23, 59))})) {
            writeText(env, path, text);
            return env.fail(env.db().lastError().text);
        }
        QList<double> values;
        while (q.next()) {
            // A single null probability at any location fails the whole report.
            if (q.isNull(0)) {
                writeText(env, path, text);
                return env.fail(QStringLiteral("A detection probability of ") + location + QStringLiteral(" is empty."));
            }
            // Rounding here, and of each threshold below, is half-even to 2 decimals, so the
            // comparison works on equal precision.
            values << roundHalfEven(q.real(0), 2);
        }
        if (q.failed()) {
            writeText(env, path, text);
            return env.fail(env.db().lastError().text);
        }
        series << values;
    }

    // There are thirteen metric rows, indexed as in the labels below, and each gains one value per
    // threshold.
    QList<QStringList> rows(13);
    const auto add = [&](int row, const QString& value) { rows[row] << value; };
    env.status(QStringLiteral("0 of ") + total + QStringLiteral(" Thresholds Reported (Metrics 1-5)..."),
               StatusKind::Progress);
    // At each threshold, each pooled probability at or above it counts as a false positive and
    // each one below it as a true negative. For n = 200 and fp = 50, row 3 is 0.25 and row 4 is 4.
    // A zero fp gives row 4 the text "0".
    for (qsizetype k = 0; k < thresholds.size(); ++k) {
        const double t = roundHalfEven(thresholds[k], 2);
        int fp = 0, tn = 0;
        for (const auto& values : std::as_const(series))
            for (double p : values)
                (p >= t ? fp : tn)++;
        const int n = fp + tn;
        add(0, QString::number(n));
        add(1, QString::number(fp));
        add(2, QString::number(tn));
        add(3, doubleText(roundHalfEven(double(fp) / (n == 0 ? 1 : n), 4)));
        add(4, fp == 0 ? QStringLiteral("0") : doubleText(roundHalfEven(double(n) / fp, 4)));
        env.status(QString::number(k + 1) + QStringLiteral(" of ") + total
                       + QStringLiteral(" Thresholds Reported (Metrics 1-5)..."),
                   StatusKind::Progress);
    }
    // n is the same at every threshold because it counts all pooled probabilities. With no
    // thresholds, rows[0] is empty and the count falls back to 0.
    const int steps = rows[0].isEmpty() ? 0 : rows[0].last().toInt();
    env.status(QStringLiteral("0 of ") + total + QStringLiteral(" Thresholds Reported (Metrics 6-12)..."),
               StatusKind::Progress);
    // Measures alert lengths at each threshold. An alert starts at a step at or above the
    // threshold, and the steps below it add only to the gap. With AlarmBuffer 2, the steps A A N A
    // N N A give lengths 3 and 1.
    for (qsizetype k = 0; k < thresholds.size(); ++k) {
        const double t = roundHalfEven(thresholds[k], 2);
        QList<double> lengths;
        for (const auto& values : std::as_const(series)) {
            bool open = false;
            int length = 0, gap = 0;
            for (double p : values) {
                if (p >= t) {
                    if (!open)
                        lengths << 0;
                    // A gap of AlarmBuffer steps or more splits the alert; an
                    // alert of no step is never stored.
                    if (gap >= s.AlarmBuffer && length > 0) {
                        lengths.last() = length;
                        lengths << 0;
                        length = 0;
                    }
                    gap = 0;
                    ++length;
                    open = true;
                } else if (open) {
                    ++gap;
                }
            }
            // The last alert of each location is stored at its length when that location's values
            // end.
            if (open)
                lengths.last() = length;
        }
        // After sorting, the first and last entries are the minimum and maximum lengths.
        std::sort(lengths.begin(), lengths.end());
        const qint32 m = qint32(lengths.size());
        // Quartile is called only for two or more lengths. No alert gives 0, and a single alert
        // gives its own length.
        const auto quartile = [&](int q) {
            return m == 0 ? 0.0 : m == 1 ? lengths[0] : Quartile(env.m.dialogs, lengths, m, q, QuartileVariant::ExportComponent);
        };
        add(5, QString::number(m));
        // This ratio of time steps to alerts is written unrounded. "NA" stands where no alert
        // exists.
        add(6, m == 0 ? QStringLiteral("NA") : doubleText(double(steps) / m));
        add(7, m == 0 ? QStringLiteral("0") : doubleText(roundHalfEven(*Mean(lengths), 4)));
        add(8, m == 0 ? QStringLiteral("0") : doubleText(lengths.first()));
        add(9, doubleText(quartile(1)));
        add(10, doubleText(quartile(2)));
        add(11, doubleText(quartile(3)));
        add(12, m == 0 ? QStringLiteral("0") : doubleText(lengths.last()));
        env.status(QString::number(k + 1) + QStringLiteral(" of ") + total
                       + QStringLiteral(" Thresholds Reported (Metrics 6-12)..."),
                   StatusKind::Progress);
    }
    // The label order must match the row indices filled above.
    static const char* const labels[] = {
        "Number of Time Steps", "Number of False Positives", "Number of True Negatives", "1-Specificity",
        "False Positive Frequency", "Number of Invalid Alerts", "Invalid Alert Frequency",
        "Average Invalid Alert Length", "Minimum Invalid Alert Length", "First Quartile Invalid Alert Length",
        "Median Invalid Alert Length", "Third Quartile Invalid Alert Length", "Maximum Invalid Alert Length"};
    for (int r = 0; r < 13; ++r)
        text += QLatin1String(labels[r]) + u',' + rows[r].join(u',') + kCrLf;
    text += kCrLf;

    // All locations' probabilities are pooled and sorted, so the first and last entries are the
    // minimum and maximum.
    QList<double> all;
    for (const auto& values : std::as_const(series))
        all += values;
    std::sort(all.begin(), all.end());
    const qint32 c = qint32(all.size());
    const auto quartile = [&](int q) {
        return c == 0 ? 0.0 : c == 1 ? all[0] : Quartile(env.m.dialogs, all, c, q, QuartileVariant::ExportComponent);
    };
    // One probability alone has no spread: 0.
    const double deviation = c >= 2 ? StdDev(env.m.dialogs, all, c) : 0.0;
    // With no probabilities at all, every statistic is written as 0.
    const std::pair<const char*, double> probabilityRows[] = {
        {"Minimum Detection Probability", c == 0 ? 0.0 : all.first()},
        {"First Quartile Detection Probability", quartile(1)},
        {"Median Detection Probability", quartile(2)},
        {"Third Quartile Detection Probability", quartile(3)},
        {"Maximum Detection Probability", c == 0 ? 0.0 : all.last()},
        {"Standard Deviation Detection Probability", deviation},
    };
    for (const auto& [label, value] : probabilityRows)
        text += QLatin1String(label) + u',' + doubleText(value) + kCrLf;
    text += kCrLf + kCrLf;
    return writeText(env, path, text);
}

} // namespace vestra::exportcomponent
