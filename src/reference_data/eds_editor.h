#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// "Add an EDS": registers new tools, one per press of AddButton, until closed.
class EDSEditor : public QDialog {
    Q_OBJECT
public:
    EDSEditor(MainMenu& menu, AppContext& ctx);

    QLineEdit* EDS_ID;        // "EDS:", upper-cased when left
    QLineEdit* AppDirectory;  // "App Directory:"
    QLineEdit* AppFilename;   // "App Filename:"
    QLineEdit* DataDirectory; // "Data Directory:"
    QPushButton* AddButton;   // "&Add"
    QPushButton* CloseButton; // "&Close"

    void AddButton_Click();
    void EDS_ID_Validate();

private:
    MainMenu& m_menu;
    AppContext& m_ctx;
};

} // namespace vestra
