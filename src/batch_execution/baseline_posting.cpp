#include "batch_execution/baseline_posting.h"

#include "batch_execution/log_file.h"
#include "batch_execution/sample_time.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"

#include <vector>

namespace vestra {

namespace {

const QString kPostTitle = QStringLiteral("Post Baseline Data");
const QString kFindTitle = QStringLiteral("FindParameterValue");
const QString kBadPollingRateText =
    QStringLiteral("Polling Rate must be a whole number of minutes greater than zero.");
const QString kEventText = QStringLiteral("1");
const QString kBadDataText = QStringLiteral("-1");
const QString kNormalText = QStringLiteral("0");

// The parameters a posting reads: the location's, or with an empty location
// every parameter with readings in the range.
const char* const kLocationParametersSql =
    "SELECT PARAMETER_ID FROM LOCATION_PARAMETERS WHERE LOCATION_ID = ? ORDER BY PARAMETER_ID";
const char* const kAllParametersSql =
    "SELECT DISTINCT PARAMETER_ID FROM BASELINE_DATA WHERE TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY PARAMETER_ID";
// One parameter's readings of the range in time order, straight from its key.
const char* const kParameterRowsSql =
    "SELECT TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM BASELINE_DATA "
    "WHERE PARAMETER_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY TIME_STEP";
// The date-range posting copies in the database.
const char* const kCopyRangeSql =
    "INSERT INTO ANALYSIS_SAMPLES (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS) "
    "SELECT B.PARAMETER_ID, B.TIME_STEP, B.SAMPLE_VALUE, B.SAMPLE_QUALITY, B.EVENT_STATUS "
    "FROM BASELINE_DATA B JOIN LOCATION_PARAMETERS LP ON LP.PARAMETER_ID = B.PARAMETER_ID "
    "WHERE LP.LOCATION_ID = ? AND B.TIME_STEP >= ? AND B.TIME_STEP <= ?";

const char* const kInsertSamplesSql =
    "INSERT INTO ANALYSIS_SAMPLES (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS) VALUES ";
// Rows per INSERT statement: one statement for many rows saves most of the
// cost of a statement per row.
constexpr int kRowsPerInsert = 100;
// The snapshot leaves its ID column empty (the export component numbers it).
const char* const kSnapshotSql =
    "INSERT INTO ANALYSIS_SAMPLE_BASE (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS) "
    "SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM ANALYSIS_SAMPLES";
const char* const kSpreadSql =
    "UPDATE ANALYSIS_SAMPLES SET EVENT_STATUS = ? "
    "WHERE TIME_STEP IN (SELECT TIME_STEP FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS = ?)";

struct Sample {
    int parameter; // index into the parameter list
    SampleSeconds time;
    QString value;
    QString quality;
    QString status;
};

// A posting failure: the database's (or the routine's own) text.
struct Failure {
    QString text;
};

void reportError(AppContext& ctx, const QString& batchId, bool interactive, const QString& text)
{
    ReportRunFailure(ctx, batchId, interactive, kPostTitle, QStringLiteral("Error: ") + text, text,
                     QStringLiteral("Error: ") + text, text);
}

void reportNoData(AppContext& ctx, const QString& batchId, bool interactive)
{
    ReportRunFailure(ctx, batchId, interactive, kPostTitle, kNoSampleDataText, kNoSampleDataText, kNoSampleDataText);
}

bool hasReading(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String("NA");
}

// Every row of a time step at which some row has '1' takes '1'; then every row
// of a step at which some row has '-1' takes '-1', so '-1' wins. The rows given
// are consecutive in time order; rows of one step may be several runs apart
// only when their times differ in the seconds, so the steps are told apart by
// their exact times.
void spreadEventStatus(std::vector<Sample>& rows, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        const SampleSeconds time = rows[i].time;
        bool event = false, bad = false, first = true;
        for (size_t j = begin; j < end; ++j) {
            if (rows[j].time != time)
                continue;
            if (j < i) { // this step was spread already
                first = false;
                break;
            }
            event = event || rows[j].status == kEventText;
            bad = bad || rows[j].status == kBadDataText;
        }
        if (!first || !(event || bad))
            continue;
        for (size_t j = i; j < end; ++j)
            if (rows[j].time == time)
                rows[j].status = bad ? kBadDataText : kEventText;
    }
}

// The start of every posting: the shared connection, with the samples and
// their snapshot emptied. Null after a failure it has reported.
Database* startPosting(AppContext& ctx, const QString& batchId, bool interactive)
{
    if (!ctx.hasConnection()) {
        reportError(ctx, batchId, interactive, kConnectionClosedText);
        return nullptr;
    }
    Database& db = ctx.db();
    if (!emptyTables(db, {QStringLiteral("ANALYSIS_SAMPLES"), QStringLiteral("ANALYSIS_SAMPLE_BASE")})) {
        reportError(ctx, batchId, interactive, db.lastError().text);
        return nullptr;
    }
    return &db;
}

// The grid walk over the readings, resampling them onto the polling grid.
class GridWalk {
public:
    GridWalk(AppContext& ctx, const QString& locationId, const QStringList& parameters, int pollingRate)
        : m_ctx(ctx), m_locationId(locationId), m_step(SampleSeconds(pollingRate) * 60)
    {
        m_entries.reserve(parameters.size());
        for (const QString& parameter : parameters)
            m_entries.push_back({parameter, {}, {}, false, true});
    }

