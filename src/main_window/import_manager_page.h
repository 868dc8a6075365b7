#pragma once

#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vestra {

// The "Import Manager" page: CSV imports of the library, EDS data, baseline
// data and batch runs.
class ImportManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text20; // heading box: the page's information text
    QPushButton* BaselineDataImportButton;
    QPushButton* MonitoringSystemImportButton;
    QPushButton* EDSImportButton;
    QPushButton* DataAnalysisImportButton;
    QProgressBar* ProgressBar1; // hidden; driven by the baseline import
    QPushButton* CancelButton;  // hidden
};

} // namespace vestra
