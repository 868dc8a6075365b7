#pragma once

#include <QWidget>

class QLineEdit;
class QTreeWidget;

namespace vestra {

// The "Export Manager" page: the result tree and the exports of ticked runs.
class ExportManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit ExportManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text21;     // heading box (empty, narrow)
    QTreeWidget* TreeView2; // result tree with check boxes
};

} // namespace vestra
