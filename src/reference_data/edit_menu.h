#pragma once

#include <QDialog>

class QPushButton;

namespace vestra {

struct AppContext;

// Asks for the minutes an EDS tool has to answer a message and keeps a whole
// number in the 16-bit range in EDSResponse; an empty answer changes nothing,
// any other refused with a box titled "Invalid Entry".
void askEDSResponseTime(AppContext& ctx);

// Sets the eight analysis and simulation settings to their defaults, in memory
// and in the store at once. False (after a box) when the store refused a key.
bool setDefaultSettings(AppContext& ctx);

// "Edit Data": the settings windows, the EDS response time and the reset.
class EditMenu : public QDialog {
    Q_OBJECT
public:
    explicit EditMenu(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* AnalysisVariablesButton;
    QPushButton* EventSimulationVariablesButton;
    QPushButton* EDSResponseTimeButton;
    QPushButton* Command1;
    QPushButton* CloseButton;

    void Command1_Click();

private:
    AppContext& m_ctx;
};

} // namespace vestra
