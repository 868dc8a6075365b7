// Times the Launch Manager's batch tree built over a large database: 200
// batches, 30,000 runs and 1,000,000 archived result rows in a SQLite file.
// Run by hand (offscreen is enough):
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_batch_tree [builds]
#include "batch_execution/batch_tree.h"
#include "platform/database.h"
#include "platform/recording_dialogs.h"
#include "platform/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

using namespace vestra;

namespace {

constexpr int kBatches = 200;
// 200 batches times 150 runs gives the 30,000 runs reported.
constexpr int kRunsPerBatch = 150; // the baseline run and 149 event runs
constexpr int kArchivedRows = 1000000;

// All rows are inserted in one transaction through three statements prepared once. It returns
// false at the first failing statement.
bool fill(Database& db)
{
    Transaction tx(db);
    Query batch(db), run(db), archive(db);
    if (!batch.prepare("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, CONFIGURATION_ID, START_DATE, END_DATE, "
                       "POLLING_RATE) VALUES (?, 'L1', 'Setpoint Algorithm', ?, ?, '2')")
        || !run.prepare("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, EVENT_START_TIME_STEP, "
                        "CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, PATTERN_ID, PEAK_EXTENSION) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, '0')")
        || !archive.prepare("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, APPLICATION_ID, LOCATION_ID, "
                            "TIME_STEP, DETECTION_INDICATOR) VALUES (?, ?, 'VESTRA', 'L1', ?, '0')"))
        return false;
    const QDateTime start(QDate(2010, 3, 7), QTime(0, 0));
    // Two thirds of the batches are archived whole, the rest up to half of their runs.
    int runNumber = 0;
    QList<QPair<QString, QString>> archivedRuns;
    for (int b = 0; b < kBatches; ++b) {
        // Batch ids run from BATCH000 to BATCH199, zero-padded so they sort in number order.
        const QString batchId = QStringLiteral("BATCH%1").arg(b, 3, 10, QLatin1Char('0'));
        if (!batch.execPrepared({batchId, start, start.addDays(30)}))
            return false;
        for (int r = 0; r < kRunsPerBatch; ++r) {
            const QString runId = QString::number(++runNumber);
            const bool baseline = r == 0;
            // A baseline description is the run id plus -Baseline. An event description embeds the
            // run id and a pattern from PAT1 to PAT5, chosen by r % 5 + 1.
            const QString description = baseline ? runId + "-Baseline"
                                                 : QStringLiteral("%1-03/07/2010 06:00 am-CN-5-PAT%2-0")
                                                       .arg(runId)
                                                       .arg(r % 5 + 1);
            // A baseline run gets a null start time and empty contaminant, concentration and
            // pattern. Event start times step hourly over 48 hours by r % 48.
            if (!run.execPrepared({batchId, runId, description,
                                   baseline ? QVariant() : QVariant(start.addSecs(3600 * (r % 48))),
                                   baseline ? QString() : QStringLiteral("CN"), baseline ? QString() : "5",
                                   baseline ? QString() : QStringLiteral("PAT%1").arg(r % 5 + 1)}))
                return false;
            // The 66 batches with b % 3 == 2 archive only runs r < 75. That gives 134 * 150 + 66 *
            // 75 = 25,050 archived runs.
            if (b % 3 != 2 || r < kRunsPerBatch / 2)
                archivedRuns.append({batchId, runId});
        }
    }
    // Rows are dealt round-robin: row i goes to run i % 25,050 at a time of start + 120 s * (i /
    // 25,050). Each archived run gets 39 or 40 rows, two minutes apart.
    for (int i = 0; i < kArchivedRows; ++i) {
        const auto& [batchId, runId] = archivedRuns[i % archivedRuns.size()];
        if (!archive.execPrepared({batchId, runId, start.addSecs(120 * (i / archivedRuns.size()))}))
            return false;
    }
    return tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // At least one build; 5 when no count is given.
    const int builds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    Database db;
    if (!db.open(connectStringFor(dir.filePath("bench.db")), {}, {}) || !ensureSchema(db) || !fill(db)) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(db.lastError().text));
        return 1;
    }
    RecordingDialogs dialogs;
    QTreeWidget tree;
    // The tree is shown so that it is filled as a visible widget, which the offscreen platform
    // allows.
    tree.show();

    QList<double> readMs, buildMs;
    int nodes = 0;
    for (int i = 0; i < builds; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The query alone is timed first. LoadBatchTree is then timed as a separate full rebuild
        // of the tree.
        const auto batches = ReadBatchTree(db);
        readMs << timer.nsecsElapsed() / 1e6;
        timer.restart();
        LoadBatchTree(db, dialogs, tree);
        buildMs << timer.nsecsElapsed() / 1e6;
        // Checked after every build. Any dialog entry recorded during a build counts as a failure.
        if (!batches || !dialogs.entries().isEmpty()) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(db.lastError().text));
            return 1;
        }
    }
    // Counts nodes under the single top-level item: each batch, its runs and their children. The +
    // 1 in the output adds the top-level item.
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int b = 0; b < root->childCount(); ++b) {
        nodes += 1 + root->child(b)->childCount();
        for (int r = 0; r < root->child(b)->childCount(); ++r)
            nodes += root->child(b)->child(r)->childCount();
    }
    // Sorted, so the middle element is the median; with an even count it is the upper of the two
    // middle values.
    std::sort(readMs.begin(), readMs.end());
    std::sort(buildMs.begin(), buildMs.end());
    std::printf("batches: %d\nruns: %d\narchived_rows: %d\nnodes: %d\n", kBatches, kBatches * kRunsPerBatch,
                kArchivedRows, nodes + 1);
    std::printf("query_ms: %.1f\n", readMs[readMs.size() / 2]);
    // The median of the whole rebuilds (empty, yield, query, fill), as LoadTreeView1 runs it.
    std::printf("tree_build_ms: %.1f\n", buildMs[buildMs.size() / 2]);
    return 0;
}
