#include "platform/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

namespace vestra {

namespace {

const QString kSQLiteDriver = QStringLiteral("SQLite");
const QString kPostgresDriver = QStringLiteral("PostgreSQL");

bool looksLikePostgres(const QString& name)
{
    const QString t = name.trimmed();
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    // libpq key=value text: every blank-separated word is key=value.
    static const QRegularExpression keyValue(QStringLiteral("^(\\s*[A-Za-z_]+\\s*=\\s*\\S+)+\\s*$"));
    return keyValue.match(t).hasMatch() && t.contains(QLatin1String("dbname"));
}

struct ParsedConnectString {
    QString driver;
    QString server;
};

std::optional<ParsedConnectString> parseConnectString(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^Driver=\\{(SQLite|PostgreSQL)\\};Server=([^;{}]*);$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    return ParsedConnectString{m.captured(1), m.captured(2)};
}

QString mapErrorText(const QSqlError& e, Engine engine)
{
    const QString native = e.nativeErrorCode();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (engine == Engine::PostgreSQL && (native == QLatin1String("22001") || native == QLatin1String("22003")))
        return kValueTooLargeText;
    if (engine == Engine::SQLite && text.contains(QLatin1String("CHECK constraint failed: fits_")))
        return kValueTooLargeText;
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error.");
    return text;
}

} // namespace

QString connectStringFor(const QString& databaseName)
{
    if (databaseName.contains(QLatin1Char(';')) || databaseName.contains(QLatin1Char('{'))
        || databaseName.contains(QLatin1Char('}')) || databaseName.trimmed().isEmpty())
        return {};
    const QString driver = looksLikePostgres(databaseName) ? kPostgresDriver : kSQLiteDriver;
    return QStringLiteral("Driver={%1};Server=%2;").arg(driver, databaseName);
}

QString storedDateTimeText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime dateTimeFromStored(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    QString s = value.toString().trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (s.size() == 10)
        s += QStringLiteral(" 00:00:00");
    else if (s.size() == 16)
        s += QStringLiteral(":00");
    const QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? QDateTime(dt.date(), dt.time()) : QDateTime();
}

Database::Database()
{
    static QAtomicInt counter;
    m_name = QStringLiteral("vestra-%1").arg(counter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::open(const QString& connectString, const QString& user, const QString& password)
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_lastError = {};
    const auto parsed = parseConnectString(connectString);
    if (!parsed) {
        m_lastError = {QStringLiteral("-1"), QStringLiteral("Invalid connection string")};
        return false;
    }

    if (parsed->driver == kSQLiteDriver) {
        m_engine = Engine::SQLite;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        const QString path = parsed->server;
        if (!path.isEmpty())
            QDir().mkpath(QFileInfo(path).absolutePath());
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open()) {
            m_lastError = {db.lastError().nativeErrorCode(), mapErrorText(db.lastError(), m_engine)};
            return false;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        q.exec(QStringLiteral("PRAGMA busy_timeout=30000"));
        return true;
    }

    m_engine = Engine::PostgreSQL;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    const QString server = parsed->server.trimmed();
    if (server.contains(QLatin1String("://"))) {
        const QUrl url(server);
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path().mid(1));
        QStringList options;
        const QUrlQuery query(url);
        for (const auto& item : query.queryItems())
            options << item.first + QLatin1Char('=') + item.second;
        if (!options.isEmpty())
            db.setConnectOptions(options.join(QLatin1Char(';')));
    } else {
        QStringList options;
        for (const QString& word : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = word.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            const QString value = word.section(QLatin1Char('='), 1).trimmed();
            if (key == QLatin1String("host"))
                db.setHostName(value);
            else if (key == QLatin1String("port"))
                db.setPort(value.toInt());
            else if (key == QLatin1String("dbname"))
                db.setDatabaseName(value);
            else if (key != QLatin1String("user") && key != QLatin1String("password"))
                options << key + QLatin1Char('=') + value;
        }
        if (!options.isEmpty())
            db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) {
        m_lastError = {db.lastError().nativeErrorCode(), mapErrorText(db.lastError(), m_engine)};
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    return true;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && handle().isOpen();
}

void Database::close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = handle();
        if (db.isOpen())
            db.close();
    }
    m_inTransaction = false;
}

void Database::fail(const QSqlError& error)
{
    m_lastError = {error.nativeErrorCode(), mapErrorText(error, m_engine)};
    if (m_inTransaction)
        rollback();
}

