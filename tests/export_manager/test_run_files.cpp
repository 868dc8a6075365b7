/*
 * Tests the run exports: `csvField` quoting, `ExportRunDataWithResults` writing one run's samples
 * next to its archived results, and `ExportRunResults` writing one results file per ticked run of
 * a tree filled by `LoadTreeView2`. Each test opens a batch library, seeds it through `seed`, runs
 * an export and compares the written bytes with CRLF-joined expected lines. It also checks the
 * messages the fixture's dialogs recorded. The failure tests check that no part of a new file is
 * left, that an older file of the same name keeps its bytes, and that a cancelled export writes
 * nothing.
 */
#include "export_manager/export_file.h"
#include "export_manager/run_files.h"
#include "export_fixture.h"
#include "support/write_limit.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

// Holds a comma and quotes, so each export must quote it and double each inner quote: `"Chlorine
// high, pH ""low"""`.
const QString kComment = QStringLiteral("Chlorine high, pH \"low\"");

// Run 5 of B1 on L1 (P_CL, P_PH): samples at 01:15 am, 01:15 pm (no P_PH) and
// 02:15:30 pm, whose archived row carries seconds and so has no result at
// 02:15 pm; a sample at 03:15 pm has no archived row, one of P_X is no
// parameter of L1.
bool seed(Database& db)
{
    // Run 7 gets no archived rows here, so `noDataReported` finds nothing for it; the tree tests
    // archive one row for it themselves.
    bool ok = addBatch(db, "B1") && addRun(db, "B1", "5", false) && addRun(db, "B1", "7", false);
    // The rows are not in time order, while the expected files list 01:15 am, 01:15 pm and then
    // 02:15 pm, so the input order does not decide the output order. The padded " 1.6 " comes out
    // as 1.6.
    const struct {
        QDateTime t;
        const char* parameter;
        const char* value;
    } samples[] = {{at(7, 13, 15), "P_CL", " 1.6 "}, {at(7, 1, 15), "P_PH", "7.1"}, {at(7, 1, 15), "P_CL", "1.5"},
                   {at(7, 14, 15).addSecs(30), "P_CL", "1.7"}, {at(7, 14, 15).addSecs(30), "P_PH", "7.3"},
                   {at(7, 15, 15), "P_CL", "1.8"}, {at(7, 1, 15), "P_X", "9"}};
    for (const auto& s : samples)
        ok = ok && db.exec("INSERT INTO Analysis_Samples (Time_Step, Parameter_ID, Sample_Value) VALUES (?, ?, ?)",
                           {s.t, QString::fromLatin1(s.parameter), QString::fromLatin1(s.value)});
    // The fields are time, alarm status, alarm level, comment, event status and contributing
    // parameters. Traced into the results file: an empty event status (first row) and a blank "  "
    // one (third row) both print 0. The padded " 0 " status prints 0.
    ok = ok && archive(db, "B1", "5", {at(7, 1, 15), "1", 0.75, kComment, {}, "P_CL,P_PH"})
        && archive(db, "B1", "5", {at(7, 13, 15), " 0 ", {}, {}, "1", {}})
        && archive(db, "B1", "5", {at(7, 14, 15).addSecs(30), "1", 0.9, {}, "  ", {}});
    return ok;
}

} // namespace

