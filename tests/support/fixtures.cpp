#include "support/fixtures.h"

#include "platform/schema.h"

#include <QCoreApplication>
#include <QDir>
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
// parallel against the one test server.
static QString freshPostgresDatabase()
{
    static int counter = 0;
    const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    Database admin;
    if (!admin.open(connectStringFor(qEnvironmentVariable("VESTRA_TEST_PG")), postgresUser(), postgresPassword()))
        return {};
    if (!admin.exec(QStringLiteral("CREATE DATABASE ") + name))
        return {};
    QUrl url(qEnvironmentVariable("VESTRA_TEST_PG"));
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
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
    return openEmpty(db, engine, dir) && ensureSchema(db);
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
