#pragma once

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vestra {

// The "Batch Manager" page: the entries of a new batch and its runs.
class BatchManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit BatchManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text3; // heading "Batch Properties"
    QLineEdit* BatchMgrBatchID;
    QComboBox* BatchMgrLocationID;
    QComboBox* BatchMgrConfigurationID;
    QLineEdit* BatchMgrStartDate;
    QLineEdit* BatchMgrEndDate;
    QPushButton* StartDateButton;
    QPushButton* EndDateButton;
    QLineEdit* BatchMgrPollingInterval;
    std::array<QLineEdit*, 3> BatchMgrEventStart{};    // 1..3 at indexes 0..2
    std::array<QPushButton*, 3> EventStartButton{};    // the "..." beside each event start
    std::array<QComboBox*, 10> BatchMgrContaminantID{}; // 1..10 at indexes 0..9
    std::array<QLineEdit*, 10> BatchMgrConcentration{};
    std::array<QComboBox*, 5> BatchMgrPatternID{};      // 1..5 at indexes 0..4
    QLineEdit* NumberOfRuns;
    QPushButton* CreateBatchRunsButton;
};

} // namespace vestra