class TestRunFiles : public QObject {
    Q_OBJECT

private slots:
    // The flag forces quotes, so even an empty value becomes `""`. A comma or a line break quotes
    // a field without the flag, and inner quotes are doubled.
    void csvFields_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "1.5" << false << "1.5";
        QTest::newRow("quoted by the layout") << "" << true << "\"\"";
        QTest::newRow("comma") << "a,b" << false << "\"a,b\"";
        QTest::newRow("quote doubled") << "say \"hi\"" << true << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << "a\nb" << false << "\"a\nb\"";
    }
    void csvFields()
    {
        QFETCH(QString, value);
        QFETCH(bool, quoted);
        QFETCH(QString, field);
        QCOMPARE(csvField(value, quoted), field);
    }

    void dataWithResults_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<bool>("eventStatus");
        QTest::addColumn<QStringList>("lines");
        // The same expected bytes are used for every engine, so the engines must agree to the
        // byte.
        for (Engine engine : engines()) {
            // The data file always quotes the time. Empty results print as an empty level and `""`
            // text fields. A step with no matching archived row prints NA in every result column,
            // event status included.
            QTest::addRow("12-hour with event status %s", qPrintable(engineName(engine)))
                << engine << true << true
                << QStringList{"Time_Step,P_CL,P_PH,ALARM_STATUS,ALARM_LEVEL,ANALYSIS_COMMENTS,CONTRIBUTING_PARAMETERS,"
                               "EVENT_STATUS",
                               "\"03/07/2010 01:15 am\",1.5,7.1,1,0.75,\"Chlorine high, pH \"\"low\"\"\",\"P_CL,P_PH\",0",
                               "\"03/07/2010 01:15 pm\",1.6,,0,,\"\",\"\",1",
                               "\"03/07/2010 02:15 pm\",1.7,7.3,NA,NA,NA,NA,NA"};
            QTest::addRow("24-hour %s", qPrintable(engineName(engine)))
                << engine << false << false
                << QStringList{"Time_Step,P_CL,P_PH,ALARM_STATUS,ALARM_LEVEL,ANALYSIS_COMMENTS,CONTRIBUTING_PARAMETERS",
                               "\"03/07/2010 01:15\",1.5,7.1,1,0.75,\"Chlorine high, pH \"\"low\"\"\",\"P_CL,P_PH\"",
                               "\"03/07/2010 13:15\",1.6,,0,,\"\",\"\"",
                               "\"03/07/2010 14:15\",1.7,7.3,NA,NA,NA,NA"};
        }
    }
    void dataWithResults()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, twelveHour);
        QFETCH(bool, eventStatus);
        QFETCH(QStringList, lines);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY2(seed(lib.db), qPrintable(lib.db.lastError().text));
        // The target is two folder levels that do not exist yet, so the export must create the
        // whole path.
        const QString folder = lib.dir->filePath("out/new");
        ExportProgress progress;
        // The last argument is the logging mode; off here, so any problem would reach the dialogs
        // that the next line expects to be empty.
        QVERIFY(ExportRunDataWithResults(lib.ctx, progress, folder, "5", eventStatus, twelveHour, false));
        QCOMPARE(lib.dialogs.messages(), QStringList());
        QCOMPARE(fileBytes(folder + "/Run_5_DataWithResults.csv"), crlfLines(lines));
        // A successful export records its folder in the context; `uncreatableFolder` checks that a
        // failure leaves it empty.
        QCOMPARE(lib.ctx.logOutputFolder, folder);
    }

    void noDataReported_data()
    {
        QTest::addColumn<bool>("loggingMode");
        QTest::newRow("interactive") << false;
        QTest::newRow("logging") << true;
    }
    void noDataReported()
    {
        QFETCH(bool, loggingMode);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QLabel status;
        lib.ctx.systemStatus = &status;
        ExportProgress progress;
        // Run 7 has neither samples nor archived results, so the export reports failure.
        QVERIFY(!ExportRunDataWithResults(lib.ctx, progress, lib.dir->path(), "7", true, true, loggingMode));
        QCOMPARE(fileBytes(lib.dir->filePath("Run_7_DataWithResults.csv")), QByteArray());
        // In logging mode the failure goes to the status label and sets `statusHold` instead of
        // opening a box; interactive mode shows a titled box.
        if (loggingMode) {
            QCOMPARE(lib.dialogs.messages(), QStringList());
            QCOMPARE(status.text(), QStringLiteral("Data logging failed.  No Sample or Results data."));
            QVERIFY(lib.ctx.statusHold);
        } else {
            QCOMPARE(lib.dialogs.messages(), QStringList{"No results for Run ID: 7"});
            QCOMPARE(lib.dialogs.entries().first().title, QStringLiteral("No Results Available"));
        }
    }

    void uncreatableFolder()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        // A plain file named "file" makes "file/sub" impossible to create as a folder.
        QFile blocker(lib.dir->filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ExportProgress progress;
        QVERIFY(!ExportRunDataWithResults(lib.ctx, progress, lib.dir->filePath("file/sub"), "5", true, true, true));
        QCOMPARE(lib.dialogs.messages().last(), QStringLiteral("Error creating export folder."));
        // The folder is recorded only after a success, so it stays empty here.
        QCOMPARE(lib.ctx.logOutputFolder, QString());
    }

    void runResults_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<bool>("eventStatus");
        QTest::addColumn<QStringList>("lines");
        for (Engine engine : engines()) {
            // Unlike the data file, the results file leaves the time unquoted. The 02:15 pm row
            // shows its archived result, with the seconds dropped from the label.
            QTest::addRow("12-hour with event status %s", qPrintable(engineName(engine)))
                << engine << true << true
                << QStringList{"TIME_STEP,ANALYSIS_COMMENTS,ALARM_STATUS,ALARM_LEVEL,CONTRIBUTING_PARAMETERS,EVENT_STATUS",
                               "03/07/2010 01:15 am,\"Chlorine high, pH \"\"low\"\"\",1,0.75,\"P_CL,P_PH\",0",
                               "03/07/2010 01:15 pm,\"\",0,,\"\",1", "03/07/2010 02:15 pm,\"\",1,0.9,\"\",0"};
            QTest::addRow("24-hour %s", qPrintable(engineName(engine)))
                << engine << false << false
                << QStringList{"TIME_STEP,ANALYSIS_COMMENTS,ALARM_STATUS,ALARM_LEVEL,CONTRIBUTING_PARAMETERS",
                               "03/07/2010 01:15,\"Chlorine high, pH \"\"low\"\"\",1,0.75,\"P_CL,P_PH\"",
                               "03/07/2010 13:15,\"\",0,,\"\"", "03/07/2010 14:15,\"\",1,0.9,\"\""};
        }
    }
    void runResults()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, twelveHour);
        QFETCH(bool, eventStatus);
        QFETCH(QStringList, lines);
        OPEN_BATCH_LIBRARY(lib, engine);
        // Run 7 gets an archived row so that it appears as a node when the tree is built.
        QVERIFY(seed(lib.db) && archiveOne(lib.db, "B1", "7"));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        for (QTreeWidgetItem* node : treeNodes(tree))
            setTicked(node, true);
        // Run 7's results are deleted after the tree was built.
        QVERIFY(lib.db.exec("DELETE FROM Analysis_Results_Archive WHERE Run_ID='7'"));
        const QString folder = lib.dir->filePath("results");
        ExportProgress progress;
        QVERIFY(ExportRunResults(lib.ctx, progress, tree, folder, eventStatus, twelveHour));
        QCOMPARE(lib.dialogs.messages(), QStringList());
        QCOMPARE(fileBytes(folder + "/Run_5_Results.csv"), crlfLines(lines));
        // Run 7 was ticked, but with its results gone it gets no file and raises no message.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Run_5_Results.csv"});
        // Every tick is cleared once the export succeeds.
        QCOMPARE(tickedTexts(tree), QStringList());
    }

    // Runs whose ids differ only in characters a file name cannot hold get a
    // file each, with their own rows; the plain id keeps its plain name.
    void runResultsOfIdsWithOneSafeName()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // Only "1_2" is a plain file name; the other two must map to names that differ from it and
        // from each other.
        const QStringList ids{"1/2", "1_2", "1;2"};
        QVERIFY(addBatch(lib.db, "B1"));
        for (qsizetype i = 0; i < ids.size(); ++i)
            QVERIFY(addRun(lib.db, "B1", ids[i], true)
                    && archive(lib.db, "B1", ids[i], {at(7, 1, 10), QString::number(i), {}, {}, {}, {}}));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        for (QTreeWidgetItem* node : treeNodes(tree))
            setTicked(node, true);
        const QString folder = lib.dir->filePath("results");
        ExportProgress progress;
        QVERIFY(ExportRunResults(lib.ctx, progress, tree, folder, false, false));
        // The names are in the order of `ids`, so `names[i]` belongs to `ids[i]`.
        const QStringList names{"Run_1_2~ee2caa07_Results.csv", "Run_1_2_Results.csv", "Run_1_2~76b2a6ed_Results.csv"};
        QStringList written = QDir(folder).entryList(QDir::Files);
        QStringList expected = names;
        // The directory listing has its own order, so both lists are sorted before they are
        // compared.
        written.sort();
        expected.sort();
        QCOMPARE(written, expected);
        // Run `i` was archived with alarm status `i`, so each file holding its own number shows
        // that no rows were mixed up.
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(fileBytes(folder + "/" + names[i]),
                     crlfLines({"TIME_STEP,ANALYSIS_COMMENTS,ALARM_STATUS,ALARM_LEVEL,CONTRIBUTING_PARAMETERS",
                                QStringLiteral("03/07/2010 01:10,\"\",%1,,\"\"").arg(i)}));
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("withData");
        for (Engine engine : engines()) {
            QTest::addRow("results %s", qPrintable(engineName(engine))) << engine << false;
            QTest::addRow("data with results %s", qPrintable(engineName(engine))) << engine << true;
        }
    }
    // A disk that fills up under a run's file: the box names the file and gives
    // the system's text; the file of that name from before stays as it was and
    // no part of the new one is left.
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, withData);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // Only run 5 is ticked, so the results export targets the same single file as the data
        // export.
        setTicked(findNode(tree, eventRun("5")), true);
        const QString folder = lib.dir->filePath("out");
        const QString path = folder + (withData ? "/Run_5_DataWithResults.csv" : "/Run_5_Results.csv");
        QVERIFY(QDir().mkpath(folder));
        QFile old(path);
        // The older file is 5 bytes, which the final check expects unchanged.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\r\n") == 5);
        old.close();
        ExportProgress progress;
        bool written = true;
        {
            // The limit is scoped so that it is lifted before the checks read files. With a cap of
            // 100 bytes the writes fail with "File too large".
            const WriteLimit limit(100);
            QVERIFY(limit.isSet());
            written = withData ? ExportRunDataWithResults(lib.ctx, progress, folder, "5", true, true, false)
                               : ExportRunResults(lib.ctx, progress, tree, folder, true, true);
        }
        QVERIFY(!written);
        const QString failure = "Could not write " + path + ": File too large";
        // The system's text ends as a sentence before the run id follows.
        QCOMPARE(lib.dialogs.messages(), QStringList{withData ? failure + ". Run ID: 5" : failure});
        QCOMPARE(lib.dialogs.entries().first().title, QStringLiteral("Data Export"));
        // Listing hidden files too means that a leftover partial or temporary file would show up
        // here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(fileBytes(path), QByteArray("old\r\n"));
    }

    void runResultsStopOnCancel()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db) && archiveOne(lib.db, "B1", "7"));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, eventRun("5")), true);
        setTicked(findNode(tree, eventRun("7")), true);
        lib.ctx.cancelFlag = true; // pressed before: the root, first of the nodes, stops the export
        ExportProgress progress;
        QVERIFY(!ExportRunResults(lib.ctx, progress, tree, lib.dir->filePath("out"), false, true));
        // The cancelled export leaves both ticks in place.
        QCOMPARE(tickedTexts(tree), QStringList({eventRun("5"), eventRun("7")}));
        QCOMPARE(QDir(lib.dir->filePath("out")).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestRunFiles)
#include "test_run_files.moc"
