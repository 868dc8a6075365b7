#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vestra {

class Dialogs;
struct Settings;

// The entries of the Analysis Settings window, as typed.
struct AnalysisEntries {
    QString alertWindow;
    QString requiredRatio;
    QString increment;
    QString maximum;
    QString minimum;
    bool netResponse = false;
};

// Checks the entries in their order (refusals titled "Invalid Entry"; a
// fractional alert time window only gets its notice) and, when all pass,
// writes them into the settings. True when the settings were changed.
bool applyAnalysisSettings(Dialogs& dialogs, Settings& settings, const AnalysisEntries& entries);

// "Analysis Settings" with the metrics variables of the performance reports.
class AnalysisReportSettings : public QDialog {
    Q_OBJECT
public:
    AnalysisReportSettings(Dialogs& dialogs, Settings& settings, QWidget* parent = nullptr);

    QLineEdit* txtMinimum;
    QLineEdit* txtIncrement;
    QLineEdit* txtThreshold;
    QLineEdit* txtBuffer;
    QLineEdit* txtRatio;
    QCheckBox* Check1;
    QPushButton* UpdateButton;
    QPushButton* CancelButton;

    void UpdateButton_Click();

private:
    Dialogs& m_dialogs;
    Settings& m_settings;
};

} // namespace vestra