    // Walks one time step of readings (rows with a reading only, in parameter
    // order), taking them over. False when the walk must end: aborted or a
    // look-back failed.
    bool feed(std::vector<Sample>& readings, size_t begin, size_t end)
    {
        if (!m_started) {
            m_started = true;
            m_grid = sampleDate(readings[begin].time).toJulianDay() * kSecondsPerDay;
        }
        const SampleSeconds minute = wholeMinute(readings[begin].time);
        if (m_open && minute != m_grid && !closeStep(true))
            return false;
        // Grid steps without readings before this one.
        while (m_grid < minute) {
            yieldEvents();
            if (m_ctx.batchExecuting && m_ctx.abortFlag) {
                m_aborted = true;
                return false;
            }
            for (int i = 0; i < int(m_entries.size()); ++i)
                if (!emitHeld(i))
                    return false;
            m_grid += m_step;
        }
        if (m_grid == minute) {
            if (!m_open) {
                m_open = true;
                m_stepBegin = m_output.size();
                for (Entry& e : m_entries)
                    e.seen = false;
            }
            for (size_t i = begin; i < end; ++i) {
                Entry& e = m_entries[readings[i].parameter];
                e.value = readings[i].value;
                e.quality = readings[i].quality;
                e.seen = true;
                m_output.push_back(std::move(readings[i]));
            }
        } else {
            // Readings between grid steps only carry their values forward.
            for (size_t i = begin; i < end; ++i) {
                const Sample& row = readings[i];
                Entry& e = m_entries[row.parameter];
                e.value = row.value;
                e.quality = row.quality;
            }
        }
        return true;
    }

    // Ends the walk after the last reading (the grid stops at its last step).
    bool finish() { return !m_open || closeStep(false); }

    bool aborted() const { return m_aborted; }
    std::vector<Sample>& output() { return m_output; }

private:
    struct Entry {
        QString parameter;
        QString value;
        QString quality;
        bool seen;
        bool lookBack;
    };

    // Completes a grid step that had readings: the parameters without one get
    // their held rows.
    bool closeStep(bool advance)
    {
        m_open = false;
        for (int i = 0; i < int(m_entries.size()); ++i)
            if (!m_entries[i].seen && !emitHeld(i))
                return false;
        spreadEventStatus(m_output, m_stepBegin, m_output.size());
        if (advance)
            m_grid += m_step;
        return true;
    }

    bool emitHeld(int i)
    {
        Entry& e = m_entries[i];
        if (e.value.isEmpty() && e.lookBack) {
            e.lookBack = false;
            const auto found = FindParameterValue(m_ctx, m_locationId, e.parameter, sampleDateTime(m_grid));
            if (!found)
                return false;
            e.value = found->value;
            e.quality = found->quality;
        }
        m_output.push_back({i, m_grid, e.value, e.quality, kNormalText});
        return true;
    }

    AppContext& m_ctx;
    const QString& m_locationId;
    const SampleSeconds m_step;
    std::vector<Entry> m_entries;
    std::vector<Sample> m_output;
    SampleSeconds m_grid = 0;
    size_t m_stepBegin = 0;
    bool m_started = false;
    bool m_open = false; // a grid step with readings is being filled
    bool m_aborted = false;
};

// Writes the samples, kRowsPerInsert to a statement. Runs inside the
// caller's transaction.
bool writeSamples(Database& db, const std::vector<Sample>& rows, const QStringList& parameters)
{
    auto statement = [](size_t count) {
        QString sql = QString::fromLatin1(kInsertSamplesSql);
        for (size_t i = 0; i < count; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?)");
        return sql;
    };
    Query full(db);
    if (rows.size() >= size_t(kRowsPerInsert) && !full.prepare(statement(kRowsPerInsert)))
        return false;
    QVariantList values;
    values.reserve(kRowsPerInsert * 5);
    for (size_t begin = 0; begin < rows.size(); begin += kRowsPerInsert) {
        const size_t end = std::min(rows.size(), begin + kRowsPerInsert);
        values.clear();
        for (size_t i = begin; i < end; ++i) {
            const Sample& row = rows[i];
            values << parameters[row.parameter] << sampleBindable(row.time) << row.value << row.quality
                   << row.status;
        }
        if (end - begin == size_t(kRowsPerInsert) ? !full.execPrepared(values)
                                                  : !db.exec(statement(end - begin), values))
            return false;
    }
    return true;
}

// '-1' first: its steps then hold no '1' for the second statement to spread.
bool spreadInDatabase(Database& db)
{
    return db.exec(QString::fromLatin1(kSpreadSql), {kBadDataText, kBadDataText})
        && db.exec(QString::fromLatin1(kSpreadSql), {kEventText, kEventText});
}

bool takeSnapshot(Database& db)
{
    return db.exec(QString::fromLatin1(kSnapshotSql));
}

} // namespace

