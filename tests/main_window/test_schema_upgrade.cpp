// The upgrade of databases made by earlier versions, on both engines.

#include "main_window/schema_upgrade.h"
#include "platform/dialect.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"
#include "support/fixtures.h"

#include <QTest>

using namespace vestra;

namespace {

// One column with its type as the schema writes it; types and expected turn entries into
// "TABLE.COLUMN TYPE" strings for comparison.
struct TypedColumn {
    const char* table;
    const char* column;
    const char* type;
};

// The column set of the current version.
const QList<TypedColumn> kCurrent = {
    {"ANALYSIS_RESULTS_ARCHIVE", "RELATED_PARAMETER", "VARCHAR(4000)"},
    {"PARAMETER_TYPES", "MAXIMUM_VALUE", "NUMERIC(10,2)"},
    {"PARAMETER_TYPES", "MINIMUM_VALUE", "NUMERIC(7,2)"},
    {"ANALYSIS_BATCHES", "POLLING_RATE", "VARCHAR(4)"},
    {"PATTERNS", "PATTERN_ID", "VARCHAR(50)"},
    {"ANALYSIS_RUNS", "PATTERN_ID", "VARCHAR(50)"},
    {"PARAMETER_TYPES", "PARAMETER_TYPE_ID", "VARCHAR(100)"},
    {"PARAMETERS", "PARAMETER_TYPE_ID", "VARCHAR(100)"},
    {"ANALYSIS_BATCHES", "LOCATION_ID", "VARCHAR(50)"},
    {"ANALYSIS_RESULTS", "LOCATION_ID", "VARCHAR(50)"},
    {"ANALYSIS_RESULTS_ARCHIVE", "LOCATION_ID", "VARCHAR(50)"},
    {"LOCATION_PARAMETERS", "LOCATION_ID", "VARCHAR(50)"},
    {"LOCATIONS", "LOCATION_ID", "VARCHAR(50)"},
    {"PARAMETER_TYPE_RESULTS", "LOCATION_ID", "VARCHAR(50)"},
    {"PARAMETER_TYPE_RESULTS_ARCHIVE", "LOCATION_ID", "VARCHAR(50)"},
};

// The narrower identifiers of an earlier version.
const QList<TypedColumn> kNarrow = {
    {"ANALYSIS_BATCHES", "POLLING_RATE", "VARCHAR(3)"},
    {"PATTERNS", "PATTERN_ID", "VARCHAR(10)"},
    {"ANALYSIS_RUNS", "PATTERN_ID", "VARCHAR(10)"},
    {"PARAMETER_TYPES", "PARAMETER_TYPE_ID", "VARCHAR(10)"},
    {"PARAMETERS", "PARAMETER_TYPE_ID", "VARCHAR(10)"},
    {"ANALYSIS_BATCHES", "LOCATION_ID", "VARCHAR(10)"},
    {"ANALYSIS_RESULTS", "LOCATION_ID", "VARCHAR(10)"},
    {"ANALYSIS_RESULTS_ARCHIVE", "LOCATION_ID", "VARCHAR(10)"},
    {"LOCATION_PARAMETERS", "LOCATION_ID", "VARCHAR(10)"},
    {"LOCATIONS", "LOCATION_ID", "VARCHAR(10)"},
    {"PARAMETER_TYPE_RESULTS", "LOCATION_ID", "VARCHAR(10)"},
    {"PARAMETER_TYPE_RESULTS_ARCHIVE", "LOCATION_ID", "VARCHAR(10)"},
};

// Changes one column's type in a transaction: views are dropped, the column modified, views
// rebuilt; the && chain stops at the first false, so commit runs only after all three succeed.
bool setType(Database& db, const QString& table, const QString& column, const QString& type)
{
    Transaction tx(db);
    return dropViews(db) && modifyColumn(db, table, {column, type}) && ensureViews(db) && tx.commit();
}

bool dropColumn(Database& db, const QString& table, const QString& column)
{
    // On SQLite the rounding triggers of the column are dropped first, for insert and update:
    // PARAMETER_TYPES and MINIMUM_VALUE give round_PARAMETER_TYPES_MINIMUM_VALUE_insert. IF EXISTS
    // lets columns without triggers pass.
    if (db.engine() == Engine::SQLite)
        for (const char* when : {"insert", "update"})
            if (!db.exec(QStringLiteral("DROP TRIGGER IF EXISTS round_%1_%2_%3").arg(table, column, QLatin1String(when))))
                return false;
    return db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
}

// A database as an earlier version left it: no RELATED_PARAMETER, no minimum
// and maximum of the parameter types, narrower identifiers.
bool makeOld(Database& db)
{
    // The three columns go first; then each identifier is narrowed to its kNarrow width, stopping
    // at the first failure.
    if (!dropColumn(db, "ANALYSIS_RESULTS_ARCHIVE", "RELATED_PARAMETER")
        || !dropColumn(db, "PARAMETER_TYPES", "MAXIMUM_VALUE") || !dropColumn(db, "PARAMETER_TYPES", "MINIMUM_VALUE"))
        return false;
    for (const TypedColumn& c : kNarrow)
        if (!setType(db, c.table, c.column, c.type))
            return false;
    return true;
}

QString typeOf(Database& db, const char* table, const char* column)
{
    // An unreadable type shows as "(unread)", so a failed read appears in the compared list rather
    // than passing silently.
    return columnType(db, QString::fromLatin1(table), QString::fromLatin1(column)).value_or(QStringLiteral("(unread)"));
}

QStringList types(Database& db)
{
    // Reads in kCurrent order, so expected lists must keep that order; a widened location id reads
    // "LOCATIONS.LOCATION_ID VARCHAR(50)".
    QStringList t;
    for (const TypedColumn& c : kCurrent)
        t << QStringLiteral("%1.%2 %3").arg(c.table, c.column, typeOf(db, c.table, c.column));
    return t;
}

QStringList expected(const QList<TypedColumn>& columns)
{
    QStringList t;
    for (const TypedColumn& c : columns)
        t << QStringLiteral("%1.%2 %3").arg(c.table, c.column, c.type);
    return t;
}

void openOld(Database& db, Engine engine, const QTemporaryDir& dir)
{
    // A QVERIFY failure returns from this helper only, so callers check currentTestFailed before
    // going on.
    QVERIFY2(test::openFixture(db, engine, dir), qPrintable(db.lastError().text));
    QVERIFY2(makeOld(db), qPrintable(db.lastError().text));
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private slots:
    void oldDatabaseIsBroughtUpToDate_data() { test::addEngineRows(); }

    void oldDatabaseIsBroughtUpToDate()
    {
        QFETCH(Engine, engine);
        VESTRA_REQUIRE_ENGINE(engine);
        auto dir = test::tempDir();
        Database db;
        openOld(db, engine, *dir);
        if (QTest::currentTestFailed())
            return;
        // A row added before the upgrade, read back afterwards to show it survives.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES ('L1', 'FIRST')")));
        // An 11-character id exceeds VARCHAR(10) and is rejected with the too-large text.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID) VALUES (?)"), {QString(11, QLatin1Char('X'))}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);

        RecordingDialogs dialogs;
        QVERIFY(UpgradeSchema(db, dialogs));
        QVERIFY(dialogs.entries().isEmpty());
        // The first load adds the minimum and maximum at NUMERIC(8,2) and NUMERIC(5,2), entries 1
        // and 2 of kCurrent.
        QList<TypedColumn> firstLoad = kCurrent;
        firstLoad[1].type = "NUMERIC(8,2)";
        firstLoad[2].type = "NUMERIC(5,2)";
        QCOMPARE(types(db), expected(firstLoad));

        // The second load widens the minimum and maximum, the third changes nothing.
        QVERIFY(UpgradeSchema(db, dialogs));
        QCOMPARE(types(db), expected(kCurrent));
        QVERIFY(UpgradeSchema(db, dialogs));
        QCOMPARE(types(db), expected(kCurrent));
        QVERIFY(dialogs.entries().isEmpty());

        // The new widths hold, and the rows are still there.
        const QString addLocation = QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID) VALUES (?)");
        // 50 characters fit the widened VARCHAR(50); 51 are rejected.
        QVERIFY2(db.exec(addLocation, {QString(50, QLatin1Char('X'))}), qPrintable(db.lastError().text));
        QVERIFY(!db.exec(addLocation, {QString(51, QLatin1Char('Y'))}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);
        const QString addType = QStringLiteral("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, MAXIMUM_VALUE) VALUES (?, ?)");
        // NUMERIC(10,2) leaves 8 digits before the point: 12345678.12 fits, while 123456789.0 has
        // 9 and is rejected.
        QVERIFY2(db.exec(addType, {QStringLiteral("PH"), 12345678.12}), qPrintable(db.lastError().text));
        QVERIFY(!db.exec(addType, {QStringLiteral("CL"), 123456789.0}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT LOCATION_NAME FROM LOCATIONS WHERE LOCATION_ID = 'L1'")) && q.next());
        QCOMPARE(q.text(0), QStringLiteral("FIRST"));
        // The rebuilt ANALYSIS_SAMPLES_EDS still answers a query.
        QVERIFY(db.exec(QStringLiteral("SELECT * FROM ANALYSIS_SAMPLES_EDS")));
    }

    void currentDatabaseIsLeftAsItIs_data() { test::addEngineRows(); }

    void currentDatabaseIsLeftAsItIs()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // SQLite joins the schema version with every stored CREATE statement; PostgreSQL joins
        // each relation's oid and name in the current schema, and a recreated table gets a new
        // oid. Any schema change alters the string.
        const QString snapshot = engine == Engine::SQLite
            ? QStringLiteral("SELECT (SELECT schema_version FROM pragma_schema_version) || group_concat(sql) FROM sqlite_master")
            : QStringLiteral("SELECT string_agg(c.oid::text || c.relname, ',' ORDER BY c.relname) FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema()");
        auto state = [&] {
            Query q(db);
            // Empty when the query fails, which the check on before rules out.
            return q.exec(snapshot) && q.next() ? q.text(0) : QString();
        };
        const QString before = state();
        QVERIFY(!before.isEmpty());
        RecordingDialogs dialogs;
        QVERIFY(UpgradeSchema(db, dialogs));
        QVERIFY(dialogs.entries().isEmpty());
        QCOMPARE(state(), before);
        QCOMPARE(types(db), expected(kCurrent));
    }

    void failureStopsWithWarning_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("ranBefore");   // a column the checks before the failure widened
        QTest::addColumn<QString>("skippedAfter"); // a column a later check would have widened
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            // Two rows per engine, one for each way the upgrade can stop.
            QTest::addRow("%s location id longer than 50", qPrintable(n))
                << e << "long location" << "ANALYSIS_RESULTS.LOCATION_ID VARCHAR(50)" << "LOCATIONS.LOCATION_ID VARCHAR(10)";
            QTest::addRow("%s maximum without minimum", qPrintable(n))
                << e << "maximum only" << "PARAMETER_TYPES.MAXIMUM_VALUE NUMERIC(10,2)"
                << "ANALYSIS_BATCHES.POLLING_RATE VARCHAR(3)";
        }
    }

