/*
 * Adds parameter types to PARAMETER_TYPES from a four-box dialog. addParameterType normalises the
 * id and description, checks each entry in a fixed order and stops at the first refusal. It then
 * probes for an existing id or description with keyIsFree and inserts with writeRow. The dialog's
 * Add button feeds it the boxes and, on success, emits typeAdded before its confirmation box.
 */
#include "reference_data/parameter_type_editor.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"

namespace vestra {

namespace {

// This is the title of the refusal boxes and the confirmation; query failures use "Add Parameter
// Type ID" instead.
const QString kTitle = QStringLiteral("Add Parameter Type");

// A bound box: empty, or a plain number (blanks around it allowed).
bool boundAccepted(const QString& text)
{
    if (text.isEmpty())
        return true;
    const QString t = text.trimmed();
    // Only an exactly empty box skips the check. A comma or an inner blank is refused whatever
    // isNumeric says, so "1,000" and "1 000" both fail.
    return isNumeric(text) && !t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char(' '));
}

} // namespace

bool addParameterType(AppContext& ctx, const QString& typeId, const QString& description, const QString& minimum,
                      const QString& maximum)
{
    // The id is compared and stored upper-cased, so " ab1 " becomes "AB1". A space left after
    // trimming, as in "AB 1", is refused below.
    const QString id = typeId.trimmed().toUpper();
    const QString name = description.trimmed();
    if (id.isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Parameter Type ID is required."), kTitle);
        return false;
    }
    if (id.contains(QLatin1Char(' '))) {
        ctx.dialogs.info(QStringLiteral("Parameter Type ID shall not contains space."), kTitle);
        return false;
    }
    if (name.isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Description is required."), kTitle);
        return false;
    }
    if (!boundAccepted(minimum)) {
        ctx.dialogs.info(QStringLiteral("Numeric value is required for the Minimum entry."), kTitle);
        return false;
    }
    if (!boundAccepted(maximum)) {
        ctx.dialogs.info(QStringLiteral("Numeric value is required for the Maximum entry."), kTitle);
        return false;
    }

    PointerKeeper pointer;
    const QString failTitle = QStringLiteral("Add Parameter Type ID");
    // One query matches either column, so a new id whose description is already in use is refused
    // with the same message as a duplicate id.
    if (!keyIsFree(ctx, failTitle,
                   QStringLiteral("SELECT PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME, MINIMUM_VALUE, "
                                  "MAXIMUM_VALUE FROM PARAMETER_TYPES "
                                  "WHERE PARAMETER_TYPE_ID = ? OR PARAMETER_TYPE_NAME = ?"),
                   {id, name}, QStringLiteral("Parameter Type ID or Description already exists!"), kTitle))
        return false;
    return writeRow(ctx, failTitle,
                    QStringLiteral("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME, "
                                   "MINIMUM_VALUE, MAXIMUM_VALUE) VALUES (?, ?, ?, ?)"),
                    {id, name, numberOrNull(toNumber(minimum)), numberOrNull(toNumber(maximum))});
}

ParameterTypeEditor::ParameterTypeEditor(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ParameterTypeEditor"));
    setWindowTitle(QStringLiteral("Parameter Type Editor"));
    ParameterTypeID = entryBox(this, QStringLiteral("ParameterTypeID"), 10);
    upperCaseOnLeave(ParameterTypeID);
    ParameterTypeName = entryBox(this, QStringLiteral("ParameterTypeName"));
    ParameterTypeMin = entryBox(this, QStringLiteral("ParameterTypeMin"));
    ParameterTypeMax = entryBox(this, QStringLiteral("ParameterTypeMax"));
    AddButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddButton"));
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    layOutEntries(this,
                  {{QStringLiteral("Parameter Type ID:"), ParameterTypeID},
                   {QStringLiteral("Description:"), ParameterTypeName},
                   {QStringLiteral("Minimum:"), ParameterTypeMin},
                   {QStringLiteral("Maximum:"), ParameterTypeMax}},
                  {AddButton, CloseButton});
    connect(AddButton, &QPushButton::clicked, this, &ParameterTypeEditor::AddButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ParameterTypeEditor::AddButton_Click()
{
    if (!addParameterType(m_ctx, ParameterTypeID->text(), ParameterTypeName->text(), ParameterTypeMin->text(),
                          ParameterTypeMax->text()))
        return;
    // Listeners get the signal before the confirmation box is shown, and the boxes keep their text
    // for another add.
    emit typeAdded();
    m_ctx.dialogs.info(QStringLiteral("Parameter Type Added."), kTitle);
}

} // namespace vestra
