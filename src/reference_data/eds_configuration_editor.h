#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// "EDS Configuration Variable Editor": changes the value of the variable
// selected in the main window's EDSVariables.
class EDSConfigurationEditor : public QDialog {
    Q_OBJECT
public:
    EDSConfigurationEditor(MainMenu& menu, AppContext& ctx);

    QLineEdit* txtVariable;    // "Variable:", disabled
    QLineEdit* txtValue;       // "Value:"
    QPushButton* UpdateButton; // "&Update"
    QPushButton* CancelButton; // "&Close"

    void UpdateButton_Click();

private:
    MainMenu& m_menu;
    AppContext& m_ctx;
};

} // namespace vestra
