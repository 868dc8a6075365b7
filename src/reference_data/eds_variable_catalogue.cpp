// The variable catalogue of an EDS tool (lower half of the EDS Registration
// page).

#include "reference_data/eds_variable_catalogue.h"

#include "foundation/app_context.h"
#include "main_window/eds_registration_page.h"
#include "main_window/list_lines.h"
#include "main_window/main_menu.h"
#include "platform/mouse_pointer.h"
#include "reference_data/eds_variable_editor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vestra {

std::optional<EdsVariableLookup> findEdsVariable(Database& db, const QString& toolId, const QString& name)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT Variable_Name, Variable_Accepted_Value, Variable_Default_Value, "
                               "Variable_Description FROM Analysis_Variables "
                               "WHERE (Application_ID=?) And (Variable_Name=?) Order By Variable_Name"),
                {toolId, name}))
        return std::nullopt;
    EdsVariableLookup found;
    if (q.next()) {
        found.found = true;
        found.variable = {q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed()};
    } else if (q.failed()) {
        return std::nullopt;
    }
    return found;
}

EdsVariableSave saveEdsVariable(AppContext& ctx, EdsVariableMode mode, const EdsVariable& entries)
{
    const QString title = QStringLiteral("Update EDS Variable");
    Dialogs& dialogs = ctx.dialogs;
    const QString name = entries.name.trimmed();
    if (name.isEmpty()) {
        dialogs.info(QStringLiteral("Variable is required."), QStringLiteral("Input Error"));
        return EdsVariableSave::Refused;
    }
    if (!requireConnection(ctx, title))
        return EdsVariableSave::Failed;
    Database& db = ctx.db();
    const QString tool = ctx.currentEdsId;
    const QString accepted = entries.acceptedValue.trimmed();
    const QString defaultValue = entries.defaultValue.trimmed();
    const QString description = entries.description.trimmed();

    PointerKeeper busy;
    const std::optional<EdsVariableLookup> probe = findEdsVariable(db, tool, name);
    if (!probe) {
        dialogs.info(db.lastError().text, title);
        return EdsVariableSave::Failed;
    }
    auto writeAlone = [&](const QString& sql, const QVariantList& values) {
        Transaction tx(db);
        return tx.isOpen() && db.exec(sql, values) && tx.commit();
    };

    if (mode == EdsVariableMode::Add) {
        if (probe->found) {
            dialogs.info(QStringLiteral("Variable already exists!"), QStringLiteral("Add Variable"));
            return EdsVariableSave::Refused;
        }
        if (!writeAlone(QStringLiteral("INSERT INTO Analysis_Variables (Application_ID, Variable_Name, "
                                       "Variable_Accepted_Value, Variable_Default_Value, Variable_Description) "
                                       "Values(?, ?, ?, ?, ?)"),
                        {tool, name, accepted, defaultValue, description})) {
            dialogs.info(db.lastError().text, title);
            return EdsVariableSave::Failed;
        }
        QStringList configurations;
        {
            Query q(db);
            if (!q.exec(QStringLiteral("SELECT DISTINCT Configuration_id FROM Application_Variables "
                                       "WHERE (Application_ID=?)"),
                        {tool})) {
                dialogs.info(db.lastError().text, title);
                return EdsVariableSave::Failed;
            }
            while (q.next())
                configurations << q.text(0);
            if (q.failed()) {
                dialogs.info(db.lastError().text, title);
                return EdsVariableSave::Failed;
            }
        }
        // One configuration at a time: one that fails gets the variable when it
        // is next shown.
        for (const QString& configuration : configurations) {
            if (!writeAlone(QStringLiteral("INSERT INTO Application_Variables (Application_ID, Configuration_ID, "
                                           "Variable_Name, Variable_Value) Values(?, ?, ?, ?)"),
                            {tool, configuration, name, defaultValue})) {
                dialogs.info(db.lastError().text, title);
                return EdsVariableSave::Failed;
            }
        }
    } else if (!writeAlone(QStringLiteral("UPDATE Analysis_Variables SET Variable_Name=?, Variable_Accepted_Value=?, "
                                          "Variable_Default_Value=?, Variable_Description=? "
                                          "WHERE Application_ID=? And Variable_Name=?"),
                           {name, accepted, defaultValue, description, tool, name})) {
        dialogs.info(db.lastError().text, title);
        return EdsVariableSave::Failed;
    }
    dialogs.info(QStringLiteral("Record updated."), QStringLiteral("Update Variable"));
    return EdsVariableSave::Written;
}

void AddVarsButton_Click(MainMenu& menu, AppContext& ctx)
{
    const QString toolId = menu.edsRegistrationPage->EDS_IDs->currentText();
    if (toolId.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Select an EDS."), QStringLiteral("Select EDS"));
        return;
    }
    ctx.currentEdsId = toolId;
    bool failed;
    {
        EDSVariableEditor editor(menu, ctx);
        editor.UpdateButton->setText(QStringLiteral("Add"));
        editor.exec();
        failed = editor.endedInFailure();
    }
    if (!failed)
        menu.LoadEDSVariables(ctx.currentEdsId, QStringLiteral("REGISTRATION"));
}

void EditVarsButton_Click(MainMenu& menu, AppContext& ctx)
{
    EDSRegistrationPage* page = menu.edsRegistrationPage;
    const QString toolId = page->EDS_IDs->currentText();
    if (toolId.trimmed().isEmpty())
        return;
    const QList<QListWidgetItem*> selected = page->lstEDSVariables->selectedItems();
    if (selected.isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Select a variable to be edited."), QStringLiteral("Select Variable"));
        return;
    }
    const QString title = QStringLiteral("Edit Variables()");
    if (!requireConnection(ctx, title))
        return;
    std::optional<EdsVariableLookup> lookup;
    {
        PointerKeeper busy;
        // The kept key holds the whole name, also past its 30-character column.
        lookup = findEdsVariable(ctx.db(), toolId, lineKey(selected.first(), kEdsVariableNameWidth));
    }
    if (!lookup) {
        ctx.dialogs.info(ctx.db().lastError().text, title);
        return;
    }
    if (!lookup->found) {
        ctx.dialogs.info(QStringLiteral("System error locating variable."), QStringLiteral("System Error"));
        return;
    }
    ctx.currentEdsId = toolId;
    bool failed;
    {
        EDSVariableEditor editor(menu, ctx);
        editor.txtVariable->setText(lookup->variable.name);
        editor.txtDescription->setText(lookup->variable.description);
        editor.txtDefaultValue->setText(lookup->variable.defaultValue);
        editor.txtAcceptedValue->setText(lookup->variable.acceptedValue);
        editor.UpdateButton->setText(QStringLiteral("Update"));
        editor.exec();
        failed = editor.endedInFailure();
    }
    if (!failed)
        menu.LoadEDSVariables(ctx.currentEdsId, QStringLiteral("REGISTRATION"));
}

} // namespace vestra
