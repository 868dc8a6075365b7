/*
 * Builds the Launch Manager page: the batch tree on the left, read-only batch and run fields and a
 * status line on the right, and the execution commands below the tree. This page has no Tab
 * boundary in the keyboard navigation, so Tab never leaves it; only Ctrl+Tab and Ctrl+Shift+Tab
 * change page.
 */
#include "main_window/launch_manager_page.h"

#include "main_window/page_widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QTreeWidget>

namespace vestra {

LaunchManagerPage::LaunchManagerPage(QWidget* parent) : QWidget(parent)
{
    // One centred line carries both titles, held apart by 65 spaces, across all five grid columns.
    Text1 = makeHeadingBox(QStringLiteral("Batches for Analysis") + QString(65, QLatin1Char(' '))
                               + QStringLiteral("Batch Submittal Information"),
                           this);
    Text1->setAlignment(Qt::AlignCenter);
    TreeView1 = makeBatchTree(this, QStringLiteral("TreeView1"));
    txtBatchID = makeTextBox(this, QStringLiteral("txtBatchID"));
    txtBatchID->setReadOnly(true);
    txtRunID = makeTextBox(this, QStringLiteral("txtRunID"));
    txtRunID->setReadOnly(true);
    ViewLogButton = makeButton(QStringLiteral("&View Log File"), this, QStringLiteral("ViewLogButton"));
    ViewLogButton->setVisible(false);
    SystemStatus = new QLabel(QStringLiteral("System Messages Displayed Here."), this);
    SystemStatus->setObjectName(QStringLiteral("SystemStatus"));
    SystemStatus->setAlignment(Qt::AlignCenter);
    SystemStatus->setWordWrap(true);
    SystemStatus->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
    // E, A and G are bound in the keyboard table; Open Batch and View Log have no entry, so their
    // letters stay with Qt's access keys.
    SubmitButton = makeButton(QStringLiteral("&Execute Batch"), this, QStringLiteral("SubmitButton"));
    OpenBatchButton = makeButton(QStringLiteral("&Open Batch Info"), this, QStringLiteral("OpenBatchButton"));
    AbortBatchButton = makeButton(QStringLiteral("&Abort Processing"), this, QStringLiteral("AbortBatchButton"));
    // Alt+G focuses this box and turns its tick over through a click, a greyed state counting as
    // not ticked.
    BatchLog = new QCheckBox(QStringLiteral("Lo&g Results and Data"), this);
    BatchLog->setObjectName(QStringLiteral("BatchLog"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Text1, 0, 0, 1, 5);
    grid->addWidget(TreeView1, 1, 0, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Batch ID:"), this), 1, 3);
    grid->addWidget(txtBatchID, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Run ID:"), this), 2, 3);
    grid->addWidget(txtRunID, 2, 4);
    grid->addWidget(ViewLogButton, 3, 4);
    grid->addWidget(SystemStatus, 4, 3, 1, 2);
    grid->addWidget(SubmitButton, 5, 0);
    grid->addWidget(OpenBatchButton, 5, 1);
    grid->addWidget(AbortBatchButton, 5, 2);
    grid->addWidget(BatchLog, 6, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(4, 1);
}

} // namespace vestra