QVariant Database::bindable(const QVariant& value) const
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        if (value.toString().isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        return value;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(storedDateTimeText(dt)) : QVariant(QMetaType(QMetaType::QString));
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(storedDateTimeText(QDateTime(d, QTime(0, 0))))
                           : QVariant(QMetaType(QMetaType::QString));
    }
    default:
        return value;
    }
}

// A statement without values runs as it is: PostgreSQL cannot prepare DDL.
bool Database::runStatement(QSqlQuery& q, const QString& sql, const QVariantList& values) const
{
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(bindable(v));
    return q.exec();
}

bool Database::exec(const QString& sql, const QVariantList& values)
{
    m_rowsAffected = 0;
    if (!isOpen()) {
        m_lastError = {QStringLiteral("-1"), kConnectionClosedText};
        return false;
    }
    QSqlQuery q(handle());
    if (!runStatement(q, sql, values)) {
        fail(q.lastError());
        return false;
    }
    m_rowsAffected = q.numRowsAffected();
    m_lastError = {};
    return true;
}

bool Database::begin(bool immediate)
{
    if (!isOpen()) {
        m_lastError = {QStringLiteral("-1"), kConnectionClosedText};
        return false;
    }
    QSqlDatabase db = handle();
    bool ok;
    if (immediate && m_engine == Engine::SQLite) {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!ok)
            m_lastError = {q.lastError().nativeErrorCode(), mapErrorText(q.lastError(), m_engine)};
    } else {
        ok = db.transaction();
        if (!ok)
            m_lastError = {db.lastError().nativeErrorCode(), mapErrorText(db.lastError(), m_engine)};
    }
    m_inTransaction = ok;
    return ok;
}

bool Database::commit()
{
    if (!m_inTransaction)
        return false;
    QSqlDatabase db = handle();
    bool ok;
    if (m_engine == Engine::SQLite) {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            m_lastError = {q.lastError().nativeErrorCode(), mapErrorText(q.lastError(), m_engine)};
    } else {
        ok = db.commit();
        if (!ok)
            m_lastError = {db.lastError().nativeErrorCode(), mapErrorText(db.lastError(), m_engine)};
    }
    if (!ok) {
        rollback();
        return false;
    }
    m_inTransaction = false;
    return true;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlDatabase db = handle();
    if (m_engine == Engine::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        db.rollback();
    }
}

Query::Query(Database& db) : m_db(db), m_query(db.handle())
{
    m_query.setForwardOnly(true);
    m_query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
}

bool Query::exec(const QString& sql, const QVariantList& values)
{
    if (!m_db.isOpen()) {
        m_db.fail(QSqlError(kConnectionClosedText, {},
                            QSqlError::ConnectionError, QStringLiteral("-1")));
        return false;
    }
    m_query = QSqlQuery(m_db.handle());
    m_query.setForwardOnly(true);
    m_query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!m_db.runStatement(m_query, sql, values)) {
        m_db.fail(m_query.lastError());
        return false;
    }
    return true;
}

bool Query::next()
{
    return m_query.next();
}

int Query::indexOf(const QString& column) const
{
    return m_query.record().indexOf(column);
}

QVariant Query::value(int column) const
{
    return m_query.value(column);
}

QVariant Query::value(const QString& column) const
{
    return m_query.value(indexOf(column));
}

bool Query::isNull(int column) const
{
    return m_query.isNull(column);
}

bool Query::isNull(const QString& column) const
{
    return m_query.isNull(indexOf(column));
}

QString Query::text(int column) const
{
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return storedDateTimeText(dateTimeFromStored(v));
    default:
        return v.toString();
    }
}

QString Query::text(const QString& column) const
{
    return text(indexOf(column));
}

QDateTime Query::dateTime(int column) const
{
    return dateTimeFromStored(m_query.value(column));
}

QDateTime Query::dateTime(const QString& column) const
{
    return dateTime(indexOf(column));
}

double Query::real(int column) const
{
    return m_query.value(column).toDouble();
}

double Query::real(const QString& column) const
{
    return real(indexOf(column));
}

int Query::columnCount() const
{
    return m_query.record().count();
}

QString Query::columnName(int column) const
{
    return m_query.record().fieldName(column);
}

Transaction::Transaction(Database& db, bool immediate) : m_db(db)
{
    m_open = m_db.begin(immediate);
}

Transaction::~Transaction()
{
    if (m_open && m_db.inTransaction())
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    return m_db.commit();
}

} // namespace vestra
