#include "batch_execution/baseline_posting.h"

#include "batch_execution/log_file.h"
#include "batch_execution/sample_time.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/row_stream.h"
#include "platform/table_emptying.h"

#include <QScopeGuard>
#include <memory>
#include <optional>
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
// One parameter's readings of the range in time order, straight from its key,
// a page at a time: the first page, then each one after the last time read.
const char* const kFirstPageSql =
    "SELECT TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM BASELINE_DATA "
    "WHERE PARAMETER_ID = ? AND TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY TIME_STEP LIMIT ?";
const char* const kNextPageSql =
    "SELECT TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM BASELINE_DATA "
    "WHERE PARAMETER_ID = ? AND TIME_STEP > ? AND TIME_STEP <= ? ORDER BY TIME_STEP LIMIT ?";
constexpr int kRowsPerPage = 2048;
// The date-range posting copies in the database.
const char* const kCopyRangeSql =
    "INSERT INTO ANALYSIS_SAMPLES (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS) "
    "SELECT B.PARAMETER_ID, B.TIME_STEP, B.SAMPLE_VALUE, B.SAMPLE_QUALITY, B.EVENT_STATUS "
    "FROM BASELINE_DATA B JOIN LOCATION_PARAMETERS LP ON LP.PARAMETER_ID = B.PARAMETER_ID "
    "WHERE LP.LOCATION_ID = ? AND B.TIME_STEP >= ? AND B.TIME_STEP <= ?";

const char* const kInsertSamplesSql =
    "INSERT INTO %1 (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS) VALUES ";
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

// How one posting reports its failures.
struct PostingReport {
    AppContext& ctx;
    const QString& batchId;
    bool interactive;
    const SampleRoutineOptions& options;

    bool fail(const QString& text) const
    {
        ReportRunFailure(ctx, batchId, interactive, kPostTitle, text, text, text, options.failureText);
        return false;
    }
    bool error(const QString& text) const
    {
        ReportRunFailure(ctx, batchId, interactive, kPostTitle, QStringLiteral("Error: ") + text, text,
                         QStringLiteral("Error: ") + text, options.failureText);
        return false;
    }
    bool noData() const { return fail(kNoSampleDataText); }
    // Window events run between the steps of a posting, unless it runs quietly.
    void yield() const
    {
        if (!options.failureText)
            yieldEvents();
    }
    void yieldIfDue() const
    {
        if (!options.failureText)
            yieldEventsIfDue();
    }
    // Abort Processing was pressed while a batch executes.
    bool aborted() const { return ctx.batchExecuting && ctx.abortFlag && !options.failureText; }
};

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

// A year's posting is millions of rows: they go a part at a time with window
// events between the parts. An Abort pressed meanwhile is heeded once both
// tables are empty, so that it never leaves part of the previous posting.
bool emptySampleTables(Database& db, const PostingReport& report)
{
    return emptyTablesInParts(db, {QStringLiteral("ANALYSIS_SAMPLES"), QStringLiteral("ANALYSIS_SAMPLE_BASE")},
                              [&report] { report.yieldIfDue(); });
}

// The start of every posting: the shared connection, with the samples and
// their snapshot emptied. Null after a failure it has reported.
Database* startPosting(const PostingReport& report)
{
    if (!report.ctx.hasConnection()) {
        report.error(kConnectionClosedText);
        return nullptr;
    }
    Database& db = report.ctx.db();
    if (!emptySampleTables(db, report)) {
        report.error(db.lastError().text);
        return nullptr;
    }
    return &db;
}

// The grid walk over the readings, resampling them onto the polling grid.
class GridWalk {
public:
    GridWalk(const PostingReport& report, const QString& locationId, const QStringList& parameters, int pollingRate)
        : m_report(report), m_ctx(report.ctx), m_locationId(locationId), m_step(SampleSeconds(pollingRate) * 60)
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
            m_report.yieldIfDue();
            if (m_report.aborted())
                return false;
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

