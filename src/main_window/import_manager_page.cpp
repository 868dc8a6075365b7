#include "main_window/import_manager_page.h"

#include "main_window/page_widgets.h"

#include <QVBoxLayout>

namespace vestra {

ImportManagerPage::ImportManagerPage(QWidget* parent) : QWidget(parent)
{
    Text20 = makeHeadingBox(QString(), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text20);
    layout->addStretch(1);
}

} // namespace vestra
