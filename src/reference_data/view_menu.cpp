/*
 * Builds the "View Data" launcher: one button per library list plus a close button, with each list
 * button wired to an instance of the openList template for its window type. The close button is
 * labelled Cancel and rejects the dialog.
 */
#include "reference_data/view_menu.h"

#include "main_window/page_widgets.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_list.h"

namespace vestra {

ViewMenu::ViewMenu(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ViewMenu"));
    setWindowTitle(QStringLiteral("View Data"));
    BaselineDataButton =
        makeButton(QStringLiteral("Range of &Baseline Data Available"), this, QStringLiteral("BaselineDataButton"));
    ContaminantButton = makeButton(QStringLiteral("Contaminant &Library"), this, QStringLiteral("ContaminantButton"));
    EventProfilesButton = makeButton(QStringLiteral("&Event Profiles"), this, QStringLiteral("EventProfilesButton"));
    ParametersButton = makeButton(QStringLiteral("&Parameters"), this, QStringLiteral("ParametersButton"));
    ParameterTypesButton = makeButton(QStringLiteral("Parameter &Types"), this, QStringLiteral("ParameterTypesButton"));
    CloseButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CloseButton"));
    layOutLauncher(this,
                   {BaselineDataButton, ContaminantButton, EventProfilesButton, ParametersButton, ParameterTypesButton,
                    CloseButton});
    // Each connect names a distinct template instance. A new list needs a window class
    // constructible from (AppContext&, QWidget*) and its own line here.
    connect(BaselineDataButton, &QPushButton::clicked, this, &ViewMenu::openList<BaselineData>);
    connect(ContaminantButton, &QPushButton::clicked, this, &ViewMenu::openList<ContaminantLibrary>);
    connect(EventProfilesButton, &QPushButton::clicked, this, &ViewMenu::openList<PatternLibrary>);
    connect(ParametersButton, &QPushButton::clicked, this, &ViewMenu::openList<Parameters>);
    connect(ParameterTypesButton, &QPushButton::clicked, this, &ViewMenu::openList<ParameterTypes>);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

template <typename Window> void ViewMenu::openList()
{
    // The window lives on the stack and exec blocks until it closes, so it is destroyed on return
    // while this menu stays open beneath it.
    Window window(m_ctx, this);
    window.exec();
}

} // namespace vestra
