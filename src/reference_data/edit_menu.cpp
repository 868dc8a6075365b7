/*
 * Offers the edit actions for the analysis and event-simulation settings, the EDS response time
 * and a reset to defaults. Each settings window is built on the stack and run modally over this
 * launcher, working on the shared Settings of the context. The response time is asked for in an
 * input box, and the reset writes both memory and the settings store.
 */
#include "reference_data/edit_menu.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "reference_data/analysis_report_settings.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/event_simulation_settings.h"

#include <cmath>

namespace vestra {

void askEDSResponseTime(AppContext& ctx)
{
    const QString answer =
        ctx.dialogs.input(QStringLiteral("Enter minutes EDS is required to respond to VESTRA message:"),
                          QStringLiteral("EDS Response Time"), QString::number(ctx.settings.EDSResponse));
    // An empty answer leaves EDSResponse unchanged, with no message.
    if (answer.trimmed().isEmpty())
        return;
    const auto minutes = toNumber(answer);
    // This refuses non-numbers, fractions and values outside the 16-bit range: "12.5" fails the
    // trunc comparison, "40000" fails toInt16, and "15" is kept as 15.
    if (!minutes || std::trunc(*minutes) != *minutes || !toInt16(*minutes)) {
        ctx.dialogs.info(QStringLiteral("EDS response time must be a whole number of minutes from -32768 to 32767."),
                         QStringLiteral("Invalid Entry"));
        return;
    }
    ctx.settings.EDSResponse = *toInt16(*minutes);
}

bool setDefaultSettings(AppContext& ctx)
{
    Settings& s = ctx.settings;
    // All eight fields are set in memory before any store write, so a refused key leaves memory at
    // the defaults with only the keys before it stored.
    s.ThresholdIncrement = 0.1;
    s.ThresholdMultiplier = 0;
    s.ThresholdMaximum = 1;
    s.AlarmBuffer = 5;
    s.RequiredRatio = 0.1;
    s.EDSResponse = 1000;
    s.EDSStart = 3;
    s.EDSEnd = 0;
    const std::pair<const char*, const char*> keys[] = {
        {"ThresholdIncrement", "0.1"}, {"ThresholdMultiplier", "0"}, {"ThresholdMaximum", "1"}, {"AlarmBuffer", "5"},
        {"RequiredRatio", "0.1"},      {"EDSResponse", "1000"},      {"EDSStart", "3"},         {"EDSEnd", "0"},
    };
    // The loop stops at the first key the store refuses; later keys are not tried.
    for (const auto& [key, value] : keys) {
        if (!ctx.settingsStore.write(QLatin1String(key), QLatin1String(value))) {
            ctx.dialogs.info(QStringLiteral("The default values could not be saved: the settings store cannot be "
                                            "written."),
                             QStringLiteral("Set To Default Value"));
            return false;
        }
    }
    return true;
}

EditMenu::EditMenu(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("EditMenu"));
    setWindowTitle(QStringLiteral("Edit Data"));
    AnalysisVariablesButton =
        makeButton(QStringLiteral("&Analysis Variables"), this, QStringLiteral("AnalysisVariablesButton"));
    EventSimulationVariablesButton = makeButton(QStringLiteral("Event &Simulation Variables"), this,
                                                QStringLiteral("EventSimulationVariablesButton"));
    EDSResponseTimeButton =
        makeButton(QStringLiteral("EDS &Response Time"), this, QStringLiteral("EDSResponseTimeButton"));
    Command1 = makeButton(QStringLiteral("Set To &Default Value"), this, QStringLiteral("Command1"));
    CloseButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CloseButton"));
    layOutLauncher(
        this, {AnalysisVariablesButton, EventSimulationVariablesButton, EDSResponseTimeButton, Command1, CloseButton});
    // Each window is built only when its button is pressed and is destroyed when exec returns.
    connect(AnalysisVariablesButton, &QPushButton::clicked, this, [this] {
        AnalysisReportSettings window(m_ctx.dialogs, m_ctx.settings, this);
        window.exec();
    });
    connect(EventSimulationVariablesButton, &QPushButton::clicked, this, [this] {
        EventSimulationSettings window(m_ctx.dialogs, m_ctx.settings, this);
        window.exec();
    });
    connect(EDSResponseTimeButton, &QPushButton::clicked, this, [this] { askEDSResponseTime(m_ctx); });
    connect(Command1, &QPushButton::clicked, this, &EditMenu::Command1_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void EditMenu::Command1_Click()
{
    // The success note only follows a reset that stored every key; a failure has already shown its
    // own box.
    if (setDefaultSettings(m_ctx))
        m_ctx.dialogs.plain(QStringLiteral("Default value have been successfully applied"));
}

} // namespace vestra
