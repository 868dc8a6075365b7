#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// Fills the available list with the names of the parameters that match the
// text: a pattern in the database's LIKE syntax, any letter case, when it
// holds "%", else exactly that name. Names of the selected list are left
// out. A failure shows its box titled "LoadParameters()" and leaves the list
// as it was.
void filterAvailableParameters(AppContext& ctx, QListWidget* available, const QListWidget* selected,
                               const QString& text);

// "Filter Criteria": narrows the Location Manager's available list by name.
class ParameterIDFilterCriteria : public QDialog {
    Q_OBJECT
public:
    ParameterIDFilterCriteria(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* txtParameterName;
    QPushButton* OKButton;
    QPushButton* ApplyButton;
    QPushButton* RemoveFilterButton;
    QPushButton* CancelButton;

    void LoadParameters();
    void OKButton_Click();
    void ApplyButton_Click();
    void RemoveFilterButton_Click();

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
