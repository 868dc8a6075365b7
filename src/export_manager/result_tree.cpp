/*
 * Builds and reads the checkable result tree of batches and runs. Each node carries a key in
 * Qt::UserRole beside its shown text and a check box. ResultTreeBuilder appends a root, batch
 * nodes and run nodes, which get detail children unless they are baseline runs. LoadTreeView2
 * fills the tree with every archived run, and applyTickRules spreads one tick change to related
 * nodes. tickedNodes and tickedRuns map ticked nodes to run ids with one query, and visitNodes
 * walks the tree pairing nodes with those entries.
 */
#include "export_manager/result_tree.h"

#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "foundation/text_format.h"
#include "platform/dialect.h"

#include <QHash>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace vestra {

namespace {

// The key is kept apart from the shown text, so detail nodes can show a label but keep a numbered
// key.
constexpr int kKeyRole = Qt::UserRole;

QTreeWidgetItem* newNode(const QString& key, const QString& text)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kKeyRole, key);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    return node;
}

} // namespace

QString nodeKey(const QTreeWidgetItem* node)
{
    return node->data(0, kKeyRole).toString();
}

bool isTicked(const QTreeWidgetItem* node)
{
    return node->checkState(0) == Qt::Checked;
}

void setTicked(QTreeWidgetItem* node, bool ticked)
{
    const Qt::CheckState state = ticked ? Qt::Checked : Qt::Unchecked;
    // Leaves an unchanged node alone.
    if (node->checkState(0) == state)
        return;
    QTreeWidget* tree = node->treeWidget();
    // Signals are blocked while the state changes, so changes made in code emit no item-changed
    // signal.
    const QSignalBlocker quiet(tree);
    node->setCheckState(0, state);
}

QList<QTreeWidgetItem*> treeNodes(const QTreeWidget& tree)
{
    QList<QTreeWidgetItem*> nodes;
    // Pre-order walk: each parent comes before its children. The iterator needs a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        nodes << *it;
    return nodes;
}

ResultTreeBuilder::ResultTreeBuilder(QTreeWidget& tree) : m_tree(tree) {}

void ResultTreeBuilder::addRoot()
{
    m_root = newNode(kResultTreeRootKey, kResultTreeRootText);
    m_tree.addTopLevelItem(m_root);
    m_counter = 0;
}

void ResultTreeBuilder::addBatch(const QString& batchId)
{
    m_batch = newNode(batchId, batchId);
    m_root->addChild(m_batch);
    m_root->setExpanded(true);
    m_tree.scrollToItem(m_batch);
    ++m_counter;
}

void ResultTreeBuilder::addRun(const ResultTreeRun& run, bool eventRun, const QString& startLabel)
{
    QTreeWidgetItem* node = newNode(run.runDescription, run.runDescription);
    if (eventRun) {
        // Detail keys are numbered from the counter so equal values in different runs still get
        // distinct keys. For example, a new root gives 0, a batch gives 1, the first event run's
        // details get keys 2 to 5 and the counter becomes 6, and the next run's details get 7 to
        // 10.
        const qint64 k = m_counter + 1;
        const auto key = [](qint64 n, const QString& value) { return QString::number(n) + QLatin1Char(' ') + value; };
        node->addChildren({
            newNode(key(k, run.startTimeStep), startLabel + run.startTimeStep),
            newNode(key(k + 1, run.contaminantId), QStringLiteral("Contaminant ID: ") + run.contaminantId),
            newNode(key(k + 2, run.concentration), QStringLiteral("Contaminant Concentration: ") + run.concentration),
            newNode(key(k + 3, run.patternId), QStringLiteral("Pattern ID: ") + run.patternId),
        });
        // Five steps: the run itself plus its four details.
        m_counter += 5;
    } else {
        m_counter += 1;
    }
    // addBatch must have been called first; the run joins the latest batch.
    m_batch->addChild(node);
}

ResultTreeRun resultTreeRun(const Query& q, int first)
{
    // Reads five columns from first; the second is a date formatted with an am/pm time.
    return {q.text(first), formatDate(q.dateTime(first + 1), DateMask::DateTimeAmPm), q.text(first + 2),
            q.text(first + 3), q.text(first + 4)};
}

