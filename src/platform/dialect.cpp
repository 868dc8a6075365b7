/*
 * Translates column declarations and common SQL expressions between SQLite and PostgreSQL, and
 * runs schema changes on either engine. Column types arrive as text and are normalised to upper
 * case without spaces, then rendered for the engine. On SQLite they are backed by CHECK
 * constraints and rounding triggers that enforce widths, number kinds and decimals, as
 * PostgreSQL's types do. Table and column names are spliced into SQL rather than bound, so each
 * entry point checks them with isValidIdentifier first. Schema changes go through transacted,
 * which joins the caller's open transaction or opens one of its own.
 */
#include "platform/dialect.h"

#include <QRegularExpression>

namespace vestra {

namespace {

// A parsed VARCHAR or NUMERIC width; types without a width have no Width at all.
struct Width {
    enum Kind { Text, Number } kind;
    int size;  // characters, or precision
    int scale; // decimals (numbers)
};

// Accepts only VARCHAR(n) and NUMERIC(p) or NUMERIC(p,s), in any case and spacing. For example,
// "numeric( 8 , 2 )" gives Number 8,2, and "NUMERIC(5)" gives scale 0 because the empty second
// capture reads as 0. Bare NUMERIC, TEXT and the like give nullopt.
std::optional<Width> parseWidth(const QString& type)
{
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\s*\\(\\s*(\\d+)\\s*\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numeric(
        QStringLiteral("^NUMERIC\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = varchar.match(type.trimmed()); m.hasMatch())
        return Width{Width::Text, m.captured(1).toInt(), 0};
    if (const auto m = numeric.match(type.trimmed()); m.hasMatch())
        return Width{Width::Number, m.captured(1).toInt(), m.captured(2).toInt()};
    return std::nullopt;
}

// Only plain spaces are removed, so "double precision" becomes DOUBLEPRECISION, which is then
// mapped to DOUBLE, and "varchar (10)" becomes VARCHAR(10).
QString normalisedType(QString type)
{
    type = type.trimmed().toUpper();
    type.remove(QLatin1Char(' '));
    if (type == QLatin1String("DOUBLEPRECISION"))
        return QStringLiteral("DOUBLE");
    return type;
}

// On PostgreSQL, TIMESTAMP(0) keeps whole seconds, the same form the SQLite stamp check admits.
// COLLATE "C" makes text compare by code, as SQLite's default binary collation does. NUMERIC
// always gets an explicit scale, so NUMERIC(5) renders as NUMERIC(5,0). Other types pass through
// normalised, for example integer becomes INTEGER.
QString renderType(const QString& type, Engine engine)
{
    const QString t = normalisedType(type);
    if (t == QLatin1String("DOUBLE"))
        return QStringLiteral("DOUBLE PRECISION");
    if (t == QLatin1String("TIMESTAMP"))
        return engine == Engine::PostgreSQL ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TIMESTAMP");
    if (const auto w = parseWidth(t)) {
        if (w->kind == Width::Text)
            return QStringLiteral("VARCHAR(%1)").arg(w->size)
                + (engine == Engine::PostgreSQL ? QStringLiteral(" COLLATE \"C\"") : QString());
        return QStringLiteral("NUMERIC(%1,%2)").arg(w->size).arg(w->scale);
    }
    return t;
}

// modifySQLiteColumn finds and removes the check by this name, so both uses must build it the same
// way.
QString widthCheckName(const QString& table, const QString& column)
{
    return QStringLiteral("fits_%1_%2").arg(table, column);
}

// The width check of a column on SQLite (empty for types without one).
QString widthCheck(const QString& table, const QString& column, const QString& type)
{
    const QString constraint = QStringLiteral("CONSTRAINT %1 ").arg(widthCheckName(table, column));
    // Worked example: NUMERIC(8,2) gives abs(x) < 1e6, at most six integer digits, which is the
    // range PostgreSQL accepts. VARCHAR(20) gives length(x) <= 20.
    if (const auto w = parseWidth(type)) {
        if (w->kind == Width::Text)
            return constraint + QStringLiteral("CHECK (length(%1) <= %2)").arg(column).arg(w->size);
        return constraint + QStringLiteral("CHECK (abs(%1) < 1e%2)").arg(column).arg(w->size - w->scale);
    }
    if (normalisedType(type) == QLatin1String("SMALLINT"))
        return constraint + QStringLiteral("CHECK (%1 BETWEEN -32768 AND 32767)").arg(column);
    return {};
}

// What PostgreSQL refuses by type and SQLite would store as it came.
QString kindCheck(const QString& table, const QString& column, const QString& type)
{
    // SQLite's type affinity keeps text that does not look like a number as text, even in a
    // numeric column; the typeof check refuses it.
    const QString t = normalisedType(type);
    const auto w = parseWidth(t);
    QString allowed;
    if (t == QLatin1String("SMALLINT") || t == QLatin1String("INTEGER"))
        allowed = QStringLiteral("'integer', 'null'");
    else if (t == QLatin1String("DOUBLE") || (w && w->kind == Width::Number))
        allowed = QStringLiteral("'integer', 'real', 'null'");
    // The constraint names take the prefixes number_ and stamp_, so the fits_ pattern in
    // modifySQLiteColumn never removes them.
    if (!allowed.isEmpty())
        return QStringLiteral("CONSTRAINT number_%1_%2 CHECK (typeof(%2) IN (%3))").arg(table, column, allowed);
    // Stored times are compared and sorted as text: only the one form may go in.
    if (t == QLatin1String("TIMESTAMP"))
        return QStringLiteral("CONSTRAINT stamp_%1_%2 CHECK (%2 IS NULL OR %2 IS strftime('%Y-%m-%d %H:%M:%S', %2))")
            .arg(table, column);
    return {};
}

// NUMERIC(p,s) keeps s decimals on PostgreSQL; SQLite stores what it gets.
QStringList roundingTriggers(const QString& table, const ColumnDef& c)
{
    // Only NUMERIC columns get triggers. The WHEN guard skips rows that are already rounded. This
    // also makes the update trigger do nothing when it fires again on the trigger's own UPDATE.
    // Example: NUMERIC(8,2) with 3.14159 inserted is stored as 3.14.
    const auto w = parseWidth(c.type);
    if (!w || w->kind != Width::Number)
        return {};
    const QString body = QStringLiteral("WHEN NEW.%2 IS NOT NULL AND NEW.%2 <> round(NEW.%2, %3) "
                                        "BEGIN UPDATE %1 SET %2 = round(NEW.%2, %3) WHERE rowid = NEW.rowid; END")
                             .arg(table, c.name)
                             .arg(w->scale);
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS round_%1_%2_insert AFTER INSERT ON %1 ").arg(table, c.name) + body,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS round_%1_%2_update AFTER UPDATE OF %2 ON %1 ").arg(table, c.name)
                + body};
}

// Stops at the first bad name and records it on db with code -1, so the caller's error reads like
// a failed statement.
bool identifiersValid(Database& db, const QStringList& names)
{
    for (const QString& n : names) {
        if (!isValidIdentifier(n)) {
            db.fail(QStringLiteral("-1"), QStringLiteral("Invalid table or column name: %1").arg(n));
            return false;
        }
    }
    return true;
}

// Runs f in the open transaction, or in a transaction of its own.
template <typename F>
bool transacted(Database& db, F f)
{
    if (db.inTransaction())
        return f();
    Transaction tx(db);
    if (!tx.isOpen())
        return false;
    if (!f())
        return false;
    return tx.commit();
}

// SQLite cannot alter a column: its declaration and width check are rewritten
// in the schema text (the documented way for changes that leave the stored
// rows as they are), after the stored values have been checked against the
// new width.
bool modifySQLiteColumn(Database& db, const QString& table, const ColumnDef& column, const Width& width)
{
    // The name is matched case-insensitively. The stored spelling is kept because the
    // sqlite_master update below matches it exactly.
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND upper(name) = upper(?)"),
                {table}))
        return false;
    if (!q.next()) {
        // An empty result of a read that failed already carries the driver's error; only a genuine
        // miss gets "no such table".
        if (!q.failed())
            db.fail(QStringLiteral("1"), QStringLiteral("no such table: %1").arg(table));
        return false;
    }
    const QString storedName = q.text(0);
    QString sql = q.text(1);
    q.finish();

