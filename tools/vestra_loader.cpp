// The program's bulk loader: loads the lines of a CSV file into a staging
// table, as the baseline data import asks through its control file.
//
//   vestra_loader control=<control file>
//
// The control file (written by the program) names the data file, the lines to
// skip, the table (an owner before a dot is ignored: the table lies in the
// connected schema) and its columns; fields are separated by commas,
// optionally enclosed in double quotes (a doubled quote inside is one quote),
// and missing trailing fields load as NULL, as do empty ones. Every line is
// loaded, or none: a rejected line (an unbalanced quote, more fields than
// columns, a value wider than its column, a text that is not UTF-8 or holds a
// NUL byte) stages nothing.
//
// The database is the name the connection dialog takes, from the environment
// variable VESTRA_DATABASE, else from the settings store; a PostgreSQL account
// and password come from the settings store (or libpq's password file). No
// secret is ever taken from the command line.
//
// It writes loader.log (counts and reasons) and loader.bad (the rejected
// lines) beside the control file. Exit codes: 0 loaded, 1 bad arguments or
// control file, 2 database failure, 3 rejected lines (nothing staged), 4 its
// log or bad file could not be written whole (the reason on standard error;
// no part of the file is left).

#include "foundation/whole_file.h"
#include "data_import/csv_tokenizer.h"
#include "foundation/settings.h"
#include "platform/database.h"
#include "platform/dialect.h"
#include "platform/program_folder.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vestra;