    void failureStopsWithWarning()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, situation);
        QFETCH(QString, ranBefore);
        QFETCH(QString, skippedAfter);
        VESTRA_REQUIRE_ENGINE(engine);
        auto dir = test::tempDir();
        Database db;
        openOld(db, engine, *dir);
        if (QTest::currentTestFailed())
            return;
        const QString longId(60, QLatin1Char('L'));
        if (situation == QLatin1String("long location")) {
            // The archive column is widened to 100 and given a 60-character id, which does not fit
            // the 50 the upgrade sets, so that step fails.
            QVERIFY(setType(db, "ANALYSIS_RESULTS_ARCHIVE", "LOCATION_ID", "VARCHAR(100)"));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID) "
                                           "VALUES ('B', '1', ?)"),
                            {longId}));
        } else {
            // Adds only the maximum back, giving a maximum without a minimum.
            QVERIFY(addColumn(db, "PARAMETER_TYPES", {"MAXIMUM_VALUE", "NUMERIC(8,2)"}));
        }

        // The warning comes at every load, and what ran before it stays.
        for (int load = 1; load <= 2; ++load) {
            RecordingDialogs dialogs;
            // A stopped upgrade returns false and shows exactly one box.
            QVERIFY(!UpgradeSchema(db, dialogs));
            QCOMPARE(dialogs.entries().size(), 1);
            const RecordingDialogs::Entry box = dialogs.entries().first();
            QCOMPARE(box.text, kSchemaUpgradeFailedText);
            QVERIFY(box.text.endsWith(QLatin1String("properly. ")));
            QCOMPARE(box.icon, Icon::Exclamation);
            QCOMPARE(box.buttons, Buttons::Ok);
            QCOMPARE(box.title, kProgramTitle);
            const QStringList now = types(db);
            QVERIFY2(now.contains(ranBefore), qPrintable(now.join(QLatin1String("; "))));
            QVERIFY2(now.contains(skippedAfter), qPrintable(now.join(QLatin1String("; "))));
        }
        // The 60-character id is still there, unchanged.
        if (situation == QLatin1String("long location")) {
            Query q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT LOCATION_ID FROM ANALYSIS_RESULTS_ARCHIVE")) && q.next());
            QCOMPARE(q.text(0), longId);
        }
    }

    // The guard counts the column in every schema the login can see: a
    // second table of the same name makes the count 2, and its check then
    // changes nothing.
    void sameTableInAnotherSchema()
    {
        VESTRA_REQUIRE_ENGINE(Engine::PostgreSQL);
        auto dir = test::tempDir();
        Database db;
        openOld(db, Engine::PostgreSQL, *dir);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(db.exec(QStringLiteral("CREATE SCHEMA other")));
        // A second LOCATIONS in another schema with a narrow id: that check changes nothing,
        // LOCATIONS stays VARCHAR(10), while LOCATION_PARAMETERS is widened.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE other.LOCATIONS (LOCATION_ID VARCHAR(10))")));
        RecordingDialogs dialogs;
        QVERIFY(UpgradeSchema(db, dialogs));
        QVERIFY(dialogs.entries().isEmpty());
        QCOMPARE(typeOf(db, "LOCATIONS", "LOCATION_ID"), QStringLiteral("VARCHAR(10)"));
        QCOMPARE(typeOf(db, "LOCATION_PARAMETERS", "LOCATION_ID"), QStringLiteral("VARCHAR(50)"));
    }

    void closedConnectionRunsNothing()
    {
        Database db;
        RecordingDialogs dialogs;
        // An unopened Database makes the upgrade return false without showing any box.
        QVERIFY(!UpgradeSchema(db, dialogs));
        QVERIFY(dialogs.entries().isEmpty());
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "test_schema_upgrade.moc"
