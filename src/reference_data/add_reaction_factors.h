#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// Adds one row of CONTAMINANTS: the contaminant's reaction factor for one
// parameter type. Checks the entries, the factor's form and its parentheses,
// probes the pair without regard to case, and inserts it. Shows every refusal
// and failure; true when the row was written.
bool addReactionFactor(AppContext& ctx, const QString& contaminantId, const QString& parameterTypeId,
                       const QString& reactionFactor);

// "Add Parameter Types and Reaction Factors".
class AddReactionFactors : public QDialog {
    Q_OBJECT
public:
    AddReactionFactors(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* ContaminantID;
    QComboBox* cboParameterType;
    QLineEdit* ReactionFactor;
    QPushButton* AddReactionFactorButton;
    QPushButton* CloseButton;

    void LoadParameterTypes();
    void AddReactionFactorButton_Click();

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
