#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace vestra {

// The "EDS Configuration" page: named configurations and their values.
class EDSConfigurationPage : public QWidget {
    Q_OBJECT
public:
    explicit EDSConfigurationPage(QWidget* parent = nullptr);

    QLineEdit* Text23;                  // heading box (empty, narrow)
    QComboBox* EDS_Tool;                // tool ids
    QComboBox* EDSCfgConfigurationID;   // configuration ids
    QListWidget* EDSVariables;          // configuration variable lines
};

} // namespace vestra
