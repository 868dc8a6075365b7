/*
 * Validates and rounds the LO and HI setpoint entries, and refills a combo box with parameter type
 * ids. checkSetpoints parses both boxes and refuses bad input through the dialogs, then rounds
 * each value that is present with roundSetpoint. fillParameterTypeIds reads the ids through
 * forEachRow while keeping the text the box shows.
 */
#include "reference_data/parameter_entry.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/list_rows.h"
#include "platform/mouse_pointer.h"

#include <QComboBox>
#include <cmath>

namespace vestra {

double roundSetpoint(double value)
{
    const double scaled = value * 100.0;
    double rounded = std::round(scaled);
    // 1.005 * 100 gives 100.49999999999999: a typed half still counts as one.
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // The tolerance grows with the value: it is 1e-9 up to a scaled 1 and 1e-3 at a scaled 1e6, so
    // a half that float error pushed just off 0.5 is still caught. copysign rounds away from zero,
    // so a scaled -12.5 gives -13.
    if (std::fabs(fraction - 0.5) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        rounded = std::trunc(scaled) + std::copysign(1.0, scaled);
    return rounded / 100.0;
}

std::optional<Setpoints> checkSetpoints(Dialogs& dialogs, const QString& lo, const QString& hi, const QString& title)
{
    const bool haveLo = !lo.trimmed().isEmpty();
    const bool haveHi = !hi.trimmed().isEmpty();
    if ((haveLo && !isNumeric(lo)) || (haveHi && !isNumeric(hi))) {
        dialogs.info(QStringLiteral("Setpoint values must be numeric."), title);
        return std::nullopt;
    }
    Setpoints s;
    if (haveLo)
        s.lo = toNumber(lo);
    if (haveHi)
        s.hi = toNumber(hi);
    if (s.lo && s.hi && !(*s.hi > *s.lo)) {
        dialogs.info(QStringLiteral("LO setpoint values must be less than the HI setpoint value."), title);
        return std::nullopt;
    }
    // The notice shows for every accepted entry, including two blank boxes.
    dialogs.plain(QStringLiteral("The setpoint values will be rounded to the nearest 2 decimal point"));
    if (s.lo)
        s.lo = roundSetpoint(*s.lo);
    if (s.hi)
        s.hi = roundSetpoint(*s.hi);
    return s;
}

bool fillParameterTypeIds(AppContext& ctx, QComboBox* combo)
{
    const QString title = QStringLiteral("LoadParameterTypeIDs()");
    PointerKeeper pointer;
    const QString text = combo->currentText();
    combo->clear();
    // clear() also empties an editable box's text, so the text is put back while the query runs.
    if (combo->isEditable())
        combo->setEditText(text);
    if (!forEachRow(ctx, title,
                    QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETER_TYPES ORDER BY PARAMETER_TYPE_ID"), {},
                    [&](const ListRow& q) { combo->addItem(q.text(0)); }))
        return false;
    // Filling chooses no line: the box keeps what it showed.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
    return true;
}

} // namespace vestra
