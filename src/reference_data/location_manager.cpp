/*
 * Drives the Location Manager page, where parameters are moved between the available and the
 * selected list of one location. A move is first checked against the location's archived results,
 * then written by rewriting all of the location's Location_Parameters rows from the full new list
 * of names in one transaction. The list lines change only after that write succeeds, so a refusal
 * or failure leaves both the table and the lists as they were. LocationManager keeps the menu and
 * the context by reference and reaches the page through the menu on each call. Editing a parameter
 * is refused once results are posted for it, and otherwise opens ParameterEditor with its id.
 */
#include "reference_data/location_manager.h"

#include "data_import/name_lookups.h"
#include "foundation/app_context.h"
#include "main_window/list_lines.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"
#include "platform/mouse_pointer.h"
#include "reference_data/add_parameter.h"
#include "reference_data/library_sql.h"
#include "reference_data/parameter_editor.h"
#include "reference_data/parameter_id_filter_criteria.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <algorithm>

namespace vestra {

namespace {

// The caption of the boxes for an empty selection and for a locked location.
const QString kOperational = QStringLiteral("Operational Parameters");

// The selected lines of a list, from the top.
QList<QListWidgetItem*> selectedFromTop(const QListWidget* list)
{
    // selectedItems() follows the order of selection, so the items are sorted by row; with rows 5
    // and 2 selected, 2 comes first and lines are appended in list order.
    QList<QListWidgetItem*> items = list->selectedItems();
    std::sort(items.begin(), items.end(),
              [list](QListWidgetItem* a, QListWidgetItem* b) { return list->row(a) < list->row(b); });
    return items;
}

QStringList lineNames(const QListWidget* list)
{
    // The keys of every line in list order; UpdateParameters is given the whole set built from
    // these.
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << lineKey(list->item(i), kParameterNameWidth);
    return names;
}

} // namespace

std::optional<bool> locationLocked(AppContext& ctx, const QString& locationId, const QString& title)
{
    auto q = selectRows(ctx, title,
                        QStringLiteral("SELECT COUNT(*) AS RecCount FROM ANALYSIS_RESULTS_ARCHIVE WHERE LOCATION_ID=?"),
                        {locationId});
    if (!q)
        return std::nullopt;
    const bool found = q->next();
    if (readFailed(ctx, title, *q))
        return std::nullopt;
    // COUNT(*) returns one row, so the location is locked when that count is above zero; a missing
    // row counts as unlocked.
    return found && q->real(0) > 0;
}

bool UpdateParameters(AppContext& ctx, const QString& locationName, const QStringList& parameterNames)
{
    const QString title = QStringLiteral("Update Parameters()");
    // A blank name and a name with no location id get the same box.
    const auto refuse = [&ctx] {
        ctx.dialogs.info(QStringLiteral("Select a location from the list."), QStringLiteral("Select A Location"));
        return false;
    };
    if (locationName.trimmed().isEmpty())
        return refuse();
    PointerKeeper pointer;
    // No row may be written with an empty id.
    const QString locationId = GetLocationID(ctx, locationName);
    if (locationId.isEmpty())
        return refuse();
    QStringList parameterIds;
    // Every id is resolved before the connection is used, so a single unknown name ends the update
    // with nothing written. Names that give the same id add only one row.
    for (const QString& name : parameterNames) {
        const QString id = GetParameterID(ctx, name);
        if (id.isEmpty())
            return false;
        if (!parameterIds.contains(id))
            parameterIds << id;
    }

    Database* db = libraryConnection(ctx, title);
    if (!db)
        return false;
    Transaction tx(*db);
    // The delete and the inserts together replace the whole set, so an empty list of names removes
    // every row of the location.
    bool ok =
        tx.isOpen() && db->exec(QStringLiteral("DELETE FROM Location_Parameters WHERE Location_ID=?"), {locationId});
    // The loop stops at the first failed insert, and the commit is skipped after any failure.
    for (int i = 0; ok && i < parameterIds.size(); ++i)
        ok = db->exec(QStringLiteral("INSERT INTO Location_Parameters (Location_ID, Parameter_ID) VALUES (?, ?)"),
                      {locationId, parameterIds[i]});
    if (ok)
        ok = tx.commit();
    // One box covers every failure in the chain, including a transaction that did not open.
    if (!ok)
        ctx.dialogs.info(db->lastError().text, title);
    return ok;
}

LocationManager::LocationManager(MainMenu& menu, AppContext& ctx) : QObject(&menu), m_menu(menu), m_ctx(ctx)
{
    LocationManagerPage* p = menu.locationManagerPage;
    // A user's choice of a location; filling the box chooses none.
    connect(p->LocationMgrLocationID, &QComboBox::activated, this, &LocationManager::LocationMgrLocationID_Click);
    connect(p->AddParameterButton, &QPushButton::clicked, this, &LocationManager::AddParameterButton_Click);
    connect(p->lstParameters, &QListWidget::itemDoubleClicked, this, &LocationManager::AddParameterButton_Click);
    connect(p->RemoveParameterButton, &QPushButton::clicked, this, &LocationManager::RemoveParameterButton_Click);
    connect(p->lstLocationParameters, &QListWidget::itemDoubleClicked, this,
            &LocationManager::RemoveParameterButton_Click);
    connect(p->FilterCriteriaButton2, &QPushButton::clicked, this, &LocationManager::FilterCriteriaButton2_Click);
    connect(p->RemoveFilterButton, &QPushButton::clicked, this, &LocationManager::RemoveFilterButton_Click);
    connect(p->AddParametersButton, &QPushButton::clicked, this, &LocationManager::AddParametersButton_Click);
    connect(p->EditParameterButton, &QPushButton::clicked, this, &LocationManager::EditParameterButton_Click);
}

LocationManagerPage& LocationManager::page() const
{
    return *m_menu.locationManagerPage;
}

bool LocationManager::refusedAsLocked(const QString& failureTitle)
{
    const QString locationId = GetLocationID(m_ctx, page().LocationMgrLocationID->currentText());
    const auto locked = locationLocked(m_ctx, locationId, failureTitle);
    // A failed check counts as a refusal, so no move goes ahead without a successful check; its
    // box has already been shown.
    if (!locked)
        return true;
    if (*locked)
        m_ctx.dialogs.info(QStringLiteral("Location has been used in a Batch. Parameters are locked."), kOperational);
    return *locked;
}

void LocationManager::LocationMgrLocationID_Click()
{
    // The location's parameters are loaded only after the available list has loaded.
    if (m_menu.LoadAvailableParameters())
        m_menu.LoadLocationParameters();
}

void LocationManager::AddParameterButton_Click()
{
    QListWidget* available = page().lstParameters;
    QListWidget* selected = page().lstLocationParameters;
    const QList<QListWidgetItem*> moving = selectedFromTop(available);
    if (moving.isEmpty()) {
        m_ctx.dialogs.info(QStringLiteral("Select a Parameter."), kOperational);
        return;
    }
    if (refusedAsLocked(QStringLiteral("Add Parameters()")))
        return;

    // A name already selected (the available list may hold it after the
    // filter was removed) is not selected twice.
    QStringList names = lineNames(selected);
    QList<QListWidgetItem*> appended;
    for (QListWidgetItem* item : moving) {
        const QString name = lineKey(item, kParameterNameWidth);
        if (!names.contains(name)) {
            names << name;
            appended << item;
        }
    }
    // names is the selected list plus the new names; when the write fails the function returns
    // before either list is touched.
    if (!UpdateParameters(m_ctx, page().LocationMgrLocationID->currentText(), names))
        return;
    // Only names that were not already selected get a new line, made from the item's text cut to
    // the name width and keyed by its name.
    for (QListWidgetItem* item : appended)
        addKeyedLine(selected, item->text().left(kParameterNameWidth), lineKey(item, kParameterNameWidth));
    // Every moved item leaves the available list, including those skipped as already selected. The
    // items are deleted only here, because appended holds pointers to them until the lines above
    // have been built.
    for (QListWidgetItem* item : moving)
        delete available->takeItem(available->row(item));
}

void LocationManager::RemoveParameterButton_Click()
{
    QListWidget* available = page().lstParameters;
    QListWidget* selected = page().lstLocationParameters;
    const QList<QListWidgetItem*> moving = selectedFromTop(selected);
    if (moving.isEmpty()) {
        m_ctx.dialogs.info(QStringLiteral("Select a Parameter."), kOperational);
        return;
    }
    PointerKeeper pointer;
    const QString title = QStringLiteral("Remove Parameters()");
    if (refusedAsLocked(title))
        return;

    // A line to put back into the available list: its shown text and its name key.
    struct Line {
        QString text;
        QString name;
    };
    QList<Line> lines;
    QSet<QString> leaving;
    for (QListWidgetItem* item : moving) {
        // Each leaving name is looked up before anything is written, to rebuild its available line
        // with its type; any failure here leaves the table and both lists unchanged.
        auto q = selectRows(m_ctx, title,
                            QStringLiteral("SELECT Parameter_ID, Parameter_Name, Parameter_Type_ID FROM Parameters "
                                           "WHERE Parameter_Name=?"),
                            {lineKey(item, kParameterNameWidth)});
        if (!q)
            return;
        // No row means either a failed read or a name that no parameter has; both end the removal.
        if (!q->next()) {
            if (readFailed(m_ctx, title, *q))
                return;
            m_ctx.dialogs.info(QStringLiteral("Unable to retrieve Parameter Type."), QStringLiteral("Parameters"));
            return;
        }
        const QString name = q->text(1).trimmed();
        lines.append({parameterListLine(name, q->text(2).trimmed()), name});
        leaving.insert(lineKey(item, kParameterNameWidth));
    }
    // The selected names minus the leaving ones, in list order, are the new full set for the
    // location.
    QStringList remaining;
    for (const QString& name : lineNames(selected))
        if (!leaving.contains(name))
            remaining << name;
    if (!UpdateParameters(m_ctx, page().LocationMgrLocationID->currentText(), remaining))
        return;
    for (const Line& line : lines)
        addKeyedLine(available, line.text, line.name);
    for (QListWidgetItem* item : moving)
        delete selected->takeItem(selected->row(item));
}

void LocationManager::FilterCriteriaButton2_Click()
{
    // The filter is not opened while the available list is empty.
    if (page().lstParameters->count() == 0) {
        m_ctx.dialogs.info(QStringLiteral("No Parameters listed to filter!"),
                           QStringLiteral("No Parameters Displayed"));
        return;
    }
    ParameterIDFilterCriteria filter(m_ctx, m_menu, &m_menu);
    filter.exec();
}

void LocationManager::RemoveFilterButton_Click()
{
    // Removing the filter reloads the parameters through the menu.
    m_menu.LoadParameters();
}

void LocationManager::AddParametersButton_Click()
{
    AddParameter window(m_ctx, m_menu, &m_menu);
    window.exec();
}

void LocationManager::EditParameterButton_Click()
{
    const QString title = QStringLiteral("Edit Parameter");
    const QList<QListWidgetItem*> inAvailable = page().lstParameters->selectedItems();
    const QList<QListWidgetItem*> inSelected = page().lstLocationParameters->selectedItems();
    if (inAvailable.isEmpty() && inSelected.isEmpty()) {
        m_ctx.dialogs.info(QStringLiteral("Select a Parameter from the Available or Selected Parameters list!"), title);
        return;
    }
    // Exactly one item in total must be selected across both lists.
    if ((!inAvailable.isEmpty() && !inSelected.isEmpty()) || inAvailable.size() > 1 || inSelected.size() > 1) {
        m_ctx.dialogs.info(
            QStringLiteral("Select a single Parameter from either the Available or Selected Parameters list!"), title);
        return;
    }
    const QListWidgetItem* item = inAvailable.isEmpty() ? inSelected.first() : inAvailable.first();
    // A name that no parameter has opens the editor empty; a failed look-up
    // has told its failure and ends here.
    const std::optional<QString> parameterId = lookUpParameterID(m_ctx, lineKey(item, kParameterNameWidth));
    if (!parameterId)
        return;
    std::optional<bool> posted;
    {
        // The pointer is held only during the check and is released before any box or the editor
        // shows.
        PointerKeeper pointer;
        posted = parameterHasPostedResults(m_ctx, *parameterId);
    }
    if (!posted)
        return;
    if (*posted) {
        m_ctx.dialogs.info(QStringLiteral("Results already posted for analysis on this parameter.  Parameter may not "
                                          "be modified."),
                           title);
        return;
    }
    ParameterEditor editor(m_ctx, m_menu, &m_menu);
    // The id is set before exec(), so the editor's first show loads this parameter.
    editor.ParameterID->setText(*parameterId);
    editor.exec();
}

} // namespace vestra
