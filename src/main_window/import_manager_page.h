#pragma once

#include <QWidget>

class QLineEdit;

namespace vestra {

// The "Import Manager" page: CSV imports of the library, EDS data, baseline
// data and batch runs.
class ImportManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportManagerPage(QWidget* parent = nullptr);

    QLineEdit* Text20; // heading box: the page's information text
};

} // namespace vestra
