#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// What the Add a Parameter window hands to addParameter.
struct ParameterEntry {
    QString id;
    QString name;
    QString typeId;
    QString setpointLo;
    QString setpointHi;
};

// Adds a parameter to PARAMETERS: validates the entries and the setpoints,
// shows the rounding notice, probes the id and the name, and inserts the row.
// Shows every refusal and failure titled "Add Parameter"; true when the row
// was written.
bool addParameter(AppContext& ctx, const ParameterEntry& entry);

// "Add a Parameter".
class AddParameter : public QDialog {
    Q_OBJECT
public:
    AddParameter(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* ParameterID;
    QLineEdit* ParameterName;
    QComboBox* ParameterTypeID;
    QLineEdit* SetpointLO;
    QLineEdit* SetpointHI;
    QPushButton* AddParameterButton;
    QPushButton* AddParameterTypeButton;
    QPushButton* CloseButton;

    void LoadParameterTypeIDs();
    void AddParameterButton_Click();
    void AddParameterTypeButton_Click();

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
