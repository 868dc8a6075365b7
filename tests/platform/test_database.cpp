// The database layer's conventions, on both engines: bound values, empty text
// as NULL, date-times, widths, error texts and transactions.

#include "foundation/text_format.h"
#include "platform/database.h"
#include "platform/database_lock.h"
#include "support/fixtures.h"
#include "support/tcp_proxy.h"

#include <QFile>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTest>
#include <QUrl>
#include <functional>
#include <libpq-fe.h>
#include <time.h>

using namespace vestra;

namespace {

// Inserts one LOCATIONS row with a bound id and name and returns whether the statement succeeded.
// The name is a QVariant, so callers can bind a null string, an empty string or an int (the
// read-loop test stores each row's index as its name).
bool addLocation(Database& db, const QString& id, const QVariant& name = QStringLiteral("NAME"))
{
    return db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, ?)"), {id, name});
}

// Digs the libpq connection out of the Qt driver so libpq calls can be made on it directly. It is
// used only by PostgreSQL-only tests; an invalid handle gives nullptr.
PGconn* driverConnection(Database& db)
{
    const QVariant handle = db.handle().driver()->handle();
    // The QVariant holds the PGconn pointer itself, so data() gives the address of that pointer;
    // hence the cast to PGconn* const* and the dereference.
    return handle.isValid() ? *static_cast<PGconn* const*>(handle.data()) : nullptr;
}

// What reaches the driver's notices while it lives.
class HeardNotices {
public:
    // Installs heard() as the connection's libpq notice processor, passing the address of m_texts
    // as its argument, and keeps the processor it replaces. Without a connection nothing is
    // installed, and all() stays empty.
    explicit HeardNotices(Database& db) : m_connection(driverConnection(db))
    {
        if (m_connection)
            m_previous = PQsetNoticeProcessor(m_connection, &HeardNotices::heard, &m_texts);
    }
    // Puts the saved processor back. This runs before m_texts is destroyed, so libpq never writes
    // into a list that is gone.
    ~HeardNotices()
    {
        if (m_connection)
            PQsetNoticeProcessor(m_connection, m_previous, nullptr);
    }
    // Messages are joined with no separator; each keeps its own line ending, which is why the
    // caller can look for "a warning\n".
    QString all() const { return m_texts.join(QString()); }

private:
    // Matches the PQnoticeProcessor signature: texts is the argument given when the processor was
    // installed, the QStringList m_texts, and each message is decoded as UTF-8.
    static void heard(void* texts, const char* message)
    {
        *static_cast<QStringList*>(texts) << QString::fromUtf8(message);
    }
    // Null when the driver gave no handle; both the constructor and the destructor then do
    // nothing.
    PGconn* m_connection;
    PQnoticeProcessor m_previous = nullptr;
    QStringList m_texts;
};

// A database whose session runs through a proxy that can end it, and a
// second session straight to the server.
struct ProxiedSession {
    // Declared before proxy because proxy's initializer reads its host and port; members are
    // initialized in declaration order.
    QUrl direct = QUrl(test::postgresUrl());
    // The proxy forwards to the server of the test URL, using port 5432 when the URL names none;
    // its own listening port is proxy.port().
    test::TcpProxy proxy{direct.host(), quint16(direct.port(5432))};
    Database db;

    // Opens db through the proxy by swapping the URL's port for the proxy's. A port of 0 means the
    // proxy is not listening, and the short-circuit then skips db.open, so callers see false.
    // Tests then cut or end the proxied session while their own statements run.
    bool open()
    {
        QUrl url = direct;
        url.setPort(proxy.port());
        return proxy.port() != 0 && !direct.isEmpty()
            && db.open(connectStringFor(url.toString()), test::postgresUser(), test::postgresPassword());
    }
};

} // namespace

