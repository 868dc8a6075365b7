#include "main_window/eds_configuration_page.h"

#include "main_window/page_widgets.h"

#include <QGridLayout>

namespace vestra {

EDSConfigurationPage::EDSConfigurationPage(QWidget* parent) : QWidget(parent)
{
    Text23 = makeHeadingBox(QString(), this);
    Text23->setMaximumWidth(12);
    EDS_Tool = makeCombo(true, this, QStringLiteral("EDS_Tool"));
    EDSCfgConfigurationID = makeCombo(true, this, QStringLiteral("EDSCfgConfigurationID"));
    EDSVariables = makeFixedPitchList(this, QStringLiteral("EDSVariables"), false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text23, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("EDS Tool:"), this), 0, 1);
    grid->addWidget(EDS_Tool, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Configuration ID:"), this), 1, 1);
    grid->addWidget(EDSCfgConfigurationID, 1, 2);
    grid->addWidget(EDSVariables, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
}

} // namespace vestra
