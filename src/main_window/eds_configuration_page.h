#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vestra {

// The "EDS Configuration" page: named configurations and their values.
class EDSConfigurationPage : public QWidget {
    Q_OBJECT
public:
    explicit EDSConfigurationPage(QWidget* parent = nullptr);

    QLineEdit* Text23;                    // heading box (empty, narrow)
    QComboBox* EDS_Tool;                  // "E&DS:", tool ids
    QComboBox* EDSCfgConfigurationID;     // "Confi&guration ID:", configuration ids
    QPushButton* AddConfigurationButton;  // "&Add New Configuration"
    QListWidget* EDSVariables;            // configuration variable lines
    QPushButton* EditVariableButton;      // "Edit &Variable Value"
};

} // namespace vestra
