#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;

// Adds a parameter type to PARAMETER_TYPES: validates the entries, probes the
// id and the description, and inserts the row. Shows every refusal and
// failure; true when the row was written.
bool addParameterType(AppContext& ctx, const QString& typeId, const QString& description, const QString& minimum,
                      const QString& maximum);

// "Parameter Type Editor".
class ParameterTypeEditor : public QDialog {
    Q_OBJECT
public:
    explicit ParameterTypeEditor(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* ParameterTypeID;
    QLineEdit* ParameterTypeName;
    QLineEdit* ParameterTypeMin;
    QLineEdit* ParameterTypeMax;
    QPushButton* AddButton;
    QPushButton* CloseButton;

    void AddButton_Click();

signals:
    // A type was added (the Update Parameter window refills its list).
    void typeAdded();

private:
    AppContext& m_ctx;
};

} // namespace vestra