// Each private slot is a Qt test. A slot named X_data fills rows that X then runs once per row.
// Most tests run on both engines through test::addEngineRows; tests behind
// VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL) need a server.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test. The date tests depend on New York's clock changes of 2008 and
    // 2010.
    void initTestCase()
    {
        // Stored times must not move with the workstation's zone or its
        // daylight-saving changes.
        qputenv("TZ", "America/New_York");
        // tzset makes the C runtime reread TZ; without it, local-time conversions would keep the
        // zone loaded at start-up.
        tzset();
    }

    void connectStringFor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("connectString");
        QTest::newRow("sqlite path") << "/data/vestra.db" << "Driver={SQLite};Server=/data/vestra.db;";
        QTest::newRow("windows path") << "C:\\VESTRA\\vestra.db" << "Driver={SQLite};Server=C:\\VESTRA\\vestra.db;";
        QTest::newRow("blanks around are dropped") << "  /data/vestra.db " << "Driver={SQLite};Server=/data/vestra.db;";
        QTest::newRow("postgresql url") << "postgresql://db.example:5433/vestra"
                                        << "Driver={PostgreSQL};Server=postgresql://db.example:5433/vestra;";
        QTest::newRow("postgres url") << "postgres://db/vestra" << "Driver={PostgreSQL};Server=postgres://db/vestra;";
        QTest::newRow("libpq key=value") << "host=db port=5432 dbname=vestra"
                                         << "Driver={PostgreSQL};Server=host=db port=5432 dbname=vestra;";
        QTest::newRow("unknown key is a file name") << "vestra=1.db" << "Driver={SQLite};Server=vestra=1.db;";
        QTest::newRow("semicolon would add an attribute") << "/x.db;Uid=sa" << "";
        QTest::newRow("brace would end the driver") << "x}.db" << "";
        QTest::newRow("line break") << "/x.db\nDriver=x" << "";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("password in url") << "postgresql://analyst:secret@db/vestra" << "";
        QTest::newRow("password as key") << "host=db dbname=vestra password=secret" << "";
    }

    void connectStringFor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, connectString);
        QCOMPARE(vestra::connectStringFor(typed), connectString);
    }

    // Reuses one Database for every attempt, so a failed open must leave it ready for the next
    // one. All three strings fail with the number "-1": an unknown driver, an SQLite server that
    // is empty, and a PostgreSQL server that is neither a URL nor key=value text.
    void openFailures()
    {
        auto dir = test::tempDir();
        Database db;
        for (const char* unusable : {"Driver={Microsoft ODBC for Oracle};Server=ORCL;", "Driver={SQLite};Server=;",
                                     "Driver={PostgreSQL};Server=ORCL;"}) {
            QVERIFY(!db.open(QString::fromLatin1(unusable), {}, {}));
            QCOMPARE(db.lastError().number, QStringLiteral("-1"));
        }

        // A non-empty file with no SQLite header. An empty file would be taken by SQLite as a new
        // database, so 4096 bytes are written.
        const QString notADatabase = dir->filePath(QStringLiteral("notes.txt"));
        QFile f(notADatabase);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY(!db.open(vestra::connectStringFor(notADatabase), {}, {}));
        QVERIFY(!db.isOpen());
        // SQLite's own message reaches lastError().text unchanged.
        QVERIFY(db.lastError().text.contains(QLatin1String("not a database")));
    }

    // With VESTRA_HOME pointing at a temporary folder, "data/v.db" resolves under it, "~/v.db"
    // resolves under the home folder, and an absolute path stays as it is.
    void relativeSQLiteNamesLieInTheProgramFolder()
    {
        auto dir = test::tempDir();
        const QByteArray previous = qgetenv("VESTRA_HOME");
        qputenv("VESTRA_HOME", dir->path().toLocal8Bit());
        QCOMPARE(vestra::sqliteFilePath(QStringLiteral("data/v.db")), dir->filePath(QStringLiteral("data/v.db")));
        QCOMPARE(vestra::sqliteFilePath(QStringLiteral("~/v.db")), QDir::homePath() + QStringLiteral("/v.db"));
        QCOMPARE(vestra::sqliteFilePath(QStringLiteral("/abs/v.db")), QStringLiteral("/abs/v.db"));
        {
            // Scoped so the database is closed before VESTRA_HOME is restored and the file is
            // checked.
            Database db;
            QVERIFY(db.open(vestra::connectStringFor(QStringLiteral("rel.db")), {}, {}));
        }
        qputenv("VESTRA_HOME", previous);
        // The relative name "rel.db" was created in the VESTRA_HOME folder, not in the working
        // folder.
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("rel.db"))));
    }

    // An '@' in typed becomes the temporary folder's path. missingFolder is the folder that must
    // be named in the error and must still not exist afterwards.
    void databaseFileOnlyInAnExistingFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("missingFolder"); // relative to the test folder; empty: the file is made
        QTest::newRow("missing folder") << "@/missing/deeper/x.db" << "missing";
        QTest::newRow("missing folder under the program folder") << "sub/x.db" << "sub";
        QTest::newRow("new file in an existing folder") << "@/x.db" << "";
        QTest::newRow("new file in the program folder") << "x.db" << "";
    }

    // Opening never creates folders. A path whose folder is missing fails with the number "-1" and
    // a "does not exist" text naming that folder. A new file in an existing folder, including the
    // VESTRA_HOME folder for a bare name like "x.db", is created.
    void databaseFileOnlyInAnExistingFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, missingFolder);
        auto dir = test::tempDir();
        const QByteArray previous = qgetenv("VESTRA_HOME");
        qputenv("VESTRA_HOME", dir->path().toLocal8Bit());
        typed.replace(QLatin1Char('@'), dir->path());
        // The result and the error are copied out of the scope so the Database is closed before
        // VESTRA_HOME is restored.
        bool opened = false;
        DbError error;
        {
            Database db;
            opened = db.open(vestra::connectStringFor(typed), {}, {});
            error = db.lastError();
        }
        qputenv("VESTRA_HOME", previous);
        if (missingFolder.isEmpty()) {
            QVERIFY2(opened, qPrintable(error.text));
            QVERIFY(QFile::exists(dir->filePath(QStringLiteral("x.db"))));
            return;
        }
        QVERIFY(!opened);
        QCOMPARE(error.number, QStringLiteral("-1"));
        QVERIFY2(error.text.contains(QLatin1String("does not exist")), qPrintable(error.text));
        QVERIFY2(error.text.contains(dir->filePath(missingFolder)), qPrintable(error.text));
        // The failed open must not have made any folder along the way.
        QVERIFY(!QFileInfo::exists(dir->filePath(missingFolder)));
    }

    // Neither a Database that was never opened nor one that was closed may crash. exec,
    // Query::exec, Query::next, Transaction and commit each return false, and exec reports
    // kConnectionClosedText.
    void closedConnectionFailsCleanly()
    {
        Database never;
        QVERIFY(!never.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(never.lastError().text, kConnectionClosedText);
        Query q(never);
        QVERIFY(!q.exec(QStringLiteral("SELECT ?"), {1}));
        QVERIFY(!q.next());
        Transaction tx(never);
        QVERIFY(!tx.isOpen());
        QVERIFY(!tx.commit());

        auto dir = test::tempDir();
        Database db;
        QVERIFY(test::openFixture(db, Engine::SQLite, *dir));
        db.close();
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(db.lastError().text, kConnectionClosedText);
    }

    // Adds the engine column and one row per engine available to the tests.
    void timeRoundTrip_data() { test::addEngineRows(); }

    // A time goes in as a date-time value and comes back unchanged.
    void timeRoundTrip()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // With the DateTimeAmPm mask this text parses to 7 March 2010 at 14:30, a day on which New
        // York keeps standard time.
        const QString typed = QStringLiteral("03/07/2010 02:30 pm");
        const auto time = parseDate(typed, DateMask::DateTimeAmPm);
        QVERIFY(time);
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) VALUES (?, ?, ?)"),
                         {QStringLiteral("P1"), *time, QStringLiteral("7.5")}),
                 qPrintable(db.lastError().text));

        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT TIME_STEP FROM BASELINE_DATA WHERE TIME_STEP = ?"), {*time}));
        QVERIFY(q.next());
        QCOMPARE(formatDate(q.dateTime(0), DateMask::DateTimeAmPm), typed);
        // The stored text form is ISO date, 24-hour time and seconds, and it is the same on both
        // engines.
        QCOMPARE(q.text(0), QStringLiteral("2010-03-07 14:30:00"));
        // On SQLite the column holds that text itself, so a literal string comparison finds the
        // row.
        if (engine == Engine::SQLite)
            QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA WHERE TIME_STEP = '2010-03-07 14:30:00'")), 1);
        // A bound value one minute earlier (14:29) compares as smaller, so range conditions on
        // bound date-times work on both engines.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA WHERE TIME_STEP > ?"),
                       {time->addSecs(-60)}),
                 1);
    }

    void daylightSavingGapTimeIsStored_data() { test::addEngineRows(); }

    // 02:30 on the day clocks go forward does not exist in the workstation's
    // zone, but sensors that keep standard time report it.
    void daylightSavingGapTimeIsStored()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // 14 March 2010 is New York's spring-forward day. Local clocks jump from 02:00 to 03:00,
        // so this local QDateTime is invalid.
        const QDateTime gap(QDate(2010, 3, 14), QTime(2, 30));
        QVERIFY(!gap.isValid()); // the zone of initTestCase() skips this hour
        // The invalid value is still bound from its date and time fields and stored as "2010-03-14
        // 02:30:00", not refused or moved to 03:30.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP) VALUES (?, ?)"),
                        {QStringLiteral("P1"), gap}));
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT TIME_STEP FROM BASELINE_DATA")));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("2010-03-14 02:30:00"));
        // Reading back keeps 02:30 rather than shifting it to a valid local time.
        QCOMPARE(q.dateTime(0).time(), QTime(2, 30));
    }

    void storedTimesAddAsWallClockTimes_data() { test::addEngineRows(); }

    // A stored time reads back as a wall-clock time: days and hours add to it
    // plainly across the zone's clock changes (New York: 03/09/2008 and
    // 11/02/2008), and a sum binds as the stored text of its own fields.
    void storedTimesAddAsWallClockTimes()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // The first time lies in New York's skipped hour of 9 March 2008. The other two lie on
        // either side of 2 November 2008, when the local clocks repeat an hour.
        const QStringList stored = {QStringLiteral("2008-03-09 02:30:00"), QStringLiteral("2008-11-01 23:30:00"),
                                    QStringLiteral("2008-11-03 23:30:00")};
        for (const QString& text : stored)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP) VALUES ('P1', ?)"),
                            {dateTimeFromStored(text)}));
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT TIME_STEP FROM BASELINE_DATA ORDER BY TIME_STEP")));
        QList<QDateTime> read;
        while (q.next())
            read << q.dateTime(0);
        QCOMPARE(read.size(), 3);
        QVERIFY(read[0].isValid());
        // One hour either way from 02:30 gives 03:30 and 01:30, plain clock arithmetic, although
        // 02:30 does not exist in local time.
        QCOMPARE(storedDateTimeText(read[0].addSecs(3600)), QStringLiteral("2008-03-09 03:30:00"));
        QCOMPARE(storedDateTimeText(read[0].addSecs(-3600)), QStringLiteral("2008-03-09 01:30:00"));
        // From 1 November 23:30 to 3 November 23:30 is taken as exactly 172800 seconds, although
        // the local time between them spans 49 hours. The values read back carry no zone shift.
        QCOMPARE(read[1].secsTo(read[2]), 2 * 86400);
        QCOMPARE(read[2].addSecs(-2 * 86400), read[1]);
        QCOMPARE(read[2].addDays(-2), read[1]);
        // The value computed by subtraction binds as the stored text of the earlier row and
        // matches it.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA WHERE TIME_STEP = ?"),
                              {read[2].addSecs(-2 * 86400)}),
                 1);
        // Values for 2 and 3 November from wallClockTime are 86400 seconds apart, even though that
        // local day has 25 hours.
        QCOMPARE(wallClockTime(QDate(2008, 11, 2)).addSecs(86400), wallClockTime(QDate(2008, 11, 3)));
    }

    void emptyTextIsStoredAsNull_data() { test::addEngineRows(); }

    void emptyTextIsStoredAsNull()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // A null QString and an empty "" are both stored as NULL, so the count below is 2.
        QVERIFY(addLocation(db, QStringLiteral("L1"), QString()));
        QVERIFY(addLocation(db, QStringLiteral("L2"), QStringLiteral("")));
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS WHERE LOCATION_NAME IS NULL")), 2);
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT LOCATION_NAME FROM LOCATIONS WHERE LOCATION_ID = ?"), {QStringLiteral("L2")}));
        QVERIFY(q.next());
        // Column lookup by name ignores letter case; a NULL column reads as a null QString through
        // text().
        QVERIFY(q.isNull(QStringLiteral("location_name")));
        QCOMPARE(q.text(QStringLiteral("LOCATION_NAME")), QString());
        // An empty key is NULL too, and a key may not be NULL.
        QVERIFY(!addLocation(db, QString()));
        QVERIFY(db.lastError().text.contains(QLatin1String("constraint")));
    }

    // Each row pairs a value at the column's limit with one just beyond it. "1440" is accepted and
    // "14400" refused. For NUMERIC(10,2), 99999999.99 uses the 8 integer digits allowed and
    // 100000000.0 needs 9. For 16 bits, 32767 is the largest signed value and 32768 overflows it.
    void valueTooLarge_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("fits");
        QTest::addColumn<QVariant>("tooLarge");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::addRow("%s polling rate of 5 characters", qPrintable(n))
                << e << "INSERT INTO ANALYSIS_BATCHES (BATCH_ID, POLLING_RATE) VALUES ('B', ?)"
                << QVariant(QStringLiteral("1440")) << QVariant(QStringLiteral("14400"));
            QTest::addRow("%s maximum beyond NUMERIC(10,2)", qPrintable(n))
                << e << "INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, MAXIMUM_VALUE) VALUES ('T', ?)"
                << QVariant(99999999.99) << QVariant(100000000.0);
            QTest::addRow("%s display order beyond 16 bits", qPrintable(n))
                << e << "INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_DISPLAY_ORDER) VALUES ('L', ?)"
                << QVariant(32767) << QVariant(32768);
        }
    }

    // The value that is too large runs first. Its failure must give the same kValueTooLargeText on
    // both engines and must leave the connection able to store the value that fits.
    void valueTooLarge()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        QFETCH(QVariant, fits);
        QFETCH(QVariant, tooLarge);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        QVERIFY(!db.exec(sql, {tooLarge}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);
        QVERIFY2(db.exec(sql, {fits}), qPrintable(db.lastError().text));
    }

    // Three violations per engine: a second baseline row with the same parameter and time step, a
    // location parameter naming a location that does not exist, and a result naming an application
    // that does not exist.
    void constraintViolations_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sql");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::addRow("%s duplicate parameter and time step", qPrintable(n))
                << e << "INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP) VALUES ('P1', ?)";
            QTest::addRow("%s location parameter of an unknown location", qPrintable(n))
                << e << "INSERT INTO LOCATION_PARAMETERS (LOCATION_ID, PARAMETER_ID) VALUES ('NOWHERE', 'P1')";
            QTest::addRow("%s result of an unregistered tool", qPrintable(n))
                << e << "INSERT INTO ANALYSIS_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP) VALUES ('NOTOOL', 'L1', ?)";
        }
    }

    void constraintViolations()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, sql);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QDateTime t(QDate(2010, 3, 7), QTime(14, 30));
        // The first baseline row, which the duplicate row collides with.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP) VALUES ('P1', ?)"), {t}));
        // Parameter P1 exists, so the location parameter row can fail only on its location.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID) VALUES ('P1')")));
        // The value is bound only when the statement has a placeholder, since the foreign-key row
        // has none.
        const QVariantList values = sql.contains(QLatin1Char('?')) ? QVariantList{t} : QVariantList{};
        QVERIFY(!db.exec(sql, values));
        QVERIFY2(db.lastError().text.contains(QLatin1String("constraint")), qPrintable(db.lastError().text));
        // Both engines must fill in an error number for constraint failures, not only a text.
        QVERIFY(!db.lastError().number.isEmpty());
    }

    void numbers_data() { test::addEngineRows(); }

    // NUMERIC columns read back as numbers in the same text on both engines,
    // kept to their scale; what is not a number is refused.
    void numbers()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QString insert = QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, SETPOINT_LO, SETPOINT_HI) VALUES (?, ?, ?)");
        // An int (2) and a double (1.5) bind into NUMERIC columns.
        QVERIFY(db.exec(insert, {QStringLiteral("P1"), 1.5, 2}));
        // Numeric text such as "2.50" is accepted. 1.234 is kept to the column's scale of two
        // places and reads back as 1.23.
        QVERIFY(db.exec(insert, {QStringLiteral("P2"), QStringLiteral("2.50"), 1.234}));
        // Text that is not a number is refused rather than stored, so P3 adds nothing to the sum
        // below.
        QVERIFY(!db.exec(insert, {QStringLiteral("P3"), QStringLiteral("abc"), QVariant()}));
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT SETPOINT_LO, SETPOINT_HI FROM PARAMETERS ORDER BY PARAMETER_ID")));
        QStringList texts;
        while (q.next())
            texts << q.text(0) << q.text(1);
        // Trailing zeros are dropped, and the same text comes back on both engines: "2.50" reads
        // as "2.5" and 2 reads as "2".
        QCOMPARE(texts, QStringList({"1.5", "2", "2.5", "1.23"}));
        QVERIFY(q.exec(QStringLiteral("SELECT SUM(SETPOINT_LO) FROM PARAMETERS")));
        QVERIFY(q.next());
        // Only P1 and P2 exist: 1.5 + 2.5 = 4.0.
        QCOMPARE(q.real(0), 4.0);
    }

    void textOrderAndLike_data() { test::addEngineRows(); }

    // Text sorts by its bytes and LIKE heeds letter case, on both engines.
    void textOrderAndLike()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        for (const char* id : {"b", "B", "a", "_x", "A10", "A9"})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID) VALUES (?)"), {QString::fromLatin1(id)}));
        // Byte order: 'A' (0x41) < 'B' (0x42) < '_' (0x5F) < 'a' (0x61). "A10" comes before "A9"
        // because '1' < '9'; no locale or natural ordering applies.
        QCOMPARE(test::firstColumn(db, QStringLiteral("SELECT PARAMETER_ID FROM PARAMETERS ORDER BY PARAMETER_ID")),
                 QStringList({"A10", "A9", "B", "_x", "a", "b"}));
        // Only "a" matches 'a%', so LIKE ignores neither case nor the capital "A10" and "A9".
        // SQLite's default LIKE ignores ASCII case, so this count must hold there too.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PARAMETERS WHERE PARAMETER_ID LIKE ?"), {QStringLiteral("a%")}), 1);
    }

    void transactionRollsBackUnlessCommitted_data() { test::addEngineRows(); }

    void transactionRollsBackUnlessCommitted()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        {
            Transaction tx(db);
            QVERIFY(tx.isOpen());
            QVERIFY(addLocation(db, QStringLiteral("DROPPED")));
        }
        {
            Transaction tx(db);
            QVERIFY(addLocation(db, QStringLiteral("KEPT")));
            QVERIFY(tx.commit());
        }
        // Only KEPT remains, so the uncommitted DROPPED row never reached the table.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), 1);
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS WHERE LOCATION_ID = 'KEPT'")), 1);
    }

    void failedStatementEndsTransaction_data() { test::addEngineRows(); }

    // After a failed statement the transaction is rolled back at once, and
    // nothing else runs in it, on either engine.
    void failedStatementEndsTransaction()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // L1 is committed outside the transaction, so the duplicate below fails inside it.
        QVERIFY(addLocation(db, QStringLiteral("L1")));
        {
            Transaction tx(db);
            QVERIFY(addLocation(db, QStringLiteral("L2")));
            QVERIFY(!addLocation(db, QStringLiteral("L1")));
            const DbError duplicate = db.lastError();
            QVERIFY(duplicate.text.contains(QLatin1String("constraint")));
            // The failed statement closes the transaction at once, and the Database reports it as
            // aborted.
            QVERIFY(!tx.isOpen());
            QVERIFY(db.transactionAborted());
            // Every later statement inside the aborted transaction, writes and reads alike, is
            // refused with kTransactionAbortedText.
            QVERIFY(!addLocation(db, QStringLiteral("L3")));
            QCOMPARE(db.lastError().text, kTransactionAbortedText);
            Query q(db);
            QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")));
            // Commit returns false, so callers cannot mistake the aborted transaction for a saved
            // one.
            QVERIFY(!tx.commit());
        }
        // Destroying the Transaction clears the aborted state.
        QVERIFY(!db.transactionAborted());
        // L2 went with the rollback; only the L1 committed before remains, and the connection
        // takes new work again.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), 1);
        QVERIFY(addLocation(db, QStringLiteral("L4")));
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), 2);
    }

    void preparedStatementRunsPerRow_data() { test::addEngineRows(); }

    void preparedStatementRunsPerRow()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QDateTime start(QDate(2010, 1, 1), QTime(0, 0));
        Transaction tx(db);
        Query insert(db);
        QVERIFY(insert.prepare(
            QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) VALUES (?, ?, ?)")));
        // 500 rows one minute apart from 1 January 2010 00:00, so no time step repeats. An even i
        // binds a null QString, stored as NULL; an odd i binds its number. That gives 250 of each.
        for (int i = 0; i < 500; ++i)
            QVERIFY2(insert.execPrepared({QStringLiteral("P1"), start.addSecs(60 * i), i % 2 ? QString::number(i) : QString()}),
                     qPrintable(db.lastError().text));
        QVERIFY(tx.commit());
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA")), 500);
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA WHERE SAMPLE_VALUE IS NULL")), 250);
    }

    void errorTextsReadAsTheProgramShowsThem()
    {
        // PostgreSQL only: the checks below test the server's message, detail and position text as
        // the layer formats them.
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, Engine::PostgreSQL, *dir);
        QVERIFY(addLocation(db, QStringLiteral("L1")));
        QVERIFY(!addLocation(db, QStringLiteral("L1")));
        // 23505 is PostgreSQL's SQLSTATE for a unique violation, reported as the error number.
        QCOMPARE(db.lastError().number, QStringLiteral("23505"));
        // The message, then the server's detail on a line of its own.
        QStringList lines = db.lastError().text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QLatin1String("duplicate key value violates unique constraint")));
        QVERIFY2(lines[1].startsWith(QLatin1String("DETAIL:")) && lines[1].contains(QLatin1String("(L1)")),
                 qPrintable(lines[1]));
        // The code is kept in number and not repeated at the end of the text.
        QVERIFY(!db.lastError().text.endsWith(QLatin1String("(23505)")));

        // A statement's excerpt keeps its caret under the place it points at.
        QVERIFY(!db.exec(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE")));
        lines = db.lastError().text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("syntax error at end of input"));
        QCOMPARE(lines[1], QStringLiteral("LINE 1: SELECT LOCATION_ID FROM LOCATIONS WHERE"));
        QCOMPARE(lines[2].indexOf(QLatin1Char('^')), lines[1].size());
    }

    // SQLSTATEs that normally come with a lost connection or a server shutdown: class 08
    // connection exceptions and 57P01.
    void liveSessionKeepsGoing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("protocol violation") << "08P01";
        QTest::newRow("connection failure") << "08006";
        QTest::newRow("administrator's code as an error") << "57P01";
    }

    // A function may raise any code on a live session, those of lost
    // connections among them: the statement fails, the session goes on.
    void liveSessionKeepsGoing()
    {
        QFETCH(QString, code);
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, Engine::PostgreSQL, *dir);
        // A DO block raises an error carrying the row's code on a healthy connection. The code
        // alone must not mark the session lost.
        QVERIFY(!db.exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'raised by a function' USING ERRCODE = '%1'; "
                                        "END $$")
                             .arg(code)));
        QCOMPARE(db.lastError().number, code);
        // The first line of the text is the raised message; any detail lines follow.
        QCOMPARE(db.lastError().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("raised by a function"));
        QVERIFY(!db.isLost());
        QVERIFY(db.lossCause().isEmpty());
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT 1")), 1);
        // A warning goes where the driver sends notices, one that carries a
        // code of a server that ends sessions too; the session goes on.
        {
            // Notices are collected only inside this scope; the previous notice processor is back
            // once it ends.
            HeardNotices notices(db);
            QVERIFY(db.exec(QStringLiteral("DO $$ BEGIN RAISE WARNING 'a warning'; END $$")));
            // QString::arg replaces every %1, so the code goes both into the message and into
            // ERRCODE.
            QVERIFY(db.exec(QStringLiteral("DO $$ BEGIN RAISE WARNING 'a warning with %1' USING ERRCODE = '%1'; END $$")
                                .arg(code)));
            QVERIFY2(notices.all().contains(QLatin1String("a warning\n"))
                         && notices.all().contains(QStringLiteral("a warning with %1").arg(code)),
                     qPrintable(notices.all()));
        }
        // The warnings, even one carrying an ending code, left the session usable and gave no loss
        // cause.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT 1")), 1);
        QVERIFY(!db.isLost());
        QVERIFY(db.lossCause().isEmpty());
    }

    // A warning with 57P02 that ended nothing must not be kept as the cause of a later loss.
    void warningThatEndedNothingIsNoCause()
    {
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        ProxiedSession session;
        QVERIFY2(session.open(), qPrintable(session.db.lastError().text));
        Database& db = session.db;
        QVERIFY(db.exec(QStringLiteral("DO $$ BEGIN RAISE WARNING 'not the end' USING ERRCODE = '57P02'; END $$")));
        // The proxy drops the connection with no message from the server.
        session.proxy.cut();
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")));
        QVERIFY(db.isLost());
        // The failure names the real end (test::namesTheEnd), not the earlier warning text.
        QVERIFY2(!db.lastError().text.contains(QLatin1String("not the end")) && test::namesTheEnd(db.lastError().text),
                 qPrintable(db.lastError().text));
    }

    // Each case runs twice: the farewell arrives while the session is idle, and again while a
    // statement is running. The German and Russian rows use localized severities, so the end must
    // be recognized from the message's fields, not its words.
    void serverEndsSessionsWithAWarning_data()
    {
        QTest::addColumn<QByteArray>("severity");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("duringAStatement");
        const QByteArray crash = "terminating connection because of crash of another server process";
        const QByteArray shutdown = "terminating connection due to immediate shutdown command";
        const QByteArray german = "Verbindung wird abgebrochen wegen Absturz eines anderen Serverprozesses";
        for (const bool during : {false, true}) {
            const char* when = during ? "during a statement" : "while idle";
            QTest::addRow("crash of another server process, %s", when) << QByteArray("WARNING") << QByteArray("57P02")
                                                                    << crash << during;
            QTest::addRow("immediate shutdown, %s", when) << QByteArray("WARNING") << QByteArray("57P01") << shutdown
                                                          << during;
            QTest::addRow("crash told in German, %s", when) << QByteArray("WARNUNG") << QByteArray("57P02") << german
                                                            << during;
            QTest::addRow("fatal end told in Russian, %s", when)
                << QByteArray("ВАЖНО") << QByteArray("57P01")
                << QByteArray("завершение подключения по команде администратора") << during;
        }
    }

    // When another server process crashes, or at an immediate shutdown, the
    // server warns every session that it ends it and closes the connection.
    // The statement that meets it tells that warning, in whatever language
    // the server speaks; the severity and the code come from the message's
    // fields.
    void serverEndsSessionsWithAWarning()
    {
        QFETCH(QByteArray, severity);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, message);
        QFETCH(bool, duringAStatement);
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        ProxiedSession session;
        QVERIFY2(session.open(), qPrintable(session.db.lastError().text));
        Database& db = session.db;
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT 1")), 1);
        // The V field holds the severity in English. Rows whose severity starts with "WARN"
        // (English and German) get WARNING; the Russian row gets FATAL.
        const QByteArray nonLocalized = severity.startsWith("WARN") ? QByteArray("WARNING") : QByteArray("FATAL");
        // S, V, C, M, D and H are PostgreSQL's protocol field codes for localized severity,
        // English severity, SQLSTATE, message, detail and hint.
        const QByteArray farewell = test::TcpProxy::notice({
            {'S', severity},
            {'V', nonLocalized},
            {'C', code},
            {'M', message},
            {'D', "The postmaster has commanded this server process to roll back the current transaction and exit."},
            {'H', "In a moment you should be able to reconnect to the database and repeat your command."},
        });
        // The proxy sends the farewell to the client and closes the connection, either at once or
        // while the next statement is running.
        session.proxy.end(farewell, duringAStatement);
        // pg_sleep(60) would run for a minute, so the statement must fail as soon as the farewell
        // and the close arrive, not wait it out.
        QVERIFY(!db.exec(QStringLiteral("SELECT pg_sleep(60)")));
        // The error text is the message alone, with no detail or hint lines, and the same text
        // becomes lossCause().
        QCOMPARE(db.lastError().text, QString::fromUtf8(message));
        QVERIFY(db.isLost());
        QCOMPARE(db.lossCause(), QString::fromUtf8(message));
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")));
        // After the loss, each statement is refused with kConnectionLostText.
        QCOMPARE(db.lastError().text, kConnectionLostText);
    }

    // One row per engine and per kind of statement run inside the outer read loop.
    void statementsInsideAReadLoop_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("inside");
        for (const Engine engine : test::engines())
            for (const char* inside : {"write", "read to its end", "read of one row", "prepared query destroyed",
                                       "prepared query of before destroyed", "transaction", "lock taken and released",
                                       "loop in the loop"})
                QTest::addRow("%s, %s", qPrintable(test::engineName(engine)), inside) << engine << QString(inside);
    }

    // A statement run while a read's rows are still coming leaves the read
    // whole: the loop reads every row, in order, whatever ran inside it.
    void statementsInsideAReadLoop()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, inside);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // Ids L000 to L299 are zero-padded to three digits, so text order matches numeric order.
        // Each row's name is bound as its own index.
        constexpr int kRows = 300;
        {
            Transaction tx(db);
            for (int i = 0; i < kRows; ++i)
                QVERIFY(addLocation(db, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')), i));
            QVERIFY(tx.commit());
        }
        // A query run and read before the loop starts. It is held in a unique_ptr so the "prepared
        // query of before destroyed" case can destroy it in the middle of the loop.
        auto before = std::make_unique<Query>(db);
        QVERIFY(before->exec(QStringLiteral("SELECT ?"), {1}) && before->next());
        // Runs once per row of the outer read with that row's index and returns whether the inner
        // work succeeded.
        const std::function<bool(int)> statement = [&](int row) -> bool {
            if (inside == QLatin1String("prepared query of before destroyed")) {
                before.reset(); // the driver's clean-up is a statement of its own
                return true;
            }
            // Writes to the very row the outer read has just delivered.
            if (inside == QLatin1String("write"))
                return db.exec(QStringLiteral("UPDATE LOCATIONS SET LOCATION_NAME=? WHERE LOCATION_ID=?"),
                               {QStringLiteral("seen"), QStringLiteral("L%1").arg(row, 3, 10, QLatin1Char('0'))});
            // A full read of all 300 rows, run while the outer read is still pending.
            if (inside == QLatin1String("read to its end"))
                return test::firstColumn(db, QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS")).size() == kRows;
            // A read left after its first row; its remaining rows are dropped when the Query is
            // destroyed.
            if (inside == QLatin1String("read of one row")) {
                Query one(db);
                return one.exec(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS ORDER BY LOCATION_ID")) && one.next();
            }
            // A query with a bound value destroyed at the end of each call, so its clean-up runs
            // inside the loop.
            if (inside == QLatin1String("prepared query destroyed")) {
                Query prepared(db);
                return prepared.exec(QStringLiteral("SELECT ?"), {row}) && prepared.next();
            }
            // A committed transaction that updates L000 in the middle of the read.
            if (inside == QLatin1String("transaction")) {
                Transaction tx(db);
                return db.exec(QStringLiteral("UPDATE LOCATIONS SET LOCATION_NAME=? WHERE LOCATION_ID='L000'"), {row})
                    && tx.commit();
            }
            // The lock is released when the scope ends, still inside the loop.
            if (inside == QLatin1String("lock taken and released")) {
                DatabaseLock lock(db, DatabaseLockKind::BaselineImport);
                return lock.isHeld();
            }
            // The "loop in the loop" case: names were stored as their row numbers, so excluding
            // the current row leaves 299 rows. Every hundredth inner row runs a third-level
            // SELECT. Example: for row 0 the inner read skips L000, reads 299 rows and runs
            // scalars at 100 and 200.
            Query inner(db);
            if (!inner.exec(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_NAME <> ?"), {row}))
                return false;
            int innerRows = 0;
            while (inner.next())
                if (++innerRows % 100 == 0 && test::scalar(db, QStringLiteral("SELECT ?"), {innerRows}) != innerRows)
                    return false;
            return !inner.failed() && innerRows == kRows - 1;
        };
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT LOCATION_ID, LOCATION_NAME FROM LOCATIONS ORDER BY LOCATION_ID")));
        int rows = 0;
        // Each outer row must arrive in order (L000, L001, and so on) despite the statement run
        // before the next one.
        while (q.next()) {
            QCOMPARE(q.text(0), QStringLiteral("L%1").arg(rows, 3, 10, QLatin1Char('0')));
            QVERIFY2(statement(rows), qPrintable(db.lastError().text));
            ++rows;
        }
        // The read ended because its rows ran out, not because an inner statement broke it.
        QVERIFY2(!q.failed(), qPrintable(q.lastError().text));
        QCOMPARE(rows, kRows);
    }

    // A read whose later rows fail (the server computes them as it sends
    // them): the statement that would have cut in is not run and tells the
    // read's failure; the rows before it are still read, then the read fails
    // with the same text.
    void keptReadThatFails()
    {
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, Engine::PostgreSQL, *dir);
        Query q(db);
        // 1 / (g - 500) fails only when g reaches 500, so rows for g = 1 to 499 arrive first.
        QVERIFY(q.exec(QStringLiteral("SELECT 1 / (g - 500) FROM generate_series(1, 1000) g")));
        // The first row is in hand, so the read is still pending when the UPDATE is tried.
        QVERIFY(q.next());
        QVERIFY(!db.exec(QStringLiteral("UPDATE LOCATIONS SET LOCATION_NAME='x'")));
        QCOMPARE(db.lastError().text, QStringLiteral("division by zero"));
        int rows = 1;
        while (q.next())
            ++rows;
        // The 499 rows before the failing value, counting the first one read above.
        QCOMPARE(rows, 499);
        QVERIFY(q.failed());
        QCOMPARE(q.lastError().text, QStringLiteral("division by zero"));
        // The failure ended only the read; the session still answers.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT 1")), 1);
    }

    // The first thing sent after the server has ended the session: a statement, the clean-up of a
    // prepared query, or the release of a lock.
    void serverEndsAnIdleSession_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("next statement") << "statement";
        QTest::newRow("clean-up of a prepared query") << "prepared query";
        QTest::newRow("release of a lock") << "lock";
    }

    // The server ends a session while it is idle (another session terminates
    // it). Whatever the driver sends first (the next statement, the clean-up
    // of a prepared query that is destroyed, the release of a lock), the first
    // statement that fails names the server's reason; the later ones say that
    // the connection was lost. Nothing is sent over the lost connection: a lock
    // still held is released without a statement.
    void serverEndsAnIdleSession()
    {
        QFETCH(QString, first);
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        Database db;
        // A direct connection, so the server's own termination message reaches the client.
        QVERIFY2(test::openNamed(db, test::postgresUrl()), qPrintable(db.lastError().text));
        // A prepared query and a held lock exist before the session is ended, so either one's
        // clean-up can be the first thing to meet the closed connection.
        auto prepared = std::make_unique<Query>(db);
        QVERIFY(prepared->exec(QStringLiteral("SELECT ?"), {1}) && prepared->next());
        auto lock = std::make_unique<DatabaseLock>(db, DatabaseLockKind::Execution);
        QVERIFY(lock->isHeld());
        const int pid = test::scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(pid > 0);
        {
            // A second session terminates the first and waits up to 10000 ms for it to exit;
            // pg_terminate_backend's true is cast to 1. The admin session closes with its scope.
            Database admin;
            QVERIFY(test::openNamed(admin, qEnvironmentVariable("VESTRA_TEST_PG")));
            QCOMPARE(test::scalar(admin,
                                  QStringLiteral("SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER), 10000) AS INTEGER)"),
                                  {pid}),
                     1);
        }
        // The test fails if any Qt warning matching "database not open" is logged while the
        // clean-ups run.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("database not open")));
        if (first == QLatin1String("prepared query"))
            prepared.reset();
        else if (first == QLatin1String("lock"))
            lock.reset();

        const QString reason = QStringLiteral("terminating connection due to administrator command");
        // Whichever clean-up ran first, the first failing statement reports the server's reason.
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(db.lastError().text, reason);
        QVERIFY(db.isLost());
        QCOMPARE(db.lossCause(), reason);
        // Destroying the lock after the loss sends nothing over the lost connection; if it was
        // reset already, this does nothing.
        lock.reset();
        Query later(db);
        // Later work fails with kConnectionLostText, and lossCause() still gives the first reason.
        QVERIFY(!later.exec(QStringLiteral("SELECT ?"), {1}));
        QCOMPARE(db.lastError().text, kConnectionLostText);
        QCOMPARE(db.lossCause(), reason);
    }

    // false: another session terminates this one. true: the proxy drops the connection in the
    // middle of a read.
    void lostSessionTellsItsCause_data()
    {
        QTest::addColumn<bool>("networkCut");
        QTest::newRow("server ends the session") << false;
        QTest::newRow("network cut during a read") << true;
    }

    // The session ends: the server ends it with a message (another session
    // terminates it), or the connection breaks without one, in the middle of
    // a read (a proxy between the two drops it). The statement that meets it
    // fails with that cause, not as a read that another statement cut short;
    // every later statement says that the connection was lost, until it is
    // closed or opened again.
    void lostSessionTellsItsCause()
    {
        QFETCH(bool, networkCut);
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        // VESTRA_TEST_PG gives the server the proxy forwards to; the session itself connects with
        // test::postgresUrl().
        const QUrl server(qEnvironmentVariable("VESTRA_TEST_PG"));
        test::TcpProxy proxy(server.host(), quint16(server.port(5432)));
        QVERIFY(proxy.port() != 0);
        QUrl url(test::postgresUrl());
        QVERIFY(url.isValid() && !url.isEmpty());
        // Kept before the port is changed, for the direct connection and for reopening at the end.
        const QString direct = url.toString();
        url.setPort(proxy.port());
        Database db;
        // Only the network-cut case goes through the proxy; the other connects straight to the
        // server.
        QVERIFY2(db.open(vestra::connectStringFor(networkCut ? url.toString() : direct), test::postgresUser(),
                         test::postgresPassword()),
                 qPrintable(db.lastError().text));

        // Five million rows keep the read streaming long after the proxy is cut.
        constexpr int kRows = 5000000;
        const QString sql = QStringLiteral("SELECT generate_series(1, ?)");
        Query q(db);
        if (networkCut) {
            QVERIFY(q.exec(sql, {kRows}));
            QVERIFY(q.next());
            // The connection is cut after the first row; the loop stops early and the read reports
            // failure.
            proxy.cut();
            int rows = 1;
            while (q.next())
                ++rows;
            QVERIFY(rows < kRows);
            QVERIFY(q.failed());
        } else {
            // The session's backend is terminated from a second session, so the next exec meets
            // the server's message.
            const int pid = test::scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
            QVERIFY(pid > 0);
            Database admin;
            QVERIFY(admin.open(vestra::connectStringFor(direct), test::postgresUser(), test::postgresPassword()));
            QCOMPARE(test::scalar(admin,
                                  QStringLiteral("SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER), 10000) AS INTEGER)"),
                                  {pid}),
                     1);
            QVERIFY(!q.exec(sql, {kRows}));
        }
        QVERIFY(db.isLost());
        const QString cause = db.lastError().text;
        // libpq's message for a connection dropped without a server message, or the server's own
        // termination message.
        QVERIFY2(cause.contains(networkCut ? QLatin1String("server closed the connection unexpectedly")
                                           : QLatin1String("terminating connection due to administrator command")),
                 qPrintable(cause));
        // The cause is one line, without an empty "()" appended.
        QVERIFY2(!cause.endsWith(QLatin1String("()")) && !cause.contains(QLatin1Char('\n')), qPrintable(cause));

        // A lost session still counts as open; only close() makes statements report
        // kConnectionClosedText instead of kConnectionLostText.
        QVERIFY(db.isOpen());
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(db.lastError().text, kConnectionLostText);
        Query later(db);
        QVERIFY(!later.exec(QStringLiteral("SELECT ?"), {1}));
        QVERIFY(!later.next());
        QCOMPARE(db.lastError().text, kConnectionLostText);
        // A Transaction cannot begin on a lost session, and it reports the same lost text.
        Transaction tx(db);
        QVERIFY(!tx.isOpen());
        QCOMPARE(db.lastError().text, kConnectionLostText);

        db.close();
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(db.lastError().text, kConnectionClosedText);
        // Opening again clears the loss, and statements run normally.
        QVERIFY(db.open(vestra::connectStringFor(direct), test::postgresUser(), test::postgresPassword()));
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT 1")), 1);
        QVERIFY(!db.isLost());
    }
};

// Creates the Qt application and runs every test slot of TestDatabase.
QTEST_MAIN(TestDatabase)
#include "test_database.moc"