QString BatchLogPath(const AppContext& ctx, const QString& batchId)
{
    return JoinPath(ctx.programFolder, QStringLiteral("Batch-") + batchId + QStringLiteral(".txt"));
}

void ReportRunFailure(AppContext& ctx, const QString& batchId, bool interactive, const QString& title,
                      const QString& boxText, const QString& statusText, const QString& logText,
                      const QString& plainText)
{
    if (ctx.runFailureSink) {
        ctx.runFailureSink(plainText.isEmpty() ? boxText : plainText);
        return;
    }
    if (interactive) {
        ctx.dialogs.info(boxText, title);
        return;
    }
    ShowSystemMessage(ctx, statusText, QStringLiteral("BAD"));
    WriteLogFile(ctx.dialogs, logText, 3, BatchLogPath(ctx, batchId));
}

std::optional<ParameterValue> FindParameterValue(AppContext& ctx, const QString& locationId,
                                                 const QString& parameterId, const QDateTime& timeStep)
{
    const auto failed = [&](const QString& text) {
        ReportRunFailure(ctx, {}, true, kFindTitle, text, text, text);
        return std::nullopt;
    };
    if (!ctx.hasConnection())
        return failed(kConnectionClosedText);
    Query q(ctx.db());
    const bool ok = q.exec(QStringLiteral("SELECT B.SAMPLE_VALUE, B.SAMPLE_QUALITY "
                                          "FROM BASELINE_DATA B JOIN LOCATION_PARAMETERS LP "
                                          "ON LP.PARAMETER_ID = B.PARAMETER_ID "
                                          "WHERE LP.LOCATION_ID = ? AND B.PARAMETER_ID = ? AND B.TIME_STEP <= ? "
                                          "AND B.SAMPLE_VALUE IS NOT NULL AND B.SAMPLE_VALUE <> '' "
                                          "ORDER BY B.TIME_STEP DESC LIMIT 1"),
                           {locationId, parameterId, timeStep});
    yieldEvents();
    if (!ok)
        return failed(q.lastError().text);
    if (!q.next())
        return ParameterValue{QStringLiteral(" "), QStringLiteral(" ")};
    ParameterValue found{q.text(0).trimmed(), q.text(1).trimmed()};
    q.finish();
    return found;
}

