// The variable lists of the two EDS pages: a tool's catalogue, and a
// configuration's values, brought in line with the catalogue when shown.

#include "main_window/eds_lists.h"

#include "foundation/app_context.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/list_lines.h"
#include "main_window/list_rows.h"
#include "main_window/main_menu.h"

#include <QComboBox>
#include <QListWidget>
#include <vector>

namespace vestra {

std::optional<bool> configurationHasArchivedResults(Database& db, const QString& configurationId)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) AS ResultsCount FROM ANALYSIS_BATCHES, ANALYSIS_RESULTS_ARCHIVE "
                               "WHERE ((ANALYSIS_RESULTS_ARCHIVE.BATCH_ID=ANALYSIS_BATCHES.BATCH_ID) AND "
                               "(CONFIGURATION_ID = ?))"),
                {configurationId})
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong() > 0;
}

void MainMenu::LoadEDSVariables(const QString& AppID, const QString& Mode)
{
    const bool registration = Mode.compare(QLatin1String("REGISTRATION"), Qt::CaseInsensitive) == 0;
    QListWidget* list = edsRegistrationPage->lstEDSVariables;
    if (registration)
        list->clear();
    forEachRow(m_ctx, QStringLiteral("EDS Variables"),
               QStringLiteral("SELECT Variable_Name, Variable_Accepted_Value, Variable_Default_Value, "
                              "Variable_Description FROM Analysis_Variables WHERE Application_ID=? "
                              "Order By Variable_Name"),
               {AppID}, [&](const ListRow& q) {
                   const QString name = q.text(0);
                   const QString line = edsVariableLine(name, q.text(2), q.text(1), q.text(3));
                   if (registration)
                       addKeyedLine(list, line, name.trimmed());
               });
}

namespace {

struct ConfigurationRow {
    QString configurationId;
    QString applicationId;
    QString name;
    QString value;
};

struct CatalogueRow {
    QString applicationId;
    QString name;
    QVariant defaultValue; // as stored, NULL included
};

template <typename Rows>
bool holdsName(const Rows& rows, const QString& name)
{
    for (const auto& row : rows)
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds the catalogue's variables that the configuration lacks, with their
// default values, and deletes the rows of variables the catalogue no longer
// has; names match without regard to case. Rows are written one by one.
// An empty catalogue changes nothing: it would otherwise empty the configuration.
bool synchronise(Database& db, const QString& configurationId, std::vector<ConfigurationRow>& rows)
{
    std::vector<CatalogueRow> catalogue;
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT Application_ID, Variable_Name, Variable_Default_Value "
                                   "FROM Analysis_Variables WHERE Application_ID=? Order By Variable_Name"),
                    {rows.front().applicationId}))
            return false;
        while (q.next())
            catalogue.push_back({q.text(0), q.text(1), q.value(2)});
        // A catalogue read in part would delete the rows of the variables left out.
        if (q.failed())
            return false;
    }
    if (catalogue.empty())
        return true;

    for (const CatalogueRow& variable : catalogue) {
        if (holdsName(rows, variable.name))
            continue;
        if (!db.exec(QStringLiteral("INSERT INTO Application_Variables "
                                    "(Configuration_ID, Application_ID, Variable_Name, Variable_Value) "
                                    "VALUES (?, ?, ?, ?)"),
                     {configurationId, variable.applicationId, variable.name, variable.defaultValue}))
            return false;
        rows.push_back({configurationId, variable.applicationId, variable.name, variable.defaultValue.toString()});
    }

    for (auto it = rows.begin(); it != rows.end();) {
        if (holdsName(catalogue, it->name)) {
            ++it;
            continue;
        }
        if (!db.exec(QStringLiteral("DELETE FROM Application_Variables "
                                    "WHERE Configuration_ID=? AND Application_ID=? AND Variable_Name=?"),
                     {it->configurationId, it->applicationId, it->name}))
            return false;
        it = rows.erase(it);
    }
    return true;
}

} // namespace

void MainMenu::LoadEDSConfigurations(const QString& ConfigurationID)
{
    const QString title = QStringLiteral("LoadEDSConfigurations()");
    QListWidget* list = edsConfigurationPage->EDSVariables;
    list->clear();
    if (!requireConnection(m_ctx, title))
        return;
    Database& db = m_ctx.db();

    std::vector<ConfigurationRow> rows;
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT Configuration_ID, Application_ID, Variable_Name, Variable_Value "
                                   "FROM Application_Variables WHERE Configuration_ID=? Order By Variable_Name"),
                    {ConfigurationID})) {
            m_ctx.dialogs.info(q.lastError().text, title);
            return;
        }
        while (q.next())
            rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3)});
        if (q.failed()) {
            m_ctx.dialogs.info(q.lastError().text, title);
            return;
        }
    }
    if (rows.empty())
        return;

    // Only the text: choosing the tool would load the configuration again.
    edsConfigurationPage->EDS_Tool->setEditText(rows.front().applicationId);

    // A configuration whose results are archived is shown as it stands:
    // changing it would misstate the archived runs.
    const std::optional<bool> used = configurationHasArchivedResults(db, ConfigurationID);
    if (!used || (!*used && !synchronise(db, ConfigurationID, rows))) {
        m_ctx.dialogs.info(db.lastError().text, title);
        return;
    }

    for (const ConfigurationRow& row : rows)
        addKeyedLine(list, configurationVariableLine(row.name, row.value), row.name.trimmed());
}

} // namespace vestra
