#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vestra {

struct AppContext;
class Database;
class Query;

inline const QString kResultTreeRootKey = QStringLiteral("Batches");
inline const QString kResultTreeRootText = QStringLiteral("List of Batches:");

// A node's key (held beside its text) and its check box.
QString nodeKey(const QTreeWidgetItem* node);
bool isTicked(const QTreeWidgetItem* node);
// Ticks or unticks a node from code: the tick rules, which follow the user's
// clicks, do not run.
void setTicked(QTreeWidgetItem* node, bool ticked);

// Every node of the tree in the order it was added: the root, each batch
// followed by its runs, each event run followed by its four leaves.
QList<QTreeWidgetItem*> treeNodes(const QTreeWidget& tree);

// One run of the result tree: a batch's row as the tree's queries read it.
struct ResultTreeRun {
    QString runDescription;
    QString startTimeStep; // the event start, 'mm/dd/yyyy hh:mi am'
    QString contaminantId;
    QString concentration;
    QString patternId;
};

// The run of a query row whose columns from `first` on are RUN_DESCRIPTION,
// EVENT_START_TIME_STEP, CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, PATTERN_ID.
ResultTreeRun resultTreeRun(const Query& q, int first);

// Adds the tree's nodes in the shape both the full tree and the filter build:
// root, batches, runs and the four detail leaves of each event run. Leaf keys
// carry a counter that starts at 0 for every build.
class ResultTreeBuilder {
public:
    explicit ResultTreeBuilder(QTreeWidget& tree);

    void addRoot();
    // Adds a batch under the root and brings it into view.
    void addBatch(const QString& batchId);
    // Adds a run under the batch added last, with its leaves when it is an
    // event run. `startLabel` begins the first leaf's text.
    void addRun(const ResultTreeRun& run, bool eventRun, const QString& startLabel);

private:
    QTreeWidget& m_tree;
    QTreeWidgetItem* m_root = nullptr;
    QTreeWidgetItem* m_batch = nullptr;
    qint64 m_counter = 0;
};

// Rebuilds the result tree from every batch and run that has archived
// results. A failure shows its text titled "LoadTreeView2": a key met twice
// ends the tree there (the nodes added before it stay); a statement, or a read
// of its rows, that fails leaves the tree empty and gives false.
bool LoadTreeView2(AppContext& ctx, QTreeWidget& tree);

// The tick rules, run after the user changed a node's check box: the root
// ticks or unticks everything; a node with children passes its tick to them,
// and unticking one also unticks the root.
void applyTickRules(QTreeWidget& tree, QTreeWidgetItem* changed);

// A ticked node in tree order, with the run it stands for: a ticked node is a
// run when its text equals a run's RUN_DESCRIPTION.
struct TickedNode {
    QTreeWidgetItem* node = nullptr;
    QString description; // the node's text
    QString runId;       // empty when the node is no run
    bool isRun() const { return !runId.isEmpty(); }
    // The run is a baseline run: its description holds "Baseline" (any case).
    bool baseline = false;
};

// The ticked-run walk: every ticked node in tree order, each with its run id
// (empty for the root, batches, leaves and texts that match no run). Empty
// optional on a database failure (db.lastError() set).
std::optional<QList<TickedNode>> tickedNodes(Database& db, const QTreeWidget& tree);
// Visits every node of the tree in tree order with its entry of `ticked`
// (null for a node that is not ticked); stops when `visit` returns false.
// Returns whether every node was visited.
bool visitNodes(const QTreeWidget& tree, const QList<TickedNode>& ticked,
                const std::function<bool(QTreeWidgetItem*, const TickedNode*)>& visit);

// Only the ticked nodes that are runs.
std::optional<QList<TickedNode>> tickedRuns(Database& db, const QTreeWidget& tree);

} // namespace vestra
