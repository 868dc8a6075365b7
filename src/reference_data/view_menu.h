/*
 * Declares the View Data launcher dialog: public button pointers for its list windows and a
 * private template that opens each window modally with the stored context.
 */
#pragma once

#include <QDialog>

class QPushButton;

namespace vestra {

struct AppContext;

// "View Data": opens the library's read-only lists.
class ViewMenu : public QDialog {
    Q_OBJECT
public:
    explicit ViewMenu(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* BaselineDataButton;
    QPushButton* ContaminantButton;
    QPushButton* EventProfilesButton;
    QPushButton* ParametersButton;
    QPushButton* ParameterTypesButton;
    QPushButton* CloseButton;

private:
    template <typename Window> void openList();

    AppContext& m_ctx;
};

} // namespace vestra
