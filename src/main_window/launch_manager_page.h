#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vestra {

// The "Launch Manager" page: the batch tree, the batch and run being executed,
// the status line and the execution commands.
class LaunchManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit LaunchManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text1;        // heading: the page's two column headings
    QTreeWidget* TreeView1;  // the batch tree
    QLineEdit* txtBatchID;   // batch being executed
    QLineEdit* txtRunID;     // run being processed
    QPushButton* ViewLogButton;
    QLabel* SystemStatus;    // the status line
    QPushButton* SubmitButton;
    QPushButton* OpenBatchButton;
    QPushButton* AbortBatchButton;
    QCheckBox* BatchLog;
};

} // namespace vestra
