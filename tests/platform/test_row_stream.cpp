// Reading rows on the shared connection while other statements run there: a
// read that loses its rows says so, and a read in keyed pages meets window
// statements between its pages without losing or repeating a row.

#include "platform/dialect.h"
#include "platform/event_yield.h"
#include "platform/row_stream.h"
#include "support/fixtures.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace vestra;

namespace {

const QDateTime kFirst(QDate(2010, 3, 7), QTime(0, 0));

bool addLocation(Database& db, const QString& id)
{
    return db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, ?)"), {id, id});
}

// Readings of P1 to P3 at `steps` minutes from kFirst on, and one of P1 an
// hour later.
bool addReadings(Database& db, int steps)
{
    Transaction tx(db);
    Query insert(db);
    if (!tx.isOpen()
        || !insert.prepare(
            QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) VALUES (?, ?, ?)")))
        return false;
    for (int s = 0; s < steps; ++s)
        for (const char* p : {"P3", "P1", "P2"})
            if (!insert.execPrepared({QString::fromLatin1(p), kFirst.addSecs(60 * s), QString::number(s)}))
                return false;
    return insert.execPrepared({QStringLiteral("P1"), kFirst.addSecs(3600), QStringLiteral("late")})
        && tx.commit();
}

// Samples of P1 to P3 at `steps` minutes from kFirst on, inserted in turns,
// with P1 nine times and P2 four times at each minute (nothing keeps a time
// and parameter from repeating), and one of P1 an hour later. Each value
// names its minute, parameter and turn: "2 P1 5".
bool addSamples(Database& db, int steps)
{
    Transaction tx(db);
    Query insert(db);
    if (!tx.isOpen()
        || !insert.prepare(
            QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE) VALUES (?, ?, ?)")))
        return false;
    for (int s = 0; s < steps; ++s)
        for (int turn = 0; turn < 9; ++turn)
            for (const auto& [p, copies] : {std::pair{"P3", 1}, {"P1", 9}, {"P2", 4}})
                if (turn < copies
                    && !insert.execPrepared({kFirst.addSecs(60 * s), QString::fromLatin1(p),
                                             QStringLiteral("%1 %2 %3").arg(s).arg(QLatin1String(p)).arg(turn)}))
                    return false;
    return insert.execPrepared({kFirst.addSecs(3600), QStringLiteral("P1"), QStringLiteral("late")}) && tx.commit();
}

// The samples of minutes `from` to `to` as they are to be read: by time,
// parameter and turn.
QStringList samplesInOrder(int from, int to)
{
    QStringList rows;
    for (int s = from; s <= to; ++s)
        for (const auto& [p, copies] : {std::pair{"P1", 9}, {"P2", 4}, {"P3", 1}})
            for (int turn = 0; turn < copies; ++turn)
                rows << QStringLiteral("%1 %2 %3").arg(s).arg(QLatin1String(p)).arg(turn);
    return rows;
}

QString samplePagesSql(Engine engine)
{
    return QStringLiteral("SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, %1 FROM ANALYSIS_SAMPLES "
                          "WHERE TIME_STEP >= ? AND TIME_STEP <= ? ORDER BY TIME_STEP, PARAMETER_ID, %1")
        .arg(insertionOrderSql(engine));
}

// One reader of either kind, read row by row.
struct Reader {
    virtual ~Reader() = default;
    virtual bool exec(const QString& sql) = 0;
    virtual bool next() = 0;
    virtual bool failed() const = 0;
    virtual QString text(int column) const = 0;
};

struct QueryReader : Reader {
    explicit QueryReader(Database& db) : q(db) {}
    bool exec(const QString& sql) override { return q.exec(sql); }
    bool next() override { return q.next(); }
    bool failed() const override { return q.failed(); }
    QString text(int column) const override { return q.text(column); }
    Query q;
};

struct StreamReader : Reader {
    explicit StreamReader(Database& db) : s(db) {}
    bool exec(const QString& sql) override { return s.prepare(sql) && s.exec(); }
    bool next() override { return s.next(); }
    bool failed() const override { return s.failed(); }
    QString text(int column) const override { return s.text(column); }
    RowStream s;
};

// Runs the hook at every yield while the body runs.
void withYieldHook(const std::function<void()>& hook, const std::function<void()>& body)
{
    const YieldHook previous = setYieldHook(hook);
    body();
    setYieldHook(previous);
}

} // namespace

class TestRowStream : public QObject {
    Q_OBJECT

private slots:
    void statementInsideARead_data() { test::addEngineRows("stream", "row stream", "query"); }

    // Another statement in the middle of a read: the read still gets every
    // row of its result (PostgreSQL would drop the rest of it; the rows are
    // kept before the statement runs). A read that reached its end stays a
    // complete read whatever runs after it.
    void statementInsideARead()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, stream);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        for (int i = 1; i <= 5; ++i)
            QVERIFY(addLocation(db, QStringLiteral("L%1").arg(i)));
        const QString sql = QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS ORDER BY LOCATION_ID");

        std::unique_ptr<Reader> read;
        read = stream ? std::unique_ptr<Reader>(new StreamReader(db)) : std::make_unique<QueryReader>(db);
        QVERIFY(read->exec(sql));
        QStringList rows;
        while (read->next()) {
            rows << read->text(0);
            if (rows.size() == 2) {
                QVERIFY(addLocation(db, QStringLiteral("L9")));
                QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), 6);
            }
        }
        QCOMPARE(rows.mid(0, 5), (QStringList{"L1", "L2", "L3", "L4", "L5"}));
        QVERIFY2(!read->failed(), qPrintable(db.lastError().text));
        if (engine == Engine::PostgreSQL)
            QCOMPARE(rows.size(), 5);

        QVERIFY(read->exec(sql));
        int count = 0;
        while (read->next())
            ++count;
        QCOMPARE(count, 6);
        QVERIFY(addLocation(db, QStringLiteral("L10")));
        QVERIFY(!read->next());
        QVERIFY(!read->failed());
    }

    void keyedPages_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<bool>("indexScans");
        for (const Engine engine : test::engines())
            for (const bool indexScans : {true, false}) {
                if (engine == Engine::SQLite && !indexScans)
                    continue;
                for (const int rows : {1, 2, 7, 4096})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2 %3 a page")
                                                 .arg(test::engineName(engine),
                                                      indexScans ? QString() : QStringLiteral(" sorting"))
                                                 .arg(rows)))
                        << engine << rows << indexScans;
            }
    }

    // Rows read in pages with a write and a read of a window at every yield,
    // pages ending inside runs of rows that share their time and parameter
    // included, also where the server sorts the rows itself instead of
    // reading them along an index: each row of the range comes once, in order.
    void keyedPages()
    {
        QFETCH(Engine, engine);
        QFETCH(int, pageRows);
        QFETCH(bool, indexScans);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        QVERIFY(addSamples(db, 6));
        if (!indexScans)
            QVERIFY(db.exec(QStringLiteral("SET enable_indexscan = off"))
                    && db.exec(QStringLiteral("SET enable_bitmapscan = off")));

        KeyedPages pages(db, 0, 3, pageRows);
        QVERIFY(pages.prepare(samplePagesSql(engine)));
        const QStringList expected = samplesInOrder(1, 4);
        QStringList rows;
        int windows = 0;
        withYieldHook(
            [&] {
                ++windows;
                QVERIFY(addLocation(db, QStringLiteral("W%1").arg(windows)));
                QCOMPARE(test::firstColumn(db, QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS")).size(), windows);
            },
            [&] {
                QVERIFY(pages.start(kFirst.addSecs(60), {kFirst.addSecs(240)}));
                // A page that never moves on ends the read here.
                while (rows.size() <= expected.size() && pages.next()) {
                    rows << pages.row().text(2);
                    pages.yieldIfDue();
                }
            });
        QVERIFY2(!pages.failed(), qPrintable(db.lastError().text));
        QCOMPARE(rows, expected);
        QCOMPARE(windows, expected.size());
    }

    void keyedPagesOutOfStep_data() { test::addEngineRows(); }

    // Rows of the last key read that are removed between two pages move the
    // rest of them: the read fails instead of skipping or repeating a row.
    void keyedPagesOutOfStep()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        QVERIFY(addSamples(db, 2));
        KeyedPages pages(db, 0, 3, 2);
        QVERIFY(pages.prepare(samplePagesSql(engine)));
        QStringList rows;
        withYieldHook(
            [&] {
                if (rows.size() == 2)
                    QVERIFY(db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES WHERE SAMPLE_VALUE = ?"),
                                    {rows.first()}));
            },
            [&] {
                QVERIFY(pages.start(kFirst, {kFirst.addSecs(60)}));
                while (rows.size() < 100 && pages.next()) {
                    rows << pages.row().text(2);
                    pages.yieldIfDue();
                }
            });
        QCOMPARE(rows, (QStringList{"0 P1 0", "0 P1 1"}));
        QVERIFY(pages.failed());
        QCOMPARE(db.lastError().text, kPagesOutOfStepText);
    }

    void keyedPagesFailure_data() { test::addEngineRows(); }

    // A page that cannot be read fails the read with the database's text; the
    // rows before it are not taken for all of them.
    void keyedPagesFailure()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        QVERIFY(addReadings(db, 5));
        KeyedPages pages(db, 0, 1, 4);
        QVERIFY(pages.prepare(QStringLiteral("SELECT TIME_STEP, PARAMETER_ID FROM BASELINE_DATA WHERE TIME_STEP >= ? "
                                             "ORDER BY TIME_STEP, PARAMETER_ID")));
        int rows = 0;
        withYieldHook(
            [&] {
                if (rows == 4)
                    QVERIFY(db.exec(QStringLiteral("ALTER TABLE BASELINE_DATA RENAME TO BASELINE_GONE")));
            },
            [&] {
                QVERIFY(pages.start(kFirst));
                while (rows < 100 && pages.next()) {
                    ++rows;
                    pages.yieldIfDue();
                }
            });
        QCOMPARE(rows, 4);
        QVERIFY(pages.failed());
        QVERIFY2(db.lastError().text.contains(QLatin1String("baseline_data"), Qt::CaseInsensitive),
                 qPrintable(db.lastError().text));
    }
};

QTEST_MAIN(TestRowStream)
#include "test_row_stream.moc"
