/*
 * Tests DeleteTickedResults. seed gives three runs one row each in Analysis_Results_Archive and in
 * Parameter_Type_Results_Archive, and the tests compare which runs still have rows afterwards.
 * Each test ticks runs and scripts the Yes or No confirmation before calling the function. The
 * tests cover declining, nothing ticked, deleting twice, refusal while this program's own job or
 * another process's execution lock is held, and a failing table that stops the deletion.
 * Analysis_Runs and the tree's ticks are left alone in every case.
 */
#include "export_manager/delete_results.h"
#include "export_fixture.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "support/lock_holder.h"

#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

bool seed(Database& db)
{
    // Run 1 is the baseline; runs 2 and 3 are event runs.
    bool ok = addBatch(db, "B1") && addRun(db, "B1", "1", true) && addRun(db, "B1", "2", false)
        && addRun(db, "B1", "3", false);
    for (const char* run : {"1", "2", "3"})
        ok = ok && archiveOne(db, "B1", run)
            && db.exec("INSERT INTO Parameter_Type_Results_Archive (Batch_ID, Run_ID, Parameter_Type_ID) "
                       "VALUES ('B1', ?, 'CL')",
                       {QString::fromLatin1(run)});
    return ok;
}

QStringList runsWithRows(Database& db, const QString& table)
{
    // The table name is substituted with arg, so only the fixed table names passed in below are
    // used.
    return firstColumn(db, QStringLiteral("SELECT DISTINCT Run_ID FROM %1 ORDER BY Run_ID").arg(table));
}

} // namespace

