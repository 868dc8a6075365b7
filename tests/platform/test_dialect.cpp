// The helpers for what differs between the engines give the same results on both.

#include "platform/dialect.h"
#include "platform/schema.h"
#include "support/fixtures.h"

#include <QTest>

using namespace vestra;

namespace {

// Three text columns of width 200. The scratchTable test relies on that width: a 200-character
// value fits and a 201-character value is refused.
const QList<ColumnDef> kLoadingColumns = {
    {"PARAMETER_ID", "VARCHAR(200)"},
    {"TIME_STEP", "VARCHAR(200)"},
    {"SAMPLE_VALUE", "VARCHAR(200)"},
};

} // namespace

// Runs each test slot once per row of its matching _data slot. Every database test gets a fresh
// fixture database in its own temporary folder.
class TestDialect : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a candidate name with whether isValidIdentifier must accept it. The two
    // length rows mark the limit: 63 characters pass and 64 fail. The rows with a semicolon, a
    // quote or a dot show that any character outside the plain name set is refused.
    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("table") << "BASELINE_DATA_TEMP" << true;
        QTest::newRow("leading underscore") << "_x1" << true;
        QTest::newRow("63 characters") << QString(63, QLatin1Char('A')) << true;
        QTest::newRow("64 characters") << QString(64, QLatin1Char('A')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "1ABC" << false;
        QTest::newRow("statement smuggled in") << "X; DROP TABLE LOCATIONS" << false;
        QTest::newRow("quote") << "A\"B" << false;
        QTest::newRow("qualified") << "T.C" << false;
    }

    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        // The three checks below do not depend on the row, so they run again on every row. A
        // reference with one dot is accepted and one with two dots is refused. toNumberSql gives
        // an empty string for text it will not accept, so no fragment is built around it.
        QCOMPARE(isValidIdentifier(name), valid);
        QVERIFY(isValidColumnReference(QStringLiteral("ANALYSIS_RUNS.RUN_ID")));
        QVERIFY(!isValidColumnReference(QStringLiteral("A.B.C")));
        QVERIFY(toNumberSql(QStringLiteral("RUN_ID); DROP TABLE X; --")).isEmpty());
    }

    // addEngineRows adds one row per engine, so catalog runs against each engine.
    void catalog_data() { test::addEngineRows(); }

    void catalog()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // The lower-case name is found, so the table lookup ignores case. The next line shows that
        // a view does not count as a table.
        QVERIFY(tableExists(db, QStringLiteral("analysis_results_archive")));
        QVERIFY(!tableExists(db, QStringLiteral("ANALYSIS_SAMPLES_EDS"))); // a view
        // columnExists returns an optional<bool> that holds true or false for an existing table. A
        // lower-case column name still matches.
        QCOMPARE(columnExists(db, QStringLiteral("PARAMETER_TYPES"), QStringLiteral("maximum_value")),
                 std::optional<bool>(true));
        QCOMPARE(columnExists(db, QStringLiteral("PARAMETER_TYPES"), QStringLiteral("NOPE")),
                 std::optional<bool>(false));
        // The count is 1 for a present column and 0 for an absent one, not an empty optional.
        QCOMPARE(visibleColumnCount(db, QStringLiteral("LOCATIONS"), QStringLiteral("LOCATION_ID")), std::optional<int>(1));
        QCOMPARE(visibleColumnCount(db, QStringLiteral("LOCATIONS"), QStringLiteral("NOPE")), std::optional<int>(0));
        // Types come back in the same written form on both engines, for example NUMERIC(10,2),
        // TIMESTAMP, DOUBLE and SMALLINT.
        QCOMPARE(columnType(db, QStringLiteral("LOCATIONS"), QStringLiteral("LOCATION_ID")),
                 std::optional<QString>(QStringLiteral("VARCHAR(50)")));
        QCOMPARE(columnType(db, QStringLiteral("PARAMETER_TYPES"), QStringLiteral("MAXIMUM_VALUE")),
                 std::optional<QString>(QStringLiteral("NUMERIC(10,2)")));
        QCOMPARE(columnType(db, QStringLiteral("BASELINE_DATA"), QStringLiteral("TIME_STEP")),
                 std::optional<QString>(QStringLiteral("TIMESTAMP")));
        QCOMPARE(columnType(db, QStringLiteral("ANALYSIS_RESULTS"), QStringLiteral("DETECTION_PROBABILITY")),
                 std::optional<QString>(QStringLiteral("DOUBLE")));
        QCOMPARE(columnType(db, QStringLiteral("LOCATIONS"), QStringLiteral("LOCATION_DISPLAY_ORDER")),
                 std::optional<QString>(QStringLiteral("SMALLINT")));
        // A missing column gives an optional that holds an empty string, not an empty optional.
        QCOMPARE(columnType(db, QStringLiteral("LOCATIONS"), QStringLiteral("NOPE")),
                 std::optional<QString>(QString()));
    }

    void scratchTable_data() { test::addEngineRows(); }

    // A loading table is made, holds its widths, is widened and dropped.
    void scratchTable()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QString table = QStringLiteral("BASELINE_DATA_TEMP");
        // A name with a space fails isValidIdentifier, so createTable returns false.
        QVERIFY(!createTable(db, QStringLiteral("BAD NAME"), kLoadingColumns));
        QVERIFY2(createTable(db, table, kLoadingColumns), qPrintable(db.lastError().text));
        QVERIFY(tableExists(db, table));
        const QString insert = QStringLiteral("INSERT INTO BASELINE_DATA_TEMP (PARAMETER_ID, SAMPLE_VALUE) VALUES (?, ?)");
        // The insert leaves TIME_STEP out. The 200-character value fits, and the 201-character one
        // fails with the same text on both engines.
        QVERIFY(db.exec(insert, {QStringLiteral("P1"), QString(200, QLatin1Char('9'))}));
        QVERIFY(!db.exec(insert, {QStringLiteral("P1"), QString(201, QLatin1Char('9'))}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);

        // Narrowing below a stored value is refused and changes nothing.
        QVERIFY(!modifyColumn(db, table, {"SAMPLE_VALUE", "VARCHAR(100)"}));
        // The refused narrowing to VARCHAR(100) reports the same text as an over-long insert, and
        // the column keeps its width of 200.
        QCOMPARE(db.lastError().text, kValueTooLargeText);
        QCOMPARE(columnType(db, table, QStringLiteral("SAMPLE_VALUE")),
                 std::optional<QString>(QStringLiteral("VARCHAR(200)")));

        // After widening to 300, the boundary moves: 300 characters fit and 301 are refused.
        QVERIFY2(modifyColumn(db, table, {"SAMPLE_VALUE", "VARCHAR(300)"}), qPrintable(db.lastError().text));
        QCOMPARE(columnType(db, table, QStringLiteral("SAMPLE_VALUE")),
                 std::optional<QString>(QStringLiteral("VARCHAR(300)")));
        QVERIFY(db.exec(insert, {QStringLiteral("P2"), QString(300, QLatin1Char('9'))}));
        QVERIFY(!db.exec(insert, {QStringLiteral("P3"), QString(301, QLatin1Char('9'))}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);
        // Two rows: P1 with 200 characters and P2 with 300. None of the refused inserts left a row
        // behind.
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA_TEMP")), 2);
        // Setting a column to the width it already has succeeds. Naming a column that does not
        // exist fails.
        QVERIFY2(modifyColumn(db, table, {"SAMPLE_VALUE", "VARCHAR(300)"}), qPrintable(db.lastError().text));
        QVERIFY(!modifyColumn(db, table, {"NOPE", "VARCHAR(300)"}));

        // NUMERIC(5,2) leaves three digits before the point. 123.456 is stored rounded as 123.46
        // in both rows, while 1234.5 needs four digits and is refused.
        QVERIFY(addColumn(db, table, {"READING", "NUMERIC(5,2)"}));
        QVERIFY(db.exec(QStringLiteral("UPDATE BASELINE_DATA_TEMP SET READING = ?"), {123.456}));
        QCOMPARE(test::firstColumn(db, QStringLiteral("SELECT READING FROM BASELINE_DATA_TEMP")), QStringList({"123.46", "123.46"}));
        QVERIFY(!db.exec(QStringLiteral("UPDATE BASELINE_DATA_TEMP SET READING = ?"), {1234.5}));
        QCOMPARE(db.lastError().text, kValueTooLargeText);

        // Dropping a table that is already gone also returns true, so the call can be repeated.
        QVERIFY(dropTableIfExists(db, table));
        QVERIFY(!tableExists(db, table));
        QVERIFY(dropTableIfExists(db, table));
    }

    void emptyTables_data() { test::addEngineRows(); }

    // A table that another refers to is emptied together with it, or alone
    // once the other is empty.
    void emptyTables()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        // fill writes one ANALYSIS_RESULTS row and one PARAMETER_TYPE_RESULTS row. Both use the
        // same application, location and time, so the second row refers to the first.
        const QDateTime t(QDate(2010, 3, 7), QTime(14, 30));
        auto fill = [&] {
            return db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS (APPLICATION_ID, LOCATION_ID, TIME_STEP) "
                                          "VALUES ('VESTRA', 'L1', ?)"),
                           {t})
                && db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('VESTRA', 'L1', ?, 'PH')"), {t});
        };
        QVERIFY(fill());
        // While a PARAMETER_TYPE_RESULTS row still refers to it, ANALYSIS_RESULTS alone cannot be
        // emptied.
        QVERIFY(!emptyTable(db, QStringLiteral("ANALYSIS_RESULTS")));
        // Given both tables in one call, emptyTables clears both. Both counts below are 0.
        QVERIFY2(vestra::emptyTables(db, {QStringLiteral("PARAMETER_TYPE_RESULTS"), QStringLiteral("ANALYSIS_RESULTS")}),
                 qPrintable(db.lastError().text));
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), 0);
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM PARAMETER_TYPE_RESULTS")), 0);
        QVERIFY(fill());
        // Once the referring table is emptied by itself first, the other table can then be emptied
        // alone.
        QVERIFY(emptyTable(db, QStringLiteral("PARAMETER_TYPE_RESULTS")));
        QVERIFY2(emptyTable(db, QStringLiteral("ANALYSIS_RESULTS")), qPrintable(db.lastError().text));
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), 0);
        // A name carrying a second statement is refused.
        QVERIFY(!emptyTable(db, QStringLiteral("ANALYSIS_RESULTS; DROP TABLE LOCATIONS")));
    }

    void sqlPieces_data() { test::addEngineRows(); }

    void sqlPieces()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID) VALUES ('B')")));
        // RUN_ID is stored as text. Text order would be 10, 100, 9, so the numeric conversion is
        // what yields 9, 10, 100.
        for (const char* run : {"10", "9", "100"})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID) VALUES ('B', ?)"),
                            {QString::fromLatin1(run)}));
        QCOMPARE(test::firstColumn(db, QStringLiteral("SELECT RUN_ID FROM ANALYSIS_RUNS ORDER BY %1").arg(toNumberSql("RUN_ID"))),
                 QStringList({"9", "10", "100"}));
        // toNumberSql also accepts a table-qualified column. MAX then gives 100, not the text
        // maximum "9".
        QCOMPARE(test::firstColumn(db, QStringLiteral("SELECT MAX(%1) FROM ANALYSIS_RUNS").arg(toNumberSql("ANALYSIS_RUNS.RUN_ID"))),
                 QStringList({"100"}));
        // toRealSql makes the division fractional: 10 / 8 gives 1.25 instead of the integer result
        // 1.
        QCOMPARE(test::firstColumn(db, QStringLiteral("SELECT %1 / 8 FROM ANALYSIS_RUNS WHERE RUN_ID = '10'")
                                .arg(toRealSql(engine, QStringLiteral("RUN_ID")))),
                 QStringList({"1.25"}));

        // The three rows share the time 14:30:45. minuteSql drops the seconds, so grouping by it
        // puts all three into one group at 14:30.
        const QDateTime t(QDate(2010, 3, 7), QTime(14, 30, 45));
        for (const char* type : {"PH", "CL", "TOC"})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS VALUES (NULL, NULL, ?, ?)"),
                            {t, QString::fromLatin1(type)}));
        Query q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT %1, %2 FROM PARAMETER_TYPE_RESULTS GROUP BY %1")
                           .arg(minuteSql(engine, QStringLiteral("TIME_STEP")), commaListSql(engine, QStringLiteral("PARAMETER_TYPE_ID")))));
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(0), QDateTime(QDate(2010, 3, 7), QTime(14, 30)));
        // commaListSql joins the group's ids with commas in an order the test does not fix, so
        // they are sorted before comparing.
        QStringList types = q.text(1).split(QLatin1Char(','));
        types.sort();
        QCOMPARE(types, QStringList({"CL", "PH", "TOC"}));
        QVERIFY(!q.next());

        // The bound -90 moves 14:30:45 back by an hour and a half, to 13:00:45. The seconds are
        // kept and the text form is date, space, time.
        QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM PARAMETER_TYPE_RESULTS WHERE PARAMETER_TYPE_ID = 'PH'")
                           .arg(addMinutesSql(engine, QStringLiteral("TIME_STEP"))),
                       {-90}));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("2010-03-07 13:00:45"));
    }
};

// QTEST_MAIN supplies main() for this test class, and the moc include provides its meta-object
// code.
QTEST_MAIN(TestDialect)
#include "test_dialect.moc"
