/*
 * Edits the EDS screening window: how many days before and after the event the analysis covers.
 * applyEventSimulationSettings does the checking and writing. The dialog fills its two boxes from
 * the settings when built and calls that function on Update. It accepts only when the entries were
 * stored, so a refusal leaves the dialog open.
 */
#include "reference_data/event_simulation_settings.h"

#include "foundation/settings.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "platform/dialogs.h"
#include "reference_data/dialog_frame.h"

namespace vestra {

// The checks run in order (start numeric, end numeric, start sign, end sign) and stop at the first
// refusal, so nothing is written unless both entries pass. Zero passes, because only values below
// zero are refused. Example: start "5" with an empty end stores EDSStart 5 and clears EDSEnd. A
// start of "-1" shows one message and leaves both settings unchanged.
bool applyEventSimulationSettings(Dialogs& dialogs, Settings& settings, const QString& start, const QString& end)
{
    const QString title = QStringLiteral("Invalid Entry");
    const bool haveStart = !start.trimmed().isEmpty();
    const bool haveEnd = !end.trimmed().isEmpty();
    // A blank entry is judged by haveStart or haveEnd, not by what toNumber returns for it.
    const auto startDays = toNumber(start);
    const auto endDays = toNumber(end);
    if (haveStart && !startDays) {
        dialogs.info(QStringLiteral("Analysis Start must be a numeric value."), title);
        return false;
    }
    if (haveEnd && !endDays) {
        dialogs.info(QStringLiteral("Analysis End must be a numeric value."), title);
        return false;
    }
    if (haveStart && *startDays < 0) {
        dialogs.info(QStringLiteral("Analysis Start must greater than zero."), title);
        return false;
    }
    if (haveEnd && *endDays < 0) {
        dialogs.info(QStringLiteral("Analysis End must greater than zero."), title);
        return false;
    }
    // A blank entry clears its setting instead of keeping the old value.
    settings.EDSStart = haveStart ? startDays : std::nullopt;
    settings.EDSEnd = haveEnd ? endDays : std::nullopt;
    return true;
}

EventSimulationSettings::EventSimulationSettings(Dialogs& dialogs, Settings& settings, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_settings(settings)
{
    setObjectName(QStringLiteral("EventSimulationSettings"));
    setWindowTitle(QStringLiteral("Analysis Settings"));
    txtAnalysisStart = entryBox(this, QStringLiteral("txtAnalysisStart"));
    txtAnalysisEnd = entryBox(this, QStringLiteral("txtAnalysisEnd"));
    UpdateButton = makeButton(QStringLiteral("&Update"), this, QStringLiteral("UpdateButton"));
    CancelButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CancelButton"));
    layOutEntries(this,
                  {{QStringLiteral("Start EDS Analysis:"), txtAnalysisStart},
                   {QStringLiteral("(days prior to event)"), nullptr},
                   {QStringLiteral("End EDS Analysis:"), txtAnalysisEnd},
                   {QStringLiteral("(days after the event)"), nullptr}},
                  {UpdateButton, CancelButton});
    addHeading(this, QStringLiteral("Event Simulation Variables"));
    makeFixedDialog(this);

    // An unset value shows as an empty box; a set one is shown in doubleText's form.
    txtAnalysisStart->setText(settings.EDSStart ? doubleText(*settings.EDSStart) : QString());
    txtAnalysisEnd->setText(settings.EDSEnd ? doubleText(*settings.EDSEnd) : QString());

    connect(UpdateButton, &QPushButton::clicked, this, &EventSimulationSettings::UpdateButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void EventSimulationSettings::UpdateButton_Click()
{
    // On a refusal the message has already been shown and the dialog stays open.
    if (applyEventSimulationSettings(m_dialogs, m_settings, txtAnalysisStart->text(), txtAnalysisEnd->text()))
        accept();
}

} // namespace vestra
