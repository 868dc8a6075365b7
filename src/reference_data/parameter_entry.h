#pragma once

#include <QString>
#include <optional>

class QComboBox;

namespace vestra {

struct AppContext;
class Dialogs;

// The setpoints of a parameter, rounded to two decimal places; nothing for a
// blank box.
struct Setpoints {
    std::optional<double> lo;
    std::optional<double> hi;
};

// Checks the LO and HI boxes (each blank or a number, LO below HI when both
// are given; refusals titled `title`), then shows the rounding notice. Empty
// after a refusal.
std::optional<Setpoints> checkSetpoints(Dialogs& dialogs, const QString& lo, const QString& hi, const QString& title);

// Rounds to two decimal places, halves away from zero, as the setpoint
// columns keep them.
double roundSetpoint(double value);

// Refills a combo box's list with every parameter type id, in id order. A
// failure shows its box titled "LoadParameterTypeIDs()" and gives false.
bool fillParameterTypeIds(AppContext& ctx, QComboBox* combo);

} // namespace vestra
