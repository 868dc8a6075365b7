/*
 * Builds the EDS Configuration page: a narrow, empty heading box, tool and configuration combos
 * with their captions, a button to add a configuration, a fixed-pitch variable list under a column
 * heading, and an edit button, all in one grid. The constructor only creates and places these
 * widgets and connects no signals.
 */
#include "main_window/eds_configuration_page.h"

#include "main_window/list_lines.h"
#include "main_window/page_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace vestra {

EDSConfigurationPage::EDSConfigurationPage(QWidget* parent) : QWidget(parent)
{
    Text23 = makeHeadingBox(QString(), this);
    // The box has no text, so a width of 12 keeps it a sliver in column 0.
    Text23->setMaximumWidth(12);
    EDS_Tool = makeCombo(true, this, QStringLiteral("EDS_Tool"));
    EDSCfgConfigurationID = makeCombo(true, this, QStringLiteral("EDSCfgConfigurationID"));
    AddConfigurationButton =
        makeButton(QStringLiteral("&Add New Configuration"), this, QStringLiteral("AddConfigurationButton"));
    EDSVariables = makeFixedPitchList(this, QStringLiteral("EDSVariables"), false);
    EditVariableButton = makeButton(QStringLiteral("Edit &Variable Value"), this, QStringLiteral("EditVariableButton"));

    auto* toolLabel = new QLabel(QStringLiteral("E&DS:"), this);
    toolLabel->setBuddy(EDS_Tool);
    auto* configurationLabel = new QLabel(QStringLiteral("Confi&guration ID:"), this);
    configurationLabel->setBuddy(EDSCfgConfigurationID);
    auto* columns = makeColumnHeading(QStringLiteral("                                         Variable Name                                                                Value for Selected Configuration"),
                                      {0, kConfigurationNameWidth}, EDSVariables, this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text23, 0, 0);
    grid->addWidget(toolLabel, 0, 1);
    grid->addWidget(EDS_Tool, 0, 2);
    grid->addWidget(configurationLabel, 1, 1);
    grid->addWidget(EDSCfgConfigurationID, 1, 2);
    grid->addWidget(AddConfigurationButton, 1, 3, Qt::AlignLeft);
    grid->addWidget(columns, 2, 0, 1, 5);
    grid->addWidget(EDSVariables, 3, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(EditVariableButton);
    // The stretch keeps the edit button at the left.
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 5);
    // The empty column 4 takes the spare width, so the combos and the add button keep their
    // natural sizes. Row 3 gives all spare height to the variable list.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);
}

} // namespace vestra
