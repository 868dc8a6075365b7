#pragma once

#include <QList>
#include <QString>
#include <optional>

class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace vestra {

class Database;
class Dialogs;

// Texts of the batch tree that the page's commands read back.
inline const QString kBatchTreeRootText = QStringLiteral("List of Batches:");
inline const QString kBatchTreeRootKey = QStringLiteral("Batches");
inline const QString kBatchCompletedMark = QStringLiteral(" ==== Batch Completed ====");
inline const QString kRunCompletedMark = QStringLiteral(" ==== Completed ====");

// One run as the tree shows it.
struct BatchTreeRun {
    QString runId;
    QString description;
    QString eventStart; // 'mm/dd/yyyy hh:mi am', empty when none
    QString contaminantId;
    QString concentration;
    QString patternId;
    bool archived = false; // the results archive holds rows of the run

    // Runs whose description does not mention "Baseline" (any case).
    bool isEventRun() const;
};

struct BatchTreeBatch {
    QString batchId;
    QList<BatchTreeRun> runs; // in numeric run order

    // Every run has archived results (a batch without runs is not completed).
    bool completed() const;
};

// Every batch in batch id order with its runs in run order, from one query;
// empty on failure, with db.lastError() set.
std::optional<QList<BatchTreeBatch>> ReadBatchTree(Database& db);

// Replaces the tree's nodes: the root "List of Batches:" (only when there is a
// batch), one node per batch, one per run, four detail leaves under each event
// run. The root is left open with the last batch scrolled into view. Each node
// keeps its key (root "Batches", a batch's id, a run's description) in
// Qt::UserRole.
void FillBatchTree(QTreeWidget& tree, const QList<BatchTreeBatch>& batches);

// LoadTreeView1: rebuilds the Launch Manager's batch tree from the database.
// Empties the tree, lets window events run once, then reads and fills it; a
// failure shows its text in a box titled "LoadTreeView1" and gives false.
bool LoadBatchTree(Database& db, Dialogs& dialogs, QTreeWidget& tree);

// The batch id a batch node's text names: the text trimmed, cut before the
// blank that precedes the batch completion mark (any case).
QString BatchIdOfNodeText(const QString& text);

// Whether a node text (trimmed) is the root's or empty, compared without
// regard to case: the commands that need a batch or a run refuse these.
bool IsRootOrEmptyNodeText(const QString& text);

// The text of the tree's selected node, trimmed; empty when none is selected.
QString SelectedNodeText(const QTreeWidget& tree);

// Makes the node at a point of the tree's viewport the selected one, as a
// right click does before it acts on the selection; a point on no node
// leaves the selection as it is.
void SelectNodeAt(QTreeWidget& tree, const QPoint& pos);

} // namespace vestra
