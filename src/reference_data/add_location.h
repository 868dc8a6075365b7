#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// Adds a location to LOCATIONS: validates the entries, probes the name and the
// id, and inserts the row with the next display order. Shows every refusal and
// failure titled "Add Location"; true when the row was written.
bool addLocation(AppContext& ctx, const QString& locationId, const QString& locationName);

// "Add a Location".
class AddLocation : public QDialog {
    Q_OBJECT
public:
    AddLocation(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* LocationID;
    QLineEdit* LocationName;
    QPushButton* AddLocationButton;
    QPushButton* CloseButton;

    void AddLocationButton_Click();

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
