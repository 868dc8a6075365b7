#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// "EDS Variable Editor": adds a variable to the Current EDS tool's catalogue
// or edits one. The caption of UpdateButton, set by the page before showing
// it, carries the mode: "Add" or "Update".
class EDSVariableEditor : public QDialog {
    Q_OBJECT
public:
    EDSVariableEditor(MainMenu& menu, AppContext& ctx);

    QLineEdit* txtVariable;      // "Variable ID:"
    QLineEdit* txtAcceptedValue; // "Accepted Value:"
    QLineEdit* txtDefaultValue;  // "Default Value:"
    QLineEdit* txtDescription;   // "Description:"
    QPushButton* UpdateButton;   // "Add" or "Update"
    QPushButton* CloseButton;    // "&Close"

    void Form_Activate();
    void UpdateButton_Click();

    // Whether the last save failed in the database: its box told the failure,
    // and the page does not read the catalogue again to meet it anew.
    bool endedInFailure() const { return m_failed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_ctx;
    bool m_failed = false;
};

} // namespace vestra