class TestDeleteResults : public QObject {
    Q_OBJECT

private slots:
    void asksThenDeletesTickedRunsOnly_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("yes");
        for (Engine engine : engines()) {
            QTest::addRow("yes %s", qPrintable(engineName(engine))) << engine << true;
            QTest::addRow("no %s", qPrintable(engineName(engine))) << engine << false;
        }
    }
    void asksThenDeletesTickedRunsOnly()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, yes);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, "1-Baseline"), true);
        setTicked(findNode(tree, eventRun("3")), true);
        // The pattern node is ticked but not counted, so the question names 2 runs.
        setTicked(findNode(tree, "Pattern ID: PAT1"), true);
        lib.dialogs.answer(yes ? Answer::Yes : Answer::No);
        int refreshes = 0;
        lib.ctx.refreshBatchTrees = [&] { ++refreshes; };

        DeleteTickedResults(lib.ctx, tree);

        const QString question = "Delete the archived results of 2 ticked run(s)?";
        QCOMPARE(lib.dialogs.messages(),
                 yes ? QStringList({question, "results deleted successfully"}) : QStringList{question});
        const QStringList left = yes ? QStringList{"2"} : QStringList{"1", "2", "3"};
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive"), left);
        QCOMPARE(runsWithRows(lib.db, "Parameter_Type_Results_Archive"), left);
        // Only results go; the runs themselves stay.
        QCOMPARE(runsWithRows(lib.db, "Analysis_Runs"), QStringList({"1", "2", "3"}));
        // Both batch trees are rebuilt when rows went; this one, which no
        // main window rebuilds, shows that nothing else touched it.
        QCOMPARE(refreshes, yes ? 1 : 0);
        // Deletion keeps the ticks and the nodes, unlike the exports.
        QCOMPARE(tickedTexts(tree).size(), 3);
        QVERIFY(findNode(tree, eventRun("3")));
    }

    void nothingTickedAsksNothing()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // A batch ticked from code does not tick its runs, so no question is asked and nothing is
        // deleted.
        setTicked(findNode(tree, "B1"), true); // a batch ticked from code: no run
        DeleteTickedResults(lib.ctx, tree);
        QCOMPARE(lib.dialogs.messages(), QStringList{kNothingDeletedText});
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive").size(), 3);
    }

    void nothingLeftToDeleteIsNoSuccess_data() { addEngineRows(); }
    // A tree that still lists runs whose results are gone (another program
    // deleted them after it was built): deleting them again deletes nothing
    // and says so.
    void nothingLeftToDeleteIsNoSuccess()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, eventRun("2")), true);
        lib.dialogs.answer(Answer::Yes);
        DeleteTickedResults(lib.ctx, tree);
        QCOMPARE(lib.dialogs.messages().last(), QStringLiteral("results deleted successfully"));

        lib.dialogs.answer(Answer::Yes);
        // The second delete finds no rows left for run 2 and reports kNothingDeletedText instead
        // of success.
        DeleteTickedResults(lib.ctx, tree);
        QCOMPARE(lib.dialogs.messages().last(), kNothingDeletedText);
        QCOMPARE(lib.dialogs.entries().last().title, QStringLiteral("Delete Results"));
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive"), QStringList({"1", "3"}));
    }

    void refusedDuringThisProgramsExecution_data() { addEngineRows(); }
    // Alt+D in the window events that this program's own execution lets run:
    // the refusal names that execution, and nothing is deleted.
    void refusedDuringThisProgramsExecution()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, eventRun("2")), true);
        // This program's own job holds the Execution lock.
        const auto execution = takeJob(lib.db, "A batch execution", DatabaseLockKind::Execution, lib.dialogs, "Submit");
        QVERIFY(execution);
        lib.dialogs.answer(Answer::Yes);
        // The hook simulates Alt+D while the job yields. The question comes first and the refusal,
        // naming the running job, follows it.
        const YieldHook previous = setYieldHook([&] { DeleteTickedResults(lib.ctx, tree); });
        yieldEvents();
        setYieldHook(previous);

        QCOMPARE(lib.dialogs.messages(), (QStringList{"Delete the archived results of 1 ticked run(s)?",
                                                      jobRunningText("A batch execution")}));
        QCOMPARE(lib.dialogs.entries().last().title, QStringLiteral("Delete Results"));
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive"), QStringList({"1", "2", "3"}));
    }

    void refusedWhileAnotherProgramExecutes_data() { addEngineRows(); }
    // Another program executing on the database would archive the runs again
    // as it goes: nothing is deleted, the refusal names it; afterwards it runs.
    void refusedWhileAnotherProgramExecutes()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        LockHolder holder = holdLock(typedName(lib.db), "execution");
        QVERIFY2(holder.held(), qPrintable(holder.line));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, eventRun("2")), true);
        lib.dialogs.answer(Answer::Yes);

        DeleteTickedResults(lib.ctx, tree);

        const QString question = "Delete the archived results of 1 ticked run(s)?";
        QCOMPARE(withoutHolders(lib.dialogs.messages()), (QStringList{question, kExecutionRunningText}));
        QCOMPARE(lib.dialogs.entries().at(1).title, QStringLiteral("Delete Results"));
        // The refusal also names the holder's process id, which withoutHolders removes before the
        // comparison above.
        QVERIFY2(lib.dialogs.messages().at(1).contains(QStringLiteral("(process %1)").arg(holder.pid())),
                 qPrintable(lib.dialogs.messages().at(1)));
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive"), QStringList({"1", "2", "3"}));
        QCOMPARE(runsWithRows(lib.db, "Parameter_Type_Results_Archive"), QStringList({"1", "2", "3"}));

        // Once the lock is released, the same ticks delete run 2's rows.
        QVERIFY(holder.release());
        lib.dialogs.answer(Answer::Yes);
        DeleteTickedResults(lib.ctx, tree);
        QCOMPARE(lib.dialogs.messages().last(), QStringLiteral("results deleted successfully"));
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive"), QStringList({"1", "3"}));
    }

    void aFailedRunKeepsBothTablesAndStops_data() { addEngineRows(); }
    void aFailedRunKeepsBothTablesAndStops()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, eventRun("2")), true);
        setTicked(findNode(tree, eventRun("3")), true);
        // Without this table, deleting run 2's parameter rows fails.
        QVERIFY(lib.db.exec("DROP TABLE Parameter_Type_Results_Archive"));
        lib.dialogs.answer(Answer::Yes);

        DeleteTickedResults(lib.ctx, tree);

        // Only two dialogs appear, the question and one error, so the deletion stops at the first
        // failed run.
        QCOMPARE(lib.dialogs.entries().size(), 2);
        QCOMPARE(lib.dialogs.entries().at(1).title, QStringLiteral("Delete Results"));
        QVERIFY(!lib.dialogs.messages().contains("results deleted successfully"));
        // Run 2 keeps its Analysis_Results_Archive rows although that table still exists, and run
        // 3 is never reached.
        QCOMPARE(runsWithRows(lib.db, "Analysis_Results_Archive"), QStringList({"1", "2", "3"}));
    }
};

QTEST_MAIN(TestDeleteResults)
#include "test_delete_results.moc"