    const auto current = columnType(db, table, column.name);
    if (!current)
        return false;
    if (current->isEmpty()) {
        db.fail(QStringLiteral("1"), QStringLiteral("no such column: %1").arg(column.name));
        return false;
    }
    // If the column is already declared as it would be rendered, nothing is rewritten. For
    // example, a current VARCHAR(20) and a requested "varchar(20)" compare equal.
    if (*current == normalisedType(renderType(column.type, Engine::SQLite)))
        return true;

    // These bounds mirror widthCheck exactly (> against <=, >= against <), so a row passes here
    // precisely when the new check would accept it.
    const QString overflow = width.kind == Width::Text
        ? QStringLiteral("SELECT 1 FROM %1 WHERE length(%2) > %3 LIMIT 1").arg(table, column.name).arg(width.size)
        : QStringLiteral("SELECT 1 FROM %1 WHERE abs(%2) >= 1e%3 LIMIT 1")
              .arg(table, column.name)
              .arg(width.size - width.scale);
    if (!q.exec(overflow))
        return false;
    if (q.next()) {
        // The same code and text a failing width CHECK reports, so callers see one kind of error
        // whether old rows or new inserts are too wide.
        db.fail(QStringLiteral("275"), kValueTooLargeText); // SQLITE_CONSTRAINT_CHECK
        return false;
    }
    // No row may also mean the read failed; that must not pass as "nothing overflows".
    if (q.failed())
        return false;
    q.finish();

