/*
 * Builds the Location Manager page: a location combo at the top, two fixed-pitch lists side by
 * side, the available parameters on the left and the chosen location's on the right, with the ">"
 * and "<" buttons between them and the filter and parameter commands below. Every widget is
 * created with the page as its parent and then placed on one grid; the list loaders fill the combo
 * and the lists.
 */
#include "main_window/location_manager_page.h"

#include "main_window/page_widgets.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace vestra {

LocationManagerPage::LocationManagerPage(QWidget* parent) : QWidget(parent)
{
    Text19 = makeHeadingBox(QStringLiteral("Monitoring Location ID:"), this);
    LocationMgrLocationID = makeCombo(true, this, QStringLiteral("LocationMgrLocationID"));
    // A fixed-pitch font, so that the type ids after the 50-character name column line up under
    // each other.
    lstParameters = makeFixedPitchList(this, QStringLiteral("lstParameters"));
    lstLocationParameters = makeFixedPitchList(this, QStringLiteral("lstLocationParameters"));
    AddParameterButton = makeButton(QStringLiteral(">"), this, QStringLiteral("AddParameterButton"));
    AddParameterButton->setToolTip(QStringLiteral("Select Available Parameter"));
    RemoveParameterButton = makeButton(QStringLiteral("<"), this, QStringLiteral("RemoveParameterButton"));
    RemoveParameterButton->setToolTip(QStringLiteral("Remove Selected Parameter"));
    FilterCriteriaButton2 =
        makeButton(QStringLiteral("Fil&ter Criteria"), this, QStringLiteral("FilterCriteriaButton2"));
    RemoveFilterButton = makeButton(QStringLiteral("Remo&ve Filter"), this, QStringLiteral("RemoveFilterButton"));
    AddParametersButton = makeButton(QStringLiteral("A&dd Parameter"), this, QStringLiteral("AddParametersButton"));
    EditParameterButton = makeButton(QStringLiteral("Edit &Parameter"), this, QStringLiteral("EditParameterButton"));

    // The stretches above and below keep the two arrow buttons centred in height between the
    // lists.
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(AddParameterButton);
    moves->addWidget(RemoveParameterButton);
    moves->addStretch();

    auto* commands = new QHBoxLayout;
    commands->addWidget(FilterCriteriaButton2);
    commands->addWidget(RemoveFilterButton);
    commands->addStretch();
    commands->addWidget(AddParametersButton);
    commands->addWidget(EditParameterButton);

    // Column 0 holds the available list, column 1 the arrow buttons and column 2 the chosen list;
    // columns 0 and 2 share the spare width equally while column 1 keeps its natural width, and
    // row 3, the lists' row, takes the spare height.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Text19, 0, 0);
    grid->addWidget(LocationMgrLocationID, 0, 1, 1, 2);
    // Spans columns 1 and 2, under the location combo.
    grid->addWidget(new QLabel(QStringLiteral("(Add new locations through the menus.)"), this), 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Available Parameters (with Parameter Type)"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Selected Parameters"), this), 2, 2);
    grid->addWidget(lstParameters, 3, 0);
    grid->addLayout(moves, 3, 1);
    grid->addWidget(lstLocationParameters, 3, 2);
    grid->addLayout(commands, 4, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

} // namespace vestra
