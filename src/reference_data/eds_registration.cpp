// Registering an EDS tool and saving its three properties (upper half of the
// EDS Registration page).

#include "reference_data/eds_registration.h"

#include "foundation/app_context.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/main_menu.h"
#include "platform/mouse_pointer.h"
#include "reference_data/eds_editor.h"

#include <QComboBox>
#include <QLineEdit>

namespace vestra {

namespace {

// Property names as written, in the order they are written.
const QString kPropertyNames[] = {QStringLiteral("AppDirectory"), QStringLiteral("AppFileName"),
                                  QStringLiteral("DataDirectory")};

// The values are trimmed in the order of kPropertyNames, so index i pairs each value with its
// name.
QStringList trimmedValues(const EdsProperties& entries)
{
    return {entries.appDirectory.trimmed(), entries.appFilename.trimmed(), entries.dataDirectory.trimmed()};
}

// Returns false only when the query fails; exists then says whether a row with this id was found.
bool toolRowExists(Database& db, const QString& toolId, bool& exists)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT Application_ID FROM Applications WHERE Application_ID=?"), {toolId}))
        return false;
    exists = q.next();
    return !q.failed();
}

// Writes the tool row (when asked) and the three property rows, all or none.
bool insertTool(Database& db, const QString& toolId, bool withToolRow, const EdsProperties& entries)
{
    Transaction tx(db);
    if (!tx.isOpen())
        return false;
    // withToolRow is false when the tool row already exists; then only the three property rows are
    // added.
    if (withToolRow
        && !db.exec(QStringLiteral("INSERT INTO Applications (Application_ID, Application_Name) VALUES (?, ?)"),
                    {toolId, toolId}))
        return false;
    const QStringList values = trimmedValues(entries);
    // Three rows are written, one per entry of kPropertyNames, each with its trimmed value.
    for (int i = 0; i < 3; ++i)
        if (!db.exec(QStringLiteral("INSERT INTO Application_Properties (Application_ID, Property_Name, "
                                    "Property_Value) VALUES (?, ?, ?)"),
                     {toolId, kPropertyNames[i], values[i]}))
            return false;
    return tx.commit();
}

// Appends to a list without choosing the entry: a list with nothing chosen
// keeps nothing chosen and keeps its typed text.
void appendEntry(QComboBox* list, const QString& entry)
{
    // The choice and text are remembered because adding to an empty list makes the new entry
    // current. An empty list with "ABC" typed would get index 0; it is put back to -1 with "ABC"
    // restored.
    const int chosen = list->currentIndex();
    const QString text = list->currentText();
    list->addItem(entry);
    if (chosen < 0) {
        list->setCurrentIndex(-1);
        if (list->isEditable())
            list->setEditText(text);
    }
}

} // namespace

std::optional<EdsPropertyRows> lookupEdsProperties(Database& db, const QString& toolId)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT Applications.Application_ID, Applications.Application_Name, "
                               "Application_Properties.Property_Name, Application_Properties.Property_Value "
                               "FROM Applications, Application_Properties "
                               "WHERE (Applications.Application_ID=?) And "
                               "(Applications.Application_ID=Application_Properties.Application_ID)"),
                {toolId}))
        return std::nullopt;
    EdsPropertyRows rows;
    // Every joined row counts, even one whose name is not listed below, so count can be above zero
    // with no field set.
    while (q.next()) {
        ++rows.count;
        // Names are compared upper-cased, so "AppFileName" and "APPFILENAME" both fill
        // appFilename; when a name has two rows, the last one wins.
        const QString name = q.text(2).toUpper();
        const QString value = q.text(3).trimmed();
        if (name == QLatin1String("APPDIRECTORY"))
            rows.appDirectory = value;
        else if (name == QLatin1String("APPFILENAME"))
            rows.appFilename = value;
        else if (name == QLatin1String("DATADIRECTORY"))
            rows.dataDirectory = value;
    }
    // A read error after some rows is treated like a failed query, so no partial result is
    // returned.
    if (q.failed())
        return std::nullopt;
    return rows;
}

bool registerEdsTool(MainMenu& menu, AppContext& ctx, const QString& typedId, const EdsProperties& entries)
{
    const QString title = QStringLiteral("Add EDS");
    Dialogs& dialogs = ctx.dialogs;
    // The checks stop at the first refusal, all before the connection is checked: the id must be
    // present and free of spaces, then each of the three paths must be filled.
    if (typedId.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("EDS ID is required."), title);
        return false;
    }
    if (typedId.contains(QLatin1Char(' '))) {
        dialogs.info(QStringLiteral("EDS ID shall not contains space."), title);
        return false;
    }
    if (entries.appDirectory.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Application Directory is required."), title);
        return false;
    }
    if (entries.appFilename.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Application Filename is required."), title);
        return false;
    }
    if (entries.dataDirectory.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Data Directory is required."), title);
        return false;
    }
    if (!requireConnection(ctx, title))
        return false;

    // The id is upper-cased here, so it is stored upper-case whatever the box showed.
    const QString toolId = typedId.toUpper();
    Database& db = ctx.db();
    bool registered = false;
    {
        PointerKeeper busy;
        const std::optional<EdsPropertyRows> rows = lookupEdsProperties(db, toolId);
        // A tool row without properties (from the tool import) is registered too:
        // a second tool row may not be written.
        if (!rows || (rows->count == 0 && !toolRowExists(db, toolId, registered))) {
            dialogs.info(db.lastError().text, title);
            return false;
        }
        // For example, a tool row with no properties gives count 0 and registered true, so it is
        // refused here.
        if (rows->count > 0 || registered) {
            dialogs.info(QStringLiteral("EDS Already Exists!"), title);
            return false;
        }
        // The tool row and its three properties are written in one transaction.
        if (!insertTool(db, toolId, true, entries)) {
            dialogs.info(db.lastError().text, title);
            return false;
        }
    }
    // The new id goes into both lists of the registration page and into the tool list of the
    // configuration page, without changing what each shows as chosen.
    for (QComboBox* list : {menu.edsRegistrationPage->EDS_ID, menu.edsRegistrationPage->EDS_IDs,
                            menu.edsConfigurationPage->EDS_Tool})
        appendEntry(list, toolId);
    dialogs.info(QStringLiteral("EDS Added."), title);
    return true;
}

