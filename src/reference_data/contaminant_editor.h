#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// "Add a Contaminant": takes the id and opens the reaction-factor window.
class ContaminantEditor : public QDialog {
    Q_OBJECT
public:
    ContaminantEditor(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* ContaminantID;
    QPushButton* AddButton;
    QPushButton* CloseButton;

    void AddButton_Click();

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
