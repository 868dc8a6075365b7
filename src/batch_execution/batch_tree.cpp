/*
 * Reads every batch with its runs from the database in one ordered query and turns them into the
 * Launch Manager's batch tree, then reads node texts back for the page's commands. ReadBatchTree
 * groups rows that follow each other with the same batch id into BatchTreeBatch values, so it
 * depends on the query's ORDER BY. FillBatchTree builds the whole item hierarchy apart from the
 * view and inserts it in one step, and LoadBatchTree chains the two and shows a read failure in a
 * box. The completion marks that FillBatchTree appends to node texts are the ones
 * BatchIdOfNodeText strips again, so both must use the same constants.
 */
#include "batch_execution/batch_tree.h"

#include "foundation/text_format.h"
#include "platform/database.h"
#include "platform/dialect.h"
#include "platform/dialogs.h"
#include "platform/event_yield.h"

#include <QHash>
#include <QTreeWidget>

namespace vestra {

namespace {

const QString kLoadTreeView1Title = QStringLiteral("LoadTreeView1");

// One row per run (and one with empty run columns for a batch without runs);
// whether a run is archived is one probe of the archive's RUN_ID index, so a
// run archived under several tools still comes once. Runs come by the number
// their id begins with, so that an id that is not a number hides no other.
QString batchTreeSql(Engine engine)
{
    // The LEFT JOIN gives a batch without runs one row whose run columns are NULL, which
    // ReadBatchTree keeps as a batch with no runs. Runs that share a leading number are then
    // ordered by their full RUN_ID.
    return QStringLiteral("SELECT B.BATCH_ID, R.RUN_ID, R.RUN_DESCRIPTION, R.EVENT_START_TIME_STEP, "
                          "R.CONTAMINANT_ID, R.CONTAMINANT_CONCENTRATION, R.PATTERN_ID, "
                          "CASE WHEN EXISTS (SELECT 1 FROM ANALYSIS_RESULTS_ARCHIVE A WHERE A.RUN_ID = R.RUN_ID) "
                          "THEN 1 ELSE 0 END AS ARCHIVED "
                          "FROM ANALYSIS_BATCHES B LEFT JOIN ANALYSIS_RUNS R ON B.BATCH_ID = R.BATCH_ID "
                          "ORDER BY B.BATCH_ID, %1 NULLS LAST, R.RUN_ID")
        .arg(leadingNumberSql(engine, QStringLiteral("R.RUN_ID")));
}

// A null key stores no Qt::UserRole data, while an empty but non-null key is still stored.
QTreeWidgetItem* node(const QString& text, const QString& key = {})
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    if (!key.isNull())
        item->setData(0, Qt::UserRole, key);
    return item;
}

// The labels are always added, so an empty value shows as a bare label such as "Pattern ID: ".
void addDetailLeaves(QTreeWidgetItem& runNode, const BatchTreeRun& run)
{
    runNode.addChildren({
        node(QStringLiteral("Event Start Time Step: ") + run.eventStart),
        node(QStringLiteral("Contaminant ID: ") + run.contaminantId),
        node(QStringLiteral("Contaminant Concentration: ") + run.concentration),
        node(QStringLiteral("Pattern ID: ") + run.patternId),
    });
}

} // namespace

// For example, "Baseline Run" or "baseline" is not an event run, but "Event 3" is.
bool BatchTreeRun::isEventRun() const
{
    return !description.contains(QStringLiteral("Baseline"), Qt::CaseInsensitive);
}

bool BatchTreeBatch::completed() const
{
    // A batch without runs would otherwise count as completed, because the loop below finds no
    // unarchived run.
    if (runs.isEmpty())
        return false;
    for (const BatchTreeRun& run : runs)
        if (!run.archived)
            return false;
    return true;
}