    // The rows of the steps already complete, which no later reading changes.
    std::vector<Sample>& output() { return m_output; }
    size_t finishedRows() const { return m_open ? m_stepBegin : m_output.size(); }
    void dropFinished(size_t count)
    {
        m_output.erase(m_output.begin(), m_output.begin() + std::ptrdiff_t(count));
        m_stepBegin = m_open ? m_stepBegin - count : 0;
    }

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
            const auto found = FindParameterValue(m_ctx, m_locationId, e.parameter, sampleDateTime(m_grid),
                                                  m_report.options.failureText);
            if (!found)
                return false;
            e.value = found->value;
            e.quality = found->quality;
        }
        m_output.push_back({i, m_grid, e.value, e.quality, kNormalText});
        return true;
    }

    const PostingReport& m_report;
    AppContext& m_ctx;
    const QString& m_locationId;
    const SampleSeconds m_step;
    std::vector<Entry> m_entries;
    std::vector<Sample> m_output;
    SampleSeconds m_grid = 0;
    size_t m_stepBegin = 0;
    bool m_started = false;
    bool m_open = false; // a grid step with readings is being filled
};

// Writes the posted samples as the walk completes them into ANALYSIS_SAMPLES
// and its snapshot ANALYSIS_SAMPLE_BASE, each batch of rows in a transaction of
// its own: on SQLite a writing transaction holds the whole database, so another
// session's write waits for one batch at most, not for the posting. On SQLite
// one prepared row statement per table, on a server kRowsPerInsert rows to a
// statement, which saves most of the cost of a statement per row there.
class SampleWriter {
public:
    SampleWriter(Database& db, const QStringList& parameters)
        : m_db(db), m_parameters(parameters), m_samples(db, "ANALYSIS_SAMPLES"), m_snapshot(db, "ANALYSIS_SAMPLE_BASE")
    {
    }

    bool write(const std::vector<Sample>& rows, size_t count)
    {
        if (!count)
            return true;
        if (!m_written) {
            m_first = rows.front().time;
            m_last = m_first;
        }
        for (size_t i = 0; i < count; ++i)
            m_last = std::max(m_last, rows[i].time);
        m_written += count;
        Transaction tx(m_db);
        if (!tx.isOpen())
            return false;
        for (Table* table : {&m_samples, &m_snapshot})
            if (!(m_db.engine() == Engine::SQLite ? writeRows(*table, rows, count)
                                                   : writeStatements(*table, rows, count)))
                return false;
        return tx.commit();
    }

    size_t written() const { return m_written; }
    SampleSeconds first() const { return m_first; }
    SampleSeconds last() const { return m_last; }

private:
    struct Table {
        Table(Database& db, const char* name)
            : insertSql(QString::fromLatin1(kInsertSamplesSql).arg(QLatin1String(name))), row(db), full(db)
        {
        }
        const QString insertSql;
        RowStream row;
        Query full;
        bool prepared = false;
    };

    // The rows of a time step share one time: its stored form (what binding
    // the date-time would give) is made once.
    const QString& timeText(SampleSeconds time)
    {
        if (time != m_time) {
            m_time = time;
            m_timeText = storedDateTimeText(sampleBindable(time));
        }
        return m_timeText;
    }

    bool writeRows(Table& table, const std::vector<Sample>& rows, size_t count)
    {
        if (!table.prepared) {
            table.prepared = true;
            if (!table.row.prepare(table.insertSql + QStringLiteral("(?, ?, ?, ?, ?)")))
                return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const Sample& row = rows[i];
            if (!table.row.exec(
                    {m_parameters[row.parameter], timeText(row.time), row.value, row.quality, row.status}))
                return false;
        }
        return true;
    }