    const QString newType = renderType(column.type, Engine::SQLite);
    const QString newCheck = widthCheck(table, column.name, column.type);
    // Matches the column after the '(' or ',' before it, with an optionally quoted name, a
    // one-word type and an optional parenthesised width. Group 1 keeps that separator. Anything
    // after the width, such as NOT NULL or the kind check, stays in place.
    const QRegularExpression declaration(
        QStringLiteral("([(,]\\s*)\"?%1\"?\\s+[A-Za-z]+(\\s*\\([^)]*\\))?").arg(QRegularExpression::escape(column.name)),
        QRegularExpression::CaseInsensitiveOption);
    // Allows one level of nested parentheses, enough for CHECK (length(x) <= 20) or CHECK (abs(x)
    // < 1e6).
    const QRegularExpression check(QStringLiteral("\\s*CONSTRAINT\\s+\"?%1\"?\\s+CHECK\\s*\\((?:[^()]|\\([^()]*\\))*\\)")
                                       .arg(QRegularExpression::escape(widthCheckName(table, column.name))),
                                   QRegularExpression::CaseInsensitiveOption);
    // The old width check is removed before the declaration is matched; the new one is written
    // right after the new type below.
    sql.remove(check);
    const auto m = declaration.match(sql);
    if (!m.hasMatch()) {
        db.fail(QStringLiteral("1"), QStringLiteral("Cannot find the declaration of %1.%2").arg(table, column.name));
        return false;
    }
    sql.replace(m.capturedStart(), m.capturedLength(),
                m.captured(1) + column.name + QLatin1Char(' ') + newType + QLatin1Char(' ') + newCheck);

    // A schema text that does not parse would make the file unreadable: try it
    // on a scratch copy first.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]+\"|\\S+?)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    QString probe = sql;
    probe.replace(head, QStringLiteral("CREATE TEMP TABLE vestra_schema_probe ("));
    if (!db.exec(probe) || !db.exec(QStringLiteral("DROP TABLE temp.vestra_schema_probe")))
        return false;

    // Raising schema_version by one tells every connection to the file that its parsed schema is
    // stale.
    if (!q.exec(QStringLiteral("PRAGMA schema_version")) || !q.next())
        return false;
    const qint64 version = q.value(0).toLongLong();
    q.finish();
    // The final SELECT makes this connection parse the new schema and fails if the column no
    // longer resolves.
    return db.exec(QStringLiteral("PRAGMA writable_schema=ON"))
        && db.exec(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"), {sql, storedName})
        && db.exec(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1))
        && db.exec(QStringLiteral("PRAGMA writable_schema=OFF"))
        && db.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(column.name, table));
}

} // namespace

