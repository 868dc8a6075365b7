/*
 * A resizable top-level window that shows the user guide PDF as one scrolling column of pages
 * fitted to the window width. The guide file is made sure of before it is loaded.
 */
#include "foundation/pdf_viewer.h"

#include "foundation/user_guide.h"
#include "foundation/utilities.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace vestra {

// The flags give the window its own minimise, maximise and close buttons.
PDFViewer::PDFViewer(const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PDFViewer"));
    setWindowTitle(QStringLiteral("VESTRA-WB 4.0 User Guide"));
    setSizeGripEnabled(true);

    document = new QPdfDocument(this);
    WebBrowser1 = new QPdfView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setPageMode(QPdfView::PageMode::MultiPage);
    WebBrowser1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    WebBrowser1->setDocument(document);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    resize(900, 700);
    CenterForm(*this);

    // A guide that cannot be written or read leaves the view empty; nothing is reported.
    const QString path = userGuidePath(programFolder);
    // Writing comes before loading, so a guide written just now is the one shown.
    ensureUserGuide(path);
    document->load(path);
}

} // namespace vestra
