#pragma once

#include <QDialog>

class QPdfDocument;
class QPdfView;

namespace vestra {

// The user guide window: shows the guide PDF under the program folder,
// writing it there first when it is missing or from an older program.
class PDFViewer : public QDialog {
    Q_OBJECT
public:
    explicit PDFViewer(const QString& programFolder, QWidget* parent = nullptr);

    QPdfView* WebBrowser1; // the guide's pages
    QPdfDocument* document;
};

} // namespace vestra