bool isValidIdentifier(const QString& name)
{
    // A letter or underscore, then at most 62 more characters: 63 in all, PostgreSQL's default
    // identifier length.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

bool isValidColumnReference(const QString& reference)
{
    // Accepts "column" or "table.column". An empty part, as in "t." or ".c", fails the identifier
    // test.
    const QStringList parts = reference.split(QLatin1Char('.'));
    if (parts.size() > 2)
        return false;
    for (const QString& p : parts)
        if (!isValidIdentifier(p))
            return false;
    return true;
}

// INSERTION_ORDER is a pseudo-type that names both the column and its type.
ColumnDef insertionOrderColumn()
{
    return {QStringLiteral("INSERTION_ORDER"), QStringLiteral("INSERTION_ORDER")};
}

// SQLite gets no INSERTION_ORDER column, because insertionOrderSql uses its rowid instead.
bool engineHasColumn(Engine engine, const ColumnDef& column)
{
    return engine == Engine::PostgreSQL || normalisedType(column.type) != QLatin1String("INSERTION_ORDER");
}

QString columnSql(Engine engine, const QString& table, const ColumnDef& c)
{
    // This is an identity without a primary key, unlike IDENTITY below, so a table can have both.
    if (normalisedType(c.type) == QLatin1String("INSERTION_ORDER") && engine == Engine::PostgreSQL)
        return c.name + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY");
    if (normalisedType(c.type) == QLatin1String("IDENTITY"))
        return c.name
            + (engine == Engine::SQLite ? QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                        : QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    QString sql = c.name + QLatin1Char(' ') + renderType(c.type, engine);
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    // SQLite checks follow NOT NULL: the width check first, then the kind check.
    if (engine == Engine::SQLite) {
        for (const QString& check : {widthCheck(table, c.name, c.type), kindCheck(table, c.name, c.type)})
            if (!check.isEmpty())
                sql += QLatin1Char(' ') + check;
    }
    return sql;
}

// Constraints are appended verbatim after the columns; they are not validated as identifiers.
QString createTableSql(Engine engine, const QString& table, const QList<ColumnDef>& columns,
                       const QStringList& constraints)
{
    QStringList parts;
    for (const ColumnDef& c : columns)
        if (engineHasColumn(engine, c))
            parts << columnSql(engine, table, c);
    parts << constraints;
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(table, parts.join(QStringLiteral(",\n  ")));
}

bool createTable(Database& db, const QString& table, const QList<ColumnDef>& columns, const QStringList& constraints)
{
    QStringList names = {table};
    for (const ColumnDef& c : columns)
        names << c.name;
    if (!identifiersValid(db, names))
        return false;
    // The rounding triggers are created in the same transaction, so a committed table never lacks
    // them.
    return transacted(db, [&] {
        if (!db.exec(createTableSql(db.engine(), table, columns, constraints)))
            return false;
        if (db.engine() == Engine::SQLite)
            for (const ColumnDef& c : columns)
                for (const QString& trigger : roundingTriggers(table, c))
                    if (!db.exec(trigger))
                        return false;
        return true;
    });
}

bool dropTableIfExists(Database& db, const QString& table)
{
    return identifiersValid(db, {table}) && db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
}

bool emptyTable(Database& db, const QString& table)
{
    return emptyTables(db, {table});
}

// SQLite has no table-level lock, so this succeeds there without doing anything. On PostgreSQL,
// EXCLUSIVE mode lets plain reads continue but blocks writers until the transaction ends.
bool lockTableForWriting(Database& db, const QString& table)
{
    if (!identifiersValid(db, {table}))
        return false;
    if (db.engine() != Engine::PostgreSQL)
        return true;
    return db.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table));
}

