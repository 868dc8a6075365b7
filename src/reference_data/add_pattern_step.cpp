/*
 * Adds the time steps of one event profile to PATTERNS. nextPatternStep proposes the step after
 * the profile's highest, and addPatternStep checks and inserts one step. The dialog chains them:
 * it proposes a step when opened, and after each successful add it proposes the step after the one
 * just added and clears the percentage. Closing reports the profile as added only when at least
 * one step was written.
 */
#include "reference_data/add_pattern_step.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "platform/dialect.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"

#include <cmath>

namespace vestra {

namespace {

const QString kTitle = QStringLiteral("Add Event Profile Timestep");

// The step as a whole number; empty when it is not one.
std::optional<qint64> wholeStep(const QString& step)
{
    const auto value = toNumber(step);
    // A step must parse as a number with no fraction and at most 1e15 in size, which keeps the
    // cast to qint64 exact: "2.5" is refused, "7" gives 7.
    if (!value || std::trunc(*value) != *value || std::fabs(*value) > 1e15)
        return std::nullopt;
    return qint64(*value);
}

// The proposal after a step; empty (after the box) beyond the 16-bit range.
std::optional<qint16> stepAfter(AppContext& ctx, double step)
{
    // A step of 32766 proposes 32767; 32767 has no 16-bit successor, so the box is shown and the
    // result is empty.
    const auto next = toInt16(step + 1);
    if (!next)
        ctx.dialogs.info(kOverflowText, kTitle);
    return next;
}

} // namespace

std::optional<qint16> nextPatternStep(AppContext& ctx, const QString& patternId)
{
    // STEPS is converted to a number inside MAX, so steps 9 and 10 give 10 rather than the text
    // maximum.
    auto q = selectRows(ctx, kTitle,
                        QStringLiteral("SELECT MAX(%1) AS MAX_STEP FROM PATTERNS WHERE PATTERN_ID = ?")
                            .arg(toNumberSql(QStringLiteral("STEPS"))),
                        {patternId});
    if (!q)
        return std::nullopt;
    const bool found = q->next();
    if (readFailed(ctx, kTitle, *q))
        return std::nullopt;
    // A profile with no steps yet yields no row or a null maximum, and starts at 1.
    if (!found || q->isNull(0))
        return qint16(1);
    return stepAfter(ctx, q->real(0));
}

bool addPatternStep(AppContext& ctx, const QString& patternId, const QString& step, const QString& percentPeak)
{
    if (step.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Step is required."), kTitle);
        return false;
    }
    const auto whole = wholeStep(step);
    // "3.0" is a whole number but is still refused for its decimal point.
    if (!whole || step.contains(QLatin1Char('.'))) {
        ctx.dialogs.info(QStringLiteral("Step must be a integer value."), kTitle);
        return false;
    }
    if (percentPeak.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Percent Peak Concentration is required."), kTitle);
        return false;
    }
    if (percentPeak.contains(QLatin1Char(',')) || !isNumeric(percentPeak)) {
        ctx.dialogs.info(QStringLiteral("Percent Peak Concentration must be a numeric value."), kTitle);
        return false;
    }
    if (step.contains(QLatin1Char(','))) {
        ctx.dialogs.info(QStringLiteral("Step must be a numeric value."), kTitle);
        return false;
    }

    PointerKeeper pointer;
    // Steps are numbers: "03" is step 3, whatever text a stored step has.
    if (!keyIsFree(ctx, kTitle,
                   QStringLiteral("SELECT PATTERN_ID, STEPS, PERCENT_PEAK_CONCENTRATION FROM PATTERNS "
                                  "WHERE upper(PATTERN_ID) = ? AND %1 = ?")
                       .arg(toNumberSql(QStringLiteral("STEPS"))),
                   {patternId.toUpper(), *whole}, QStringLiteral("Event Profile Already Exists!")))
        return false;
    // The step is written as typed, so "03" is stored as that text while the probe above compared
    // it as 3.
    return writeRow(ctx, kTitle,
                    QStringLiteral("INSERT INTO PATTERNS (PATTERN_ID, STEPS, PERCENT_PEAK_CONCENTRATION) "
                                   "VALUES (?, ?, ?)"),
                    {patternId, step, percentPeak});
}

AddPatternStep::AddPatternStep(AppContext& ctx, const QString& patternId, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_patternId(patternId)
{
    setObjectName(QStringLiteral("AddPatternStep"));
    setWindowTitle(QStringLiteral("Add an Event Time Step"));
    PatternStep = entryBox(this, QStringLiteral("PatternStep"), 10);
    PctPeakConcentration = entryBox(this, QStringLiteral("PctPeakConcentration"), 20);
    AddButton = makeButton(QStringLiteral("&Add Timestep"), this, QStringLiteral("AddButton"));
    CloseButton = makeButton(QStringLiteral("&Done"), this, QStringLiteral("CloseButton"));
    layOutEntries(
        this, {{QStringLiteral("Step:"), PatternStep}, {QStringLiteral("% Peak Concentration:"), PctPeakConcentration}},
        {AddButton, CloseButton});
    connect(AddButton, &QPushButton::clicked, this, &AddPatternStep::AddButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &AddPatternStep::CloseButton_Click);

    PointerKeeper pointer;
    // When no step can be proposed the box stays empty and the user types one.
    if (const auto next = nextPatternStep(m_ctx, m_patternId))
        PatternStep->setText(QString::number(*next));
}

void AddPatternStep::AddButton_Click()
{
    const QString step = PatternStep->text();
    if (!addPatternStep(m_ctx, m_patternId, step, PctPeakConcentration->text()))
        return;
    m_ctx.dialogs.info(QStringLiteral("Event Step Added."), kTitle);
    m_stepAdded = true;
    // toNumber cannot fail here, since addPatternStep succeeded only after wholeStep parsed the
    // same text; step "4" proposes 5.
    const auto next = stepAfter(m_ctx, *toNumber(step));
    // On overflow the step still counts as added, but both entries are left as they were.
    if (!next)
        return;
    PatternStep->setText(QString::number(*next));
    PctPeakConcentration->clear();
    PctPeakConcentration->setFocus();
}

void AddPatternStep::CloseButton_Click()
{
    if (m_stepAdded)
        m_ctx.dialogs.info(QStringLiteral("Event profile added."), QStringLiteral("Event Profile"));
    // Accepts even when nothing was added; stepAdded tells the opener whether any row was written.
    accept();
}

} // namespace vestra
