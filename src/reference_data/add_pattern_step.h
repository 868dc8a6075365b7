#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;

// The step to propose for a profile: one after its highest step, 1 for a new
// profile. Empty after the error box titled "Add Event Profile Timestep"
// (also when the next step leaves the 16-bit range).
std::optional<qint16> nextPatternStep(AppContext& ctx, const QString& patternId);

// Adds one step of a profile to PATTERNS after the checks; steps compare as
// whole numbers, so a profile holds each step once however it was typed.
// Shows every refusal and failure titled "Add Event Profile Timestep"; true
// when the row was written.
bool addPatternStep(AppContext& ctx, const QString& patternId, const QString& step, const QString& percentPeak);

// "Add an Event Time Step": adds the steps of the profile its opener names.
class AddPatternStep : public QDialog {
    Q_OBJECT
public:
    AddPatternStep(AppContext& ctx, const QString& patternId, QWidget* parent = nullptr);

    QLineEdit* PatternStep;
    QLineEdit* PctPeakConcentration;
    QPushButton* AddButton;
    QPushButton* CloseButton;

    void AddButton_Click();
    void CloseButton_Click();

    bool stepAdded() const { return m_stepAdded; }

private:
    AppContext& m_ctx;
    QString m_patternId;
    bool m_stepAdded = false;
};

} // namespace vestra
