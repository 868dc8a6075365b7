/*
 * Connects the controls of the EDS Registration and EDS Configuration pages to their free-function
 * handlers. Every handler takes the menu and the context, so bind wraps each one in a lambda that
 * holds both pointers. The menu is the connection context, so all connections end when it is
 * destroyed, and the context must stay alive at least as long.
 */
#include "reference_data/eds_pages.h"

#include "foundation/app_context.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/main_menu.h"
#include "reference_data/eds_configurations.h"
#include "reference_data/eds_registration.h"
#include "reference_data/eds_variable_catalogue.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace vestra {

// A list's click is the user's choice of an entry (activated); code that
// chooses an entry calls the handler itself.
void installEdsPages(MainMenu& menu, AppContext& ctx)
{
    MainMenu* m = &menu;
    AppContext* c = &ctx;
    // The pointers are captured by value, so the lambdas keep no references to this function's
    // local variables.
    auto bind = [m, c](void (*handler)(MainMenu&, AppContext&)) { return [m, c, handler] { handler(*m, *c); }; };

    EDSRegistrationPage* registration = menu.edsRegistrationPage;
    // activated fires only for the user's choice, so lists that code fills or chooses in do not
    // rerun the handler.
    QObject::connect(registration->EDS_ID, &QComboBox::activated, m, bind(EDS_ID_Click));
    QObject::connect(registration->UpdateEDSButton, &QPushButton::clicked, m, bind(UpdateEDSButton_Click));
    QObject::connect(registration->AddEDSButton, &QPushButton::clicked, m, bind(AddEDSButton_Click));
    QObject::connect(registration->EDS_IDs, &QComboBox::activated, m, bind(EDS_IDs_Click));
    QObject::connect(registration->AddVarsButton, &QPushButton::clicked, m, bind(AddVarsButton_Click));
    QObject::connect(registration->EditVarsButton, &QPushButton::clicked, m, bind(EditVarsButton_Click));
    // Double-clicking a variable does the same as the edit button, including its checks.
    QObject::connect(registration->lstEDSVariables, &QListWidget::itemDoubleClicked, m, bind(EditVarsButton_Click));

    EDSConfigurationPage* configuration = menu.edsConfigurationPage;
    QObject::connect(configuration->EDS_Tool, &QComboBox::activated, m, bind(EDS_Tool_Click));
    QObject::connect(configuration->EDSCfgConfigurationID, &QComboBox::activated, m,
                     bind(EDSCfgConfigurationID_Click));
    QObject::connect(configuration->AddConfigurationButton, &QPushButton::clicked, m,
                     bind(AddConfigurationButton_Click));
    QObject::connect(configuration->EditVariableButton, &QPushButton::clicked, m, bind(EditVariableButton_Click));
    QObject::connect(configuration->EDSVariables, &QListWidget::itemDoubleClicked, m,
                     bind(EditVariableButton_Click));
}

} // namespace vestra
