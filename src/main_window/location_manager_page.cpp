#include "main_window/location_manager_page.h"

#include "main_window/page_widgets.h"

#include <QGridLayout>

namespace vestra {

LocationManagerPage::LocationManagerPage(QWidget* parent) : QWidget(parent)
{
    Text19 = makeHeadingBox(QStringLiteral("Monitoring Location ID:"), this);
    LocationMgrLocationID = makeCombo(true, this, QStringLiteral("LocationMgrLocationID"));
    lstParameters = makeFixedPitchList(this, QStringLiteral("lstParameters"));
    lstLocationParameters = makeFixedPitchList(this, QStringLiteral("lstLocationParameters"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text19, 0, 0);
    grid->addWidget(LocationMgrLocationID, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Available Parameters"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Location Parameters"), this), 1, 2);
    grid->addWidget(lstParameters, 2, 0);
    grid->addWidget(lstLocationParameters, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
}

} // namespace vestra
