// The job locks of a database between sessions: other processes, other
// connections of this process, a killed holder, a file reached through a
// symbolic link, something planted in place of the lock file, a vanished
// client, and how a busy database reads.

#include "platform/database_lock.h"
#include "platform/system_names.h"
#include "support/fixtures.h"
#include "support/lock_holder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

// For each TCP socket of this process connected to the port: whether it sends
// keepalives, after how many idle seconds, every how many, how many.
QList<QList<int>> socketKeepalives(quint16 port)
{
    QList<QList<int>> sockets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET
            || ntohs(peer.sin_port) != port)
            continue;
        QList<int> values;
        const std::pair<int, int> options[] = {{SOL_SOCKET, SO_KEEPALIVE},
                                               {IPPROTO_TCP, TCP_KEEPIDLE},
                                               {IPPROTO_TCP, TCP_KEEPINTVL},
                                               {IPPROTO_TCP, TCP_KEEPCNT}};
        for (const auto& [level, option] : options) {
            int value = -1;
            socklen_t length = sizeof value;
            ::getsockopt(fd, level, option, &value, &length);
            values << value;
        }
        sockets << values;
    }
    return sockets;
}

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
        QTRY_VERIFY_WITH_TIMEOUT(DatabaseLock(db, kind).isHeld(), 60000);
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

    void symbolicLink_data()
    {
        QTest::addColumn<bool>("holderThroughLink");
        QTest::newRow("holder through the link") << true;
        QTest::newRow("holder through the file") << false;
    }

    // Two paths to one SQLite file, one through a symbolic link, share one
    // lock whichever of them the holder used.
    void symbolicLink()
    {
        QFETCH(bool, holderThroughLink);
        auto dir = test::tempDir();
        const QString file = dir->filePath(QStringLiteral("vestra.db"));
        const QString link = dir->filePath(QStringLiteral("other name.db"));
        Database db;
        QVERIFY2(test::openNamed(db, file), qPrintable(db.lastError().text));
        QVERIFY(QFile::link(file, link));
        test::LockHolder holder = test::holdLock(holderThroughLink ? link : file, QStringLiteral("execution"));
        QVERIFY2(holder.held(), qPrintable(holder.line));
        Database other;
        QVERIFY2(test::openNamed(other, holderThroughLink ? file : link), qPrintable(other.lastError().text));
        const DatabaseLock refused(other, DatabaseLockKind::Execution);
        QVERIFY(!refused.isHeld());
        QVERIFY2(refused.refusal().contains(QStringLiteral("(process %1)").arg(holder.pid())),
                 qPrintable(refused.refusal()));
    }

    void notPlainLockFile_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("refusal");
        for (const char* planted : {"link to a file", "dangling link", "hard link", "FIFO", "folder"})
            QTest::newRow(planted) << QString::fromLatin1(planted) << QStringLiteral("is not a plain file");
        QTest::newRow("file of other content") << QStringLiteral("other content")
                                               << QStringLiteral("holds something other than the description");
    }

    // Whoever may create files beside a shared database can put something in
    // place of its lock file: it is refused with a text naming the lock file,
    // and what a link leads to is neither emptied nor created, nor is a file
    // that holds anything but a holder's description.
    void notPlainLockFile()
    {
        QFETCH(QString, planted);
        QFETCH(QString, refusal);
        auto dir = test::tempDir();
        Database db;
        QVERIFY2(test::openEmpty(db, Engine::SQLite, *dir), qPrintable(db.lastError().text));
        const QString lockPath = db.handle().databaseName() + QStringLiteral("-execution.lock");
        const QString target = dir->filePath(QStringLiteral("precious.txt"));
        const QByteArray content("37 bytes that must still be here now.");
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly) && precious.write(content) == content.size());
        precious.close();
        const QByteArray lockName = QFile::encodeName(lockPath);
        const QByteArray targetName = QFile::encodeName(target);
        const QByteArray missing = QFile::encodeName(dir->filePath(QStringLiteral("missing.txt")));
        if (planted == QLatin1String("link to a file"))
            QCOMPARE(::symlink(targetName.constData(), lockName.constData()), 0);
        else if (planted == QLatin1String("dangling link"))
            QCOMPARE(::symlink(missing.constData(), lockName.constData()), 0);
        else if (planted == QLatin1String("hard link"))
            QCOMPARE(::link(targetName.constData(), lockName.constData()), 0);
        else if (planted == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(lockName.constData(), 0666), 0);
        else if (planted == QLatin1String("other content"))
            QVERIFY(QFile::rename(target, lockPath) && QFile::copy(lockPath, target));
        else
            QVERIFY(QDir().mkdir(lockPath));

        const DatabaseLock refused(db, DatabaseLockKind::Execution);
        QVERIFY(!refused.isHeld());
        QVERIFY2(refused.refusal().startsWith(QStringLiteral("The lock file %1 %2").arg(lockPath, refusal)),
                 qPrintable(refused.refusal()));
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), content);
        if (planted == QLatin1String("other content")) {
            QFile plantedFile(lockPath);
            QVERIFY(plantedFile.open(QIODevice::ReadOnly));
            QCOMPARE(plantedFile.readAll(), content);
        }
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(missing)));
    }

    // A hard link to another file, made under the lock file's name and removed
    // again over and over while the lock is taken and released, may fall
    // between any two steps of a take: that file is never emptied or written.
    void hardLinkRace()
    {
        auto dir = test::tempDir();
        const QByteArray lockName = QFile::encodeName(dir->filePath(QStringLiteral("vestra.db-execution.lock")));
        const QString target = dir->filePath(QStringLiteral("precious.txt"));
        const QByteArray content("37 bytes that must still be here now.");
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly) && precious.write(content) == content.size());
        precious.close();
        const QByteArray targetName = QFile::encodeName(target);

        std::atomic<bool> stop{false};
        std::thread racer([&] {
            while (!stop) {
                ::unlink(lockName.constData());
                if (::link(targetName.constData(), lockName.constData()) == 0)
                    ::unlink(lockName.constData());
            }
        });
        auto joinRacer = qScopeGuard([&] {
            stop = true;
            racer.join();
        });
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20000 && clock.elapsed() < 5000; ++i) {
            const FileLock lock(QFile::decodeName(lockName));
        }
        stop = true;
        racer.join();
        joinRacer.dismiss();

        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), content);
    }

    void nameReplacedBeforeTheLock_data()
    {
        QTest::addColumn<bool>("renamedOver");
        QTest::newRow("another file renamed over it") << true;
        QTest::newRow("removed and made again, empty") << false;
    }

    // Another file put under the lock file's name between its opening and
    // its lock: a lock on the file opened would guard nothing, since every
    // later take opens the new one. The take is refused, so that there are
    // never two holders, and the new file is left as it is.
    void nameReplacedBeforeTheLock()
    {
        QFETCH(bool, renamedOver);
        auto dir = test::tempDir();
        const QString path = dir->filePath(QStringLiteral("vestra.db-execution.lock"));
        const QByteArray name = QFile::encodeName(path);
        const QString other = dir->filePath(QStringLiteral("replacement"));
        bool replaced = false;
        const LockFileOpenedHook previous = setLockFileOpenedHook([&](const QString& opened) {
            if (replaced || opened != path)
                return;
            replaced = true;
            if (renamedOver) {
                QFile file(other);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.close();
                QCOMPARE(::rename(QFile::encodeName(other).constData(), name.constData()), 0);
            } else {
                QCOMPARE(::unlink(name.constData()), 0);
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        });
        const auto restore = qScopeGuard([&] { setLockFileOpenedHook(previous); });
        const FileLock first(path);
        QVERIFY(replaced);
        const FileLock second(path);
        QVERIFY2(!(first.isHeld() && second.isHeld()), "two holders of one lock");
        QVERIFY(!first.isHeld());
        QVERIFY2(first.error().startsWith(QStringLiteral("The lock file %1 ").arg(path)), qPrintable(first.error()));
        QVERIFY(second.isHeld());
    }

    void deadHolderNotQuoted_data()
    {
        QTest::addColumn<bool>("onThisComputer");
        QTest::newRow("ended process of this computer") << true;
        QTest::newRow("process of another computer") << false;
    }

    // A holder that cannot write the lock file (another account's) leaves the
    // description of the last writer, which may have been killed: a process of
    // this computer that has ended is not named as the holder. One of another
    // computer cannot be checked and is named.
    void deadHolderNotQuoted()
    {
        QFETCH(bool, onThisComputer);
        auto dir = test::tempDir();
        Database db;
        QVERIFY2(test::openEmpty(db, Engine::SQLite, *dir), qPrintable(db.lastError().text));
        test::LockHolder killed = test::holdLock(test::typedName(db), QStringLiteral("execution"));
        QVERIFY2(killed.held(), qPrintable(killed.line));
        const qint64 pid = killed.pid();
        QVERIFY(killed.kill());
        QFile lockFile(db.handle().databaseName() + QStringLiteral("-execution.lock"));
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        QString description = QString::fromUtf8(lockFile.readAll());
        QVERIFY2(description.contains(QStringLiteral("(process %1) on %2, user ").arg(pid).arg(systemComputerName())),
                 qPrintable(description));
        if (!onThisComputer) {
            description.replace(QStringLiteral(" on %1,").arg(systemComputerName()), QStringLiteral(" on ELSEWHERE,"));
            QVERIFY(lockFile.resize(0) && lockFile.write(description.toUtf8()) > 0 && lockFile.flush());
        }
        // The account that cannot write takes the lock as it stands.
        QVERIFY(::flock(lockFile.handle(), LOCK_EX | LOCK_NB) == 0);

        const DatabaseLock refused(db, DatabaseLockKind::Execution);
        QVERIFY(!refused.isHeld());
        QCOMPARE(refused.refusal(),
                 onThisComputer ? kExecutionRunningText : lockRefusal(kExecutionRunningText, description.trimmed()));
    }

    // The program's PostgreSQL sessions probe an idle client within minutes,
    // on the server's side (which ends a vanished client's session and frees
    // its locks) and on this side.
    void keepalives()
    {
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        auto dir = test::tempDir();
        Database db;
        QVERIFY2(test::openEmpty(db, Engine::PostgreSQL, *dir), qPrintable(db.lastError().text));
        QStringList server;
        for (const char* setting : {"tcp_keepalives_idle", "tcp_keepalives_interval", "tcp_keepalives_count"})
            server << test::firstColumn(db, QStringLiteral("SHOW ") + QLatin1String(setting)).value(0);
        QCOMPARE(server, (QStringList{QStringLiteral("60"), QStringLiteral("10"), QStringLiteral("6")}));

        const QList<QList<int>> client = socketKeepalives(quint16(db.handle().port()));
        QVERIFY(!client.isEmpty());
        for (const QList<int>& socket : client)
            QCOMPARE(socket, (QList<int>{1, 60, 10, 6}));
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
