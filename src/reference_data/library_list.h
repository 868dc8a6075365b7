#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableView;

namespace vestra {

struct AppContext;
class LibraryRows;

// One read-only list of the library: a heading line naming the columns, the
// grid of the query's rows, and "&Close". The query runs once, when the
// window is built, through the program's statement layer, so that a failure
// shows the layer's text; the window writes nothing.
class LibraryList : public QDialog {
    Q_OBJECT
public:
    struct Layout {
        QString objectName;
        QString caption;
        QStringList heading;
        QString query;
        QList<int> widths; // least widths of the data columns, in characters; 0: the grid's default
        QList<int> dateTimeColumns; // shown in the 'mm/dd/yyyy hh:mi am' form
    };

    LibraryList(AppContext& ctx, const Layout& layout, QWidget* parent = nullptr);

    QLabel* Label20;
    QTableView* fpSpread;
    QPushButton* CloseButton;

    void InitializeSpread();

private:
    void fitColumns();

    AppContext& m_ctx;
    Layout m_layout;
    LibraryRows* m_model;
};

// "Event Profile Library".
class PatternLibrary : public LibraryList {
    Q_OBJECT
public:
    explicit PatternLibrary(AppContext& ctx, QWidget* parent = nullptr);
};

// "Parameter Types".
class ParameterTypes : public LibraryList {
    Q_OBJECT
public:
    explicit ParameterTypes(AppContext& ctx, QWidget* parent = nullptr);
};

// "Parameters".
class Parameters : public LibraryList {
    Q_OBJECT
public:
    explicit Parameters(AppContext& ctx, QWidget* parent = nullptr);
};

// "Imported Data": per parameter of BASELINE_DATA, its first and last time step.
class BaselineData : public LibraryList {
    Q_OBJECT
public:
    explicit BaselineData(AppContext& ctx, QWidget* parent = nullptr);
};

// "Contaminant Library".
class ContaminantLibrary : public LibraryList {
    Q_OBJECT
public:
    explicit ContaminantLibrary(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace vestra