    bool writeStatements(Table& table, const std::vector<Sample>& rows, size_t count)
    {
        auto statement = [&table](size_t n) {
            QString sql = table.insertSql;
            for (size_t i = 0; i < n; ++i)
                sql += i ? QStringLiteral(", (?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?)");
            return sql;
        };
        QVariantList values;
        values.reserve(kRowsPerInsert * 5);
        for (size_t begin = 0; begin < count; begin += kRowsPerInsert) {
            const size_t end = std::min(count, begin + kRowsPerInsert);
            values.clear();
            for (size_t i = begin; i < end; ++i) {
                const Sample& row = rows[i];
                values << m_parameters[row.parameter] << timeText(row.time) << row.value << row.quality
                       << row.status;
            }
            if (end - begin == size_t(kRowsPerInsert)) {
                if (!table.prepared) {
                    table.prepared = true;
                    if (!table.full.prepare(statement(kRowsPerInsert)))
                        return false;
                }
                if (!table.full.execPrepared(values))
                    return false;
            } else if (!m_db.exec(statement(end - begin), values)) {
                return false;
            }
        }
        return true;
    }

    Database& m_db;
    const QStringList& m_parameters;
    Table m_samples;
    Table m_snapshot;
    SampleSeconds m_time = -1;
    QString m_timeText;
    size_t m_written = 0;
    SampleSeconds m_first = -1;
    SampleSeconds m_last = -1;
};

// The readings of one parameter in time order: the rows with a reading, and
// the rows without one that carry an event status to spread. They are read a
// page at a time, each page whole, so that memory stays the same whatever the
// range on both engines, and no read stays open while the walk writes (a
// server connection runs one statement at a time).
class ParameterReadings {
public:
    ParameterReadings(Database& db, const QString& parameter, const QDateTime& to)
        : m_stream(db), m_parameter(parameter), m_to(to)
    {
    }

    // Reads the first page and moves to the first row kept; false on failure.
    bool open(const QDateTime& from)
    {
        return m_stream.prepare(QString::fromLatin1(kFirstPageSql)) && readPage(from) && advance();
    }

    // Whether the parameter has rows in the range, kept or not.
    bool any() const { return m_any; }
    void setIndex(int index) { m_index = index; }
    const std::optional<Sample>& head() const { return m_head; }

    // Hands out the row at the head and moves on; false on failure.
    bool take(std::vector<Sample>& into)
    {
        m_head->parameter = m_index;
        into.push_back(std::move(*m_head));
        return advance();
    }

private:
    bool readPage(const QDateTime& after)
    {
        m_rows.clear();
        m_next = 0;
        if (!m_stream.exec({m_parameter, after, m_to, kRowsPerPage}))
            return false;
        int read = 0;
        while (m_stream.next()) {
            ++read;
            m_any = true;
            Sample row{m_index, sampleSeconds(QVariant(m_stream.text(0))), m_stream.text(1), m_stream.text(2),
                       m_stream.text(3)};
            m_lastTime = row.time;
            if (hasReading(row.value) || row.status == kEventText || row.status == kBadDataText)
                m_rows.push_back(std::move(row));
        }
        if (m_stream.failed())
            return false;
        m_stream.finish();
        m_more = read == kRowsPerPage;
        return true;
    }

    bool advance()
    {
        m_head.reset();
        while (m_next == m_rows.size()) {
            if (!m_more)
                return true;
            if (!m_nextPages) {
                m_nextPages = true;
                if (!m_stream.prepare(QString::fromLatin1(kNextPageSql)))
                    return false;
            }
            if (!readPage(sampleBindable(m_lastTime)))
                return false;
        }
        m_head = std::move(m_rows[m_next++]);
        return true;
    }

    RowStream m_stream;
    const QString m_parameter;
    const QDateTime m_to;
    bool m_any = false;
    bool m_more = false;
    bool m_nextPages = false; // the statement for the pages after the first is prepared
    SampleSeconds m_lastTime = -1;
    int m_index = 0;
    std::optional<Sample> m_head;
    std::vector<Sample> m_rows; // the page being walked
    size_t m_next = 0;
};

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

