/*
 * Takes a new event profile id, refuses blank, spaced or already archived ids, and opens the
 * AddPatternStep window for it. profileUsedInArchive joins archived results to their runs to see
 * whether any run used the profile. When steps were added, the Batch Manager page's profile list
 * is reloaded through MainMenu.
 */
#include "reference_data/pattern_editor.h"

#include "foundation/app_context.h"
#include "main_window/batch_manager_page.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "reference_data/add_pattern_step.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"

namespace vestra {

std::optional<bool> profileUsedInArchive(AppContext& ctx, const QString& patternId)
{
    // Both sides are compared upper-cased, so a run stored with "p1" blocks the id "P1". rowExists
    // gives no value when the query fails.
    return rowExists(
        ctx, QStringLiteral("Add Event Profile"),
        QStringLiteral("SELECT Analysis_Results_Archive.Run_ID FROM Analysis_Results_Archive "
                       "INNER JOIN Analysis_Runs ON Analysis_Results_Archive.Run_ID = Analysis_Runs.Run_ID "
                       "WHERE upper(Analysis_Runs.Pattern_ID)=?"),
        {patternId.toUpper()});
}

PatternEditor::PatternEditor(AppContext& ctx, MainMenu& menu, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("PatternEditor"));
    setWindowTitle(QStringLiteral("Add an Event Profile"));
    PatternID = entryBox(this, QStringLiteral("PatternID"), 10);
    upperCaseOnLeave(PatternID);
    AddButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddButton"));
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    layOutEntries(this, {{QStringLiteral("Event Profile ID:"), PatternID}}, {AddButton, CloseButton},
                  {noteLabel(QStringLiteral("Click Add Button to add time steps and percent peak concentrations to "
                                            "Event Profile."),
                             this)});
    connect(AddButton, &QPushButton::clicked, this, &PatternEditor::AddButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PatternEditor::AddButton_Click()
{
    if (PatternID->text().trimmed().isEmpty()) {
        m_ctx.dialogs.info(QStringLiteral("Event Profile ID is required."), QStringLiteral("Add Event Profile"));
        return;
    }
    // Trimming first means only inner spaces reach the next check, as in "EV 1".
    const QString id = PatternID->text().trimmed().toUpper();
    if (id.contains(QLatin1Char(' '))) {
        m_ctx.dialogs.plain(QStringLiteral("Space is not allowed in the pattern ID. Abort editing."));
        return;
    }
    const auto used = profileUsedInArchive(m_ctx, id);
    // A failed query has already shown its box, so nothing more is said.
    if (!used)
        return;
    if (*used) {
        m_ctx.dialogs.plain(QStringLiteral("The Profile has been used in executed batches. Abort editing."));
        return;
    }
    AddPatternStep steps(m_ctx, id, this);
    steps.exec();
    if (steps.stepAdded())
        reloadKeepingText(m_menu.batchManagerPage->BatchMgrPatternID, [this] { m_menu.LoadPatternIDs(); });
}

} // namespace vestra
