#include "platform/database.h"

#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "platform/program_folder.h"
#include "platform/session_loss.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <cstring>
#include <libpq-fe.h>

namespace vestra {

namespace {

const QString kSQLiteDriver = QStringLiteral("SQLite");
const QString kPostgresDriver = QStringLiteral("PostgreSQL");

// SQLSTATE for "unable to establish connection": libpq reports no code of its
// own when the server cannot be reached or refuses the login.
const QString kPostgresConnectFailed = QStringLiteral("08001");
// The words libpq accepts in key=value connection text.
const QStringList& libpqKeywords()
{
    static const QStringList k = {
        QStringLiteral("host"),        QStringLiteral("hostaddr"),         QStringLiteral("port"),
        QStringLiteral("dbname"),      QStringLiteral("user"),             QStringLiteral("password"),
        QStringLiteral("service"),     QStringLiteral("sslmode"),          QStringLiteral("connect_timeout"),
        QStringLiteral("options"),     QStringLiteral("application_name"), QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),     QStringLiteral("sslkey"),           QStringLiteral("target_session_attrs"),
        QStringLiteral("passfile"),    QStringLiteral("keepalives"),       QStringLiteral("gssencmode"),
    };
    return k;
}

// A session whose client vanished (a dropped network, a machine without
// power) keeps its locks until the server's TCP gives up on it: over two hours
// with the system's defaults. Keepalive probes after a minute of silence,
// every 10 s, six unanswered: such a session ends within two minutes. The
// server's settings (these names after "tcp_") are what end it; libpq's
// options of the same names let this side notice a vanished server as soon.
const QList<QPair<QString, int>>& keepalives()
{
    static const QList<QPair<QString, int>> k = {
        {QStringLiteral("keepalives_idle"), 60},
        {QStringLiteral("keepalives_interval"), 10},
        {QStringLiteral("keepalives_count"), 6},
    };
    return k;
}

bool isPostgresUrl(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// key=value words, separated by blanks, every key one of libpq's.
std::optional<QList<QPair<QString, QString>>> keyValueWords(const QString& text)
{
    QList<QPair<QString, QString>> words;
    static const QRegularExpression word(QStringLiteral("^([A-Za-z_]+)=(\\S+)$"));
    QString normalised = text;
    normalised.replace(QRegularExpression(QStringLiteral("\\s*=\\s*")), QStringLiteral("="));
    for (const QString& w : normalised.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const auto m = word.match(w);
        if (!m.hasMatch() || !libpqKeywords().contains(m.captured(1).toLower()))
            return std::nullopt;
        words << qMakePair(m.captured(1).toLower(), m.captured(2));
    }
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

bool looksLikePostgres(const QString& name)
{
    const QString t = name.trimmed();
    return isPostgresUrl(t) || keyValueWords(t).has_value();
}

bool carriesPassword(const QString& name)
{
    const QString t = name.trimmed();
    if (isPostgresUrl(t))
        return !QUrl(t).password().isEmpty()
            || QUrlQuery(QUrl(t)).hasQueryItem(QStringLiteral("password"));
    if (const auto words = keyValueWords(t))
        for (const auto& w : *words)
            if (w.first == QLatin1String("password"))
                return true;
    return false;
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

PGconn* postgresConnection(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (std::strcmp(handle.typeName(), "PGconn*") != 0 && std::strcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

// SQLITE_BUSY and SQLITE_LOCKED with their extended codes; PostgreSQL's
// lock_not_available and deadlock_detected.
const QSet<QString>& busyCodes(Engine engine)
{
    static const QSet<QString> sqlite = {QStringLiteral("5"),   QStringLiteral("261"), QStringLiteral("517"),
                                         QStringLiteral("773"), QStringLiteral("6"),   QStringLiteral("262"),
                                         QStringLiteral("518")};
    static const QSet<QString> postgres = {QStringLiteral("55P03"), QStringLiteral("40P01")};
    return engine == Engine::SQLite ? sqlite : postgres;
}

QString mapErrorText(const QSqlError& e, Engine engine)
{
    const QString native = e.nativeErrorCode();
    if (busyCodes(engine).contains(native))
        return kDatabaseBusyText;
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (engine == Engine::PostgreSQL) {
        // string_data_right_truncation, numeric_value_out_of_range
        if (native == QLatin1String("22001") || native == QLatin1String("22003"))
            return kValueTooLargeText;
        // A time step that does not fit the mask, or a missing one, fails on a
        // cast of the program's own text (see textTimeSql): show that text
        // alone, line breaks of the time step included.
        static const QRegularExpression maskText(
            QStringLiteral("\"(Time step .* does not fit the mask '[^']*'\\.|A time step is missing\\.)\""),
            QRegularExpression::DotMatchesEverythingOption);
        if (native == QLatin1String("22007"))
            if (const auto m = maskText.match(text); m.hasMatch())
                return m.captured(1);
        text = postgresMessageText(text);
    }
    if (engine == Engine::SQLite && text.contains(QLatin1String("CHECK constraint failed: fits_")))
        return kValueTooLargeText;
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error.");
    return text;
}

QString errorNumber(const QSqlError& e, Engine engine)
{
    if (!e.nativeErrorCode().isEmpty())
        return e.nativeErrorCode();
    if (engine == Engine::PostgreSQL && e.type() == QSqlError::ConnectionError)
        return kPostgresConnectFailed;
    return QStringLiteral("-1");
}

QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

bool hasFields(const QDateTime& value)
{
    // An invalid QDateTime may still carry a date and a time: a wall-clock time
    // that falls into a daylight-saving gap of the workstation's zone.
    return value.date().isValid() && value.time().isValid();
}

struct ReadCutShort {
    QString sqlPart;
    int rows = 0;
};
ReadCutShort& readCutShort()
{
    static ReadCutShort seam;
    return seam;
}

} // namespace

void setReadCutShortForTests(const QString& sqlPart, int rows)
{
    readCutShort() = {sqlPart, rows};
}

// PostgreSQL texts come as "ERROR:  <message>\nDETAIL:  ...\n(<sqlstate>)",
// libpq's own (a connection that broke) with an empty "()".
QString postgresMessageText(QString text)
{
    static const QRegularExpression code(QStringLiteral("\\s*\\(([0-9A-Z]{5})?\\)\\s*$"));
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));
    text.remove(code);
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(trailing);
        line.remove(severity);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString connectStringFor(const QString& databaseName)
{
    const QString name = databaseName.trimmed();
    if (name.isEmpty())
        return {};
    for (const QChar c : databaseName)
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') || c.category() == QChar::Other_Control)
            return {};
    if (carriesPassword(name))
        return {};
    const QString driver = looksLikePostgres(name) ? kPostgresDriver : kSQLiteDriver;
    return QStringLiteral("Driver={%1};Server=%2;").arg(driver, name);
}

QDateTime wallClockTime(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClockTime(const QDateTime& value)
{
    return wallClockTime(value.date(), value.time());
}

QString storedDateTimeText(const QDateTime& value)
{
    if (!hasFields(value))
        return {};
    return value.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + value.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime dateTimeFromStored(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return wallClockTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    }
    if (value.metaType().id() == QMetaType::QDate)
        return wallClockTime(value.toDate());
    QString s = value.toString().trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    const QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (s.size() >= 16) {
        const QString clock = s.mid(11, 8);
        time = QTime::fromString(clock, clock.size() == 8 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    }
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClockTime(date, time);
}

Database::Database()
{
    // Qt's connection names are process-wide; the export component loaded into
    // the program carries its own copy of this counter, so the counter's
    // address tells the two copies apart.
    static QAtomicInt counter;
    m_name = QStringLiteral("vestra-%1-%2")
                 .arg(quintptr(&counter), 0, 16)
                 .arg(counter.fetchAndAddRelaxed(1));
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
    if (!parsed || parsed->server.trimmed().isEmpty()
        || (parsed->driver == kPostgresDriver && !looksLikePostgres(parsed->server))) {
        m_lastError = {QStringLiteral("-1"), QStringLiteral("Invalid connection string")};
        return false;
    }
    if (parsed->driver == kSQLiteDriver)
        return openSQLite(parsed->server);
    return openPostgres(parsed->server.trimmed(), user, password);
}

void Database::failOpen()
{
    QSqlDatabase db = handle();
    m_lastError = {errorNumber(db.lastError(), m_engine), mapErrorText(db.lastError(), m_engine)};
    db.close();
}

namespace {

// Why SQLite could not open the file at `path`, in the system's words where
// the file system has them ("Permission denied"), with the path.
QString sqliteOpenFailureText(const QString& path, const QString& sqliteText)
{
    const QFileInfo info(path);
    QString reason;
    if (info.isDir()) {
        reason = QStringLiteral("it is a folder");
    } else {
        const bool existed = info.exists();
        QFile probe(path);
        if (probe.open(QIODevice::ReadWrite)) {
            probe.close();
            if (!existed)
                probe.remove();
        } else {
            reason = probe.errorString();
        }
    }
    return QStringLiteral("Unable to open the database file \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? sqliteText : reason);
}

} // namespace

// A SQLite file named relative to the home folder ("~/...") or to nothing
// ("vestra.db") resolves the same way whatever the working folder: the latter
// lies in the program folder.
QString sqliteFilePath(const QString& typed)
{
    if (typed == QLatin1String("~"))
        return QDir::homePath();
    if (typed.startsWith(QLatin1String("~/")))
        return QDir::homePath() + typed.mid(1);
    if (QDir::isRelativePath(typed))
        return QDir(programFolder()).filePath(typed);
    return typed;
}

bool Database::openSQLite(const QString& typedPath)
{
    m_engine = Engine::SQLite;
    const QString path = sqliteFilePath(typedPath);
    // A new file is made in an existing folder only: a folder that is missing
    // is far more often a mistyped name than a wish for new folders.
    const QFileInfo file(path);
    if (!file.absoluteDir().exists()) {
        m_lastError = {QStringLiteral("-1"),
                       QStringLiteral("The folder \"%1\" for the database file does not exist")
                           .arg(QDir::toNativeSeparators(file.absolutePath()))};
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open()) {
        failOpen();
        m_lastError.text = sqliteOpenFailureText(path, m_lastError.text);
        return false;
    }
    // Other processes (EDS tools) work on the same file: readers must not block
    // the writer, and a writer waits for the other instead of failing.
    // The first statement also tells whether the file is a database at all.
    QSqlQuery q(db);
    const QStringList setup = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("PRAGMA busy_timeout=30000"),
        QStringLiteral("PRAGMA foreign_keys=ON"),
        // LIKE compares letter case as PostgreSQL (and Oracle) do.
        QStringLiteral("PRAGMA case_sensitive_like=ON"),
        // A batch works over tens of thousands of samples and an archive of
        // hundreds of thousands of rows: with the default 2 MB of page cache
        // it reads the same pages from the file again and again. The cache
        // grows only as pages are read.
        QStringLiteral("PRAGMA cache_size=-65536"),
    };
    for (const QString& pragma : setup) {
        if (!q.exec(pragma)) {
            m_lastError = {errorNumber(q.lastError(), m_engine),
                           sqliteOpenFailureText(path, mapErrorText(q.lastError(), m_engine))};
            q = QSqlQuery();
            db.close();
            return false;
        }
    }
    m_opened = true;
    return true;
}

bool Database::openPostgres(const QString& server, const QString& user, const QString& password)
{
    m_engine = Engine::PostgreSQL;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    // First, so that options in the typed name override them.
    QStringList options = {QStringLiteral("keepalives=1")};
    for (const auto& [name, seconds] : keepalives())
        options << name + QLatin1Char('=') + QString::number(seconds);
    if (isPostgresUrl(server)) {
        const QUrl url(server);
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
        for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            if (item.first != QLatin1String("user") && item.first != QLatin1String("password"))
                options << item.first + QLatin1Char('=') + item.second;
    } else {
        for (const auto& [key, value] : keyValueWords(server).value_or(QList<QPair<QString, QString>>{})) {
            if (key == QLatin1String("host"))
                db.setHostName(value);
            else if (key == QLatin1String("port"))
                db.setPort(value.toInt());
            else if (key == QLatin1String("dbname"))
                db.setDatabaseName(value);
            else if (key != QLatin1String("user") && key != QLatin1String("password"))
                options << key + QLatin1Char('=') + value;
        }
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) {
        failOpen();
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // A statement waits for another session's lock as long as SQLite's busy
    // time-out, then fails with kDatabaseBusyText instead of hanging.
    q.exec(QStringLiteral("SET lock_timeout = 30000"));
    q.prepare(QStringLiteral("SELECT set_config(?, ?, false)"));
    for (const auto& [name, seconds] : keepalives()) {
        q.addBindValue(QStringLiteral("tcp_") + name);
        q.addBindValue(QString::number(seconds));
        q.exec();
    }
    // Server-side stamps (LOCALTIMESTAMP) in the workstation's wall-clock time,
    // like the stamps the program binds itself. An unknown zone keeps the server's.
    q.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
    q.addBindValue(QString::fromLatin1(QTimeZone::systemTimeZoneId()));
    q.exec();
    if (PGconn* connection = postgresConnection(db))
        m_loss = std::make_unique<SessionLoss>(connection);
    m_opened = true;
    return true;
}

bool isDatabaseBusy(const DbError& error)
{
    return error.text == kDatabaseBusyText;
}

// The PostgreSQL driver tells the state of the server connection (libpq's
// PQstatus): not open once it noticed that the server ended the session or
// that the connection broke.
bool Database::isLive() const
{
    return m_opened && QSqlDatabase::contains(m_name) && handle().isOpen();
}

bool Database::isLost() const
{
    return m_opened && ((m_loss && m_loss->isLost()) || !isLive());
}

QString Database::lossCause() const
{
    if (m_loss && !m_loss->cause().isEmpty())
        return m_loss->cause();
    return isLost() ? kConnectionLostText : QString();
}

void Database::close()
{
    for (Query* read : std::as_const(m_openReads))
        read->stopReading();
    m_openReads.clear();
    // A lost connection is closed as well: that frees what the driver holds.
    if (QSqlDatabase::contains(m_name))
        handle().close();
    m_loss.reset();
    m_opened = false;
    m_tx = TxState::None;
}

// A statement that the window events of a job's yield run while the job's own
// transaction is open: it would be taken into that transaction, and a failure
// of its own would end the job's.
bool Database::joinsRunningJob() const
{
    return m_job && m_tx != TxState::None && m_txYieldDepth <= m_job->yieldDepth
        && yieldDepth() > m_job->yieldDepth;
}

std::optional<DbError> Database::keepOpenReads(const Query* except)
{
    std::optional<DbError> first;
    for (Query* read : QList<Query*>(m_openReads)) {
        if (read == except)
            continue;
        const std::optional<DbError> failure = read->keepRemainingRows();
        if (failure && !first)
            first = failure;
    }
    return first;
}

bool Database::beforeDriverStatement(const Query* except)
{
    keepOpenReads(except);
    return !(m_loss && m_loss->check({}, false));
}

bool Database::readyForStatement()
{
    if (!isOpen()) {
        m_lastError = {QStringLiteral("-1"), kConnectionClosedText};
        return false;
    }
    if (m_loss)
        if (const auto lost = m_loss->check()) {
            m_lastError = *lost;
            return false;
        }
    if (joinsRunningJob()) {
        m_lastError = {QStringLiteral("-1"), jobBusyText(m_job->name)};
        return false;
    }
    if (m_tx == TxState::Aborted) {
        m_lastError = {QStringLiteral("-1"), kTransactionAbortedText};
        return false;
    }
    // A read that could not be kept whole is the first cause: the statement
    // that would have followed it is not run.
    if (const auto failure = keepOpenReads(nullptr)) {
        fail(failure->number, failure->text);
        return false;
    }
    return true;
}

// A failure on a connection that the server ended (it said so, in whatever
// way it reached the driver) or that broke meanwhile is the loss of the
// connection: the first time its cause, then kConnectionLostText.
DbError Database::errorOf(const QSqlError& error)
{
    if (m_loss)
        if (const auto lost = m_loss->check(error.databaseText()))
            return *lost;
    return {errorNumber(error, m_engine), mapErrorText(error, m_engine)};
}

void Database::fail(const QSqlError& error)
{
    const DbError e = errorOf(error);
    fail(e.number, e.text);
}

void Database::fail(const QString& number, const QString& text)
{
    m_lastError = {number, text};
    if (m_tx == TxState::Open) {
        rollback();
        m_tx = TxState::Aborted;
    }
}

QVariant Database::bindable(const QVariant& value) const
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        if (value.toString().isEmpty())
            return nullText();
        return value;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return hasFields(dt) ? QVariant(storedDateTimeText(dt)) : nullText();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(storedDateTimeText(QDateTime(d, QTime(0, 0)))) : nullText();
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
    if (!readyForStatement())
        return false;
    QSqlQuery q(handle());
    const bool ok = runStatement(q, sql, values);
    if (ok) {
        m_rowsAffected = q.numRowsAffected();
        m_lastError = {};
    } else {
        fail(q.lastError());
    }
    return ok;
}

bool Database::begin(bool /*immediate*/)
{
    if (!readyForStatement())
        return false;
    if (m_tx != TxState::None) {
        m_lastError = {QStringLiteral("-1"), QStringLiteral("A transaction is already open.")};
        return false;
    }
    QSqlDatabase db = handle();
    bool ok;
    if (m_engine == Engine::SQLite) {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!ok)
            m_lastError = errorOf(q.lastError());
    } else {
        ok = db.transaction();
        if (!ok)
            m_lastError = errorOf(db.lastError());
    }
    if (ok) {
        m_tx = TxState::Open;
        m_txYieldDepth = yieldDepth();
    }
    return ok;
}

bool Database::commit()
{
    if (m_tx != TxState::Open) {
        m_tx = TxState::None;
        return false;
    }
    if (m_loss)
        if (const auto lost = m_loss->check()) {
            m_tx = TxState::None;
            m_lastError = *lost;
            return false;
        }
    if (const auto failure = keepOpenReads(nullptr)) {
        m_lastError = *failure;
        rollback();
        return false;
    }
    QSqlDatabase db = handle();
    bool ok;
    if (m_engine == Engine::SQLite) {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            m_lastError = errorOf(q.lastError());
    } else {
        ok = db.commit();
        if (!ok)
            m_lastError = errorOf(db.lastError());
    }
    if (!ok) {
        rollback();
        return false;
    }
    m_tx = TxState::None;
    return true;
}

void Database::rollback()
{
    const bool open = m_tx == TxState::Open;
    m_tx = TxState::None;
    if (!open || !isLive() || isLost())
        return;
    // The rows of an open read stay readable; a read that fails now tells
    // its reader when it gets there.
    keepOpenReads(nullptr);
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

Query::Query(Query&& other)
    : m_db(other.m_db), m_query(std::move(other.m_query)), m_record(std::move(other.m_record)),
      m_sql(std::move(other.m_sql)), m_rowsRead(other.m_rowsRead), m_reading(other.m_reading),
      m_failed(other.m_failed), m_prepared(other.m_prepared), m_kept(std::move(other.m_kept))
{
    const qsizetype open = m_db.m_openReads.indexOf(&other);
    if (open >= 0)
        m_db.m_openReads[open] = this;
    other.m_reading = other.m_prepared = false;
}

// The driver's clean-up of a prepared statement is a statement of its own.
Query::~Query()
{
    stopReading();
    if (m_prepared && m_db.isOpen() && !m_db.isLost())
        m_db.beforeDriverStatement(this);
}

// Ends this query's read, whether its rows come from the driver or from memory.
void Query::stopReading()
{
    m_db.m_openReads.removeOne(this);
    m_reading = false;
    m_kept.reset();
}

void Query::reset()
{
    stopReading();
    m_failed = false;
    m_query.finish();
    m_query = QSqlQuery(m_db.handle());
    m_query.setForwardOnly(true);
    m_query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    m_record = QSqlRecord();
    m_prepared = false;
}

bool Query::exec(const QString& sql, const QVariantList& values)
{
    stopReading();
    if (!m_db.readyForStatement()) {
        m_query.finish();
        return false;
    }
    reset();
    m_sql = sql;
    m_prepared = !values.isEmpty();
    if (!m_db.runStatement(m_query, sql, values)) {
        m_db.fail(m_query.lastError());
        return false;
    }
    started();
    return true;
}

void Query::started()
{
    m_rowsRead = 0;
    m_record = m_query.record();
    m_reading = m_query.isSelect();
    m_failed = false;
    m_db.m_lastError = {};
    if (m_reading && m_db.engine() == Engine::PostgreSQL)
        m_db.m_openReads.append(this);
}

bool Query::prepare(const QString& sql)
{
    stopReading();
    if (!m_db.readyForStatement())
        return false;
    reset();
    m_sql = sql;
    m_prepared = true;
    if (!m_query.prepare(sql)) {
        m_db.fail(m_query.lastError());
        return false;
    }
    return true;
}

bool Query::execPrepared(const QVariantList& values)
{
    stopReading();
    m_failed = false;
    if (!m_db.readyForStatement())
        return false;
    m_query.finish();
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, m_db.bindable(values.at(i)));
    if (!m_query.exec()) {
        m_db.fail(m_query.lastError());
        return false;
    }
    started();
    return true;
}

// The driver ends a result it could not read further with an error of the
// result; the PostgreSQL driver reports a result that another statement
// dropped the same way, without a server code, as it does a connection that
// broke: the connection's state tells the two apart.
DbError Query::readFailure(const QSqlError& error)
{
    const DbError failure = m_db.errorOf(error);
    if (m_db.engine() == Engine::PostgreSQL && error.nativeErrorCode().isEmpty() && !m_db.isLost())
        return {QStringLiteral("-1"), kReadCutShortText};
    return failure;
}

std::optional<DbError> Query::keepRemainingRows()
{
    m_db.m_openReads.removeOne(this);
    const auto rowOf = [this] {
        QVariantList row;
        row.reserve(m_record.count());
        for (int i = 0; i < m_record.count(); ++i)
            row << m_query.value(i);
        return row;
    };
    auto kept = std::make_unique<KeptRows>();
    if (m_query.isValid())
        kept->current = rowOf();
    while (m_query.next())
        kept->rows.push_back(rowOf());
    if (const QSqlError error = m_query.lastError(); error.isValid())
        kept->failure = readFailure(error);
    m_query.finish();
    m_kept = std::move(kept);
    return m_kept->failure;
}

// The end of the rows: a failure when they could not all be read.
bool Query::endOfRows(std::optional<DbError> failure)
{
    stopReading();
    if (failure) {
        m_failed = true;
        m_db.fail(failure->number, failure->text);
    }
    return false;
}

bool Query::next()
{
    const ReadCutShort& seam = readCutShort();
    if (m_reading && !seam.sqlPart.isEmpty() && m_rowsRead >= seam.rows && m_sql.contains(seam.sqlPart)) {
        m_query.finish();
        return endOfRows(DbError{QStringLiteral("-1"), kReadCutShortText});
    }
    if (m_kept) {
        if (m_kept->rows.empty())
            return endOfRows(m_kept->failure);
        m_kept->current = std::move(m_kept->rows.front());
        m_kept->rows.pop_front();
        ++m_rowsRead;
        return true;
    }
    if (m_query.next()) {
        ++m_rowsRead;
        return true;
    }
    if (!m_reading)
        return false;
    const QSqlError error = m_query.lastError();
    return endOfRows(error.isValid() ? std::optional<DbError>(readFailure(error)) : std::nullopt);
}

void Query::finish()
{
    stopReading();
    m_query.finish();
}

int Query::indexOf(const QString& column) const
{
    return m_record.indexOf(column);
}

QVariant Query::cell(int column) const
{
    if (m_kept)
        return column >= 0 && column < m_kept->current.size() ? m_kept->current.at(column) : QVariant();
    return m_query.value(column);
}

QVariant Query::value(int column) const
{
    return cell(column);
}

QVariant Query::value(const QString& column) const
{
    return cell(indexOf(column));
}

bool Query::isNull(int column) const
{
    if (m_kept)
        return cell(column).isNull();
    return m_query.isNull(column);
}

bool Query::isNull(const QString& column) const
{
    return isNull(indexOf(column));
}

QString Query::text(int column) const
{
    const QVariant v = cell(column);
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
    return dateTimeFromStored(cell(column));
}

QDateTime Query::dateTime(const QString& column) const
{
    return dateTime(indexOf(column));
}

double Query::real(int column) const
{
    return cell(column).toDouble();
}

double Query::real(const QString& column) const
{
    return real(indexOf(column));
}

int Query::columnCount() const
{
    return m_record.count();
}

QString Query::columnName(int column) const
{
    return m_record.fieldName(column);
}

Transaction::Transaction(Database& db, bool immediate) : m_db(db)
{
    m_open = m_db.begin(immediate);
}

Transaction::~Transaction()
{
    if (m_open)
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