std::optional<QList<BatchTreeBatch>> ReadBatchTree(Database& db)
{
    Query q(db);
    if (!q.exec(batchTreeSql(db.engine())))
        return std::nullopt;
    QList<BatchTreeBatch> batches;
    // A batch's runs share a few event starts: each stored value is turned into
    // text once.
    QHash<QString, QString> eventStartTexts;
    while (q.next()) {
        const QString batchId = q.text(0);
        // The query sorts by BATCH_ID, so all rows of one batch come together and only the last
        // batch appended needs comparing.
        if (batches.isEmpty() || batches.last().batchId != batchId)
            batches.append(BatchTreeBatch{batchId, {}});
        // A NULL run id is the LEFT JOIN row of a batch without runs: the batch is kept but gets
        // no run.
        if (q.isNull(1))
            continue;
        BatchTreeRun run;
        run.runId = q.text(1);
        run.description = q.text(2);
        const QString stored = q.text(3);
        // The cache is keyed by the stored text of column 3, so formatDate runs once per distinct
        // value, and insert hands back the iterator to the new entry.
        auto known = eventStartTexts.constFind(stored);
        if (known == eventStartTexts.cend())
            known = eventStartTexts.insert(stored, formatDate(q.dateTime(3), DateMask::DateTimeAmPm));
        run.eventStart = *known;
        run.contaminantId = q.text(4);
        run.concentration = q.text(5);
        run.patternId = q.text(6);
        // ARCHIVED is the 0 or 1 of the query's CASE.
        run.archived = q.value(7).toInt() != 0;
        batches.last().runs.append(run);
    }
    // After the loop ends, failed() tells a fetch error from the end of the rows; a partly read
    // list is then thrown away.
    if (q.failed())
        return std::nullopt;
    return batches;
}

void FillBatchTree(QTreeWidget& tree, const QList<BatchTreeBatch>& batches)
{
    tree.clear();
    // With no batches the tree stays empty, without even a root node.
    if (batches.isEmpty())
        return;
    QTreeWidgetItem* root = node(kBatchTreeRootText, kBatchTreeRootKey);
    QList<QTreeWidgetItem*> batchNodes;
    batchNodes.reserve(batches.size());
    for (const BatchTreeBatch& batch : batches) {
        const bool completed = batch.completed();
        // The mark goes only into the shown text, and the key keeps the plain batch id.
        QTreeWidgetItem* batchNode = node(completed ? batch.batchId + kBatchCompletedMark : batch.batchId, batch.batchId);
        QList<QTreeWidgetItem*> runNodes;
        runNodes.reserve(batch.runs.size());
        for (const BatchTreeRun& run : batch.runs) {
            // Runs are marked only inside a batch that is not completed. With 3 runs of which 2
            // are archived, those 2 runs are marked; with all 3 archived, only the batch node is
            // marked.
            const bool marked = run.archived && !completed;
            QTreeWidgetItem* runNode = node(marked ? run.description + kRunCompletedMark : run.description,
                                            run.description);
            if (run.isEventRun())
                addDetailLeaves(*runNode, run);
            runNodes.append(runNode);
        }
        batchNode->addChildren(runNodes);
        batchNodes.append(batchNode);
    }
    root->addChildren(batchNodes);
    // Added whole: one insertion into the view instead of one per node.
    tree.addTopLevelItem(root);
    root->setExpanded(true);
    // batchNodes cannot be empty here, because an empty list returned at the top.
    tree.scrollToItem(batchNodes.last());
}

bool LoadBatchTree(Database& db, Dialogs& dialogs, QTreeWidget& tree)
{
    tree.clear();
    // The tree is emptied before the query, so it is not shown with stale batches while the read
    // runs.
    yieldEvents();
    const auto batches = ReadBatchTree(db);
    if (!batches) {
        // On failure the tree is left empty.
        dialogs.info(db.lastError().text, kLoadTreeView1Title);
        return false;
    }
    FillBatchTree(tree, *batches);
    return true;
}

QString BatchIdOfNodeText(const QString& text)
{
    QString id = text.trimmed();
    // Only the first mark is found (any case); for example, "B7 ==== Batch Completed ====" finds
    // the trimmed mark at 3.
    const qsizetype mark = id.indexOf(kBatchCompletedMark.trimmed(), 0, Qt::CaseInsensitive);
    if (mark < 0)
        return id;
    id.truncate(mark);
    // Only one blank is chopped: "B7 " becomes "B7". Text without the mark is returned trimmed and
    // otherwise whole.
    if (id.endsWith(QLatin1Char(' ')))
        id.chop(1);
    return id;
}

bool IsRootOrEmptyNodeText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.compare(kBatchTreeRootText, Qt::CaseInsensitive) == 0;
}

QString SelectedNodeText(const QTreeWidget& tree)
{
    const QTreeWidgetItem* item = tree.currentItem();
    // With no current item this gives a null QString, which IsRootOrEmptyNodeText treats as empty.
    return item ? item->text(0).trimmed() : QString();
}

void SelectNodeAt(QTreeWidget& tree, const QPoint& pos)
{
    // itemAt gives null on empty viewport space, so the selection is left alone.
    if (QTreeWidgetItem* item = tree.itemAt(pos))
        tree.setCurrentItem(item);
}

} // namespace vestra
