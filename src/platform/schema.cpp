/*
 * Brings a database, on SQLite or PostgreSQL, up to the program's layout: missing tables, later
 * columns, indexes and views, plus the version row, the PostgreSQL message functions and one seed
 * application row. The layout lives in static lists in the anonymous namespace. The existing*
 * helpers read the catalog for the names already present, so each step creates only what is absent
 * and keeps what is there. ensureSchema runs every step inside one transaction and returns false
 * at the first failing step, before commit(). dropViews and ensureViews are also exported on their
 * own.
 */
#include "platform/schema.h"

#include <QSet>
#include <QStringList>
#include <utility>
#include <vector>

namespace vestra {

namespace {

constexpr bool NotNull = true;

// One table for createTable: constraints are raw SQL table-constraint clauses, passed on as
// written after the columns.
struct Table {
    QString name;
    QList<ColumnDef> columns;
    QStringList constraints;
};

// The program's tables, parents before the tables that refer to them. Types
// are portable (platform/dialect.h); the widths of the identifier columns are
// the ones the upgrade of older databases brings them to.
// clang-format off
const std::vector<Table>& tables()
{
    // Built once, on the first call. ensureSchema creates missing tables in this list's order, so
    // a table with a FOREIGN KEY must come after the table it names. For example,
    // LOCATION_PARAMETERS comes after LOCATIONS and PARAMETERS, and PARAMETER_TYPE_RESULTS after
    // ANALYSIS_RESULTS for FK_ALT_PTR. The tables with an empty constraint list have no primary
    // key, so nothing in the database stops duplicate rows in them.
    static const std::vector<Table> t = {
        {"LOCATIONS", {
            {"LOCATION_ID",                 "VARCHAR(50)",   NotNull},
            {"LOCATION_NAME",               "VARCHAR(100)"},
            {"LOCATION_DISPLAY_ORDER",      "SMALLINT"}},
         {"PRIMARY KEY (LOCATION_ID)"}},
        {"PARAMETER_TYPES", {
            {"PARAMETER_TYPE_ID",           "VARCHAR(100)",  NotNull},
            {"PARAMETER_TYPE_NAME",         "VARCHAR(100)"},
            {"MINIMUM_VALUE",               "NUMERIC(7,2)"},
            {"MAXIMUM_VALUE",               "NUMERIC(10,2)"}},
         {"PRIMARY KEY (PARAMETER_TYPE_ID)", "UNIQUE (PARAMETER_TYPE_NAME)"}},
        {"PARAMETERS", {
            {"PARAMETER_ID",                "VARCHAR(50)",   NotNull},
            {"PARAMETER_NAME",              "VARCHAR(50)"},
            {"PARAMETER_TYPE_ID",           "VARCHAR(100)"},
            {"SETPOINT_LO",                 "NUMERIC(12,2)"},
            {"SETPOINT_HI",                 "NUMERIC(12,2)"}},
         {"PRIMARY KEY (PARAMETER_ID)", "UNIQUE (PARAMETER_NAME)"}},
        {"LOCATION_PARAMETERS", {
            {"LOCATION_ID",                 "VARCHAR(50)",   NotNull},
            {"PARAMETER_ID",                "VARCHAR(50)",   NotNull}},
         {"PRIMARY KEY (LOCATION_ID, PARAMETER_ID)",
          "FOREIGN KEY (LOCATION_ID) REFERENCES LOCATIONS (LOCATION_ID)",
          "FOREIGN KEY (PARAMETER_ID) REFERENCES PARAMETERS (PARAMETER_ID)"}},
        {"CONTAMINANTS", {
            {"CONTAMINANT_ID",              "VARCHAR(50)",   NotNull},
            {"PARAMETER_TYPE_ID",           "VARCHAR(100)",  NotNull},
            {"REACTION_FACTOR",             "VARCHAR(100)"}},
         {"PRIMARY KEY (CONTAMINANT_ID, PARAMETER_TYPE_ID)"}},
        {"PATTERNS", {
            {"PATTERN_ID",                  "VARCHAR(50)",   NotNull},
            {"STEPS",                       "VARCHAR(20)",   NotNull},
            {"PERCENT_PEAK_CONCENTRATION",  "VARCHAR(20)"}},
         {"PRIMARY KEY (PATTERN_ID, STEPS)"}},
        {"APPLICATIONS", {
            {"APPLICATION_ID",              "VARCHAR(50)",   NotNull},
            {"APPLICATION_NAME",            "VARCHAR(100)"}},
         {"PRIMARY KEY (APPLICATION_ID)"}},
        {"APPLICATION_PROPERTIES", {
            {"APPLICATION_ID",              "VARCHAR(50)",   NotNull},
            {"PROPERTY_NAME",               "VARCHAR(100)",  NotNull},
            {"PROPERTY_VALUE",              "VARCHAR(1000)"}},
         {"PRIMARY KEY (APPLICATION_ID, PROPERTY_NAME)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        {"ANALYSIS_VARIABLES", {
            {"APPLICATION_ID",              "VARCHAR(50)",   NotNull},
            {"VARIABLE_NAME",               "VARCHAR(100)",  NotNull},
            {"VARIABLE_DEFAULT_VALUE",      "VARCHAR(1000)"},
            {"VARIABLE_ACCEPTED_VALUE",     "VARCHAR(1000)"},
            {"VARIABLE_DESCRIPTION",        "VARCHAR(1000)"}},
         {"PRIMARY KEY (APPLICATION_ID, VARIABLE_NAME)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        {"APPLICATION_VARIABLES", {
            {"CONFIGURATION_ID",            "VARCHAR(50)",   NotNull},
            {"APPLICATION_ID",              "VARCHAR(50)",   NotNull},
            {"VARIABLE_NAME",               "VARCHAR(100)",  NotNull},
            {"VARIABLE_VALUE",              "VARCHAR(1000)"}},
         {"PRIMARY KEY (CONFIGURATION_ID, APPLICATION_ID, VARIABLE_NAME)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        {"ANALYSIS_BATCHES", {
            {"BATCH_ID",                    "VARCHAR(50)",   NotNull},
            {"LOCATION_ID",                 "VARCHAR(50)"},
            {"CONFIGURATION_ID",            "VARCHAR(50)"},
            {"START_DATE",                  "TIMESTAMP"},
            {"END_DATE",                    "TIMESTAMP"},
            {"POLLING_RATE",                "VARCHAR(4)"}},
         {"PRIMARY KEY (BATCH_ID)"}},
        {"ANALYSIS_RUNS", {
            {"BATCH_ID",                    "VARCHAR(50)",   NotNull},
            {"RUN_ID",                      "VARCHAR(20)",   NotNull},
            {"RUN_DESCRIPTION",             "VARCHAR(500)"},
            {"EVENT_START_TIME_STEP",       "TIMESTAMP"},
            {"CONTAMINANT_ID",              "VARCHAR(50)"},
            {"CONTAMINANT_CONCENTRATION",   "VARCHAR(50)"},
            {"PATTERN_ID",                  "VARCHAR(50)"},
            {"PEAK_EXTENSION",              "VARCHAR(50)"}},
         {"PRIMARY KEY (RUN_ID)", "UNIQUE (RUN_DESCRIPTION)",
          "FOREIGN KEY (BATCH_ID) REFERENCES ANALYSIS_BATCHES (BATCH_ID)"}},
        {"BASELINE_DATA", {
            {"PARAMETER_ID",                "VARCHAR(50)",   NotNull},
            {"TIME_STEP",                   "TIMESTAMP",     NotNull},
            {"SAMPLE_VALUE",                "VARCHAR(200)"},
            {"SAMPLE_QUALITY",              "VARCHAR(200)"},
            {"EVENT_STATUS",                "VARCHAR(50)"}},
         {"PRIMARY KEY (PARAMETER_ID, TIME_STEP)"}},
        // The working samples of the run being processed, and their snapshot.
        // Nothing keeps a time and parameter from repeating in the samples:
        // readers in pages order ties by insertion.
        {"ANALYSIS_SAMPLES", {
            {"TIME_STEP",                   "TIMESTAMP"},
            {"PARAMETER_ID",                "VARCHAR(50)"},
            {"SAMPLE_VALUE",                "VARCHAR(200)"},
            {"SAMPLE_QUALITY",              "VARCHAR(200)"},
            {"EVENT_STATUS",                "VARCHAR(50)"},
            insertionOrderColumn()},
         {}},
        {"ANALYSIS_SAMPLE_BASE", {
            {"TIME_STEP",                   "TIMESTAMP"},
            {"PARAMETER_ID",                "VARCHAR(50)"},
            {"SAMPLE_VALUE",                "VARCHAR(200)"},
            {"SAMPLE_QUALITY",              "VARCHAR(200)"},
            {"EVENT_STATUS",                "VARCHAR(50)"},
            {"ID",                          "INTEGER"}},
         {}},
        {"ANALYSIS_RESULTS", {
            {"APPLICATION_ID",              "VARCHAR(50)",   NotNull},
            {"LOCATION_ID",                 "VARCHAR(50)",   NotNull},
            {"TIME_STEP",                   "TIMESTAMP",     NotNull},
            {"ANALYSIS_COMMENTS",           "VARCHAR(1000)"},
            {"DETECTION_INDICATOR",         "VARCHAR(50)"},
            {"DETECTION_PROBABILITY",       "DOUBLE"}},
         {"PRIMARY KEY (APPLICATION_ID, LOCATION_ID, TIME_STEP)",
          "FOREIGN KEY (APPLICATION_ID) REFERENCES APPLICATIONS (APPLICATION_ID)"}},
        // The column order of this table is part of the contract with EDS tools
        // (rows are inserted by position). The order of a step's rows is the
        // order of its types in alarm, so it is kept.
        {"PARAMETER_TYPE_RESULTS", {
            {"APPLICATION_ID",              "VARCHAR(50)"},
            {"LOCATION_ID",                 "VARCHAR(50)"},
            {"TIME_STEP",                   "TIMESTAMP"},
            {"PARAMETER_TYPE_ID",           "VARCHAR(100)"},
            insertionOrderColumn()},
         {"CONSTRAINT FK_ALT_PTR FOREIGN KEY (APPLICATION_ID, LOCATION_ID, TIME_STEP) "
          "REFERENCES ANALYSIS_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP)"}},
        {"ANALYSIS_RESULTS_ARCHIVE", {
            {"BATCH_ID",                    "VARCHAR(50)",   NotNull},
            {"RUN_ID",                      "VARCHAR(20)",   NotNull},
            {"APPLICATION_ID",              "VARCHAR(50)"},
            {"LOCATION_ID",                 "VARCHAR(50)"},
            {"TIME_STEP",                   "TIMESTAMP"},
            {"ANALYSIS_COMMENTS",           "VARCHAR(1000)"},
            {"DETECTION_INDICATOR",         "VARCHAR(50)"},
            {"DETECTION_PROBABILITY",       "DOUBLE"},
            {"RUN_DATE",                    "TIMESTAMP"},
            {"EVENT_STATUS",                "VARCHAR(50)"},
            {"RELATED_PARAMETER",           "VARCHAR(4000)"}},
         {}},
        {"PARAMETER_TYPE_RESULTS_ARCHIVE", {
            {"BATCH_ID",                    "VARCHAR(50)"},
            {"RUN_ID",                      "VARCHAR(20)"},
            {"APPLICATION_ID",              "VARCHAR(50)"},
            {"LOCATION_ID",                 "VARCHAR(50)"},
            {"TIME_STEP",                   "TIMESTAMP"},
            {"PARAMETER_TYPE_ID",           "VARCHAR(100)"}},
         {}},
        // The message queue between the program and the EDS tools
        // (platform/message_queue.h, docs/eds-message-queue.md).
        {"MESSAGES", {
            {"MESSAGE_ID",                  "IDENTITY",      NotNull},
            {"RECIPIENT",                   "VARCHAR(100)",  NotNull},
            {"SENDER",                      "VARCHAR(100)",  NotNull},
            {"MESSAGE",                     "VARCHAR(100)",  NotNull},
            {"ARGUMENT",                    "VARCHAR(1000)"},
            {"MESSAGE_DATE",                "TIMESTAMP",     NotNull}},
         {}},
        {"SCHEMA_VERSION", {
            {"VERSION",                     "INTEGER",       NotNull}},
         {}},
    };
    return t;
}

// Columns that tables made by an earlier version of the program lack. (The
// columns and widths of older database layouts are the upgrade's, in
// main_window/schema_upgrade.cpp.)
const std::vector<std::pair<QString, ColumnDef>>& laterColumns()
{
    // Each pair is a table and a column that ensureSchema adds when the table already exists
    // without it. A table created in the same run already has the column from tables(), so both
    // layouts end with the same columns. An entry is skipped on an engine for which
    // engineHasColumn is false.
    static const std::vector<std::pair<QString, ColumnDef>> c = {
        {"PARAMETER_TYPE_RESULTS", insertionOrderColumn()},
        {"ANALYSIS_SAMPLES", insertionOrderColumn()},
    };
    return c;
}

// columns is a comma-separated list pasted as written into "CREATE INDEX name ON table (columns)".
struct Index {
    QString name;
    QString table;
    QString columns;
};

// Indexes for the heavy reads and for the deletes that check foreign keys.
const std::vector<Index>& indexes()
{
    // Existence is checked by index name alone. Changing the table or columns of an entry leaves
    // an index already made under that name as it was; only a new name reaches existing databases.
    static const std::vector<Index> i = {
        {"IX_SAMPLES_TIME_PARAM",  "ANALYSIS_SAMPLES",               "TIME_STEP, PARAMETER_ID"},
        {"IX_SAMPLES_PARAM_TIME",  "ANALYSIS_SAMPLES",               "PARAMETER_ID, TIME_STEP"},
        {"IX_SAMPLE_BASE_TIME",    "ANALYSIS_SAMPLE_BASE",           "TIME_STEP"},
        {"IX_BASELINE_TIME_PARAM", "BASELINE_DATA",                  "TIME_STEP, PARAMETER_ID"},
        {"IX_ARCHIVE_RUN_TIME",    "ANALYSIS_RESULTS_ARCHIVE",       "RUN_ID, TIME_STEP"},
        {"IX_ARCHIVE_BATCH",       "ANALYSIS_RESULTS_ARCHIVE",       "BATCH_ID"},
        {"IX_ARCHIVE_LOCATION",    "ANALYSIS_RESULTS_ARCHIVE",       "LOCATION_ID"},
        {"IX_PTR_RESULT",          "PARAMETER_TYPE_RESULTS",         "APPLICATION_ID, LOCATION_ID, TIME_STEP"},
        {"IX_PTR_ARCHIVE_RUN",     "PARAMETER_TYPE_RESULTS_ARCHIVE", "RUN_ID"},
        {"IX_PTR_ARCHIVE_BATCH",   "PARAMETER_TYPE_RESULTS_ARCHIVE", "BATCH_ID"},
        {"IX_RUNS_BATCH",          "ANALYSIS_RUNS",                  "BATCH_ID"},
        {"IX_LOCPARAM_PARAM",      "LOCATION_PARAMETERS",            "PARAMETER_ID"},
        {"IX_MESSAGES_RECIPIENT",  "MESSAGES",                       "RECIPIENT, MESSAGE_ID"},
    };
    return i;
}
// clang-format on

struct View {
    QString name;
    QString select;
};

const std::vector<View>& views()
{
    // Compared by name only, as the indexes are. A changed select reaches a database that already
    // has the view only after dropViews has removed it. The view joins three tables, so it can
    // only be created once they exist.
    static const std::vector<View> v = {
        // The samples as an EDS tool sees them: no EVENT_STATUS, the truth of the
        // simulation must not reach a detector.
        {"ANALYSIS_SAMPLES_EDS",
         "SELECT S.TIME_STEP, LP.LOCATION_ID, S.PARAMETER_ID, P.PARAMETER_TYPE_ID, S.SAMPLE_VALUE, S.SAMPLE_QUALITY "
         "FROM ANALYSIS_SAMPLES S "
         "JOIN LOCATION_PARAMETERS LP ON LP.PARAMETER_ID = S.PARAMETER_ID "
         "JOIN PARAMETERS P ON P.PARAMETER_ID = S.PARAMETER_ID"},
    };
    return v;
}

// Serialises schema work of several programs on one PostgreSQL database.
constexpr qint64 kSchemaLockKey = 0x5645535452410001; // "VESTRA" 1

// The message queue's operations for tools on PostgreSQL. The functions find
// MESSAGES in the schema that holds the program's tables, whatever the
// caller's search_path.
const char* kMessageFunctions = R"SQL(
DO $do$
BEGIN
EXECUTE format($f$
CREATE OR REPLACE FUNCTION message.add_message(recipient varchar, sender varchar, message varchar, argument varchar)
RETURNS varchar
LANGUAGE plpgsql
SET search_path = %1$I, pg_temp
AS $body$
BEGIN
    INSERT INTO messages (recipient, sender, message, argument, message_date)
    VALUES (NULLIF(add_message.recipient, ''), NULLIF(add_message.sender, ''),
            NULLIF(add_message.message, ''), NULLIF(add_message.argument, ''), LOCALTIMESTAMP(0));
    RETURN '';
EXCEPTION WHEN OTHERS THEN
    RETURN SQLERRM;
END
$body$
$f$, current_schema());
EXECUTE format($f$
CREATE OR REPLACE FUNCTION message.get_message(recipient varchar)
RETURNS TABLE (sender varchar, message varchar, argument varchar, message_number bigint,
               message_date timestamp(0), status varchar)
LANGUAGE plpgsql
SET search_path = %1$I, pg_temp
AS $body$
#variable_conflict use_column
DECLARE
    taken record;
BEGIN
    SELECT m.message_id, m.sender, m.message, m.argument, m.message_date INTO taken
      FROM messages m
     WHERE m.recipient = get_message.recipient
     ORDER BY m.message_id
     LIMIT 1
       FOR UPDATE SKIP LOCKED;
    IF NOT FOUND THEN
        RETURN QUERY SELECT NULL::varchar, NULL::varchar, NULL::varchar, NULL::bigint,
                            NULL::timestamp(0), 'no message found'::varchar;
        RETURN;
    END IF;
    DELETE FROM messages m WHERE m.message_id = taken.message_id;
    RETURN QUERY SELECT taken.sender::varchar, taken.message::varchar, taken.argument::varchar,
                        taken.message_id::bigint, taken.message_date::timestamp(0), ''::varchar;
EXCEPTION WHEN OTHERS THEN
    RETURN QUERY SELECT NULL::varchar, NULL::varchar, NULL::varchar, NULL::bigint,
                        NULL::timestamp(0), SQLERRM::varchar;
END
$body$
$f$, current_schema());
END
$do$
)SQL";

// Collects the first column of every row, upper-cased, and returns nullopt if the statement or the
// reading fails. Callers can then tell an empty set, meaning nothing exists, from "could not
// tell". Upper-casing matters on PostgreSQL: its catalogs report unquoted names folded to lower
// case, so "analysis_samples" becomes "ANALYSIS_SAMPLES" and matches the names in tables().
std::optional<QSet<QString>> names(Database& db, const QString& sql)
{
    Query q(db);
    if (!q.exec(sql))
        return std::nullopt;
    QSet<QString> found;
    while (q.next())
        found.insert(q.text(0).toUpper());
    // next() returns false both at the end and on a failure. Without this check, a partly read set
    // would pass as complete, and ensureSchema would then try to create objects that already
    // exist.
    if (q.failed())
        return std::nullopt;
    return found;
}

// On PostgreSQL only base tables in current_schema() count. A table of the same name elsewhere on
// the search_path, or a view, does not hide a missing table.
std::optional<QSet<QString>> existingTables(Database& db)
{
    return names(db, db.engine() == Engine::SQLite
                         ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                         : QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
}

// On SQLite this also lists the indexes SQLite makes itself for PRIMARY KEY and UNIQUE. Their
// names differ from the ones in indexes(), so they cause no match.
std::optional<QSet<QString>> existingIndexes(Database& db)
{
    return names(db, db.engine() == Engine::SQLite
                         ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")
                         : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"));
}

std::optional<QSet<QString>> existingViews(Database& db)
{
    return names(db, db.engine() == Engine::SQLite
                         ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")
                         : QStringLiteral("SELECT table_name FROM information_schema.views "
                                          "WHERE table_schema = current_schema()"));
}

// Empty on failure.
std::optional<bool> messageFunctionsExist(Database& db)
{
    // count(*) always returns one row, so a false next() here means a failure. The result is true
    // only when exactly two matching functions are found in the message schema. Any other count,
    // such as 1 when only one of the pair exists, gives false, and ensureSchema then runs the
    // whole CREATE OR REPLACE script again.
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                               "WHERE n.nspname = 'message' AND p.proname IN ('add_message', 'get_message')"))
        || !q.next())
        return std::nullopt;
    return q.value(0).toInt() == 2;
}

