#pragma once

// What differs between SQLite and PostgreSQL, in one place. Every other file
// writes its SQL once, in the common subset of the two, with these helpers for
// the rest.
//
// Writing portable SQL (Oracle forms and what to use instead):
// - Values: always '?' parameters (Database::exec, Query::exec). Dates and
//   times are bound as QDateTime and read with Query::dateTime; the masks of
//   to_date/to_char are applied in C++ (foundation/text_format.h), never in SQL.
//   The current time is bound from QDateTime::currentDateTime(), never taken
//   from SQL (sysdate, now(), datetime('now') differ between the engines).
// - Empty text is NULL (the layer binds "" as NULL): test with IS NULL, never
//   with = ''. Concatenating a NULL gives NULL on both engines (Oracle ignores
//   it), so wrap nullable parts in COALESCE(x, '').
// - "DELETE T" -> "DELETE FROM T"; "TRUNCATE TABLE T" -> emptyTable();
//   "SELECT UNIQUE" -> "SELECT DISTINCT"; nvl -> COALESCE; decode -> CASE;
//   MINUS -> EXCEPT; ROWNUM numbering -> ROW_NUMBER() OVER (ORDER BY ...);
//   a row limit -> LIMIT n.
// - Outer joins "A.X = B.X(+)" -> "A LEFT JOIN B ON A.X = B.X".
// - to_number(col) -> toNumberSql(col). Division of two whole numbers is a
//   whole-number division on both engines: cast one side with toRealSql().
// - Date arithmetic: compute the bounds in C++ and bind them; where a column
//   must be shifted inside SQL, addMinutesSql(); grouping by the minute,
//   minuteSql().
// - CONNECT BY / SYS_CONNECT_BY_PATH string building: commaListSql() joins a
//   group's values (in no guaranteed order); where the order matters, read the
//   rows ordered and join them in C++.
// - ALL_TABLES / ALL_TAB_COLUMNS -> tableExists(), columnExists(),
//   visibleColumnCount(), columnType().
// - ORDER BY puts NULLs first on SQLite and last on PostgreSQL (and Oracle):
//   where a sorted column may be NULL, add "NULLS LAST" (both accept it).
// - Text compares and sorts by its bytes on both engines (PostgreSQL columns
//   are created with COLLATE "C"); LIKE is case-sensitive on both; upper() and
//   lower() are reliable for ASCII letters only on SQLite.
// - Statements that create tables from a query (CREATE TABLE T AS SELECT ...)
//   cannot take parameters on PostgreSQL: create the table, then INSERT ... SELECT.
// - Identifiers (table and column names) are never taken from input: use the
//   program's own fixed names, or check a name with isValidIdentifier() first.

#include "platform/database.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace vestra {

// A table or column name this program may put into SQL text: a letter or an
// underscore, then letters, digits and underscores, at most 63 characters.
bool isValidIdentifier(const QString& name);
// A column name, optionally qualified with its table ("ANALYSIS_RUNS.RUN_ID").
bool isValidColumnReference(const QString& reference);

// A column in portable form. Types: VARCHAR(n), NUMERIC(p,s), SMALLINT,
// INTEGER, DOUBLE, TIMESTAMP, IDENTITY (a generated whole-number key), and
// INSERTION_ORDER (see insertionOrderColumn()).
// On SQLite the width, number and time format of a column are enforced by
// named CHECK constraints (fits_<table>_<column> for the width, which the
// layer reports as kValueTooLargeText), and NUMERIC(p,s) values are rounded to
// s decimals as PostgreSQL does.
struct ColumnDef {
    QString name;
    QString type;
    bool notNull = false;
};

// The column that keeps the order in which a table's rows were inserted, for
// readers to whom that order matters (insertionOrderSql()). It is filled by
// the database and stands last, so that rows inserted by position without it
// still fit. SQLite's rowid keeps that order already (a new row gets one more
// than the largest), so there the table gets no such column; PostgreSQL's
// physical row position does not once freed space is reused.
ColumnDef insertionOrderColumn();
// Whether the engine's tables carry the column.
bool engineHasColumn(Engine engine, const ColumnDef& column);

// The column as it appears in CREATE TABLE or ADD COLUMN on the engine.
QString columnSql(Engine engine, const QString& table, const ColumnDef& column);
QString createTableSql(Engine engine, const QString& table, const QList<ColumnDef>& columns,
                       const QStringList& constraints = {});

// Creates a table (a scratch or loading table, or one of the schema). Runs in
// the open transaction, or in one of its own.
bool createTable(Database& db, const QString& table, const QList<ColumnDef>& columns,
                 const QStringList& constraints = {});
bool dropTableIfExists(Database& db, const QString& table);

// Removes every row (in place of TRUNCATE TABLE). emptyTables() empties
// several in one transaction, in the order given: name a table whose foreign
// key refers to another before that other.
bool emptyTable(Database& db, const QString& table);
bool emptyTables(Database& db, const QStringList& tables);

// Inside an open transaction: keeps other connections from writing the table
// until the transaction ends (readers go on). SQLite's transactions hold the
// database's write lock from their start, so there this does nothing.
bool lockTableForWriting(Database& db, const QString& table);

// Whether a table or a column exists in the program's schema (names compared
// without regard to case); a column's is empty on failure (db.lastError() set).
bool tableExists(Database& db, const QString& table);
std::optional<bool> columnExists(Database& db, const QString& table, const QString& column);
// How many tables the login can see carry the column, in any schema; empty on
// failure (db.lastError() set).
std::optional<int> visibleColumnCount(Database& db, const QString& table, const QString& column);
// The column's type in the portable form ("VARCHAR(50)", "NUMERIC(10,2)", ...);
// the empty text when the column does not exist, empty on failure
// (db.lastError() set).
std::optional<QString> columnType(Database& db, const QString& table, const QString& column);

// Adds a column to an existing table.
bool addColumn(Database& db, const QString& table, const ColumnDef& column);
// Gives an existing column a new width or precision (VARCHAR(n) or
// NUMERIC(p,s)). Fails with kValueTooLargeText when a stored value does not
// fit. Nothing changes when the column already has the type. PostgreSQL alters
// the column; SQLite, which cannot, checks the stored values and rewrites the
// column's declaration and width check in its schema. Runs in the open
// transaction, or in one of its own.
bool modifyColumn(Database& db, const QString& table, const ColumnDef& column);

// ---- SQL pieces (column references are checked; an invalid one gives an
// empty text, so that the statement fails) ----------------------------------

// A text column read as a number, for ORDER BY and MAX on RUN_ID and STEPS.
QString toNumberSql(const QString& column);
// A text column ordered by its leading number, as SQLite reads a text as a
// number: "12" as 12, "5/2" as 5, a text without a leading number as 0, NULL
// as NULL. Unlike toNumberSql, a text that is not a number fails nothing on
// PostgreSQL. For ORDER BY on ids typed by people or other programs.
QString leadingNumberSql(Engine engine, const QString& column);
// A whole-number expression as a real number, for divisions.
QString toRealSql(Engine engine, const QString& column);
// A date-time column cut to the minute (seconds set to 0).
QString minuteSql(Engine engine, const QString& column);
// A date-time column shifted by a number of minutes given as one '?' value.
QString addMinutesSql(Engine engine, const QString& column);
// The values of a text column of a group joined with "," (an aggregate).
QString commaListSql(Engine engine, const QString& column);
// An ORDER BY key that gives the rows of a table declared with
// insertionOrderColumn() in the order they were inserted, also after rows were
// deleted and their space reused.
QString insertionOrderSql(Engine engine);

} // namespace vestra
