#pragma once

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// Whether the parameter has samples posted for a batch that has archived
// results (at the batch's location, within its start and end). Empty after
// the error box titled "Edit Parameter".
std::optional<bool> parameterHasPostedResults(AppContext& ctx, const QString& parameterId);

// Writes the type and the setpoints of a stored parameter after the checks
// and the rounding notice. Shows every refusal and failure titled "Update
// Parameter"; true when the row was written.
bool updateParameter(AppContext& ctx, const QString& parameterId, const QString& typeId, const QString& setpointLo,
                     const QString& setpointHi);

// "Update Parameter": changes the type and the setpoints of the parameter
// whose id the opener put into ParameterID.
class ParameterEditor : public QDialog {
    Q_OBJECT
public:
    ParameterEditor(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* ParameterID;
    QComboBox* ParameterTypeID;
    QLineEdit* SetpointLO;
    QLineEdit* SetpointHI;
    QPushButton* UpdateParameterButton;
    QPushButton* AddParameterTypeButton;
    QPushButton* CloseButton;

    void LoadParameter();
    // False after the box of a failed read.
    bool LoadParameterTypeIDs();
    void UpdateParameterButton_Click();
    void AddParameterTypeButton_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the window does whenever it becomes the active one again.
    void activated();

    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
