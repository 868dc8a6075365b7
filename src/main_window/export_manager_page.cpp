/*
 * Builds the Export Manager page: a checkable result tree on the left, a column of export commands
 * beside it, and a progress bar across the bottom. Cancel and the bar start hidden. Besides
 * layout, the constructor fixes a Tab chain that differs from the visual order, so that the
 * analysis export is this page's last stop for the keyboard navigation.
 */
#include "main_window/export_manager_page.h"

#include "main_window/page_widgets.h"

#include <QGridLayout>
#include <QProgressBar>
#include <QTreeWidget>

namespace vestra {

ExportManagerPage::ExportManagerPage(QWidget* parent) : QWidget(parent)
{
    Text21 = makeHeadingBox(QString(), this);
    Text21->setMaximumWidth(12);
    TreeView2 = makeBatchTree(this, QStringLiteral("TreeView2"));
    FilterCriteriaButton1[0] = makeButton(QStringLiteral("Fil&ter Criteria"), this, QStringLiteral("FilterCriteriaButton1_0"));
    FilterCriteriaButton1[1] = makeButton(QStringLiteral("Re&move Filter"), this, QStringLiteral("FilterCriteriaButton1_1"));
    DeleteResultsButton = makeButton(QStringLiteral("De&lete Results"), this, QStringLiteral("DeleteResultsButton"));
    ExportAlarmsButton = makeButton(QStringLiteral("Ex&port Alerts"), this, QStringLiteral("ExportAlarmsButton"));
    ExportQueryButton = makeButton(QStringLiteral("Export Results and &Data"), this, QStringLiteral("ExportQueryButton"));
    ExportAnalysisButton = makeButton(QStringLiteral("&Export Analysis Data"), this, QStringLiteral("ExportAnalysisButton"));
    Command12 = makeButton(QStringLiteral("Export &Setpoint Sensitivity"), this, QStringLiteral("Command12"));
    CancelExportButton = makeButton(QStringLiteral("&Cancel Export"), this, QStringLiteral("CancelExportButton"));
    // Alt+C does nothing while this stays hidden, since a shortcut runs only on a control visible
    // within the page.
    CancelExportButton->setVisible(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    // The exports show and hide these two; their room stays, so that the
    // tree and the buttons keep their places.
    for (QWidget* shownWhileExporting : {static_cast<QWidget*>(CancelExportButton), static_cast<QWidget*>(ProgressBar)})
        keepRoomWhenHidden(shownWhileExporting);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text21, 0, 0);
    grid->addWidget(TreeView2, 1, 0, 8, 1);
    grid->addWidget(FilterCriteriaButton1[0], 1, 1);
    grid->addWidget(FilterCriteriaButton1[1], 2, 1);
    grid->addWidget(ExportAlarmsButton, 3, 1);
    grid->addWidget(ExportQueryButton, 4, 1);
    grid->addWidget(DeleteResultsButton, 5, 1);
    grid->addWidget(CancelExportButton, 6, 1);
    grid->addWidget(ExportAnalysisButton, 7, 1);
    // Command12 sits below Export Analysis on screen but comes before it in the Tab chain built
    // below.
    grid->addWidget(Command12, 8, 1);
    grid->addWidget(ProgressBar, 9, 0, 1, 2);
    // Row 8 takes spare height, so the buttons stay packed under one another while the tree,
    // spanning rows 1 to 8, grows downward.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(0, 1);

    // Tab order: the tree, the commands from the top, and last "&Export
    // Analysis Data", where Tab goes on to the Location Manager.
    const QList<QWidget*> order = {TreeView2,           FilterCriteriaButton1[0], FilterCriteriaButton1[1],
                                   ExportAlarmsButton,  ExportQueryButton,        DeleteResultsButton,
                                   CancelExportButton,  Command12,                ExportAnalysisButton};
    // Each pass links one pair, so the nine controls give eight links; hidden controls such as
    // Cancel are passed over when focus moves.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace vestra
