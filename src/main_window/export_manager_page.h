#pragma once

#include <QWidget>
#include <array>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vestra {

// The "Export Manager" page: the result tree and the exports of ticked runs.
class ExportManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit ExportManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text21;      // heading box (empty, narrow)
    QTreeWidget* TreeView2; // result tree with check boxes
    // 0 "Fil&ter Criteria", 1 "Re&move Filter".
    std::array<QPushButton*, 2> FilterCriteriaButton1{};
    QPushButton* DeleteResultsButton; // "De&lete Results"
    QPushButton* ExportAlarmsButton;  // "Ex&port Alerts"
    QPushButton* ExportQueryButton;   // "Export Results and &Data"
    QPushButton* ExportAnalysisButton; // "&Export Analysis Data"
    QPushButton* Command12;            // "Export &Setpoint Sensitivity"
    QPushButton* CancelExportButton;  // "&Cancel Export", hidden until an export runs
    QProgressBar* ProgressBar;        // hidden until an export runs
};

} // namespace vestra
