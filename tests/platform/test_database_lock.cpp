// The job locks of a database between sessions: other processes, other
// connections of this process, a killed holder, and how a busy database reads.

#include "platform/database_lock.h"
#include "support/fixtures.h"
#include "support/lock_holder.h"

#include <QFile>
#include <QTest>

using namespace vestra;

namespace {

QString kindName(DatabaseLockKind kind)
{
    return kind == DatabaseLockKind::BaselineImport ? QStringLiteral("import") : QStringLiteral("execution");
}

QString kindText(DatabaseLockKind kind)
{
    return kind == DatabaseLockKind::BaselineImport ? kImportRunningText : kExecutionRunningText;
}

DatabaseLockKind otherKind(DatabaseLockKind kind)
{
    return kind == DatabaseLockKind::BaselineImport ? DatabaseLockKind::Execution : DatabaseLockKind::BaselineImport;
}

void addEngineAndKindRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<DatabaseLockKind>("kind");
    for (const Engine engine : test::engines())
        for (const DatabaseLockKind kind : {DatabaseLockKind::BaselineImport, DatabaseLockKind::Execution})
            QTest::newRow(qPrintable(test::engineName(engine) + QLatin1Char(' ') + kindName(kind))) << engine << kind;
}

// A new database of the engine, on which another program holds the kind.
struct HeldElsewhere {
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    Database db;
    test::LockHolder holder;

    bool open(Engine engine, DatabaseLockKind kind)
    {
        if (!test::openEmpty(db, engine, *dir))
            return false;
        holder = test::holdLock(test::typedName(db), kindName(kind));
        return holder.held();
    }
};

#define OPEN_HELD_ELSEWHERE(x, engine, kind)                                                                         \
    VESTRA_REQUIRE_ENGINE(engine);                                                                                   \
    HeldElsewhere x;                                                                                                 \
    QVERIFY2((x).open(engine, kind), qPrintable((x).db.lastError().text + (x).holder.line))

} // namespace

class TestDatabaseLock : public QObject {
    Q_OBJECT

private slots:
    void anotherProcess_data() { addEngineAndKindRows(); }

    // While another program holds a kind, this one is refused with the kind's
    // text naming that program; the other kind stays free; once the holder
    // ends, the lock is taken here and the next program is refused in turn.
    void anotherProcess()
    {
        QFETCH(Engine, engine);
        QFETCH(DatabaseLockKind, kind);
        OPEN_HELD_ELSEWHERE(x, engine, kind);
        Database& db = x.db;
        {
            const DatabaseLock refused(db, kind);
            QVERIFY(!refused.isHeld());
            QVERIFY2(refused.refusal().startsWith(kindText(kind) + QStringLiteral("  Held by ")),
                     qPrintable(refused.refusal()));
            QVERIFY2(refused.refusal().contains(QStringLiteral("(process %1)").arg(x.holder.pid())),
                     qPrintable(refused.refusal()));
            QVERIFY(DatabaseLock(db, otherKind(kind)).isHeld());
        }
        QVERIFY(x.holder.release());

        const DatabaseLock mine(db, kind);
        QVERIFY(mine.isHeld());
        test::LockHolder second = test::holdLock(test::typedName(db), kindName(kind));
        QVERIFY2(second.line.startsWith(QStringLiteral("refused: ") + kindText(kind)), qPrintable(second.line));
        QVERIFY(second.process->waitForFinished(30000));
        QCOMPARE(second.process->exitCode(), 4);
    }

    void killedHolder_data() { addEngineAndKindRows(); }

    // A holder killed with SIGKILL cleans nothing up, yet blocks nobody: the
    // server ends its session, the kernel its file lock (the lock file of a
    // SQLite database stays behind and means nothing).
    void killedHolder()
    {
        QFETCH(Engine, engine);
        QFETCH(DatabaseLockKind, kind);
        OPEN_HELD_ELSEWHERE(x, engine, kind);
        Database& db = x.db;
        QVERIFY(!DatabaseLock(db, kind).isHeld());
        QVERIFY(x.holder.kill());
        if (engine == Engine::SQLite)
            QVERIFY(QFile::exists(db.handle().databaseName() + (kind == DatabaseLockKind::Execution
                                                                     ? QStringLiteral("-execution.lock")
                                                                     : QStringLiteral("-import.lock"))));
        // The server ends the killed program's session a moment after it died.
        QTRY_VERIFY_WITH_TIMEOUT(DatabaseLock(db, kind).isHeld(), 10000);
    }

    void thisProcess_data() { test::addEngineRows(); }

    // Within one program: a second take on the same connection (which a
    // PostgreSQL session would grant again) and one on a second connection are
    // refused; the release frees it for the other connection.
    void thisProcess()
    {
        QFETCH(Engine, engine);
        VESTRA_REQUIRE_ENGINE(engine);
        auto dir = test::tempDir();
        Database first, second;
        QVERIFY2(test::openEmpty(first, engine, *dir), qPrintable(first.lastError().text));
        QVERIFY2(test::openNamed(second, test::typedName(first)), qPrintable(second.lastError().text));
        {
            const DatabaseLock held(first, DatabaseLockKind::Execution);
            QVERIFY(held.isHeld());
            QVERIFY(!DatabaseLock(first, DatabaseLockKind::Execution).isHeld());
            QVERIFY(!DatabaseLock(second, DatabaseLockKind::Execution).isHeld());
        }
        const DatabaseLock now(second, DatabaseLockKind::Execution);
        QVERIFY(now.isHeld());
        QVERIFY(!DatabaseLock(first, DatabaseLockKind::Execution).isHeld());
    }

    void busyDatabase_data() { test::addEngineRows(); }

    // A statement that meets another session's lock beyond its wait says the
    // database is busy, whatever the engine calls it.
    void busyDatabase()
    {
        QFETCH(Engine, engine);
        VESTRA_REQUIRE_ENGINE(engine);
        auto dir = test::tempDir();
        Database first, second;
        QVERIFY2(test::openEmpty(first, engine, *dir), qPrintable(first.lastError().text));
        QVERIFY(first.exec(QStringLiteral("CREATE TABLE T (X INTEGER)")));
        QVERIFY2(test::openNamed(second, test::typedName(first)), qPrintable(second.lastError().text));
        QVERIFY(second.exec(engine == Engine::SQLite ? QStringLiteral("PRAGMA busy_timeout=200")
                                                     : QStringLiteral("SET lock_timeout = 200")));
        Transaction holding(first);
        QVERIFY(holding.isOpen());
        if (engine == Engine::PostgreSQL)
            QVERIFY(first.exec(QStringLiteral("LOCK TABLE T IN ACCESS EXCLUSIVE MODE")));
        QVERIFY(!second.exec(QStringLiteral("INSERT INTO T VALUES (1)")));
        QCOMPARE(second.lastError().text, kDatabaseBusyText);
        QVERIFY(isDatabaseBusy(second.lastError()));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLock)
#include "test_database_lock.moc"
