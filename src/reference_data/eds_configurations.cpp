// Named configurations of the EDS tools (the EDS Configuration page).

#include "reference_data/eds_configurations.h"

#include "foundation/app_context.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_lists.h"
#include "main_window/main_menu.h"
#include "platform/mouse_pointer.h"
#include "reference_data/add_eds_configuration.h"
#include "reference_data/eds_configuration_editor.h"

#include <QComboBox>
#include <QListWidget>
#include <vector>

namespace vestra {

namespace {

// Chooses the entry of a list that equals the text exactly, as a user's click
// would, handling included; an entry that is not there is not chosen.
template <typename Handler>
void chooseEntry(QComboBox* list, const QString& text, MainMenu& menu, AppContext& ctx, Handler handler)
{
    // The match is exact and case-sensitive, so "abc" does not choose "ABC". With no match,
    // neither the index nor the handler is touched.
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // setCurrentIndex does not emit activated, which is the signal the page's handlers are
    // connected to, so the handler is run here directly.
    list->setCurrentIndex(index);
    handler(menu, ctx);
}

} // namespace

bool addEdsConfiguration(MainMenu& menu, AppContext& ctx, const QString& toolId, const QString& typedId)
{
    const QString title = QStringLiteral("Add Configuration");
    Dialogs& dialogs = ctx.dialogs;
    // The checks run in this order and stop at the first refusal, each with its own box, before
    // any connection or database work.
    if (toolId.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("EDS is required."), title);
        return false;
    }
    if (typedId.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Configuration ID is required."), title);
        return false;
    }
    if (typedId.contains(QLatin1Char(' '))) {
        dialogs.info(QStringLiteral("Configuration ID shall not contain space."), title);
        return false;
    }
    if (!requireConnection(ctx, title))
        return false;

    // Only the configuration id is upper-cased; the tool id is used as given.
    const QString configurationId = typedId.toUpper();
    Database& db = ctx.db();
    {
        PointerKeeper busy;
        {
            Query q(db);
            // The search covers every tool, so a configuration id can belong to only one tool.
            if (!q.exec(QStringLiteral("SELECT Configuration_ID FROM Application_Variables WHERE Configuration_ID=?"),
                        {configurationId})) {
                dialogs.info(db.lastError().text, title);
                return false;
            }
            // A row found means a duplicate. When next returns false, failed tells an empty result
            // apart from a read error.
            if (q.next()) {
                dialogs.info(QStringLiteral("Configuration ID already exists.  Try again."), title);
                return false;
            }
            if (q.failed()) {
                dialogs.info(db.lastError().text, title);
                return false;
            }
        }
        struct Variable {
            QString name;
            QString defaultValue;
        };
        std::vector<Variable> catalogue;
        {
            Query q(db);
            if (!q.exec(QStringLiteral("SELECT Variable_Name, Variable_Accepted_Value, Variable_Default_Value, "
                                       "Variable_Description FROM Analysis_Variables WHERE Application_ID=?"),
                        {toolId})) {
                dialogs.info(db.lastError().text, title);
                return false;
            }
            while (q.next())
                catalogue.push_back({q.text(0).trimmed(), q.text(2).trimmed()});
            if (q.failed()) {
                dialogs.info(db.lastError().text, title);
                return false;
            }
        }
        // A tool with no variables gets no configuration at all, since no row would be written.
        if (catalogue.empty()) {
            dialogs.info(QStringLiteral("No EDS configuration variables have been defined.  Add/Update EDS "
                                        "variables on the EDS Registration page."),
                         QStringLiteral("EDS Variables"));
            return false;
        }
        // Row by row: rows written before a failure stay, and the configuration
        // gets the rest when it is next shown.
        for (const Variable& variable : catalogue) {
            // Each row pairs the tool id and the new configuration id with one catalogue variable,
            // with its default as the value.
            if (!db.exec(QStringLiteral("INSERT INTO Application_Variables (Application_ID, Configuration_ID, "
                                        "Variable_Name, Variable_Value) VALUES (?, ?, ?, ?)"),
                         {toolId, configurationId, variable.name, variable.defaultValue})) {
                dialogs.info(db.lastError().text, title);
                return false;
            }
        }
    }

