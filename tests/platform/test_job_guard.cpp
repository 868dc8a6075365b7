// A job that lets window events run owns its connection: what those window
// events may still do on it, on both engines.

#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QTest>

using namespace vestra;

namespace {

const QString kJob = QStringLiteral("A test job");

bool addLocation(Database& db, const QString& id)
{
    return db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, ?)"),
                   {id, id + QStringLiteral(" NAME")});
}

QStringList locations(Database& db)
{
    return test::firstColumn(db, QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS ORDER BY LOCATION_ID"));
}

// Runs `window` as the window events of one yield.
void yieldTo(const std::function<void()>& window)
{
    const YieldHook previous = setYieldHook(window);
    yieldEvents();
    setYieldHook(previous);
}

} // namespace

class TestJobGuard : public QObject {
    Q_OBJECT

private slots:
    void insideTheJobsTransaction_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("refusal");
        for (const Engine engine : test::engines()) {
            const QString name = test::engineName(engine) + QLatin1Char(' ');
            QTest::newRow(qPrintable(name + "single statement")) << engine << "statement" << jobBusyText(kJob);
            QTest::newRow(qPrintable(name + "read")) << engine << "read" << jobBusyText(kJob);
            QTest::newRow(qPrintable(name + "own transaction")) << engine << "transaction" << jobBusyText(kJob);
            QTest::newRow(qPrintable(name + "another job")) << engine << "job" << jobRunningText(kJob);
        }
    }

    // While the job's transaction is open, whatever its yield lets run on the
    // connection is refused with a text naming the job and touches neither
    // the data nor the job's transaction, which goes on and commits.
    void insideTheJobsTransaction()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, window);
        QFETCH(QString, refusal);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        {
            const JobGuard guard(db, kJob);
            QVERIFY(guard.isHeld());
            QCOMPARE(db.runningJob(), kJob);
            Transaction tx(db);
            QVERIFY(addLocation(db, QStringLiteral("JOB1")));
            QString refused;
            yieldTo([&] {
                if (window == QLatin1String("statement")) {
                    QVERIFY(!addLocation(db, QStringLiteral("WIN")));
                } else if (window == QLatin1String("read")) {
                    QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), -1);
                } else if (window == QLatin1String("transaction")) {
                    const Transaction own(db);
                    QVERIFY(!own.isOpen());
                } else {
                    RecordingDialogs dialogs;
                    QVERIFY(!takeJobGuard(db, QStringLiteral("Another job"), dialogs, QStringLiteral("Title")));
                    refused = dialogs.messages().join(QLatin1Char('|'));
                    QCOMPARE(dialogs.entries().value(0).title, QStringLiteral("Title"));
                    return;
                }
                refused = db.lastError().text;
            });
            QCOMPARE(refused, refusal);
            QVERIFY(db.inTransaction());
            QCOMPARE(db.runningJob(), kJob);
            QVERIFY2(addLocation(db, QStringLiteral("JOB2")), qPrintable(db.lastError().text));
            QVERIFY(tx.commit());
        }
        QCOMPARE(locations(db), (QStringList{"JOB1", "JOB2"}));
        // Released: the same window statement in a yield inside a transaction runs.
        QCOMPARE(db.runningJob(), QString());
        Transaction tx(db);
        yieldTo([&] { QVERIFY2(addLocation(db, QStringLiteral("WIN")), qPrintable(db.lastError().text)); });
        QVERIFY(tx.commit());
        QCOMPARE(locations(db), (QStringList{"JOB1", "JOB2", "WIN"}));
    }

    void betweenTheJobsTransactions_data() { test::addEngineRows(); }

    // Between the job's transactions a window's statement and a window's own
    // transaction run by themselves and stay, whatever the job's next
    // transaction does. The job's own code, at the depth of its entry, is not
    // refused, and taking the guard again there leaves the job as it is.
    void betweenTheJobsTransactions()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        {
            const JobGuard guard(db, kJob);
            yieldTo([&] {
                QVERIFY(addLocation(db, QStringLiteral("WIN1")));
                Transaction own(db);
                QVERIFY(own.isOpen());
                QVERIFY(addLocation(db, QStringLiteral("WIN2")));
                QVERIFY(own.commit());
            });
            {
                Transaction tx(db);
                QVERIFY(addLocation(db, QStringLiteral("JOB")));
                yieldTo([] {});
            }
            {
                const JobGuard inner(db, QStringLiteral("A step of the job"));
                QVERIFY(inner.isHeld());
                QCOMPARE(db.runningJob(), kJob);
            }
            QCOMPARE(db.runningJob(), kJob);
        }
        QCOMPARE(db.runningJob(), QString());
        QCOMPARE(locations(db), (QStringList{"WIN1", "WIN2"}));
    }
};

QTEST_MAIN(TestJobGuard)
#include "test_job_guard.moc"