bool PostBaselineDataByInterval(AppContext& ctx, const QString& batchId, const QString& locationId,
                                QDateTime& startDate, QDateTime& endDate, bool interactive, int pollingRate)
{
    if (pollingRate < 1) {
        ReportRunFailure(ctx, batchId, interactive, kPostTitle, kBadPollingRateText, kBadPollingRateText,
                         kBadPollingRateText);
        return false;
    }
    Database* const posting = startPosting(ctx, batchId, interactive);
    if (!posting)
        return false;
    Database& db = *posting;
    auto dbFailed = [&] {
        reportError(ctx, batchId, interactive, db.lastError().text);
        return false;
    };

    const bool byLocation = !locationId.isEmpty();
    const QDateTime from = sampleBindable(sampleSeconds(startDate));
    const QDateTime to = sampleBindable(sampleSeconds(endDate));

    // Every parameter's readings, each read on its own in time order. A row
    // without a reading is kept only for an event status it may spread.
    QStringList parameters;
    std::vector<std::vector<Sample>> perParameter;
    {
        QStringList candidates;
        Query q(db);
        if (!(byLocation ? q.exec(QString::fromLatin1(kLocationParametersSql), {locationId})
                         : q.exec(QString::fromLatin1(kAllParametersSql), {from, to})))
            return dbFailed();
        while (q.next())
            candidates << q.text(0);
        Query rows(db);
        if (!rows.prepare(QString::fromLatin1(kParameterRowsSql)))
            return dbFailed();
        for (const QString& parameter : candidates) {
            if (!rows.execPrepared({parameter, from, to}))
                return dbFailed();
            std::vector<Sample> read;
            while (rows.next()) {
                Sample row{int(parameters.size()), sampleSeconds(rows.value(0)), rows.text(1), rows.text(2),
                           rows.text(3)};
                if (hasReading(row.value) || row.status == kEventText || row.status == kBadDataText)
                    read.push_back(std::move(row));
                else if (read.empty())
                    read.push_back({row.parameter, row.time, {}, {}, {}}); // the parameter has rows
            }
            if (read.empty())
                continue;
            parameters << parameter;
            perParameter.push_back(std::move(read));
        }
    }
    yieldEvents();
    if (parameters.isEmpty()) {
        reportNoData(ctx, batchId, interactive);
        return false;
    }

    // The walk, one time step of all parameters at a time: its event status
    // spreads over all its rows before the rows without a reading are dropped.
    GridWalk walk(ctx, locationId, parameters, pollingRate);
    std::vector<size_t> next(perParameter.size(), 0);
    std::vector<Sample> step;
    for (;;) {
        SampleSeconds time = -1;
        for (size_t p = 0; p < perParameter.size(); ++p)
            if (next[p] < perParameter[p].size() && (time < 0 || perParameter[p][next[p]].time < time))
                time = perParameter[p][next[p]].time;
        if (time < 0)
            break;
        step.clear();
        for (size_t p = 0; p < perParameter.size(); ++p)
            if (next[p] < perParameter[p].size() && perParameter[p][next[p]].time == time)
                step.push_back(std::move(perParameter[p][next[p]++]));
        spreadEventStatus(step, 0, step.size());
        size_t kept = 0;
        for (size_t i = 0; i < step.size(); ++i)
            if (hasReading(step[i].value)) {
                if (i != kept)
                    step[kept] = std::move(step[i]);
                ++kept;
            }
        if (kept && !walk.feed(step, 0, kept))
            return false;
    }
    if (!walk.finish())
        return false;
    std::vector<Sample>& rows = walk.output();
    if (rows.empty()) {
        reportNoData(ctx, batchId, interactive);
        return false;
    }

    Transaction tx(db);
    if (!writeSamples(db, rows, parameters))
        return dbFailed();
    if (byLocation
        && !db.exec(QStringLiteral("UPDATE ANALYSIS_BATCHES SET POLLING_RATE = ? WHERE BATCH_ID = ?"),
                    {QString::number(pollingRate), batchId}))
        return dbFailed();
    if (!takeSnapshot(db) || !tx.commit())
        return dbFailed();

    startDate = sampleDateTime(rows.front().time - rows.front().time % kSecondsPerDay);
    if (byLocation) {
        SampleSeconds last = rows.front().time;
        for (const Sample& row : rows)
            last = std::max(last, row.time);
        endDate = sampleDateTime(wholeMinute(last));
    }
    return true;
}

bool PostBaselineDataByDateRange(AppContext& ctx, const QString& batchId, const QString& locationId,
                                 QDateTime& startDate, QDateTime& endDate, bool interactive)
{
    Database* const posting = startPosting(ctx, batchId, interactive);
    if (!posting)
        return false;
    Database& db = *posting;
    auto dbFailed = [&] {
        reportError(ctx, batchId, interactive, db.lastError().text);
        return false;
    };

    Transaction tx(db);
    if (!db.exec(QString::fromLatin1(kCopyRangeSql),
                 {locationId, sampleBindable(sampleSeconds(startDate)), sampleBindable(sampleSeconds(endDate))}))
        return dbFailed();
    SampleSeconds first = -1, last = -1;
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT MIN(TIME_STEP), MAX(TIME_STEP) FROM ANALYSIS_SAMPLES")))
            return dbFailed();
        if (q.next()) {
            first = sampleSeconds(q.value(0));
            last = sampleSeconds(q.value(1));
        }
    }
    if (first < 0) {
        reportNoData(ctx, batchId, interactive);
        return false;
    }
    const QDateTime firstDay(sampleDate(first), QTime(0, 0), Qt::UTC);
    if (!db.exec(QStringLiteral("UPDATE ANALYSIS_BATCHES SET START_DATE = ?, POLLING_RATE = ? WHERE BATCH_ID = ?"),
                 {firstDay, QStringLiteral("0"), batchId})
        || !spreadInDatabase(db) || !takeSnapshot(db) || !tx.commit())
        return dbFailed();
    yieldEvents();
    startDate = sampleDateTime(wholeMinute(first));
    endDate = sampleDateTime(wholeMinute(last));
    return true;
}

} // namespace vestra
