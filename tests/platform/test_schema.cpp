/*
 * Tests that ensureSchema builds the whole schema on an empty database, leaves a complete one
 * untouched, rebuilds dropped parts without losing rows, fails without changes when one of its
 * reads is cut short, and updates older tables that lack the insertion order column. Each test
 * snapshots the schema with catalog, runs ensureSchema, and compares snapshots or row contents.
 * rows turns any query result into '|'-joined strings, so each snapshot is a plain string list
 * that QCOMPARE can diff. Slots with a _data function run once per row, and most rows name the
 * engine.
 */
#include "platform/schema.h"
#include "support/fixtures.h"

#include <QTest>

using namespace vestra;

namespace {

// Each result row becomes its fields joined with '|', so the fields 'VESTRA' and 'VESTRA' give
// "VESTRA|VESTRA". A failed query returns one "query failed: …" line holding the error text, so a
// comparison shows the failure instead of an empty list.
QStringList rows(Database& db, const QString& sql)
{
    QStringList out;
    Query q(db);
    if (!q.exec(sql))
        return {QStringLiteral("query failed: ") + db.lastError().text};
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.columnCount(); ++i)
            fields << q.text(i);
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// Everything a schema change would touch, with the engine's own change counter.
QStringList catalog(Database& db)
{
    // The snapshot is built in a fixed order, so two snapshots of an unchanged database are equal
    // element by element.
    QStringList c;
    if (db.engine() == Engine::SQLite) {
        c << rows(db, QStringLiteral("PRAGMA schema_version"));
        c << rows(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    } else {
        // On PostgreSQL the snapshot lists column types, sizes, collations and nullability, then
        // the index definitions.
        c << rows(db, QStringLiteral("SELECT table_name, column_name, data_type, character_maximum_length, "
                                     "numeric_precision, numeric_scale, collation_name, is_nullable "
                                     "FROM information_schema.columns WHERE table_schema = current_schema() "
                                     "ORDER BY table_name, ordinal_position"));
        c << rows(db, QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                     "ORDER BY indexname"));
        // Relation and 'message' function oids are included because a dropped and recreated object
        // gets a new oid. Equal snapshots therefore show that nothing was recreated.
        c << rows(db, QStringLiteral("SELECT c.oid, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "WHERE n.nspname = current_schema() ORDER BY c.relname"));
        c << rows(db, QStringLiteral("SELECT p.oid, p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                     "WHERE n.nspname = 'message' ORDER BY p.proname"));
    }
    // On both engines the snapshot ends with the stored version and the application rows, which
    // the first test searches for kSchemaVersion and "VESTRA|VESTRA".
    c << rows(db, QStringLiteral("SELECT VERSION FROM SCHEMA_VERSION"));
    c << rows(db, QStringLiteral("SELECT APPLICATION_ID, APPLICATION_NAME FROM APPLICATIONS"));
    return c;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void createdOnEmptyDatabaseAndIdempotent_data() { test::addEngineRows(); }

    void createdOnEmptyDatabaseAndIdempotent()
    {
        QFETCH(Engine, engine);
        VESTRA_REQUIRE_ENGINE(engine);
        auto dir = test::tempDir();
        // An empty name means no fresh database could be prepared for this engine.
        const QString name = test::newDatabaseName(engine, *dir);
        QVERIFY(!name.isEmpty());
        QStringList first;
        {
            // This connection lives in its own scope, so it is closed before the second connection
            // below opens the same database.
            Database db;
            QVERIFY2(test::openNamed(db, name), qPrintable(db.lastError().text));
            // LOCATIONS being absent shows the database starts without the schema.
            QVERIFY(!tableExists(db, QStringLiteral("LOCATIONS")));
            QVERIFY2(ensureSchema(db), qPrintable(db.lastError().text));
            first = catalog(db);
            QVERIFY(tableExists(db, QStringLiteral("analysis_results_archive")));
            QVERIFY(tableExists(db, QStringLiteral("MESSAGES")));
            QVERIFY(first.contains(QStringLiteral("VESTRA|VESTRA")));
            QVERIFY(first.contains(QString::number(kSchemaVersion)));
            // A second run on the same connection must leave the snapshot equal, including
            // SQLite's schema_version counter. Any DDL statement at all would therefore fail the
            // comparison.
            QVERIFY2(ensureSchema(db), qPrintable(db.lastError().text));
            QCOMPARE(catalog(db), first);
        }
        // A later connect finds everything in place and changes nothing.
        Database again;
        // A fresh connection repeats the check against the state left by the first one.
        QVERIFY(test::openNamed(again, name));
        QVERIFY2(ensureSchema(again), qPrintable(again.lastError().text));
        QCOMPARE(catalog(again), first);
    }

    void missingPartsAreMadeAgain_data() { test::addEngineRows(); }

    // A table, an index or the view lost from a database is made again; what
    // is there keeps its rows.
    void missingPartsAreMadeAgain()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // This snapshot is taken before anything is dropped, so it is the target the rebuild must
        // reach again.
        const QStringList complete = catalog(db);
        // The row is added before the rebuild; the count of 1 checked afterwards shows LOCATIONS
        // itself was not recreated.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID) VALUES ('L1')")));
        QVERIFY(db.exec(QStringLiteral("DROP VIEW ANALYSIS_SAMPLES_EDS")));
        QVERIFY(db.exec(QStringLiteral("DROP TABLE MESSAGES")));
        QVERIFY(db.exec(QStringLiteral("DROP INDEX IX_ARCHIVE_BATCH")));
        QVERIFY2(ensureSchema(db), qPrintable(db.lastError().text));
        QVERIFY(tableExists(db, QStringLiteral("MESSAGES")));
        // A successful select shows the view was made again.
        QVERIFY(db.exec(QStringLiteral("SELECT * FROM ANALYSIS_SAMPLES_EDS")));
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // Only SQLite snapshots are compared, because PostgreSQL's recreated table, view and index
        // carry new oids, so its snapshot cannot match.
        if (engine == Engine::SQLite) {
            QStringList now = catalog(db);
            QCOMPARE(now.mid(1), complete.mid(1)); // all but the change counter
        }
    }

    // A read of the check that ends early fails it with that text: nothing is
    // made again for a part the read did not reach, nothing changes.
    void readCutShortFailsTheCheck_data()
    {
        // Each row pairs an engine with a piece of SQL text that picks out one of ensureSchema's
        // reads. The name column says which read it is.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        const struct {
            Engine engine;
            const char* name;
            const char* statement;
        } cases[] = {
            {Engine::SQLite, "table names", "FROM sqlite_master WHERE type = 'table'"},
            {Engine::SQLite, "stored version", "FROM SCHEMA_VERSION"},
            {Engine::SQLite, "the program's own tool row", "FROM APPLICATIONS WHERE APPLICATION_ID"},
            {Engine::PostgreSQL, "table names", "FROM information_schema.tables"},
            {Engine::PostgreSQL, "a later column's type", "SELECT data_type, character_maximum_length"},
            {Engine::PostgreSQL, "message functions", "FROM pg_proc p JOIN pg_namespace"},
            {Engine::PostgreSQL, "stored version", "FROM SCHEMA_VERSION"},
        };
        // Row names join the engine name, ": " and the description.
        for (const auto& c : cases)
            QTest::newRow(qPrintable(test::engineName(c.engine) + QStringLiteral(": ") + QLatin1String(c.name)))
                << c.engine << QString::fromLatin1(c.statement);
    }

    void readCutShortFailsTheCheck()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QStringList before = catalog(db);
        {
            // The cut lasts only for this scope. catalog runs again after it ends, and catalog's
            // SCHEMA_VERSION query contains the same text as the "stored version" rows.
            const test::CutReads cut(statement, 0);
            QVERIFY(!ensureSchema(db));
            // The error text must be exactly kReadCutShortText, not some later failure.
            QCOMPARE(db.lastError().text, kReadCutShortText);
        }
        // An equal snapshot shows the failed check created and altered nothing.
        QCOMPARE(catalog(db), before);
    }

    void olderTablesGainTheirOrder_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("table");
        // For PARAMETER_TYPE_RESULTS this is an ANALYSIS_RESULTS row for the same location and
        // time step. ANALYSIS_SAMPLES needs nothing, so its 'before' is empty.
        QTest::addColumn<QString>("before"); // what its rows need first ('?': the time step); empty for nothing
        QTest::addColumn<QString>("insert"); // one row by position: the time step, then the value
        QTest::addColumn<QString>("read");   // the value in the order of the table's readers
        // All inserted rows share one time step and parameter, so these keys tie and only the
        // insertion order expression from insertionOrderSql decides the order.
        const QString order = QStringLiteral(" ORDER BY TIME_STEP, PARAMETER_ID, ");
        for (const Engine engine : test::engines()) {
            const QString e = test::engineName(engine) + QStringLiteral(": ");
            // Tools still insert its four values by position.
            QTest::newRow(qPrintable(e + QStringLiteral("PARAMETER_TYPE_RESULTS")))
                << engine << QStringLiteral("PARAMETER_TYPE_RESULTS")
                << QStringLiteral("INSERT INTO ANALYSIS_RESULTS VALUES ('VESTRA', 'L1', ?, NULL, '1', 1)")
                << QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('VESTRA', 'L1', ?, ?)")
                << QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETER_TYPE_RESULTS ORDER BY ")
                       + insertionOrderSql(engine);
            // Samples of one time and parameter come in the order they were inserted.
            QTest::newRow(qPrintable(e + QStringLiteral("ANALYSIS_SAMPLES")))
                << engine << QStringLiteral("ANALYSIS_SAMPLES") << QString()
                << QStringLiteral("INSERT INTO ANALYSIS_SAMPLES VALUES (?, 'P1', ?, 'Normal', '0')")
                << QStringLiteral("SELECT SAMPLE_VALUE FROM ANALYSIS_SAMPLES") + order + insertionOrderSql(engine);
        }
    }

    // A table of an earlier version without the order column is brought up
    // to date: rows inserted by position before and after come in the order
    // they were inserted.
    void olderTablesGainTheirOrder()
    {
        // The fetched strings hold '?' placeholders. exec binds them in order: the time step
        // first, then the value.
        QFETCH(Engine, engine);
        QFETCH(QString, table);
        QFETCH(QString, before);
        QFETCH(QString, insert);
        QFETCH(QString, read);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QString column = insertionOrderColumn().name;
        // The fixture's tables already have the order column on PostgreSQL but not on SQLite.
        // PostgreSQL drops it here to stand for a table of an earlier version.
        QCOMPARE(columnExists(db, table, column), std::optional<bool>(engine == Engine::PostgreSQL));
        if (engine == Engine::PostgreSQL)
            QVERIFY(db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column)));
        // The same timestamp is used for every row, so the read order cannot come from the time
        // step.
        const QDateTime step(QDate(2010, 3, 7), QTime(1, 0));
        if (!before.isEmpty())
            QVERIFY(db.exec(before, {step}));
        // V0 and V1 are inserted by position while the table still has its older shape.
        QVERIFY(db.exec(insert, {step, QStringLiteral("V0")}) && db.exec(insert, {step, QStringLiteral("V1")}));
        QVERIFY2(ensureSchema(db), qPrintable(db.lastError().text));
        // After the update the column state matches the fixture's: present on PostgreSQL, still
        // absent on SQLite.
        QCOMPARE(columnExists(db, table, column), std::optional<bool>(engine == Engine::PostgreSQL));
        // Inserting by position must still succeed once the table is brought up to date.
        QVERIFY2(db.exec(insert, {step, QStringLiteral("V2")}), qPrintable(db.lastError().text));
        // The expected result is V0, V1, V2: the two rows from before the update and the one from
        // after, in insertion order.
        QCOMPARE(rows(db, read), (QStringList{"V0", "V1", "V2"}));
    }
};

QTEST_MAIN(TestSchema)
#include "test_schema.moc"
