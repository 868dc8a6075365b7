/*
 * Declares the Add Data launcher: five buttons, one per add dialog plus Cancel, and the context
 * and main menu it passes on to the dialogs it opens.
 */
#pragma once

#include <QDialog>

class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// "Add Data": opens the library's add dialogs.
class AddMenu : public QDialog {
    Q_OBJECT
public:
    AddMenu(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QPushButton* LocationsButton;
    QPushButton* ParameterTypesButton;
    QPushButton* ContaminantsButton;
    QPushButton* EventProfilesButton;
    QPushButton* CloseButton;

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