namespace {

constexpr int kMaxRejects = 50;

struct Control {
    int skip = 0;
    QString dataFile;
    QString table;
    QStringList columns;
};

// Reads the control file; the error text when it cannot be used.
QString readControl(const QString& path, Control& control)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open the control file %1: %2").arg(path, file.errorString());
    const QString text = QString::fromUtf8(file.readAll());
    const auto find = [&text](const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(text);
    };
    if (const auto m = find(QStringLiteral("options\\s*\\(\\s*SKIP\\s*=\\s*(\\d+)")); m.hasMatch())
        control.skip = m.captured(1).toInt();
    const auto infile = find(QStringLiteral("\\binfile\\s+'((?:[^']|'')*)'"));
    if (!infile.hasMatch())
        return QStringLiteral("The control file names no infile.");
    control.dataFile = infile.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    const auto table = find(QStringLiteral("\\binto\\s+table\\s+(\\S+)"));
    if (!table.hasMatch())
        return QStringLiteral("The control file names no table.");
    control.table = table.captured(1).section(QLatin1Char('.'), -1);
    if (!isValidIdentifier(control.table))
        return QStringLiteral("The table name %1 is not a plain identifier.").arg(table.captured(1));
    const auto terminated = find(QStringLiteral("fields\\s+terminated\\s+by\\s+'(.)'"));
    if (terminated.hasMatch() && terminated.captured(1) != QLatin1String(","))
        return QStringLiteral("Only fields terminated by ',' are supported.");
    const auto enclosed = find(QStringLiteral("optionally\\s+enclosed\\s+by\\s+'(.)'"));
    if (enclosed.hasMatch() && enclosed.captured(1) != QLatin1String("\""))
        return QStringLiteral("Only fields enclosed by '\"' are supported.");
    const auto list = find(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    if (!list.hasMatch())
        return QStringLiteral("The control file names no column list.");
    for (const QString& column : list.captured(1).split(QLatin1Char(','))) {
        const QString name = column.trimmed();
        if (!isValidIdentifier(name))
            return QStringLiteral("The column name %1 is not a plain identifier.").arg(name);
        control.columns << name;
    }
    return {};
}

// The characters of a UTF-8 text.
std::size_t characters(std::string_view bytes)
{
    std::size_t n = 0;
    for (const char c : bytes)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF).
bool validUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int more = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < more || *p < low || *p > high)
            return false;
        for (++p, --more; more > 0; --more, ++p)
            if ((*p & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// The destination of the rows: SQLite through its C library, PostgreSQL through COPY.
class Sink {
public:
    virtual ~Sink() = default;
    // The widths of the columns, in the order given; empty on failure.
    virtual std::vector<int> widths(const QString& table, const QStringList& columns) = 0;
    virtual bool begin(const QString& table, const QStringList& columns) = 0;
    // nullptr for NULL.
    virtual bool row(const std::vector<std::string_view>& fields, const std::vector<bool>& nulls) = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    std::string error;

protected:
    // The widths of the named columns from the declared ones (keys upper-case).
    std::vector<int> inOrder(const QHash<QString, int>& declared, const QString& table, const QStringList& columns)
    {
        std::vector<int> out;
        for (const QString& column : columns) {
            if (!declared.contains(column.toUpper())) {
                error = QStringLiteral("Table %1 has no column %2.").arg(table, column).toStdString();
                return {};
            }
            out.push_back(declared.value(column.toUpper()));
        }
        return out;
    }
};

// Width from a declared type "VARCHAR(200)"; -1 when it has none.
int declaredWidth(const QString& type)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(?:VARCHAR|CHARACTER VARYING|TEXT)\\s*\\(\\s*(\\d+)\\s*\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class SqliteSink : public Sink {
public:
    explicit SqliteSink(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            error = m_db ? sqlite3_errmsg(m_db) : "cannot open the database";
            return;
        }
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~SqliteSink() override
    {
        if (m_insert)
            sqlite3_finalize(m_insert);
        if (m_db)
            sqlite3_close(m_db);
    }
    bool ok() const { return error.empty(); }

    std::vector<int> widths(const QString& table, const QStringList& columns) override
    {
        QHash<QString, int> declared;
        sqlite3_stmt* info = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &info, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return {};
        }
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2)));
            declared.insert(name.toUpper(), declaredWidth(type));
        }
        sqlite3_finalize(info);
        return inOrder(declared, table, columns);
    }

    bool begin(const QString& table, const QStringList& columns) override
    {
        if (!exec("BEGIN IMMEDIATE"))
            return false;
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))).toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_insert, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
        return true;
    }

    bool row(const std::vector<std::string_view>& fields, const std::vector<bool>& nulls) override
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            if (nulls[i])
                sqlite3_bind_null(m_insert, column);
            else
                sqlite3_bind_text(m_insert, column, fields[i].data(), static_cast<int>(fields[i].size()), SQLITE_STATIC);
        }
        const int rc = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
        return true;
    }

    bool commit() override { return exec("COMMIT"); }
    void rollback() override { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    bool exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "SQLite error";
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

class PostgresSink : public Sink {
public:
    PostgresSink(const QString& name, const QString& user, const QString& password)
    {
        // The typed name (a URL or key=value text) is handed to libpq as the
        // dbname, which expands it; account and password are separate values.
        const QByteArray dbname = name.toUtf8();
        const QByteArray account = user.toUtf8();
        const QByteArray secret = password.toUtf8();
        std::vector<const char*> keys{"dbname"};
        std::vector<const char*> values{dbname.constData()};
        if (!user.isEmpty()) {
            keys.push_back("user");
            values.push_back(account.constData());
        }
        if (!password.isEmpty()) {
            keys.push_back("password");
            values.push_back(secret.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
        if (PQstatus(m_conn) != CONNECTION_OK)
            error = PQerrorMessage(m_conn);
    }
    ~PostgresSink() override { PQfinish(m_conn); }
    bool ok() const { return error.empty(); }

    std::vector<int> widths(const QString& table, const QStringList& columns) override
    {
        const QByteArray name = table.toLower().toUtf8();
        const char* params[] = {name.constData()};
        PGresult* result = PQexecParams(m_conn,
                                        "SELECT column_name, character_maximum_length FROM information_schema.columns "
                                        "WHERE table_schema = current_schema() AND table_name = $1",
                                        1, nullptr, params, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            error = PQerrorMessage(m_conn);
            PQclear(result);
            return {};
        }
        QHash<QString, int> declared;
        for (int r = 0; r < PQntuples(result); ++r)
            declared.insert(QString::fromUtf8(PQgetvalue(result, r, 0)).toUpper(),
                            PQgetisnull(result, r, 1) ? -1 : QByteArray(PQgetvalue(result, r, 1)).toInt());
        PQclear(result);
        return inOrder(declared, table, columns);
    }

    bool begin(const QString& table, const QStringList& columns) override
    {
        const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(','))).toUtf8();
        PGresult* result = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
        if (!ok)
            error = PQerrorMessage(m_conn);
        PQclear(result);
        m_buffer.reserve(1 << 20);
        return ok;
    }

    bool row(const std::vector<std::string_view>& fields, const std::vector<bool>& nulls) override
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                m_buffer.push_back('\t');
            if (nulls[i]) {
                m_buffer.append("\\N");
                continue;
            }
            for (const char c : fields[i]) {
                switch (c) {
                case '\\': m_buffer.append("\\\\"); break;
                case '\t': m_buffer.append("\\t"); break;
                case '\n': m_buffer.append("\\n"); break;
                case '\r': m_buffer.append("\\r"); break;
                default: m_buffer.push_back(c);
                }
            }
        }
        m_buffer.push_back('\n');
        return m_buffer.size() < (1 << 20) || flush();
    }

    bool commit() override
    {
        if (!flush())
            return false;
        return end(nullptr);
    }
    void rollback() override { end("rejected lines"); }