// The stored version, 0 when none is recorded; empty on failure.
std::optional<int> storedVersion(Database& db)
{
    // MAX over the table returns one row even when the table is empty, and the stored number is
    // read from that row.
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(VERSION) FROM SCHEMA_VERSION")))
        return std::nullopt;
    if (q.next())
        return q.value(0).toInt();
    if (q.failed())
        return std::nullopt;
    return 0;
}

// Writes kSchemaVersion according to the number read before this run. 0 inserts the first row. A
// lower number, say 3 under version 5, updates every row to 5; the UPDATE has no WHERE, and the
// table has no key. An equal or higher number is left as it is, so a database already marked by a
// later program keeps its mark.
bool recordVersion(Database& db, int stored)
{
    if (stored == 0)
        return db.exec(QStringLiteral("INSERT INTO SCHEMA_VERSION (VERSION) VALUES (?)"), {kSchemaVersion});
    if (stored < kSchemaVersion)
        return db.exec(QStringLiteral("UPDATE SCHEMA_VERSION SET VERSION = ?"), {kSchemaVersion});
    return true;
}

// Checks for the fixed application row before inserting it, so a run on an already seeded database
// does not hit the APPLICATION_ID primary key. Tables such as APPLICATION_PROPERTIES reference
// APPLICATIONS through foreign keys.
bool seedApplications(Database& db)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM APPLICATIONS WHERE APPLICATION_ID = ?"), {QStringLiteral("VESTRA")}))
        return false;
    if (q.next())
        return true;
    if (q.failed())
        return false;
    return db.exec(QStringLiteral("INSERT INTO APPLICATIONS (APPLICATION_ID, APPLICATION_NAME) VALUES (?, ?)"),
                   {QStringLiteral("VESTRA"), QStringLiteral("VESTRA")});
}

} // namespace

