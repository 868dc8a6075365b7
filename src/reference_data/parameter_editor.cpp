/*
 * Holds the Update Parameter window and the two checks it and the Location Manager use.
 * parameterHasPostedResults walks each batch that has archived results and counts the parameter's
 * samples at that batch's location between its start and end; the first count above zero answers
 * true. updateParameter refuses a blank type, bad setpoints or a missing row before it writes. The
 * window loads the type ids and then the parameter whenever the program shows it and again after
 * the type editor closes, and a successful update reloads both parameter lists of the main menu.
 */
#include "reference_data/parameter_editor.h"

#include "foundation/app_context.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"
#include "reference_data/parameter_entry.h"
#include "reference_data/parameter_type_editor.h"

#include <QShowEvent>

namespace vestra {

namespace {

// The caption of every refusal and failure of an update, and of the success notice.
const QString kTitle = QStringLiteral("Update Parameter");

// Batch dates are compared to the minute.
QDateTime toMinute(const QDateTime& value)
{
    // Seconds and milliseconds are dropped: 10:42:37.500 becomes 10:42:00.
    return wallClockTime(value.date(), QTime(value.time().hour(), value.time().minute()));
}

} // namespace

std::optional<bool> parameterHasPostedResults(AppContext& ctx, const QString& parameterId)
{
    const QString title = QStringLiteral("Edit Parameter");
    auto batches = selectRows(ctx, title,
                              QStringLiteral("SELECT DISTINCT Analysis_Batches.Batch_ID, Analysis_Batches.Location_ID, "
                                             "Analysis_Batches.Start_Date, Analysis_Batches.End_Date "
                                             "FROM Analysis_Batches, Analysis_Results_Archive "
                                             "WHERE Analysis_Batches.Batch_ID=Analysis_Results_Archive.Batch_ID"));
    if (!batches)
        return std::nullopt;
    // The loop returns at the first batch with samples; the batches read is checked for failure
    // only once next() has returned false.
    while (batches->next()) {
        auto count =
            selectRows(ctx, title,
                       QStringLiteral("SELECT COUNT(Parameter_ID) AS ParameterCount FROM Analysis_Samples_EDS "
                                      "WHERE Parameter_ID=? AND Time_Step>=? AND Time_Step<=? AND Location_ID=?"),
                       {parameterId, toMinute(batches->dateTime(2)), toMinute(batches->dateTime(3)), batches->text(1)});
        // A failed count ends the whole check as a failure rather than skipping that batch.
        if (!count)
            return std::nullopt;
        const bool found = count->next();
        if (readFailed(ctx, title, *count))
            return std::nullopt;
        if (found && count->real(0) > 0)
            return true;
    }
    if (readFailed(ctx, title, *batches))
        return std::nullopt;
    return false;
}

bool updateParameter(AppContext& ctx, const QString& parameterId, const QString& typeId, const QString& setpointLo,
                     const QString& setpointHi)
{
    // A blank type is refused before the setpoints are checked.
    if (typeId.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Parameter Type ID is required."), kTitle);
        return false;
    }
    // An empty result means checkSetpoints has already refused; otherwise lo and hi may each be
    // absent and are then written as Null.
    const auto setpoints = checkSetpoints(ctx.dialogs, setpointLo, setpointHi, kTitle);
    if (!setpoints)
        return false;
    const auto stored = rowExists(ctx, kTitle,
                                  QStringLiteral("SELECT PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, SETPOINT_LO, "
                                                 "SETPOINT_HI FROM PARAMETERS WHERE PARAMETER_ID=?"),
                                  {parameterId});
    if (!stored)
        return false;
    // The row is checked first, so updating an id that does not exist shows a box instead of
    // silently writing no row.
    if (!*stored) {
        ctx.dialogs.info(QStringLiteral("Parameter does not exist!"), kTitle);
        return false;
    }
    return writeRow(ctx, kTitle,
                    QStringLiteral("UPDATE PARAMETERS SET PARAMETER_TYPE_ID=?, SETPOINT_LO=?, SETPOINT_HI=? "
                                   "WHERE PARAMETER_ID=?"),
                    {typeId.trimmed(), numberOrNull(setpoints->lo), numberOrNull(setpoints->hi), parameterId});
}

ParameterEditor::ParameterEditor(AppContext& ctx, MainMenu& menu, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("ParameterEditor"));
    setWindowTitle(QStringLiteral("Update Parameter"));
    ParameterID = entryBox(this, QStringLiteral("ParameterID"), 50);
    // The id is not edited here; the opener fills it in.
    ParameterID->setEnabled(false);
    ParameterTypeID = makeCombo(true, this, QStringLiteral("ParameterTypeID"));
    SetpointLO = entryBox(this, QStringLiteral("SetpointLO"), 50);
    SetpointHI = entryBox(this, QStringLiteral("SetpointHI"), 50);
    UpdateParameterButton = makeButton(QStringLiteral("&Update"), this, QStringLiteral("UpdateParameterButton"));
    AddParameterTypeButton =
        makeButton(QStringLiteral("&Add Parameter Type"), this, QStringLiteral("AddParameterTypeButton"));
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    layOutEntries(this,
                  {{QStringLiteral("Parameter ID:"), ParameterID},
                   {QStringLiteral("Parameter Type ID:"), ParameterTypeID},
                   {QStringLiteral("Setpoint LO"), SetpointLO},
                   {QStringLiteral("Setpoint HI:"), SetpointHI}},
                  {UpdateParameterButton, AddParameterTypeButton, CloseButton});
    connect(UpdateParameterButton, &QPushButton::clicked, this, &ParameterEditor::UpdateParameterButton_Click);
    connect(AddParameterTypeButton, &QPushButton::clicked, this, &ParameterEditor::AddParameterTypeButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ParameterEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show started by the program reloads, not one the window system starts, such as
    // restoring the window.
    if (!event->spontaneous())
        activated();
}

void ParameterEditor::activated()
{
    // The parameter is loaded only after the type list has filled, so its stored type can be
    // selected in the list.
    if (LoadParameterTypeIDs())
        LoadParameter();
}

bool ParameterEditor::LoadParameterTypeIDs()
{
    return fillParameterTypeIds(m_ctx, ParameterTypeID);
}

void ParameterEditor::LoadParameter()
{
    const QString title = QStringLiteral("LoadParameter()");
    PointerKeeper pointer;
    auto q = selectRows(m_ctx, title,
                        QStringLiteral("SELECT PARAMETER_NAME, PARAMETER_TYPE_ID, SETPOINT_LO, SETPOINT_HI "
                                       "FROM PARAMETERS WHERE PARAMETER_ID=?"),
                        {ParameterID->text()});
    if (!q)
        return;
    // No row and no failed read means an unknown id: the fields are left as they are, with no box.
    if (!q->next()) {
        readFailed(m_ctx, title, *q);
        return;
    }
    // findText() returns -1 when the stored type is not in the list, which leaves no type
    // selected.
    ParameterTypeID->setCurrentIndex(
        ParameterTypeID->findText(q->text(1).trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    SetpointLO->setText(q->text(2).trimmed());
    SetpointHI->setText(q->text(3).trimmed());
}

void ParameterEditor::UpdateParameterButton_Click()
{
    if (!updateParameter(m_ctx, ParameterID->text(), ParameterTypeID->currentText(), SetpointLO->text(),
                         SetpointHI->text()))
        return;
    // Both lists of the main menu are reloaded so the change shows there.
    m_menu.LoadAvailableParameters();
    m_menu.LoadLocationParameters();
    m_ctx.dialogs.info(QStringLiteral("Parameter updated."), kTitle);
}

void ParameterEditor::AddParameterTypeButton_Click()
{
    ParameterTypeEditor editor(m_ctx, this);
    // Each type added while the type editor is open refills the list at once.
    connect(&editor, &ParameterTypeEditor::typeAdded, this, &ParameterEditor::LoadParameterTypeIDs);
    editor.exec();
    // After the type editor closes, the types and the parameter are reloaded, which replaces
    // anything typed into the setpoint boxes.
    activated();
}

} // namespace vestra
