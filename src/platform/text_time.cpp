/*
 * Reads time steps written as 'mm/dd/yyyy hh:mi' text into the stored form 'yyyy-MM-dd HH:mm:00',
 * once in C++ and once as SQL. On SQLite the C++ reader runs inside statements as the function
 * vestra_text_time, which useTextTime() registers on the connection; on PostgreSQL textTimeSql()
 * builds a CASE expression whose regular expression admits only the texts the C++ reader accepts
 * before handing them to to_timestamp(). timeSeriesMoveSql() builds the INSERT statements that use
 * that expression, so useTextTime() must run in the open transaction before they do.
 */
#include "platform/text_time.h"

#include "platform/dialect.h"

#include <QSqlDriver>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace vestra {

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12; storedTimeFromText() checks the month before it gets here.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads a buffer that need not end in a NUL, from p up to end; each reader moves p only past what
// it accepts.
struct Cursor {
    const char* p;
    const char* end;
    bool digit() const { return p < end && *p >= '0' && *p <= '9'; }
    // Reads min..max digits.
    bool number(int minDigits, int maxDigits, int& value)
    {
        // Stops at the first non-digit or after maxDigits digits: "7/" read with 1..2 gives 7 and
        // leaves p on '/'. "20245" read with 4..4 gives 2024 and leaves the '5' for the next step
        // to refuse.
        int n = 0;
        value = 0;
        while (n < maxDigits && digit()) {
            value = value * 10 + (*p++ - '0');
            ++n;
        }
        return n >= minDigits;
    }
    bool take(char c)
    {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // Returns the count so that a caller can demand at least one blank, as between the date and
    // the time.
    int blanks()
    {
        int n = 0;
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
            ++n;
        }
        return n;
    }
};

// The PostgreSQL expression fails with the same text, so a NULL time step reads alike on both
// engines.
const char* const kMissingTimeText = "A time step is missing.";

// SQLite scalar function vestra_text_time(text, twelveHour); a non-zero second argument selects
// the 12-hour mask. A text that does not fit fails the statement instead of giving NULL.
void sqliteTextTime(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_error(context, kMissingTimeText, -1);
        return;
    }
    // The text is fetched before its length, so the length counts the bytes of that UTF-8 text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const int length = sqlite3_value_bytes(args[0]);
    const bool twelveHour = sqlite3_value_int(args[1]) != 0;
    const QString stored = storedTimeFromText(text, static_cast<std::size_t>(length), twelveHour);
    if (stored.isEmpty()) {
        const QByteArray message = QStringLiteral("Time step %1 does not fit the mask %2.")
                                       .arg(QString::fromUtf8(text, length),
                                            twelveHour ? QStringLiteral("'mm/dd/yyyy hh:mi am'")
                                                       : QStringLiteral("'mm/dd/yyyy hh24:mi'"))
                                       .toUtf8();
        sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
        return;
    }
    // The stored form is ASCII digits and punctuation, so Latin-1 loses nothing; SQLITE_TRANSIENT
    // makes SQLite copy it before out is freed.
    const QByteArray out = stored.toLatin1();
    sqlite3_result_text(context, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

// Accepts optional blanks, M/D/YYYY, at least one blank, H:MM, then with twelveHour optional
// blanks and AM or PM in any case, then trailing blanks. " 2/29/2023 1:05 pm" parses as hour 13,
// but is refused because February 2023 has 28 days.
QString storedTimeFromText(const char* text, std::size_t length, bool twelveHour)
{
    Cursor c{text, text + length};
    c.blanks();
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    if (!c.number(1, 2, month) || !c.take('/') || !c.number(1, 2, day) || !c.take('/') || !c.number(4, 4, year))
        return {};
    if (c.blanks() == 0 || !c.number(1, 2, hour) || !c.take(':') || !c.number(2, 2, minute))
        return {};
    if (twelveHour) {
        c.blanks();
        // The AM/PM marker needs two characters.
        if (c.end - c.p < 2)
            return {};
        // Setting bit 0x20 lowercases ASCII letters; only A, P and M of either case become a, p
        // and m.
        const char a = static_cast<char>(*c.p | 0x20);
        const char m = static_cast<char>(c.p[1] | 0x20);
        if ((a != 'a' && a != 'p') || m != 'm' || hour < 1 || hour > 12)
            return {};
        c.p += 2;
        // 12 am gives 0, 12 pm gives 12, 1 pm gives 13.
        hour = hour % 12 + (a == 'p' ? 12 : 0);
    } else if (hour > 23) {
        return {};
    }
    c.blanks();
    // Year 0000 is refused: PostgreSQL would read it as 1 BC and Qt cannot hold it.
    if (c.p != c.end || year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)
        || minute > 59)
        return {};
    // Every field is in range by now (year 1 to 9999), so exactly 19 characters are written.
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:00", year, month, day, hour, minute);
    return QString::fromLatin1(out, 19);
}