private:
    bool flush()
    {
        if (!m_buffer.empty()
            && PQputCopyData(m_conn, m_buffer.data(), static_cast<int>(m_buffer.size())) != 1) {
            error = PQerrorMessage(m_conn);
            return false;
        }
        m_buffer.clear();
        return true;
    }
    bool end(const char* failure)
    {
        if (PQputCopyEnd(m_conn, failure) != 1) {
            error = PQerrorMessage(m_conn);
            return false;
        }
        bool ok = true;
        while (PGresult* result = PQgetResult(m_conn)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                ok = false;
                error = PQerrorMessage(m_conn);
            }
            PQclear(result);
        }
        return ok;
    }

    PGconn* m_conn = nullptr;
    std::string m_buffer;
};

// loader.log, written as the loader goes: every line reaches the file when it
// ends, so a loader that is stopped midway leaves what it had done. A line
// the file system refuses (a full disk) ends the logging; close() then
// removes the part and says why.
struct Log {
    QFile file;
    QString pending;
    QTextStream stream{&pending};
    QString error;
    struct Lines {
        Log& log;
        template <typename T>
        Lines& operator<<(const T& value)
        {
            log.stream << value;
            return *this;
        }
        Lines& operator<<(const char* text)
        {
            log.stream << text;
            if (*text && text[std::strlen(text) - 1] == '\n')
                log.flush();
            return *this;
        }
    } out{*this};
    explicit Log(const QString& path) : file(path)
    {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            error = file.errorString();
    }
    void flush()
    {
        stream.flush();
        if (error.isEmpty() && !writeWhole(file, pending.toLocal8Bit()))
            error = file.errorString();
        pending.clear();
    }
    // The failure's text, or the empty text when the whole log is on disk.
    QString close()
    {
        flush();
        if (file.isOpen())
            file.close();
        if (error.isEmpty())
            return {};
        file.remove();
        return writeFailureText(file.fileName(), error);
    }
};

// loader.bad: the rejected lines, kept until the end and then written whole.
struct BadFile {
    QString path;
    QByteArray lines;
    // The failure's text, or the empty text.
    QString save() const { return lines.isEmpty() ? QString() : writeWholeFile(path, lines); }
};

