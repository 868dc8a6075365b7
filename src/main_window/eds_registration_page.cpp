/*
 * Builds the EDS Registration page: upper rows edit one tool's directories and file name, and
 * lower rows list that tool's variables under a column heading. The constructor only creates and
 * places widgets, which stay public members for other code to fill and connect. The object names
 * given here are the strings the keyboard navigation looks up with findChild, so renaming one
 * drops its Alt shortcut or Tab wrap.
 */
#include "main_window/eds_registration_page.h"

#include "main_window/list_lines.h"
#include "main_window/page_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace vestra {

EDSRegistrationPage::EDSRegistrationPage(QWidget* parent) : QWidget(parent)
{
    Text22 = makeHeadingBox(QStringLiteral("EDS Tool:"), this);
    EDS_ID = makeCombo(false, this, QStringLiteral("EDS_ID"));
    AppDirectory = makeTextBox(this, QStringLiteral("AppDirectory"));
    AppFilename = makeTextBox(this, QStringLiteral("AppFilename"));
    DataDirectory = makeTextBox(this, QStringLiteral("DataDirectory"));
    // In a Qt caption "&&" shows one ampersand, so the access letter is G, the letter the keyboard
    // table also binds to this name.
    UpdateEDSButton = makeButton(QStringLiteral("Update && Save Chan&ges"), this, QStringLiteral("UpdateEDSButton"));
    AddEDSButton = makeButton(QStringLiteral("Add &New EDS"), this, QStringLiteral("AddEDSButton"));

    EDS_IDs = makeCombo(true, this, QStringLiteral("EDS_IDs"));
    lstEDSVariables = makeFixedPitchList(this, QStringLiteral("lstEDSVariables"), false);
    AddVarsButton = makeButton(QStringLiteral("Add &Variable"), this, QStringLiteral("AddVarsButton"));
    EditVarsButton = makeButton(QStringLiteral("Edit Variable &Properties"), this, QStringLiteral("EditVarsButton"));

    // Alt+S is claimed by the keyboard table's entry for EDS_IDs, which focuses the list and also
    // opens it, ahead of this label's own access key.
    auto* edsLabel = new QLabel(QStringLiteral("ED&S:"), this);
    edsLabel->setBuddy(EDS_IDs);
    // The stops 0, W, W+V and W+2V (W the name width, V the value width) are where edsVariableLine
    // starts its name, default, accepted and description columns.
    auto* columns = makeColumnHeading(QStringLiteral("EDS Variables                   Default Value              Accepted Values                               Description"),
                                      {0, kEdsVariableNameWidth, kEdsVariableNameWidth + kEdsVariableValueWidth,
                                       kEdsVariableNameWidth + 2 * kEdsVariableValueWidth},
                                      lstEDSVariables, this);
    auto* heading = new QLabel(QStringLiteral("EDS Configuration Variables"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text22, 0, 0);
    grid->addWidget(EDS_ID, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("App Directory:"), this), 1, 0);
    grid->addWidget(AppDirectory, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("App Filename:"), this), 2, 0);
    grid->addWidget(AppFilename, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data Directory:"), this), 3, 0);
    grid->addWidget(DataDirectory, 3, 1, 1, 2);
    auto* upperButtons = new QHBoxLayout;
    upperButtons->addWidget(UpdateEDSButton);
    upperButtons->addWidget(AddEDSButton);
    upperButtons->addStretch(1);
    grid->addLayout(upperButtons, 4, 1, 1, 2);

    grid->addWidget(heading, 5, 0, 1, 3);
    grid->addWidget(edsLabel, 6, 0);
    grid->addWidget(EDS_IDs, 6, 1);
    grid->addWidget(columns, 7, 0, 1, 3);
    grid->addWidget(lstEDSVariables, 8, 0, 1, 3);
    auto* lowerButtons = new QHBoxLayout;
    lowerButtons->addWidget(AddVarsButton);
    lowerButtons->addWidget(EditVarsButton);
    lowerButtons->addStretch(1);
    grid->addLayout(lowerButtons, 9, 0, 1, 3);
    // Column 2 takes spare width, widening the boxes that span columns 1 and 2; row 8, the
    // variable list, takes spare height.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(8, 1);
}

} // namespace vestra