// Drops each view in views(), stopping at the first failure. IF EXISTS keeps an absent view from
// failing the loop.
bool dropViews(Database& db)
{
    for (const View& v : views())
        if (!db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(v.name)))
            return false;
    return true;
}

// Reads the present view names once, then creates each listed view that is missing. It must run
// after the tables it selects from exist, which is why ensureSchema calls it after the table and
// index steps.
bool ensureViews(Database& db)
{
    const auto existing = existingViews(db);
    if (!existing)
        return false;
    for (const View& v : views())
        if (!existing->contains(v.name) && !db.exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(v.name, v.select)))
            return false;
    return true;
}

bool ensureSchema(Database& db)
{
    // Every step below shares this transaction. Each early return leaves without reaching
    // commit(), so the schema work is committed only when all steps succeed.
    Transaction tx(db);
    if (!tx.isOpen())
        return false;
    // On PostgreSQL, pg_advisory_xact_lock waits until no other session holds the key and releases
    // it when this transaction ends. Two programs starting on one database therefore cannot both
    // see a table as missing and both create it.
    if (db.engine() == Engine::PostgreSQL
        && !db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {QVariant::fromValue(kSchemaLockKey)}))
        return false;

    // The set is read once and not refreshed. A table created in the loop below still counts as
    // absent in the column loop, which is right: it was just made with all its columns.
    const auto tablesPresent = existingTables(db);
    if (!tablesPresent)
        return false;
    for (const Table& t : tables())
        if (!tablesPresent->contains(t.name) && !createTable(db, t.name, t.columns, t.constraints))
            return false;
    // For each table that existed before this run: columnExists gives nullopt on failure, which
    // aborts, and false when the column is missing, which adds it.
    for (const auto& [table, column] : laterColumns()) {
        if (!tablesPresent->contains(table) || !engineHasColumn(db.engine(), column))
            continue;
        const auto present = columnExists(db, table, column.name);
        if (!present || (!*present && !addColumn(db, table, column)))
            return false;
    }

    // Read after the table steps, so every table named in indexes() now exists when its index is
    // created.
    const auto indexesPresent = existingIndexes(db);
    if (!indexesPresent)
        return false;
    for (const Index& i : indexes())
        if (!indexesPresent->contains(i.name)
            && !db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.name, i.table, i.columns)))
            return false;

    if (!ensureViews(db))
        return false;

    // The version is read before recordVersion raises it, so *stored below still holds the number
    // from before this run.
    const auto stored = storedVersion(db);
    if (!stored || !recordVersion(db, *stored))
        return false;

    if (db.engine() == Engine::PostgreSQL) {
        // When the stored version is below kSchemaVersion, including 0 for a new database, pg_proc
        // is not consulted. The functions are recreated regardless, and CREATE OR REPLACE swaps in
        // the current bodies over any older ones.
        const auto present = *stored < kSchemaVersion ? std::optional(false) : messageFunctionsExist(db);
        if (!present)
            return false;
        if (!*present
            && (!db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS message"))
                || !db.exec(QString::fromUtf8(kMessageFunctions))))
            return false;
    }

    // Seeding comes after every table exists. commit() is the last step that can fail, and its
    // result is the function's result.
    if (!seedApplications(db))
        return false;
    return tx.commit();
}

} // namespace vestra
