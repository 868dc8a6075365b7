#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vestra {

struct AppContext;

// "Run Info": shows the text of the result tree's selected node.
class RunInfo : public QDialog {
    Q_OBJECT
public:
    explicit RunInfo(const QString& nodeText, QWidget* parent = nullptr);

    QLineEdit* txtNode;
    QLabel* ExportStatus; // hidden
    QPushButton* ImportResultsButton; // "&Delete Results", no action bound
};

// The batch whose Run Info a right-button press opens: the selected node's
// trimmed text when it names a batch; empty for no selection, the root, a run
// or a leaf. A failing look-up shows its text titled "Load Progress Log".
QString runInfoBatch(AppContext& ctx, const QTreeWidget& tree);

// Right button on the result tree: opens Run Info modally for a selected batch.
void showRunInfo(AppContext& ctx, QTreeWidget& tree);

} // namespace vestra