bool isSampleTable(const QString& name)
{
    return name == QLatin1String("ANALYSIS_SAMPLES") || name == QLatin1String("ANALYSIS_SAMPLE_BASE");
}

QString BatchLogPath(const AppContext& ctx, const QString& batchId)
{
    return BatchLogPath(ctx.programFolder, batchId);
}

void ReportRunFailure(AppContext& ctx, const QString& batchId, bool interactive, const QString& title,
                      const QString& boxText, const QString& statusText, const QString& logText,
                      QString* failureText)
{
    if (failureText) {
        *failureText = boxText;
        return;
    }
    if (ctx.runFailureSink) {
        ctx.runFailureSink(boxText);
        return;
    }
    if (interactive) {
        ShowRunFailureBox(ctx, boxText, title, statusText);
        return;
    }
    ShowSystemMessage(ctx, statusText, QStringLiteral("BAD"));
    WriteLogFile(ctx.dialogs, logText, 3, BatchLogPath(ctx, batchId));
}

std::optional<ParameterValue> FindParameterValue(AppContext& ctx, const QString& locationId,
                                                 const QString& parameterId, const QDateTime& timeStep,
                                                 QString* failureText)
{
    auto failed = [&](const QString& text) -> std::optional<ParameterValue> {
        if (failureText)
            *failureText = text;
        else if (ctx.runFailureSink)
            ctx.runFailureSink(text);
        else
            ShowRunFailureBox(ctx, text, kFindTitle);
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
    // The row is taken before window events run: no result stays open across them.
    std::optional<ParameterValue> found;
    if (ok && q.next())
        found = ParameterValue{q.text(0).trimmed(), q.text(1).trimmed()};
    const QString error = ok && !q.failed() ? QString() : q.lastError().text;
    q.finish();
    yieldEvents();
    if (!error.isNull())
        return failed(error);
    return found.value_or(ParameterValue{QStringLiteral(" "), QStringLiteral(" ")});
}

bool PostBaselineDataByInterval(AppContext& ctx, const QString& batchId, const QString& locationId,
                                QDateTime& startDate, QDateTime& endDate, bool interactive, int pollingRate,
                                const SampleRoutineOptions& options)
{
    const PostingReport report{ctx, batchId, interactive, options};
    if (pollingRate < 1)
        return report.fail(kBadPollingRateText);
    Database* const posting = startPosting(report);
    if (!posting)
        return false;
    Database& db = *posting;
    auto dbFailed = [&] { return report.error(db.lastError().text); };

    const bool byLocation = !locationId.isEmpty();
    const QDateTime from = sampleBindable(sampleSeconds(startDate));
    const QDateTime to = sampleBindable(sampleSeconds(endDate));

    // The samples are committed as the walk writes them; a posting that fails
    // or is aborted empties both tables again.
    bool posted = false;
    const auto emptyUnlessPosted = qScopeGuard([&] {
        if (!posted)
            emptySampleTables(db, report);
    });
    // Every parameter's readings, each read on its own in time order; a
    // parameter without rows in the range takes no part.
    QStringList parameters;
    std::vector<std::unique_ptr<ParameterReadings>> readings;
    {
        QStringList candidates;
        Query q(db);
        if (!(byLocation ? q.exec(QString::fromLatin1(kLocationParametersSql), {locationId})
                         : q.exec(QString::fromLatin1(kAllParametersSql), {from, to})))
            return dbFailed();
        while (q.next())
            candidates << q.text(0);
        if (q.failed())
            return dbFailed();
        for (const QString& parameter : candidates) {
            auto read = std::make_unique<ParameterReadings>(db, parameter, to);
            if (!read->open(from))
                return dbFailed();
            if (!read->any())
                continue;
            read->setIndex(int(parameters.size()));
            parameters << parameter;
            readings.push_back(std::move(read));
        }
    }
    report.yield();
    if (parameters.isEmpty()) {
        return report.noData();
    }

    // The walk, one time step of all parameters at a time: its event status
    // spreads over all its rows before the rows without a reading are dropped.
    // The rows of the steps it completes are written as it goes, so that
    // memory stays the same whatever the range.
    SampleWriter writer(db, parameters);
    GridWalk walk(report, locationId, parameters, pollingRate);
    // Whole statements of rows while the walk goes on (a server takes
    // kRowsPerInsert rows to one), the rest at the end.
    const auto writeFinished = [&](bool last) {
        size_t count = walk.finishedRows();
        if (!last) {
            if (count < options.rowsPerWrite)
                return true;
            count -= count % kRowsPerInsert;
        }
        if (!writer.write(walk.output(), count))
            return false;
        walk.dropFinished(count);
        return true;
    };
    std::vector<Sample> step;
    for (;;) {
        // Dense readings have no grid step without readings to yield at.
        report.yieldIfDue();
        if (report.aborted())
            return false;
        SampleSeconds time = -1;
        for (const auto& read : readings)
            if (read->head() && (time < 0 || read->head()->time < time))
                time = read->head()->time;
        if (time < 0)
            break;
        step.clear();
        for (const auto& read : readings)
            if (read->head() && read->head()->time == time && !read->take(step))
                return dbFailed();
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
        if (!writeFinished(false))
            return dbFailed();
    }
    readings.clear();
    if (!walk.finish())
        return false;
    if (!writeFinished(true))
        return dbFailed();
    if (!writer.written()) {
        return report.noData();
    }
    if (byLocation
        && !db.exec(QStringLiteral("UPDATE ANALYSIS_BATCHES SET POLLING_RATE = ? WHERE BATCH_ID = ?"),
                    {QString::number(pollingRate), batchId}))
        return dbFailed();
    posted = true;

    startDate = sampleDateTime(writer.first() - writer.first() % kSecondsPerDay);
    if (byLocation)
        endDate = sampleDateTime(wholeMinute(writer.last()));
    return true;
}

bool PostBaselineDataByDateRange(AppContext& ctx, const QString& batchId, const QString& locationId,
                                 QDateTime& startDate, QDateTime& endDate, bool interactive,
                                 const SampleRoutineOptions& options)
{
    const PostingReport report{ctx, batchId, interactive, options};
    Database* const posting = startPosting(report);
    if (!posting)
        return false;
    Database& db = *posting;
    auto dbFailed = [&] { return report.error(db.lastError().text); };

    Transaction tx(db);
    if (!db.exec(QString::fromLatin1(kCopyRangeSql),
                 {locationId, sampleBindable(sampleSeconds(startDate)), sampleBindable(sampleSeconds(endDate))}))
        return dbFailed();
    SampleSeconds first = -1, last = -1;
    {
        Query q(db);
        if (!q.exec(timeSpanSql(QStringLiteral("ANALYSIS_SAMPLES"))))
            return dbFailed();
        if (q.next()) {
            first = sampleSeconds(q.value(0));
            last = sampleSeconds(q.value(1));
        } else if (q.failed()) {
            return dbFailed();
        }
    }
    if (first < 0) {
        return report.noData();
    }
    const QDateTime firstDay(sampleDate(first), QTime(0, 0), Qt::UTC);
    if (!db.exec(QStringLiteral("UPDATE ANALYSIS_BATCHES SET START_DATE = ?, POLLING_RATE = ? WHERE BATCH_ID = ?"),
                 {firstDay, QStringLiteral("0"), batchId})
        || !spreadInDatabase(db) || !takeSnapshot(db) || !tx.commit())
        return dbFailed();
    report.yield();
    startDate = sampleDateTime(wholeMinute(first));
    endDate = sampleDateTime(wholeMinute(last));
    return true;
}

} // namespace vestra
