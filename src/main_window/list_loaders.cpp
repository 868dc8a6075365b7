// The main window's library list loaders: each clears its controls and refills
// them from one query on the shared connection.

#include "data_import/name_lookups.h"
#include "foundation/app_context.h"
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/list_lines.h"
#include "main_window/list_rows.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"

#include <QComboBox>
#include <QListWidget>

namespace vestra {

namespace {

// Empties the items and then the edit text, so an editable combo starts the refill with no typed
// text left from before.
void clearCombo(QComboBox* combo)
{
    combo->clear();
    combo->setEditText(QString());
}

// Leaves the combos with their lists filled and nothing chosen.
template <typename Combos>
void unselect(const Combos& combos)
{
    // Adding items makes the first one current; index -1 takes that back, so no entry looks chosen
    // until the user picks one.
    for (QComboBox* combo : combos)
        combo->setCurrentIndex(-1);
}

// Shared by LoadParameters and LoadAvailableParameters, which differ only in the title of the
// failure box. Each line puts the trimmed name in its 50-character column and then the type id,
// e.g. "pH" with type "WQ" gives "pH" padded to 50 followed by "WQ"; the trimmed name is kept as
// the key, so lineKey still finds it when a name is longer than its column.
bool fillParameters(AppContext& ctx, QListWidget* list, const QString& title)
{
    // Cleared before the query, so after a failed read the list stays empty: forEachRow hands over
    // no row.
    list->clear();
    return forEachRow(ctx, title,
                      QStringLiteral("SELECT Parameter_ID, Parameter_Name, Parameter_Type_ID FROM Parameters "
                                     "Order By Parameter_Name"),
                      {}, [&](const ListRow& q) {
                          const QString name = q.text(1).trimmed();
                          addKeyedLine(list, parameterListLine(name, q.text(2).trimmed()), name);
                      });
}

} // namespace

bool MainMenu::LoadParameters()
{
    // Fills the same lstParameters as LoadAvailableParameters.
    return fillParameters(m_ctx, locationManagerPage->lstParameters, QStringLiteral("LoadParameters()"));
}

bool MainMenu::LoadAvailableParameters()
{
    return fillParameters(m_ctx, locationManagerPage->lstParameters, QStringLiteral("LoadAvailableParameters()"));
}

bool MainMenu::LoadLocationParameters()
{
    // The location's id is looked up from the name shown in the combo.
    const QString locationId = GetLocationID(m_ctx, locationManagerPage->LocationMgrLocationID->currentText());
    QListWidget* assigned = locationManagerPage->lstLocationParameters;
    QListWidget* available = locationManagerPage->lstParameters;
    // Only the assigned list is cleared; the available list is expected to be filled already,
    // since the loop below removes items from it.
    assigned->clear();
    const bool read = forEachRow(m_ctx, QStringLiteral("LoadLocationParameters()"),
                                 QStringLiteral("SELECT Location_Parameters.Parameter_ID, Parameters.Parameter_Name "
                                                "FROM Locations, Location_Parameters, Parameters "
                                                "WHERE Locations.Location_ID=? And "
                                                "Locations.Location_ID=Location_Parameters.Location_ID And "
                                                "Location_Parameters.Parameter_ID=Parameters.Parameter_ID "
                                                "Order By Parameter_Name"),
                                 {locationId}, [&](const ListRow& q) {
                                     const QString name = q.text(1).trimmed();
                                     // Here the line is just the name, and the key is the same
                                     // name.
                                     addKeyedLine(assigned, name, name);
                                 });
    // Leave in the available list only the parameters not yet assigned.
    for (int i = 0; i < assigned->count(); ++i) {
        // The kept key, or else the first 50 characters of the text, trimmed.
        const QString name = lineKey(assigned->item(i), kParameterNameWidth);
        for (int j = 0; j < available->count(); ++j) {
            // Names are matched without regard to letter case, and only the first match is removed
            // for each assigned name; takeItem hands the item over and delete frees it, and the
            // break keeps j from running on over the shifted rows.
            if (lineKey(available->item(j), kParameterNameWidth).compare(name, Qt::CaseInsensitive) == 0) {
                delete available->takeItem(j);
                break;
            }
        }
    }
    // The pruning runs even after a failed read, but then the assigned list is empty and nothing
    // is removed.
    return read;
}

bool MainMenu::LoadLocations()
{
    // Both combos get the same rows: column 1, the name, as the shown text and column 0, the id,
    // as the item data. Only locations with a display order above 0 are read.
    QComboBox* const combos[] = {batchManagerPage->BatchMgrLocationID, locationManagerPage->LocationMgrLocationID};
    for (QComboBox* combo : combos)
        clearCombo(combo);
    const bool read = forEachRow(m_ctx, QStringLiteral("LoadLocations()"),
                                 QStringLiteral("SELECT Location_ID, Location_Name FROM Locations "
                                                "WHERE Location_Display_Order > 0 Order By Location_Name"),
                                 {}, [&](const ListRow& q) {
                                     for (QComboBox* combo : combos)
                                         combo->addItem(q.text(1), q.text(0));
                                 });
    unselect(combos);
    return read;
}

bool MainMenu::LoadConfigurationIDs(const QString& AppID)
{
    QComboBox* configCombo = edsConfigurationPage->EDSCfgConfigurationID;
    QComboBox* batchCombo = batchManagerPage->BatchMgrConfigurationID;
    // A blank id, spaces included, means every tool.
    const bool allTools = AppID.trimmed().isEmpty();
    clearCombo(configCombo);
    if (allTools) {
        // The batch combo is only rebuilt for every tool: it gets two fixed entries first and then
        // the ids. With a named tool it is left as it was.
        clearCombo(batchCombo);
        batchCombo->addItem(QStringLiteral("Setpoint Algorithm"));
        batchCombo->addItem(QStringLiteral("Setpoint Sensitivity Analysis"));
    }
    const QString sql = allTools ? QStringLiteral("SELECT DISTINCT Configuration_ID FROM Application_Variables "
                                                  "WHERE Application_ID<>? Order By Configuration_ID")
                                 : QStringLiteral("SELECT DISTINCT Configuration_ID FROM Application_Variables "
                                                  "WHERE Application_ID=? Order By Configuration_ID");
    // The one bound value is "VESTRA" for every tool, so that query reads the ids of all other
    // applications; with a named tool it is AppID, matched with "=".
    const bool read = forEachRow(m_ctx, QStringLiteral("LoadConfigurationIDs()"), sql,
                                 {allTools ? QStringLiteral("VESTRA") : AppID}, [&](const ListRow& q) {
                                     const QString id = q.text(0).trimmed();
                                     configCombo->addItem(id);
                                     if (allTools)
                                         batchCombo->addItem(id);
                                 });
    // Neither combo is left with a choice, not even one of the two fixed entries.
    configCombo->setCurrentIndex(-1);
    if (allTools)
        batchCombo->setCurrentIndex(-1);
    return read;
}

bool MainMenu::LoadContaminantIDs()
{
    // Several contaminant combos share the same list of ids.
    const auto& combos = batchManagerPage->BatchMgrContaminantID;
    for (QComboBox* combo : combos)
        clearCombo(combo);
    const bool read
        = forEachRow(m_ctx, QStringLiteral("LoadContaminantIDs()"),
                     QStringLiteral("SELECT DISTINCT Contaminant_ID FROM Contaminants Order By Contaminant_ID"), {},
                     [&](const ListRow& q) {
                         for (QComboBox* combo : combos)
                             combo->addItem(q.text(0).trimmed());
                     });
    unselect(combos);
    return read;
}

bool MainMenu::LoadPatternIDs()
{
    // Several pattern combos share the same list of ids.
    const auto& combos = batchManagerPage->BatchMgrPatternID;
    for (QComboBox* combo : combos)
        clearCombo(combo);
    const bool read = forEachRow(m_ctx, QStringLiteral("LoadPatternIDs()"),
                                 QStringLiteral("SELECT DISTINCT Pattern_ID FROM Patterns Order By Pattern_ID"), {},
                                 [&](const ListRow& q) {
                                     for (QComboBox* combo : combos)
                                         combo->addItem(q.text(0).trimmed());
                                 });
    unselect(combos);
    return read;
}

bool MainMenu::LoadEDSTools()
{
    // The three combos get the same tool ids, in id order; the application named "VESTRA" is left
    // out by name.
    QComboBox* const combos[] = {edsConfigurationPage->EDS_Tool, edsRegistrationPage->EDS_ID,
                                 edsRegistrationPage->EDS_IDs};
    for (QComboBox* combo : combos)
        clearCombo(combo);
    const bool read = forEachRow(m_ctx, QStringLiteral("LoadEDSTools()"),
                                 QStringLiteral("SELECT Application_ID, Application_Name FROM Applications "
                                                "WHERE Application_Name<>? Order By Application_ID"),
                                 {QStringLiteral("VESTRA")}, [&](const ListRow& q) {
                                     for (QComboBox* combo : combos)
                                         combo->addItem(q.text(0).trimmed());
                                 });
    unselect(combos);
    return read;
}

} // namespace vestra
