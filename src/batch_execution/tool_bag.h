#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;
class QTreeWidget;

namespace vestra {

struct AppContext;

// A run as the Tool Bag posts it: its batch's row and its own event columns.
struct RunToPost {
    QString batchId;
    QString runId;
    QString locationId;
    QDateTime start;
    QDateTime end;
    QString pollingRate; // as stored; empty or 0: posted by date range
    QDateTime eventStart;
    QString patternId;
    QString contaminantId;
    QString concentration;
    QString peakExtension; // "0" when none is stored
};

// The routines behind the Tool Bag's buttons, in batch mode (they report on
// the status line and in the batch log). Tests put stand-ins here.
struct ToolBagRoutines {
    std::function<void(const QString& fileName, const QString& pollingInterval)> exportSamples;
    std::function<bool(RunToPost& run, int pollingRate)> postBaselineByInterval;
    std::function<bool(RunToPost& run)> postBaselineByDateRange;
    std::function<bool(RunToPost& run)> postEventData;
    // Gives back the screening window's start and end.
    std::function<bool(QDateTime& start, QDateTime& end)> screenEventData;
};
ToolBagRoutines defaultToolBagRoutines(AppContext& ctx);

// "Export Samples to CSV": asks for the file name and the polling interval and
// hands both, as typed, to the export of the working samples.
void ExportSamplesToCsv(AppContext& ctx, const ToolBagRoutines& routines);

// "Post Baseline Data" (withEvents false) and "Post Baseline w/Events": posts
// the baseline of the run whose description is the node text into the
// working samples and shows its first and last time step, or, with events,
// simulates the run's event and shows its screening window. Every path ends
// with the box "Done". Refused while a batch executes.
void PostBaselineFromTree(AppContext& ctx, const QString& nodeText, bool withEvents,
                          const ToolBagRoutines& routines);

// "Tool Bag": three shortcuts on the working samples for the run selected in
// the Launch Manager's batch tree. No command of the program opens it.
class ToolBag : public QDialog {
    Q_OBJECT
public:
    ToolBag(AppContext& ctx, QTreeWidget& batchTree, QWidget* parent = nullptr);

    QPushButton* Option1; // "Export Samples to CSV"
    QPushButton* Option2; // "Post Baseline Data"
    QPushButton* Option3; // "Post Baseline w/Events"
    QPushButton* OKButton;
    QPushButton* CancelButton;

    ToolBagRoutines routines;

private:
    AppContext& m_ctx;
    QTreeWidget& m_tree;
};

} // namespace vestra
