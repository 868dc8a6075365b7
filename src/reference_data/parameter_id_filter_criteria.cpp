/*
 * Narrows the Location Manager page's available parameter list by a typed name or a LIKE pattern,
 * leaving out names already in the location's list. The dialog reads its text box and hands both
 * lists of the page held by MainMenu to filterAvailableParameters. Apply and OK run that only for
 * non-blank text, and Remove Filter hands the reload to MainMenu.
 */
#include "reference_data/parameter_id_filter_criteria.h"

#include "foundation/app_context.h"
#include "main_window/list_lines.h"
#include "main_window/list_rows.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"

#include <QLabel>
#include <QListWidget>
#include <QSet>

namespace vestra {

void filterAvailableParameters(AppContext& ctx, QListWidget* available, const QListWidget* selected,
                               const QString& text)
{
    const QString title = QStringLiteral("LoadParameters()");
    PointerKeeper pointer;
    const bool pattern = text.contains(QLatin1Char('%'));
    const QString sql = pattern ? QStringLiteral("SELECT Parameter_Name FROM Parameters "
                                                 "WHERE upper(Parameter_Name) LIKE ? Order By Parameter_Name")
                                : QStringLiteral("SELECT Parameter_Name FROM Parameters "
                                                 "WHERE Parameter_Name=? Order By Parameter_Name");
    // A pattern is upper-cased to match upper(Parameter_Name), so "%h2o%" finds "H2O Total"; an
    // exact name keeps its case. No value here means the query failed, and the list is returned
    // untouched; an empty row set still clears it.
    const auto rows = readListRows(ctx, title, sql, {pattern ? text.toUpper() : text});
    if (!rows)
        return;
    available->clear();
    for (const ListRow& row : *rows) {
        const QString name = row.text(0).trimmed();
        addKeyedLine(available, name, name);
    }
    // The selected keys go into a set once, so each available line is checked without scanning the
    // selected list again.
    QSet<QString> chosen;
    for (int i = 0; i < selected->count(); ++i)
        chosen.insert(lineKey(selected->item(i), kParameterNameWidth));
    // Walking backwards keeps the indices of lines not yet visited valid after takeItem. The taken
    // item is deleted because the list no longer owns it.
    for (int i = available->count() - 1; i >= 0; --i)
        if (chosen.contains(lineKey(available->item(i), kParameterNameWidth)))
            delete available->takeItem(i);
}

ParameterIDFilterCriteria::ParameterIDFilterCriteria(AppContext& ctx, MainMenu& menu, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("ParameterIDFilterCriteria"));
    setWindowTitle(QStringLiteral("Filter Criteria"));
    txtParameterName = entryBox(this, QStringLiteral("txtParameterName"));
    OKButton = makeButton(QStringLiteral("&OK"), this, QStringLiteral("OKButton"));
    ApplyButton = makeButton(QStringLiteral("&Apply"), this, QStringLiteral("ApplyButton"));
    RemoveFilterButton = makeButton(QStringLiteral("&Remove Filter"), this, QStringLiteral("RemoveFilterButton"));
    CancelButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CancelButton"));
    layOutEntries(
        this, {{QStringLiteral("Parameter Name:"), txtParameterName}},
        {OKButton, ApplyButton, RemoveFilterButton, CancelButton},
        {new QLabel(QStringLiteral("Wildcard = %"), this),
         noteLabel(QStringLiteral("(To find all parameters with H2O in the name, you would enter %H2O%)"), this)});
    makeFixedDialog(this);
    connect(OKButton, &QPushButton::clicked, this, &ParameterIDFilterCriteria::OKButton_Click);
    connect(ApplyButton, &QPushButton::clicked, this, &ParameterIDFilterCriteria::ApplyButton_Click);
    connect(RemoveFilterButton, &QPushButton::clicked, this, &ParameterIDFilterCriteria::RemoveFilterButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ParameterIDFilterCriteria::LoadParameters()
{
    // The menu's Location Manager page must exist here, and its two lists are changed in place.
    const LocationManagerPage* page = m_menu.locationManagerPage;
    filterAvailableParameters(m_ctx, page->lstParameters, page->lstLocationParameters, txtParameterName->text());
}

void ParameterIDFilterCriteria::ApplyButton_Click()
{
    if (!txtParameterName->text().trimmed().isEmpty())
        LoadParameters();
}

void ParameterIDFilterCriteria::OKButton_Click()
{
    // OK applies first, so with blank text it only closes.
    ApplyButton_Click();
    accept();
}

void ParameterIDFilterCriteria::RemoveFilterButton_Click()
{
    m_menu.LoadParameters();
}

} // namespace vestra
