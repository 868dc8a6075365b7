#include "main_window/export_manager_page.h"

#include "main_window/page_widgets.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace vestra {

ExportManagerPage::ExportManagerPage(QWidget* parent) : QWidget(parent)
{
    Text21 = makeHeadingBox(QString(), this);
    Text21->setMaximumWidth(12);
    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text21);
    layout->addWidget(TreeView2, 1);
}

} // namespace vestra
