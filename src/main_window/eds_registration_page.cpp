#include "main_window/eds_registration_page.h"

#include "main_window/page_widgets.h"

#include <QGridLayout>

namespace vestra {

EDSRegistrationPage::EDSRegistrationPage(QWidget* parent) : QWidget(parent)
{
    Text22 = makeHeadingBox(QStringLiteral("EDS Tool:"), this);
    EDS_ID = makeCombo(false, this, QStringLiteral("EDS_ID"));
    EDS_IDs = makeCombo(true, this, QStringLiteral("EDS_IDs"));
    lstEDSVariables = makeFixedPitchList(this, QStringLiteral("lstEDSVariables"), false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text22, 0, 0);
    grid->addWidget(EDS_ID, 0, 1);
    grid->addWidget(EDS_IDs, 1, 1);
    grid->addWidget(lstEDSVariables, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
}

} // namespace vestra
