/*
 * Collects a new contaminant id and, once it passes the checks, hands it to the reaction-factor
 * window opened on top of this one. AddButton_Click upper-cases the id and writes it back into the
 * box. It then runs AddReactionFactors modally with the id already filled in, and this dialog
 * stays open afterwards.
 */
#include "reference_data/contaminant_editor.h"

#include "foundation/app_context.h"
#include "main_window/page_widgets.h"
#include "reference_data/add_reaction_factors.h"
#include "reference_data/dialog_frame.h"

namespace vestra {

ContaminantEditor::ContaminantEditor(AppContext& ctx, MainMenu& menu, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("ContaminantEditor"));
    setWindowTitle(QStringLiteral("Add a Contaminant"));
    ContaminantID = entryBox(this, QStringLiteral("ContaminantID"), 50);
    upperCaseOnLeave(ContaminantID);
    AddButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddButton"));
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    layOutEntries(this, {{QStringLiteral("Contaminant ID:"), ContaminantID}}, {AddButton, CloseButton},
                  {noteLabel(QStringLiteral("Enter New Contaminant ID and Click Add.  System will prompt for Water "
                                            "Quality Parameter Types and Reaction Factor Equations."),
                             this)});
    connect(AddButton, &QPushButton::clicked, this, &ContaminantEditor::AddButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ContaminantEditor::AddButton_Click()
{
    const QString title = QStringLiteral("Add Contaminant");
    // The id is upper-cased before the checks, so the id passed on matches what the box shows. The
    // space check reads the untrimmed text: " AB" is refused for its space, while "   " is refused
    // as empty.
    const QString id = ContaminantID->text().toUpper();
    if (id.trimmed().isEmpty()) {
        m_ctx.dialogs.info(QStringLiteral("Contaminant ID is required."), title);
        return;
    }
    if (id.contains(QLatin1Char(' '))) {
        m_ctx.dialogs.info(QStringLiteral("Contaminant ID shall not contain space."), title);
        return;
    }
    ContaminantID->setText(id);
    AddReactionFactors factors(m_ctx, m_menu, this);
    factors.ContaminantID->setText(id);
    factors.exec();
}

} // namespace vestra
