#include "support/fixtures.h"

#include "platform/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QUrl>

namespace vestra::test {

std::unique_ptr<QTemporaryDir> tempDir()
{
    QString base = qEnvironmentVariable("VESTRA_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir().mkpath(base);
    return std::make_unique<QTemporaryDir>(base + QStringLiteral("/vestra-XXXXXX"));
}

bool postgresConfigured()
{
    return !qEnvironmentVariable("VESTRA_TEST_PG").isEmpty();
}

QString postgresUser()
{
    return qEnvironmentVariable("VESTRA_TEST_PG_USER");
}

QString postgresPassword()
{
    return qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD");
}

const QList<Engine>& engines()
{
    static const QList<Engine> e = {Engine::SQLite, Engine::PostgreSQL};
    return e;
}

QString engineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

void addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    for (Engine e : engines())
        QTest::newRow(qPrintable(engineName(e))) << e;
}

void addEngineRows(const char* flag, const char* whenTrue, const char* whenFalse)
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>(flag);
    for (Engine e : engines()) {
        QTest::newRow(qPrintable(engineName(e) + QLatin1Char(' ') + QLatin1String(whenTrue))) << e << true;
        QTest::newRow(qPrintable(engineName(e) + QLatin1Char(' ') + QLatin1String(whenFalse))) << e << false;
    }
}

// Every PostgreSQL fixture gets a database of its own, so tests may run in
// parallel against the one test server; it starts as a copy of the template
// named, or empty.
static QString freshPostgresDatabase(const QString& templateName = {})
{
    static int counter = 0;
    const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    Database admin;
    if (!admin.open(connectStringFor(qEnvironmentVariable("VESTRA_TEST_PG")), postgresUser(), postgresPassword()))
        return {};
    if (!admin.exec(QStringLiteral("CREATE DATABASE ") + name
                    + (templateName.isEmpty() ? QString() : QStringLiteral(" TEMPLATE ") + templateName)))
        return {};
    QUrl url(qEnvironmentVariable("VESTRA_TEST_PG"));
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

// The PostgreSQL database of this program that `fill` filled, made at the
// first fixture of its kind and copied by the server for each later one: a
// copy costs the server one statement, where filling anew costs a round trip
// per statement, seconds on a busy machine. Empty with db's error set when it
// could not be made.
static QString postgresTemplate(Database& db, const QString& kind, const std::function<bool(Database&)>& fill)
{
    static QHash<QString, QString> made;
    if (const auto found = made.constFind(kind); found != made.constEnd())
        return *found;
    const QString url = freshPostgresDatabase();
    if (url.isEmpty()) {
        db.fail(QStringLiteral("-1"), QStringLiteral("The PostgreSQL test server made no database."));
        return {};
    }
    if (!openNamed(db, url) || !fill(db))
        return {};
    // The server copies only a database nobody is connected to: none may
    // connect to it from now on, not even the server's own vacuum, whose
    // statistics would give the copies other plans than a database just filled.
    db.close();
    const QString name = QUrl(url).path().mid(1);
    if (!db.open(connectStringFor(qEnvironmentVariable("VESTRA_TEST_PG")), postgresUser(), postgresPassword())
        || !db.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name)))
        return {};
    db.close();
    return made[kind] = name;
}

QString postgresUrl()
{
    return freshPostgresDatabase();
}

QString newDatabaseName(Engine engine, const QTemporaryDir& dir)
{
    if (engine == Engine::SQLite) {
        static int counter = 0;
        return dir.filePath(QStringLiteral("test%1.db").arg(++counter));
    }
    return freshPostgresDatabase();
}

bool openNamed(Database& db, const QString& name)
{
    return db.open(connectStringFor(name), postgresUser(), postgresPassword());
}

bool openEmpty(Database& db, Engine engine, const QTemporaryDir& dir)
{
    const QString name = newDatabaseName(engine, dir);
    if (name.isEmpty()) {
        db.fail(QStringLiteral("-1"), QStringLiteral("The PostgreSQL test server made no database."));
        return false;
    }
    return openNamed(db, name);
}

bool openFixture(Database& db, Engine engine, const QTemporaryDir& dir)
{
    return openFilled(db, engine, dir, QStringLiteral("schema"), ensureSchema);
}

bool openFilled(Database& db, Engine engine, const QTemporaryDir& dir, const QString& kind,
                const std::function<bool(Database&)>& fill)
{
    if (engine == Engine::SQLite)
        return openEmpty(db, engine, dir) && fill(db);
    const QString source = postgresTemplate(db, kind, fill);
    if (source.isEmpty())
        return false;
    const QString name = freshPostgresDatabase(source);
    if (name.isEmpty()) {
        db.fail(QStringLiteral("-1"), QStringLiteral("The PostgreSQL test server made no copy of ") + source + u'.');
        return false;
    }
    return openNamed(db, name);
}

int scalar(Database& db, const QString& sql, const QVariantList& values)
{
    Query q(db);
    if (!q.exec(sql, values) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList firstColumn(Database& db, const QString& sql, const QVariantList& values)
{
    QStringList texts;
    Query q(db);
    if (q.exec(sql, values))
        while (q.next())
            texts << q.text(0);
    return texts;
}

bool endSession(Database& admin, int session)
{
    return scalar(admin, QStringLiteral("SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER), 10000) AS INTEGER)"),
                  {session})
        == 1;
}

bool namesTheEnd(const QString& text)
{
    return text.contains(QLatin1String("terminating connection")) || text.contains(QLatin1String("closed the connection"));
}

QString toolPath(const QString& name)
{
    return QStringLiteral(VESTRA_TOOLS_DIR) + QLatin1Char('/') + name;
}

} // namespace vestra::test
