#include "platform/schema.h"
#include "support/fixtures.h"

#include <QTest>

using namespace vestra;

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void createdOnEmptyDatabaseAndIdempotent_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("sqlite") << Engine::SQLite;
        QTest::newRow("postgresql") << Engine::PostgreSQL;
    }

    void createdOnEmptyDatabaseAndIdempotent()
    {
        QFETCH(Engine, engine);
        if (engine == Engine::PostgreSQL && !test::postgresConfigured())
            QFAIL("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");
        auto dir = test::tempDir();
        Database db;
        QVERIFY2(test::openEmpty(db, engine, *dir), qPrintable(db.lastError().text));
        QVERIFY2(ensureSchema(db), qPrintable(db.lastError().text));
        QVERIFY(tableExists(db, QStringLiteral("analysis_results_archive")));
        QVERIFY(columnExists(db, QStringLiteral("PARAMETER_TYPES"), QStringLiteral("maximum_value")));
        QVERIFY(!columnExists(db, QStringLiteral("PARAMETER_TYPES"), QStringLiteral("NOPE")));
        QVERIFY2(ensureSchema(db), qPrintable(db.lastError().text));

        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT APPLICATION_ID, APPLICATION_NAME FROM APPLICATIONS")));
        QVERIFY(q.next());
        QCOMPARE(q.text(QStringLiteral("APPLICATION_ID")), QStringLiteral("VESTRA"));
        QVERIFY(!q.next());
    }
};

QTEST_MAIN(TestSchema)
#include "test_schema.moc"
