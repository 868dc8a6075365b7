/*
 * Adds one row to PARAMETERS from the Add a Parameter window. addParameter checks the id, name,
 * type and setpoints in turn, probes for an existing id or name, and inserts the row; any refusal
 * returns false with its message already shown. The dialog fills its type list at construction and
 * forces the id to upper case before each attempt. On success it has the main menu reload its
 * parameters.
 */
#include "reference_data/add_parameter.h"

#include "foundation/app_context.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"
#include "reference_data/parameter_entry.h"
#include "reference_data/parameter_type_editor.h"

namespace vestra {

namespace {
const QString kTitle = QStringLiteral("Add Parameter");
}

bool addParameter(AppContext& ctx, const ParameterEntry& entry)
{
    // The space test comes before the emptiness test, so an id of one blank is reported as
    // containing a space rather than as missing.
    if (entry.id.contains(QLatin1Char(' '))) {
        ctx.dialogs.info(QStringLiteral("Space is not allowed in the parameter ID"), kTitle);
        return false;
    }
    if (entry.id.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Parameter ID is required."), kTitle);
        return false;
    }
    if (entry.name.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Parameter Name is required."), kTitle);
        return false;
    }
    if (entry.typeId.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Parameter Type ID is required."), kTitle);
        return false;
    }
    // checkSetpoints handles its own refusal; on success its lo and hi are the values written
    // below.
    const auto setpoints = checkSetpoints(ctx.dialogs, entry.setpointLo, entry.setpointHi, kTitle);
    if (!setpoints)
        return false;

    // The lists show names trimmed and find a parameter by its name as shown,
    // so a name and type are stored without blanks around them.
    const QString id = entry.id.toUpper();
    const QString name = entry.name.trimmed();
    // One probe covers both keys: a row with the same id or the same stored name refuses the add
    // with a single message.
    if (!keyIsFree(ctx, kTitle,
                   QStringLiteral("SELECT PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, SETPOINT_LO, SETPOINT_HI "
                                  "FROM PARAMETERS WHERE PARAMETER_ID=? OR PARAMETER_NAME=?"),
                   {id, name},
                   QStringLiteral("Parameter already exists. The Parameter Name as well as the ID must be unique.")))
        return false;
    return writeRow(ctx, kTitle,
                    QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, "
                                   "SETPOINT_LO, SETPOINT_HI) VALUES (?, ?, ?, ?, ?)"),
                    {id, name, entry.typeId.trimmed(), numberOrNull(setpoints->lo), numberOrNull(setpoints->hi)});
}

AddParameter::AddParameter(AppContext& ctx, MainMenu& menu, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("AddParameter"));
    setWindowTitle(QStringLiteral("Add a Parameter"));
    ParameterID = entryBox(this, QStringLiteral("ParameterID"), 50);
    upperCaseOnLeave(ParameterID);
    ParameterName = entryBox(this, QStringLiteral("ParameterName"), 50);
    ParameterTypeID = makeCombo(true, this, QStringLiteral("ParameterTypeID"));
    SetpointLO = entryBox(this, QStringLiteral("SetpointLO"), 50);
    SetpointHI = entryBox(this, QStringLiteral("SetpointHI"), 50);
    AddParameterButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddParameterButton"));
    AddParameterTypeButton =
        makeButton(QStringLiteral("Add &Parameter Type"), this, QStringLiteral("AddParameterTypeButton"));
    CloseButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CloseButton"));
    layOutEntries(this,
                  {{QStringLiteral("Parameter ID:"), ParameterID},
                   {QStringLiteral("Parameter Name:"), ParameterName},
                   {QStringLiteral("Parameter Type ID:"), ParameterTypeID},
                   {QStringLiteral("Setpoint LO"), SetpointLO},
                   {QStringLiteral("Setpoint HI:"), SetpointHI}},
                  {AddParameterButton, AddParameterTypeButton, CloseButton});
    connect(AddParameterButton, &QPushButton::clicked, this, &AddParameter::AddParameterButton_Click);
    connect(AddParameterTypeButton, &QPushButton::clicked, this, &AddParameter::AddParameterTypeButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    LoadParameterTypeIDs();
}

void AddParameter::LoadParameterTypeIDs()
{
    fillParameterTypeIds(m_ctx, ParameterTypeID);
}

void AddParameter::AddParameterButton_Click()
{
    // The id box is upper-cased when it is left; a keyboard shortcut may not leave it.
    ParameterID->setText(ParameterID->text().toUpper());
    // The braces fill ParameterEntry in its field order: id, name, type, low setpoint, high
    // setpoint. Reordering either side swaps the values without any error.
    if (!addParameter(m_ctx,
                      {ParameterID->text(), ParameterName->text(), ParameterTypeID->currentText(), SetpointLO->text(),
                       SetpointHI->text()}))
        return;
    // The window stays open with its entries, so the same text can be edited and added again.
    m_menu.LoadParameters();
    m_ctx.dialogs.info(QStringLiteral("Parameter added."), kTitle);
}

void AddParameter::AddParameterTypeButton_Click()
{
    // Runs the type editor modally over this window and returns when it closes.
    ParameterTypeEditor editor(m_ctx, this);
    editor.exec();
}

} // namespace vestra
