#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vestra {

// The "EDS Registration" page: a registered tool's properties (upper half)
// and its variable catalogue (lower half).
class EDSRegistrationPage : public QWidget {
    Q_OBJECT
public:
    explicit EDSRegistrationPage(QWidget* parent = nullptr);

    QLineEdit* Text22;            // heading "EDS Tool:"
    QComboBox* EDS_ID;            // drop-down list of tool ids
    QLineEdit* AppDirectory;      // "App Directory:"
    QLineEdit* AppFilename;       // "App Filename:"
    QLineEdit* DataDirectory;     // "Data Directory:"
    QPushButton* UpdateEDSButton; // "Update && Save Chan&ges"
    QPushButton* AddEDSButton;    // "Add &New EDS"

    QComboBox* EDS_IDs;           // "ED&S:", tool ids, editable text
    QListWidget* lstEDSVariables; // EDS variable lines
    QPushButton* AddVarsButton;   // "Add &Variable"
    QPushButton* EditVarsButton;  // "Edit Variable &Properties"
};

} // namespace vestra
