#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vestra {

// The "Location Manager" page: a location's parameters and the parameters
// still available to it.
class LocationManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit LocationManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text19;                   // heading "Monitoring Location ID:"
    QComboBox* LocationMgrLocationID;    // location names
    QListWidget* lstParameters;          // parameter list lines
    QListWidget* lstLocationParameters;  // the chosen location's parameter names
    QPushButton* AddParameterButton;     // ">"
    QPushButton* RemoveParameterButton;  // "<"
    QPushButton* FilterCriteriaButton2;
    QPushButton* RemoveFilterButton;
    QPushButton* AddParametersButton;
    QPushButton* EditParameterButton;
};

} // namespace vestra
