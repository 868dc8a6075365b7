/*
 * Edits the analysis thresholds, alert window and ratio held in Settings. applyAnalysisSettings
 * parses all five entries and refuses the first invalid one with an Invalid Entry box. It writes
 * the settings only when every check passes, so a refusal leaves them all unchanged. The dialog
 * shows the current values when built and closes with accept only after a successful apply.
 */
#include "reference_data/analysis_report_settings.h"

#include "foundation/settings.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "platform/dialogs.h"
#include "reference_data/dialog_frame.h"

#include <QCheckBox>

namespace vestra {

bool applyAnalysisSettings(Dialogs& dialogs, Settings& settings, const AnalysisEntries& entries)
{
    const QString title = QStringLiteral("Invalid Entry");
    // Returns false so each check can refuse and leave in one statement.
    const auto refuse = [&](const char* text) {
        dialogs.info(QString::fromLatin1(text), title);
        return false;
    };
    const auto buffer = toNumber(entries.alertWindow);
    const auto ratio = toNumber(entries.requiredRatio);
    const auto increment = toNumber(entries.increment);
    const auto maximum = toNumber(entries.maximum);
    const auto minimum = toNumber(entries.minimum);
    // Every entry is parsed before any range check, so a non-numeric entry is reported ahead of
    // any out-of-range one, in the order listed below.
    if (!buffer)
        return refuse("Alert Time Window size must be a numeric value.");
    if (!ratio)
        return refuse("Required ratio must be a numeric value.");
    if (!increment)
        return refuse("Threshold increment must be a numeric value.");
    if (!maximum)
        return refuse("Threshold maximum must be a numeric value.");
    if (!minimum)
        return refuse("Threshold minimum must be a numeric value.");
    if (*buffer < 0)
        return refuse("Alert Time Window size must be greater than or equal to zero.");
    // The alert time window is kept as a 16-bit whole number.
    const auto alarmBuffer = toInt16(*buffer);
    if (!alarmBuffer)
        return refuse("Alert Time Window size must be less than or equal to 32767.");
    // The notice only informs: "12.6" shows it and goes on, and it still appears when a later
    // check then refuses.
    if (entries.alertWindow.contains(QLatin1Char('.')))
        dialogs.plain(QStringLiteral("The alert time window you have entered is not a whole number.  It will be "
                                     "rounded to the nearest whole number"));
    if (*increment <= 0)
        return refuse("Threshold increment must must be greater than zero.");
    if (*maximum <= 0)
        return refuse("Threshold maximum must must be greater than zero.");
    // Zero passes here, unlike the increment and maximum, since only a negative minimum is
    // refused.
    if (*minimum < 0)
        return refuse("Threshold minimum must must be greater than zero.");
    // The ratio must lie in (0, 1]: 1 is kept, while 0 and 1.5 are refused.
    if (*ratio <= 0 || *ratio > 1)
        return refuse("Required ratio must must be greater than 0 and less than or equal to 1.");

    settings.AlarmBuffer = *alarmBuffer;
    settings.RequiredRatio = *ratio;
    settings.ThresholdIncrement = *increment;
    settings.ThresholdMinimum = *minimum;
    settings.ThresholdMaximum = *maximum;
    // The net response box is stored as 1 when checked and 0 otherwise; the constructor reads back
    // only 1 as checked.
    settings.ThresholdMultiplier = entries.netResponse ? 1 : 0;
    return true;
}

AnalysisReportSettings::AnalysisReportSettings(Dialogs& dialogs, Settings& settings, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_settings(settings)
{
    setObjectName(QStringLiteral("AnalysisReportSettings"));
    setWindowTitle(QStringLiteral("Analysis Settings"));
    txtMinimum = entryBox(this, QStringLiteral("txtMinimum"));
    txtIncrement = entryBox(this, QStringLiteral("txtIncrement"));
    txtThreshold = entryBox(this, QStringLiteral("txtThreshold"));
    txtBuffer = entryBox(this, QStringLiteral("txtBuffer"));
    txtRatio = entryBox(this, QStringLiteral("txtRatio"));
    Check1 = new QCheckBox(QStringLiteral("Uncheck= Raw Response"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    UpdateButton = makeButton(QStringLiteral("&Update"), this, QStringLiteral("UpdateButton"));
    CancelButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CancelButton"));
    layOutEntries(this,
                  {{QStringLiteral("Threshold Minimum:"), txtMinimum},
                   {QStringLiteral("Threshold Increment:"), txtIncrement},
                   {QStringLiteral("Threshold Maximum:"), txtThreshold},
                   {QStringLiteral("Alert Time Window Size:"), txtBuffer},
                   {QStringLiteral("Required Ratio:"), txtRatio},
                   {QStringLiteral("Use Net Response:"), Check1}},
                  {UpdateButton, CancelButton});
    addHeading(this, QStringLiteral("Metrics Variables"));
    makeFixedDialog(this);

    txtMinimum->setText(doubleText(settings.ThresholdMinimum));
    txtIncrement->setText(doubleText(settings.ThresholdIncrement));
    txtThreshold->setText(doubleText(settings.ThresholdMaximum));
    // The window is shown as a whole number, as it is stored.
    txtBuffer->setText(QString::number(settings.AlarmBuffer));
    txtRatio->setText(doubleText(settings.RequiredRatio));
    Check1->setChecked(settings.ThresholdMultiplier == 1);

    connect(UpdateButton, &QPushButton::clicked, this, &AnalysisReportSettings::UpdateButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AnalysisReportSettings::UpdateButton_Click()
{
    // A refusal leaves the window open with the entries as typed.
    if (applyAnalysisSettings(m_dialogs, m_settings,
                              {txtBuffer->text(), txtRatio->text(), txtIncrement->text(), txtThreshold->text(),
                               txtMinimum->text(), Check1->isChecked()}))
        accept();
}

} // namespace vestra