// SET LOCAL lasts only until the transaction ends. On SQLite the Qt driver's handle must hold a
// sqlite3* before it can be used.
bool useTextTime(Database& db)
{
    if (db.engine() == Engine::PostgreSQL)
        return db.exec(QStringLiteral("SET LOCAL TIME ZONE 'UTC'"));
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) {
        db.fail(QStringLiteral("-1"), QStringLiteral("The SQLite connection gives no handle."));
        return false;
    }
    // The QVariant stores the sqlite3 pointer itself; data() points at that stored pointer.
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
    // Two arguments, UTF-8 text, deterministic, with no user data or destructor.
    const int rc = sqlite3_create_function_v2(connection, "vestra_text_time", 2,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteTextTime, nullptr,
                                              nullptr, nullptr);
    if (rc != SQLITE_OK) {
        db.fail(QString::number(rc), QString::fromUtf8(sqlite3_errmsg(connection)));
        return false;
    }
    return true;
}

bool useBulkWriteCache(Database& db, bool restore)
{
    // PostgreSQL needs nothing here, so the call succeeds without a statement.
    if (db.engine() != Engine::SQLite)
        return true;
    // 64 MiB of pages, or SQLite's default of 2000 KiB.
    return db.exec(restore ? QStringLiteral("PRAGMA cache_size = -2000") : QStringLiteral("PRAGMA cache_size = -65536"));
}

// Empty when the column is not a valid reference; the column goes into the SQL unquoted.
QString textTimeSql(Engine engine, const QString& column, bool twelveHour)
{
    if (!isValidColumnReference(column))
        return {};
    if (engine == Engine::SQLite)
        return QStringLiteral("vestra_text_time(%1, %2)").arg(column, twelveHour ? QStringLiteral("1") : QStringLiteral("0"));
    // to_timestamp() reads month or day 00 as 01, takes a missing AM/PM or
    // extra text without complaint, reads year 0000 as 1 BC and fails in its
    // own words on month 13 or 30 February. So only a text the pattern below
    // admits reaches it: the pattern holds what storedTimeFromText() holds
    // (blanks are spaces and tabs, the calendar's months and days, the hours
    // of the clock). Any other text, and a missing one, fails the statement
    // on a cast of the program's own text (the connection shows that text
    // alone, as SQLite's reading function does); the cast reads the column so
    // that the planner cannot fold it into a failure of every statement.
    const QString day28 = QStringLiteral("(0?[1-9]|1[0-9]|2[0-8])");
    const QString day30 = QStringLiteral("(0?[1-9]|[12][0-9]|30)");
    const QString day31 = QStringLiteral("(0?[1-9]|[12][0-9]|3[01])");
    const QString year = QStringLiteral("(?!0000)[0-9]{4}");
    // A year is a leap year when its last two digits are a non-zero multiple of 4, or when it ends
    // in 00 and its first two digits are a multiple of 4. 2024 matches through its last digits and
    // 2000 through its first; 1900 and 0000 match neither.
    const QString leapYear =
        QStringLiteral("([0-9]{2}(0[48]|[2468][048]|[13579][26])|(0[48]|[2468][048]|[13579][26])00)");
    // 31-day months, 30-day months and February up to the 28th in any year, or 29 February in a
    // leap year only.
    const QString date = QStringLiteral("(((0?[13578]|1[02])/%1|(0?[469]|11)/%2|0?2/%3)/%4|0?2/29/%5)")
                             .arg(day31, day30, day28, year, leapYear);
    const QString time = twelveHour ? QStringLiteral("(0?[1-9]|1[0-2]):[0-5][0-9][ \\t]*[AaPp][Mm]")
                                    : QStringLiteral("([01]?[0-9]|2[0-3]):[0-5][0-9]");
    // Anchored at both ends; blanks are spaces and tabs only, with at least one between the date
    // and the time.
    const QString pattern = QStringLiteral("^[ \\t]*%1[ \\t]+%2[ \\t]*$").arg(date, time);
    const QString mask = twelveHour ? QStringLiteral("MM/DD/YYYY HH12:MI AM") : QStringLiteral("MM/DD/YYYY HH24:MI");
    // The quotes are doubled because the mask is shown inside an SQL string literal.
    const QString shown =
        twelveHour ? QStringLiteral("''mm/dd/yyyy hh:mi am''") : QStringLiteral("''mm/dd/yyyy hh24:mi''");
    // to_timestamp() yields a time with time zone; the cast back to TIMESTAMP(0) goes through the
    // session's zone, which useTextTime() sets to UTC so that the wall-clock time stays as
    // written.
    return QStringLiteral("CASE WHEN %1 ~ '%2' THEN CAST(to_timestamp(%1, '%3') AS TIMESTAMP(0)) "
                          "WHEN %1 IS NULL THEN CAST(COALESCE(%1, '%5') AS TIMESTAMP(0)) "
                          "ELSE CAST('Time step ' || %1 || ' does not fit the mask %4.' AS TIMESTAMP(0)) END")
        .arg(column, pattern, mask, shown, QString::fromLatin1(kMissingTimeText));
}

