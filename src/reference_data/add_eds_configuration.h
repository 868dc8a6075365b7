#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// "Add New Configuration": creates a configuration of a tool from the tool's
// default values.
class AddEDSConfiguration : public QDialog {
    Q_OBJECT
public:
    AddEDSConfiguration(MainMenu& menu, AppContext& ctx);

    QComboBox* EDS_Tool;          // "EDS:", registered tools, no typing
    QLineEdit* NewConfigurationID; // "Configuration ID:", letter case as typed
    QPushButton* UpdateButton;    // "&Update"
    QPushButton* CancelButton;    // "&Cancel"

    void LoadEDSTools();
    void UpdateButton_Click();

private:
    MainMenu& m_menu;
    AppContext& m_ctx;
};

} // namespace vestra
