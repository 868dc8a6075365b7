#include "support/fixtures.h"

#include "platform/schema.h"

#include <QDir>
#include <QCoreApplication>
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

// Every PostgreSQL fixture gets a database of its own, so tests may run in
// parallel against the one test server.
static QString freshPostgresDatabase()
{
    static int counter = 0;
    const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    Database admin;
    if (!admin.open(connectStringFor(qEnvironmentVariable("VESTRA_TEST_PG")), qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                    qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD")))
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

bool openEmpty(Database& db, Engine engine, const QTemporaryDir& dir)
{
    if (engine == Engine::SQLite)
        return db.open(connectStringFor(dir.filePath(QStringLiteral("test.db"))), {}, {});
    const QString url = freshPostgresDatabase();
    if (url.isEmpty())
        return false;
    return db.open(connectStringFor(url), qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                   qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD"));
}

bool openFixture(Database& db, Engine engine, const QTemporaryDir& dir)
{
    return openEmpty(db, engine, dir) && ensureSchema(db);
}

} // namespace vestra::test