bool LoadTreeView2(AppContext& ctx, QTreeWidget& tree)
{
    const QString title = QStringLiteral("LoadTreeView2");
    // Cleared first, so any early return leaves the tree empty or partly built.
    tree.clear();
    if (!requireConnection(ctx, title))
        return false;
    Query q(ctx.db());
    // Runs with at least one archived result, batch by batch, runs in numeric order.
    const QString sql =
        QStringLiteral("SELECT B.BATCH_ID, R.RUN_DESCRIPTION, R.EVENT_START_TIME_STEP, R.CONTAMINANT_ID, "
                       "R.CONTAMINANT_CONCENTRATION, R.PATTERN_ID "
                       "FROM ANALYSIS_BATCHES B JOIN ANALYSIS_RUNS R ON B.BATCH_ID = R.BATCH_ID "
                       "WHERE EXISTS (SELECT 1 FROM ANALYSIS_RESULTS_ARCHIVE A WHERE A.RUN_ID = R.RUN_ID) "
                       "ORDER BY B.BATCH_ID, %1, R.RUN_ID")
            .arg(leadingNumberSql(ctx.db().engine(), QStringLiteral("R.RUN_ID")));
    if (!q.exec(sql)) {
        ctx.dialogs.info(ctx.db().lastError().text, title);
        return false;
    }
    ResultTreeBuilder builder(tree);
    QSet<QString> keys;
    QString batch;
    bool first = true;
    while (q.next()) {
        const QString batchId = q.text(0);
        // The root is added with the first row, so no rows leaves an empty tree and returns true.
        if (first) {
            builder.addRoot();
            keys.insert(kResultTreeRootKey);
        }
        // Rows come ordered by batch, and a change is detected case-insensitively.
        if (first || batchId.compare(batch, Qt::CaseInsensitive) != 0) {
            batch = batchId;
            // A batch id equal to any earlier key (the root key, a batch or a run description)
            // stops the load, keeping what was built and returning true.
            if (keys.contains(batchId)) {
                ctx.dialogs.info(QStringLiteral("Key is not unique in collection"), title);
                return true;
            }
            keys.insert(batchId);
            builder.addBatch(batchId);
        }
        first = false;
        const ResultTreeRun run = resultTreeRun(q, 1);
        // Run descriptions must be unique across the whole tree, not only within their batch.
        if (keys.contains(run.runDescription)) {
            ctx.dialogs.info(QStringLiteral("Key is not unique in collection"), title);
            return true;
        }
        keys.insert(run.runDescription);
        const bool eventRun = !run.runDescription.contains(QLatin1String("Baseline"), Qt::CaseInsensitive);
        builder.addRun(run, eventRun, QStringLiteral("Event Start Time Step: "));
    }
    // A read error part-way clears what was built.
    if (q.failed()) {
        tree.clear();
        ctx.dialogs.info(q.lastError().text, title);
        return false;
    }
    return true;
}

void applyTickRules(QTreeWidget& tree, QTreeWidgetItem* changed)
{
    const bool ticked = isTicked(changed);
    // Ticking or unticking the root sets every node to its state.
    if (!changed->parent()) {
        for (QTreeWidgetItem* node : treeNodes(tree))
            setTicked(node, ticked);
        return;
    }
    if (changed->childCount() == 0)
        return;
    // Only direct children follow the change; their own children keep their state.
    for (int i = 0; i < changed->childCount(); ++i)
        setTicked(changed->child(i), ticked);
    // Unticking a lower node also unticks the root, while ticking one leaves the root as it is.
    if (!ticked)
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            setTicked(tree.topLevelItem(i), false);
}

std::optional<QList<TickedNode>> tickedNodes(Database& db, const QTreeWidget& tree)
{
    QList<TickedNode> ticked;
    for (QTreeWidgetItem* node : treeNodes(tree))
        if (isTicked(node))
            ticked << TickedNode{node, node->text(0), QString(), false};
    // Nothing ticked needs no query.
    if (ticked.isEmpty())
        return ticked;
    // One read of the runs in place of a look-up per node.
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT Run_ID, Run_Description FROM Analysis_Runs")))
        return std::nullopt;
    QHash<QString, QString> runIds;
    // If two runs share a description, the later row's id wins; a node whose text matches no run
    // gets an empty runId.
    while (q.next())
        runIds.insert(q.text(1), q.text(0));
    if (q.failed())
        return std::nullopt;
    for (TickedNode& t : ticked) {
        t.runId = runIds.value(t.description);
        t.baseline = t.isRun() && t.description.contains(QLatin1String("Baseline"), Qt::CaseInsensitive);
    }
    return ticked;
}

bool visitNodes(const QTreeWidget& tree, const QList<TickedNode>& ticked,
                const std::function<bool(QTreeWidgetItem*, const TickedNode*)>& visit)
{
    qsizetype next = 0;
    for (QTreeWidgetItem* node : treeNodes(tree)) {
        // Relies on ticked being in tree order, as tickedNodes builds it. With nodes A, B, C and
        // ticked [B] the visits are (A, null), (B, entry), (C, null).
        const TickedNode* entry = next < ticked.size() && ticked[next].node == node ? &ticked[next++] : nullptr;
        // A false return stops the walk and makes the result false.
        if (!visit(node, entry))
            return false;
    }
    return true;
}

std::optional<QList<TickedNode>> tickedRuns(Database& db, const QTreeWidget& tree)
{
    auto nodes = tickedNodes(db, tree);
    if (nodes)
        nodes->removeIf([](const TickedNode& t) { return !t.isRun(); });
    return nodes;
}

} // namespace vestra