int load(const QString& controlPath, Log& log, BadFile& bad)
{
    if (!log.error.isEmpty())
        return 4;
    log.out << "vestra_loader: " << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n";
    log.out << "Control File:   " << controlPath << "\n";

    Control control;
    if (const QString error = readControl(controlPath, control); !error.isEmpty()) {
        log.out << error << "\n";
        return 1;
    }
    log.out << "Data File:      " << control.dataFile << "\n";
    log.out << "Table:          " << control.table << "\n";
    log.out << "Columns:        " << control.columns.join(QStringLiteral(", ")) << "\n";

    SettingsStore store(settingsFilePath());
    Settings settings;
    LoadSettings(settings, store);
    QString name = qEnvironmentVariable("VESTRA_DATABASE");
    if (name.isEmpty())
        name = settings.Server;
    const QString connect = connectStringFor(name);
    if (connect.isEmpty()) {
        log.out << "No usable database name (VESTRA_DATABASE or the settings' Server).\n";
        return 2;
    }
    std::unique_ptr<Sink> sink;
    if (connect.startsWith(QLatin1String("Driver={PostgreSQL}"))) {
        auto pg = std::make_unique<PostgresSink>(name.trimmed(), settings.Username, settings.Password);
        if (!pg->ok()) {
            log.out << "Cannot connect: " << QString::fromStdString(pg->error) << "\n";
            return 2;
        }
        sink = std::move(pg);
    } else {
        auto lite = std::make_unique<SqliteSink>(sqliteFilePath(name.trimmed()));
        if (!lite->ok()) {
            log.out << "Cannot open the database: " << QString::fromStdString(lite->error) << "\n";
            return 2;
        }
        sink = std::move(lite);
    }

    const std::vector<int> widths = sink->widths(control.table, control.columns);
    if (widths.empty()) {
        log.out << QString::fromStdString(sink->error) << "\n";
        return 2;
    }
    std::FILE* data = std::fopen(QFile::encodeName(control.dataFile).constData(), "rb");
    if (!data) {
        log.out << "Cannot open the data file " << control.dataFile << "\n";
        return 1;
    }
    if (!sink->begin(control.table, control.columns)) {
        log.out << QString::fromStdString(sink->error) << "\n";
        std::fclose(data);
        return 2;
    }

    CsvTokenizer tokenizer(data);
    const std::size_t columnCount = static_cast<std::size_t>(control.columns.size());
    std::vector<std::string_view> fields(columnCount);
    std::vector<bool> nulls(columnCount);
    long long loaded = 0;
    long long discarded = 0;
    int rejected = 0;
    long long record = 0;
    const auto reject = [&](const QString& reason) {
        ++rejected;
        log.out << "Record " << record << " (line " << tokenizer.recordLine() << "): Rejected - " << reason << "\n";
        const std::string_view raw = tokenizer.rawRecord();
        bad.lines.append(raw.data(), static_cast<qsizetype>(raw.size()));
        bad.lines.append('\n');
    };
    bool databaseFailed = false;
    while (rejected < kMaxRejects && tokenizer.next()) {
        if (++record <= control.skip)
            continue;
        if (tokenizer.blankLine()) {
            ++discarded;
            continue;
        }
        if (tokenizer.unterminatedQuote()) {
            reject(QStringLiteral("no terminator found after optionally enclosed field."));
            break;
        }
        if (static_cast<std::size_t>(tokenizer.fieldCount()) > columnCount) {
            reject(QStringLiteral("more fields (%1) than columns (%2).").arg(tokenizer.fieldCount()).arg(columnCount));
            continue;
        }
        bool fits = true;
        for (std::size_t i = 0; i < columnCount; ++i) {
            const bool present = i < static_cast<std::size_t>(tokenizer.fieldCount());
            fields[i] = present ? tokenizer.field(static_cast<int>(i)) : std::string_view();
            nulls[i] = fields[i].empty();
            if (nulls[i])
                continue;
            // No text holds a NUL: SQLite would store it, PostgreSQL refuses it.
            QString fault;
            if (!validUtf8(fields[i]))
                fault = QStringLiteral("the text is not valid UTF-8.");
            else if (fields[i].find('\0') != std::string_view::npos)
                fault = QStringLiteral("the text holds a NUL byte.");
            else if (widths[i] >= 0 && characters(fields[i]) > static_cast<std::size_t>(widths[i]))
                fault = QStringLiteral("the value is wider than %1 characters.").arg(widths[i]);
            if (!fault.isEmpty()) {
                reject(QStringLiteral("column %1: ").arg(control.columns[static_cast<qsizetype>(i)]) + fault);
                fits = false;
                break;
            }
        }
        if (!fits || rejected > 0)
            continue;
        if (!sink->row(fields, nulls)) {
            reject(QString::fromStdString(sink->error));
            databaseFailed = true;
            break;
        }
        ++loaded;
    }
    std::fclose(data);

    if (rejected > 0) {
        sink->rollback();
        log.out << "\nTable " << control.table << ": 0 Rows successfully loaded.\n";
        log.out << "  " << rejected << " Rows not loaded due to data errors; nothing was loaded.\n";
        return databaseFailed ? 2 : 3;
    }
    // Nothing is staged that the log does not account for.
    if (!log.error.isEmpty()) {
        sink->rollback();
        return 4;
    }
    if (!sink->commit()) {
        log.out << "Load failed: " << QString::fromStdString(sink->error) << "\n";
        return 2;
    }
    log.out << "\nTable " << control.table << ":\n";
    log.out << "  " << loaded << " Rows successfully loaded.\n";
    log.out << "  0 Rows not loaded due to data errors.\n";
    log.out << "  " << discarded << " Rows discarded (blank lines).\n";
    return 0;
}

int run(const QString& controlPath)
{
    const QString folder = QFileInfo(controlPath).absolutePath();
    BadFile bad{folder + QStringLiteral("/loader.bad"), {}};
    QFile::remove(bad.path);
    Log log(folder + QStringLiteral("/loader.log"));
    const int code = load(controlPath, log, bad);
    QString failure = log.close();
    if (failure.isEmpty())
        failure = bad.save();
    if (failure.isEmpty())
        return code;
    QTextStream(stderr) << "vestra_loader: " << failure << "\n";
    return 4;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || !args[0].startsWith(QLatin1String("control="), Qt::CaseInsensitive)) {
        QTextStream(stderr) << "usage: vestra_loader control=<control file>\n";
        return 1;
    }
    return run(args[0].mid(8));
}