    // The configuration lists are reloaded first, so the new id is there to be chosen below.
    menu.LoadConfigurationIDs(QString());
    EDSConfigurationPage* page = menu.edsConfigurationPage;
    // The order matters. Choosing the tool reloads that tool's configuration ids and clears the
    // variables list; choosing the new id then loads its variables.
    chooseEntry(page->EDS_Tool, toolId, menu, ctx, EDS_Tool_Click);
    chooseEntry(page->EDSCfgConfigurationID, configurationId, menu, ctx, EDSCfgConfigurationID_Click);
    dialogs.info(QStringLiteral("Configuration ID Added."), title);
    return true;
}

bool updateConfigurationValue(MainMenu& menu, AppContext& ctx, const QString& configurationId,
                              const QString& variableName, const QString& value)
{
    const QString title = QStringLiteral("Update Configuration");
    if (!requireConnection(ctx, title))
        return false;
    Database& db = ctx.db();
    {
        PointerKeeper busy;
        Transaction tx(db);
        // The update runs only if the transaction opened, and it stores the trimmed value.
        const bool ok = tx.isOpen()
            && db.exec(QStringLiteral("UPDATE Application_Variables Set Variable_Value=? "
                                      "WHERE Configuration_ID=? AND Variable_Name=?"),
                       {value.trimmed(), configurationId, variableName});
        // The count is read before the commit, as the count of the update itself; it is zero when
        // the update never ran.
        const int changed = ok ? db.rowsAffected() : 0;
        if (!ok || !tx.commit()) {
            ctx.dialogs.info(db.lastError().text, title);
            return false;
        }
        // A missing match is only noticed after the commit: a wrong variable name changes nothing,
        // commits, and then gets this box and a false result.
        if (changed == 0) {
            ctx.dialogs.info(QStringLiteral("Unable to locate the configuration variable.  The value was not "
                                            "changed."),
                             title);
            return false;
        }
    }
    // The configuration's lines are reloaded so the list shows the new value.
    menu.LoadEDSConfigurations(configurationId);
    ctx.dialogs.info(QStringLiteral("Configuration Updated."), title);
    return true;
}

void EDS_Tool_Click(MainMenu& menu, AppContext&)
{
    EDSConfigurationPage* page = menu.edsConfigurationPage;
    const QString toolId = page->EDS_Tool->currentText();
    if (toolId.trimmed().isEmpty())
        return;
    menu.LoadConfigurationIDs(toolId);
    // The variables of the configuration chosen before no longer belong to the tool now listed.
    page->EDSVariables->clear();
}

void EDSCfgConfigurationID_Click(MainMenu& menu, AppContext&)
{
    const QString configurationId = menu.edsConfigurationPage->EDSCfgConfigurationID->currentText();
    // An empty choice loads nothing and keeps the list as it was.
    if (configurationId.trimmed().isEmpty())
        return;
    menu.LoadEDSConfigurations(configurationId);
}

void AddConfigurationButton_Click(MainMenu& menu, AppContext& ctx)
{
    AddEDSConfiguration dialog(menu, ctx);
    dialog.exec();
}

void EditVariableButton_Click(MainMenu& menu, AppContext& ctx)
{
    EDSConfigurationPage* page = menu.edsConfigurationPage;
    const QString title = QStringLiteral("Edit Configuration");
    // Without a selection, the editor would have no variable to fill in.
    if (page->EDSVariables->selectedItems().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Select Variable in list to edit."), title);
        return;
    }
    if (!requireConnection(ctx, title))
        return;
    std::optional<bool> used;
    {
        PointerKeeper busy;
        // The same id the value editor writes to.
        used = configurationHasArchivedResults(ctx.db(), page->EDSCfgConfigurationID->currentText().trimmed());
    }
    // No answer means the query failed, so the database error is shown instead.
    if (!used) {
        ctx.dialogs.info(ctx.db().lastError().text, title);
        return;
    }
    // A configuration already used in a batch analysis is locked, and the editor is not opened.
    if (*used) {
        ctx.dialogs.info(QStringLiteral("Configuration has already been used in a batch analysis.  "
                                        "Configuration may not be altered!"),
                         title);
        return;
    }
    EDSConfigurationEditor editor(menu, ctx);
    editor.exec();
}

} // namespace vestra