bool emptyTables(Database& db, const QStringList& tables)
{
    if (!identifiersValid(db, tables))
        return false;
    // DELETE rather than TRUNCATE on PostgreSQL too: TRUNCATE waits for every
    // reader of the table, and an EDS tool may keep a read transaction open.
    return transacted(db, [&] {
        for (const QString& t : tables)
            if (!db.exec(QStringLiteral("DELETE FROM %1").arg(t)))
                return false;
        return true;
    });
}

bool tableExists(Database& db, const QString& table)
{
    // The result of exec is not checked; a read that failed yields no row and therefore false. On
    // PostgreSQL only base tables in the current schema count, so views are excluded.
    Query q(db);
    if (db.engine() == Engine::SQLite)
        q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = upper(?)"), {table});
    else
        q.exec(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE upper(table_name) = upper(?) "
                              "AND table_schema = current_schema() AND table_type = 'BASE TABLE'"),
               {table});
    return q.next();
}

// Three states: nullopt when the read failed, false when there is no such column, true when it
// exists.
std::optional<bool> columnExists(Database& db, const QString& table, const QString& column)
{
    const auto type = columnType(db, table, column);
    if (!type)
        return std::nullopt;
    return !type->isEmpty();
}

std::optional<int> visibleColumnCount(Database& db, const QString& table, const QString& column)
{
    Query q(db);
    bool ok;
    // On SQLite, a temp table of the same name adds to the count. The PostgreSQL query has no
    // schema filter, so same-named tables in every schema count.
    if (db.engine() == Engine::SQLite)
        ok = q.exec(QStringLiteral("SELECT (SELECT count(*) FROM pragma_table_info(?, 'main') WHERE upper(name) = upper(?)) "
                                   "+ (SELECT count(*) FROM pragma_table_info(?, 'temp') WHERE upper(name) = upper(?))"),
                    {table, column, table, column});
    else
        ok = q.exec(QStringLiteral("SELECT count(*) FROM information_schema.columns "
                                   "WHERE upper(table_name) = upper(?) AND upper(column_name) = upper(?)"),
                    {table, column});
    if (!ok || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// Returns types spelled the way normalisedType and renderType spell them, so modifyColumn can
// compare. For example, character varying of length 20 becomes VARCHAR(20), numeric 8,2 becomes
// NUMERIC(8,2), and timestamp without time zone becomes TIMESTAMP. The SQLite query reads only the
// main schema.
std::optional<QString> columnType(Database& db, const QString& table, const QString& column)
{
    Query q(db);
    // No row: no such column; a read that failed: no answer.
    const auto absent = [&q]() -> std::optional<QString> {
        if (q.failed())
            return std::nullopt;
        return QString();
    };
    if (db.engine() == Engine::SQLite) {
        if (!q.exec(QStringLiteral("SELECT type FROM pragma_table_info(?, 'main') WHERE upper(name) = upper(?)"),
                    {table, column}))
            return std::nullopt;
        if (!q.next())
            return absent();
        return normalisedType(q.text(0));
    }
    if (!q.exec(QStringLiteral("SELECT data_type, character_maximum_length, numeric_precision, numeric_scale "
                               "FROM information_schema.columns WHERE table_schema = current_schema() "
                               "AND upper(table_name) = upper(?) AND upper(column_name) = upper(?)"),
                {table, column}))
        return std::nullopt;
    if (!q.next())
        return absent();
    const QString type = q.text(0);
    if (type == QLatin1String("character varying"))
        return QStringLiteral("VARCHAR(%1)").arg(q.text(1));
    if (type == QLatin1String("numeric"))
        return q.isNull(2) ? QStringLiteral("NUMERIC") : QStringLiteral("NUMERIC(%1,%2)").arg(q.text(2), q.text(3));
    if (type.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("TIMESTAMP");
    if (type == QLatin1String("double precision"))
        return QStringLiteral("DOUBLE");
    return type.toUpper();
}

bool addColumn(Database& db, const QString& table, const ColumnDef& column)
{
    if (!identifiersValid(db, {table, column.name}))
        return false;
    // An INSERTION_ORDER column on SQLite is a successful no-op, as in createTableSql.
    if (!engineHasColumn(db.engine(), column))
        return true;
    return transacted(db, [&] {
        if (!db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(db.engine(), table, column))))
            return false;
        if (db.engine() == Engine::SQLite)
            for (const QString& trigger : roundingTriggers(table, column))
                if (!db.exec(trigger))
                    return false;
        return true;
    });
}

bool modifyColumn(Database& db, const QString& table, const ColumnDef& column)
{
    if (!identifiersValid(db, {table, column.name}))
        return false;
    // Only width changes are supported; any other target type is refused before a transaction is
    // opened.
    const auto width = parseWidth(column.type);
    if (!width) {
        db.fail(QStringLiteral("-1"), QStringLiteral("Only widths of VARCHAR and NUMERIC columns can be changed."));
        return false;
    }
    return transacted(db, [&] {
        if (db.engine() == Engine::SQLite)
            return modifySQLiteColumn(db, table, column, *width);
        const auto current = columnType(db, table, column.name);
        if (!current)
            return false;
        // PostgreSQL's reported type is compared with the SQLite rendering, because that rendering
        // has no collation suffix. If the column is missing, the ALTER still runs and the server
        // reports the error.
        if (!current->isEmpty() && *current == normalisedType(renderType(column.type, Engine::SQLite)))
            return true;
        return db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                           .arg(table, column.name, renderType(column.type, Engine::PostgreSQL)));
    });
}