bool saveEdsProperties(AppContext& ctx, const QString& toolId, const EdsProperties& entries)
{
    const QString inputTitle = QStringLiteral("Input Error");
    const QString title = QStringLiteral("EDS Update");
    Dialogs& dialogs = ctx.dialogs;
    // Field refusals use the "Input Error" title; database and result boxes use "EDS Update".
    if (toolId.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("EDS ID is required."), inputTitle);
        return false;
    }
    if (entries.appDirectory.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Enter an Application Directory."), inputTitle);
        return false;
    }
    if (entries.appFilename.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Enter an Application Filename."), inputTitle);
        return false;
    }
    if (entries.dataDirectory.trimmed().isEmpty()) {
        dialogs.info(QStringLiteral("Enter a Data Directory."), inputTitle);
        return false;
    }
    if (!requireConnection(ctx, title))
        return false;

    Database& db = ctx.db();
    PointerKeeper busy;
    // The id is looked up as given, without upper-casing or trimming.
    const std::optional<EdsPropertyRows> rows = lookupEdsProperties(db, toolId);
    if (!rows) {
        dialogs.info(db.lastError().text, title);
        return false;
    }
    if (rows->count > 0) {
        // Rows missing from a partly registered tool are not created.
        static const QString kUpperNames[] = {QStringLiteral("APPDIRECTORY"), QStringLiteral("APPFILENAME"),
                                              QStringLiteral("DATADIRECTORY")};
        const QStringList values = trimmedValues(entries);
        Transaction tx(db);
        bool ok = tx.isOpen();
        // The loop stops at the first failing update; property names are matched
        // case-insensitively through UPPER.
        for (int i = 0; ok && i < 3; ++i)
            ok = db.exec(QStringLiteral("UPDATE Application_Properties SET Property_Value=? "
                                        "WHERE Application_ID=? And UPPER(Property_Name)=?"),
                         {values[i], toolId, kUpperNames[i]});
        // A failed update or commit shows the database error and returns false, with no success
        // note.
        if (!ok || !tx.commit()) {
            dialogs.info(db.lastError().text, title);
            return false;
        }
    } else {
        // A tool with no property rows is added only after the user confirms with Ok.
        if (dialogs.message(QStringLiteral("Application not found.  Add it?"), Buttons::OkCancel, Icon::None,
                            QStringLiteral("New Application"))
            != Answer::Ok)
            return false;
        bool registered = false;
        // A tool row is written only when none exists, followed by the three property rows.
        if (!toolRowExists(db, toolId, registered) || !insertTool(db, toolId, !registered, entries)) {
            dialogs.info(db.lastError().text, title);
            return false;
        }
    }
    // The success box has its own title, unlike the other outcomes here.
    dialogs.info(QStringLiteral("EDS Updated."), QStringLiteral("EDS Registration"));
    return true;
}

void EDS_ID_Click(MainMenu& menu, AppContext& ctx)
{
    EDSRegistrationPage* page = menu.edsRegistrationPage;
    const QString title = QStringLiteral("EDS_ID_Click");
    if (!requireConnection(ctx, title))
        return;
    std::optional<EdsPropertyRows> rows;
    {
        PointerKeeper busy;
        // The id is trimmed before the lookup.
        rows = lookupEdsProperties(ctx.db(), page->EDS_ID->currentText().trimmed());
    }
    if (!rows) {
        ctx.dialogs.info(ctx.db().lastError().text, title);
        return;
    }
    // A property with no row leaves its box as it was, so text from the tool shown before can
    // remain.
    if (rows->appDirectory)
        page->AppDirectory->setText(*rows->appDirectory);
    if (rows->appFilename)
        page->AppFilename->setText(*rows->appFilename);
    if (rows->dataDirectory)
        page->DataDirectory->setText(*rows->dataDirectory);
}

void UpdateEDSButton_Click(MainMenu& menu, AppContext& ctx)
{
    EDSRegistrationPage* page = menu.edsRegistrationPage;
    // The result is not used, because saveEdsProperties has already shown every outcome.
    saveEdsProperties(ctx, page->EDS_ID->currentText(),
                      {page->AppDirectory->text(), page->AppFilename->text(), page->DataDirectory->text()});
}

void AddEDSButton_Click(MainMenu& menu, AppContext& ctx)
{
    // The editor runs modally; registerEdsTool updates the registration lists as each tool is
    // added.
    EDSEditor editor(menu, ctx);
    editor.exec();
}

void EDS_IDs_Click(MainMenu& menu, AppContext&)
{
    const QString toolId = menu.edsRegistrationPage->EDS_IDs->currentText();
    // An empty choice loads nothing and leaves the variables list as it was.
    if (toolId.trimmed().isEmpty())
        return;
    menu.LoadEDSVariables(toolId, QStringLiteral("REGISTRATION"));
}

} // namespace vestra
