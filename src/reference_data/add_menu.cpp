/*
 * Builds the Add Data launcher, whose buttons each open one add dialog on top of it and return to
 * it when that dialog closes.
 */
#include "reference_data/add_menu.h"

#include "main_window/page_widgets.h"
#include "reference_data/add_location.h"
#include "reference_data/contaminant_editor.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/parameter_type_editor.h"
#include "reference_data/pattern_editor.h"

namespace vestra {

AddMenu::AddMenu(AppContext& ctx, MainMenu& menu, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("AddMenu"));
    setWindowTitle(QStringLiteral("Add Data"));
    LocationsButton = makeButton(QStringLiteral("&Location"), this, QStringLiteral("LocationsButton"));
    ParameterTypesButton = makeButton(QStringLiteral("&Parameter Type"), this, QStringLiteral("ParameterTypesButton"));
    ContaminantsButton = makeButton(QStringLiteral("C&ontaminant"), this, QStringLiteral("ContaminantsButton"));
    EventProfilesButton = makeButton(QStringLiteral("&Event Profile"), this, QStringLiteral("EventProfilesButton"));
    CloseButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CloseButton"));
    layOutLauncher(this, {LocationsButton, ParameterTypesButton, ContaminantsButton, EventProfilesButton, CloseButton});
    // Each handler builds its dialog on the stack with this launcher as parent and runs it
    // modally. exec returns only when the child closes, and the child is destroyed as the lambda
    // ends, so every click builds a fresh one.
    connect(LocationsButton, &QPushButton::clicked, this, [this] {
        AddLocation window(m_ctx, m_menu, this);
        coverLauncher(&window, this);
        window.exec();
    });
    connect(ParameterTypesButton, &QPushButton::clicked, this, [this] {
        // The parameter type editor is built from the context alone; the other three children also
        // receive the main menu.
        ParameterTypeEditor window(m_ctx, this);
        coverLauncher(&window, this);
        window.exec();
    });
    connect(ContaminantsButton, &QPushButton::clicked, this, [this] {
        ContaminantEditor window(m_ctx, m_menu, this);
        coverLauncher(&window, this);
        window.exec();
    });
    connect(EventProfilesButton, &QPushButton::clicked, this, [this] {
        PatternEditor window(m_ctx, m_menu, this);
        coverLauncher(&window, this);
        window.exec();
    });
    // Cancel rejects the launcher itself; no child can still be open then, since each exec blocks
    // until its child closes.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vestra
