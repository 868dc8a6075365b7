/*
 * Adds reaction factors, one row of CONTAMINANTS per contaminant and parameter type.
 * addReactionFactor checks the entries, the factor's form and its parenthesis counts, refuses a
 * pair that already exists whatever its case, and inserts the values as typed. The dialog holds a
 * fixed contaminant id and offers the parameter types with none chosen. After each add it
 * refreshes the Batch Manager's contaminant list and stays open for the next type.
 */
#include "reference_data/add_reaction_factors.h"

#include "data_import/react_factor.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "main_window/batch_manager_page.h"
#include "main_window/list_rows.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"

namespace vestra {

namespace {

const QString kTitle = QStringLiteral("Add Contaminant");

} // namespace

bool addReactionFactor(AppContext& ctx, const QString& contaminantId, const QString& parameterTypeId,
                       const QString& reactionFactor)
{
    if (parameterTypeId.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Parameter Type is required."), kTitle);
        return false;
    }
    if (reactionFactor.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Reaction Factor Equation or Constant is required."), kTitle);
        return false;
    }
    // The form check sees the trimmed factor; the counts and the insert below use it untrimmed.
    if (!VerifyReactFactor(ctx.dialogs, reactionFactor.trimmed()))
        return false;
    // Parentheses are balanced by count: "(X+1))" has one opening and two closing and is refused
    // as missing a left one.
    const int opening = CountOccurrences(reactionFactor, QStringLiteral("("));
    const int closing = CountOccurrences(reactionFactor, QStringLiteral(")"));
    if (closing > opening) {
        ctx.dialogs.info(QStringLiteral("Missing a left parenthesis in the equation!"), kTitle);
        return false;
    }
    if (opening > closing) {
        ctx.dialogs.info(QStringLiteral("Missing a right parenthesis in the equation!"), kTitle);
        return false;
    }

    PointerKeeper pointer;
    // Both sides are upper-cased, so "Lead" with "ph" matches a stored "LEAD" with "PH".
    if (!keyIsFree(ctx, kTitle,
                   QStringLiteral("SELECT * FROM CONTAMINANTS "
                                  "WHERE upper(CONTAMINANT_ID)=? AND upper(PARAMETER_TYPE_ID)=?"),
                   {contaminantId.toUpper(), parameterTypeId.toUpper()},
                   QStringLiteral("Contaminant already exists!.")))
        return false;
    return writeRow(ctx, kTitle,
                    QStringLiteral("INSERT INTO CONTAMINANTS (CONTAMINANT_ID, PARAMETER_TYPE_ID, REACTION_FACTOR) "
                                   "VALUES (?, ?, ?)"),
                    {contaminantId, parameterTypeId, reactionFactor});
}

AddReactionFactors::AddReactionFactors(AppContext& ctx, MainMenu& menu, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("AddReactionFactors"));
    setWindowTitle(QStringLiteral("Add Parameter Types and Reaction Factors"));
    ContaminantID = entryBox(this, QStringLiteral("ContaminantID"), 50);
    // The user cannot change the id, and the constructor never fills it.
    ContaminantID->setEnabled(false);
    ContaminantID->setReadOnly(true);
    cboParameterType = makeCombo(false, this, QStringLiteral("cboParameterType"));
    ReactionFactor = entryBox(this, QStringLiteral("ReactionFactor"), 100);
    AddReactionFactorButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddReactionFactorButton"));
    CloseButton = makeButton(QStringLiteral("&Done"), this, QStringLiteral("CloseButton"));
    layOutEntries(
        this,
        {{QStringLiteral("Contaminant ID:"), ContaminantID},
         {QStringLiteral("Parameter Type:"), cboParameterType},
         {QStringLiteral("Reaction Factor:"), ReactionFactor}},
        {AddReactionFactorButton, CloseButton},
        {noteLabel(QStringLiteral("Reaction factor may be a number or expression.  If an expression, X will be "
                                  "evaluated as the product of the % peak concentration and the contaminant "
                                  "concentration, as defined in the Run."),
                   this)});
    connect(AddReactionFactorButton, &QPushButton::clicked, this, &AddReactionFactors::AddReactionFactorButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    LoadParameterTypes();
}

void AddReactionFactors::LoadParameterTypes()
{
    // Load failures are reported under this title rather than the dialog's.
    const QString title = QStringLiteral("LoadParameterTypes()");
    cboParameterType->clear();
    if (!forEachRow(m_ctx, title,
                    QStringLiteral("SELECT PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME FROM PARAMETER_TYPES "
                                   "ORDER BY PARAMETER_TYPE_ID"),
                    {}, [&](const ListRow& q) { cboParameterType->addItem(q.text(0)); }))
        return;
    // Reached only when the load succeeded. With no type chosen, the current text is empty and
    // fails the Parameter Type required check until one is picked.
    cboParameterType->setCurrentIndex(-1);
}

void AddReactionFactors::AddReactionFactorButton_Click()
{
    // On refusal the entries stay for correction. On success they also stay, so another type can
    // be added for the same contaminant.
    if (!addReactionFactor(m_ctx, ContaminantID->text(), cboParameterType->currentText(), ReactionFactor->text()))
        return;
    // The Batch Manager's contaminant lists show the new contaminant at once.
    reloadKeepingText(m_menu.batchManagerPage->BatchMgrContaminantID, [this] { m_menu.LoadContaminantIDs(); });
    m_ctx.dialogs.info(QStringLiteral("Contaminant has been added."), kTitle);
}

} // namespace vestra
