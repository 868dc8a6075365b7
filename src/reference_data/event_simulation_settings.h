#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

class Dialogs;
struct Settings;

// Checks the start and end of the screening window (days before and after
// the event; an empty entry is allowed; refusals titled "Invalid Entry") and,
// when both pass, writes them into the settings. True when they were changed.
bool applyEventSimulationSettings(Dialogs& dialogs, Settings& settings, const QString& start, const QString& end);

// "Analysis Settings" with the event simulation variables.
class EventSimulationSettings : public QDialog {
    Q_OBJECT
public:
    EventSimulationSettings(Dialogs& dialogs, Settings& settings, QWidget* parent = nullptr);

    QLineEdit* txtAnalysisStart;
    QLineEdit* txtAnalysisEnd;
    QPushButton* UpdateButton;
    QPushButton* CancelButton;

    void UpdateButton_Click();

private:
    Dialogs& m_dialogs;
    Settings& m_settings;
};

} // namespace vestra