QString toNumberSql(const QString& column)
{
    // An invalid reference yields an empty string rather than SQL, as in every expression helper
    // below.
    return isValidColumnReference(column) ? QStringLiteral("CAST(%1 AS NUMERIC)").arg(column) : QString();
}

QString leadingNumberSql(Engine engine, const QString& column)
{
    if (!isValidColumnReference(column))
        return {};
    // SQLite's CAST already reads a leading number and gives 0 when there is none. The PostgreSQL
    // expression matches this: " 12.5kg" gives 12.5, text without a leading number gives 0, and
    // NULL stays NULL because the CASE has no ELSE.
    if (engine == Engine::SQLite)
        return toNumberSql(column);
    // The pattern has no '?', which the driver would take for a placeholder.
    return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN COALESCE(CAST(substring(%1 FROM "
                          "'^\\s*([-+]{0,1}[0-9]*\\.{0,1}[0-9]+)') AS NUMERIC), 0) END")
        .arg(column);
}

QString toRealSql(Engine engine, const QString& column)
{
    if (!isValidColumnReference(column))
        return {};
    return QStringLiteral("CAST(%1 AS %2)")
        .arg(column, engine == Engine::SQLite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION"));
}

QString minuteSql(Engine engine, const QString& column)
{
    if (!isValidColumnReference(column))
        return {};
    // The SQLite result is text in the stored "YYYY-MM-DD HH:MM:00" form, so it compares with
    // stored times as text.
    return engine == Engine::SQLite ? QStringLiteral("strftime('%Y-%m-%d %H:%M:00', %1)").arg(column)
                                    : QStringLiteral("date_trunc('minute', %1)").arg(column);
}

QString addMinutesSql(Engine engine, const QString& column)
{
    if (!isValidColumnReference(column))
        return {};
    // Leaves one '?' for the caller to bind with the number of minutes. On SQLite, printf turns 15
    // into the modifier '15 minutes'.
    return engine == Engine::SQLite ? QStringLiteral("datetime(%1, printf('%d minutes', CAST(? AS INTEGER)))").arg(column)
                                    : QStringLiteral("(%1 + CAST(? AS INTEGER) * INTERVAL '1 minute')").arg(column);
}

QString commaListSql(Engine engine, const QString& column)
{
    if (!isValidColumnReference(column))
        return {};
    // string_agg takes only text, hence the cast; group_concat converts on its own.
    return engine == Engine::SQLite ? QStringLiteral("group_concat(%1, ',')").arg(column)
                                    : QStringLiteral("string_agg(CAST(%1 AS TEXT), ',')").arg(column);
}

QString insertionOrderSql(Engine engine)
{
    // On SQLite the rowid stands in for the INSERTION_ORDER column that engineHasColumn leaves
    // out.
    return engine == Engine::SQLite ? QStringLiteral("rowid") : insertionOrderColumn().name;
}

} // namespace vestra
