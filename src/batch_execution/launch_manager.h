#pragma once

#include "batch_execution/batch_info.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

namespace vestra {

struct AppContext;
struct HeldExecution;
class Database;
class LaunchManagerPage;
class MainMenu;
class Query;

// A batch's row as the runner takes it, the polling rate 0 when the row has
// none.
struct BatchToSubmit {
    QString batchId;
    QString locationId;
    QString configurationId;
    QDateTime start;
    QDateTime end;
    qint16 pollingRate = 0;
};

// Why "&Execute Batch" refuses the selected node's text before it looks the
// batch up (the root, no node, a completed batch); empty when it does not.
QString ExecuteBatchRefusal(const QString& nodeText);

// Runs the look-up of a batch's row: BATCH_ID, LOCATION_ID, CONFIGURATION_ID,
// START_DATE, END_DATE, POLLING_RATE.
bool SelectBatchRow(Query& q, const QString& batchId);

// Reads the batch's row; empty when there is none or on a failure, whose text
// is then in `error`.
std::optional<BatchToSubmit> ReadBatchToSubmit(Database& db, const QString& batchId, QString& error);

// Whether the batch has runs without archived results, which an execution
// would process; empty on a failure (db.lastError() set).
std::optional<bool> BatchHasRunsToExecute(Database& db, const QString& batchId);

// Deletes the batch's rows from both results archives in one transaction.
bool DeleteArchivedResults(Database& db, const QString& batchId);

// Rebuilds both batch trees (the Launch Manager's, then the Export Manager's).
bool RefreshBatchTrees(AppContext& ctx);

// The commands of the Launch Manager page and the events of its batch tree.
// Owned by the page.
class LaunchManagerHandlers : public QObject {
    Q_OBJECT
public:
    LaunchManagerHandlers(MainMenu& menu, AppContext& ctx);

    // "&Execute Batch": executes the batch selected in the tree. Starts
    // nothing while a batch executes (Alt+E reaches it whatever the button).
    // A batch the tree marks completed executes when the archive lacks some
    // run's results after all (the tree may be older than the archive).
    void SubmitButton_Click();
    // "&Abort Processing": asks the executing batch to stop.
    void AbortBatchButton_Click();
    // "Lo&g Results and Data": a tick asks for the log output folder; a
    // cancelled choice or an untick turns logging off (the tick stays as set).
    void BatchLog_Click();

    // A click enables "&Execute Batch" and "&Open Batch Info" unless a batch
    // executes.
    void TreeView1_NodeClick();
    // A double click on a batch node shows its id in txtBatchID.
    void TreeView1_DblClick();
    // The right button first selects the node under the pointer (`pos`, in
    // the tree's viewport), then opens Batch Information for the selected
    // node, as "&Open Batch Info" does.
    void TreeView1_MouseDown(Qt::MouseButton button, const QPoint& pos);
    void OpenBatchButton_Click();

    // The batch runner (SubmitBatch); tests put a stand-in here.
    std::function<bool(const BatchToSubmit&)> submitBatch;
    // Makes the export component's objects for Batch Information; tests put a
    // stand-in here.
    ExportComponentFactory exportComponent = LoadedExportComponent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool executing() const;
    void executeBatch(const QString& nodeText);
    bool showBatchResult(bool executed, const QString& batchId);
    // A refusal once the execution was asked for: its box, and red on the
    // status line in place of "Submitting Batch for Analysis...".
    void refuse(const QString& text, const QString& title);
    // RefreshBatchTrees, then the root selected, as after an execution.
    void refreshTrees();

    AppContext& m_ctx;
    LaunchManagerPage& m_page;
    // Set from the click of "&Execute Batch" to the end of its command, so
    // that a click let through by one of its yields starts nothing.
    bool m_submitting = false;
    // What the executing batch runs under while submitBatch runs.
    const HeldExecution* m_execution = nullptr;
};

// Attaches the handlers to the Launch Manager page.
void installLaunchManager(MainMenu& menu, AppContext& ctx);

} // namespace vestra