// Returns no statements at all if the table or any column is not a plain identifier. Parameter ids
// pair with columns by position; a column without an id gets an empty text.
StatementList timeSeriesMoveSql(Engine engine, const QString& table, const QStringList& columns,
                                const QStringList& parameterIds, bool twelveHour)
{
    StatementList out;
    if (!isValidIdentifier(table))
        return out;
    for (const QString& column : columns)
        if (!isValidIdentifier(column))
            return out;
    const QString insert = QStringLiteral(
        "INSERT INTO BASELINE_DATA (PARAMETER_ID, EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY) ");
    const QString time = textTimeSql(engine, QStringLiteral("TIME_STEP"), twelveHour);
    if (engine == Engine::SQLite) {
        // Each statement binds only its own column's id, since the time expression holds no
        // placeholder.
        for (qsizetype i = 0; i < columns.size(); ++i) {
            out.sql << insert
                    + QStringLiteral("SELECT ?, NULLIF(TRIM(EVENT_STATUS), ''), %1, NULLIF(TRIM(%2), ''), 'Normal' FROM %3")
                          .arg(time, columns[i], table);
            out.values << QVariantList{parameterIds.value(i)};
        }
        return out;
    }
    // OFFSET 0 keeps the time conversion in the inner query, once per line.
    QStringList pairs;
    QVariantList ids;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // With columns A and B each line yields two rows, (id of A, s.A) and (id of B, s.B); the
        // cast gives the bound ids a column type in VALUES.
        pairs << QStringLiteral("(CAST(? AS VARCHAR(200)), s.%1)").arg(columns[i]);
        ids << parameterIds.value(i);
    }
    out.sql << insert
            + QStringLiteral("SELECT v.PARAMETER_ID, s.EVENT_STATUS, s.TIME_STEP, NULLIF(TRIM(v.SAMPLE_VALUE), ''), "
                             "'Normal' FROM (SELECT %1 AS TIME_STEP, NULLIF(TRIM(EVENT_STATUS), '') AS EVENT_STATUS, "
                             "%2 FROM %3 OFFSET 0) s CROSS JOIN LATERAL (VALUES %4) AS v(PARAMETER_ID, SAMPLE_VALUE)")
                  .arg(time, columns.join(QStringLiteral(", ")), table, pairs.join(QStringLiteral(", ")));
    // The ids go in the order of the VALUES placeholders, the only ones in the statement.
    out.values << ids;
    return out;
}

} // namespace vestra
