/*
 * Keeps the one status label and its red-text hold. ShowSystemMessage paints the label and records
 * the held text and a running count of red texts in the context. ShowRunFailureBox compares that
 * count with the count taken at the step. StatusHoldsFailureBoxSince compares it with the count
 * the box recorded. The label may be absent, and the context's hold state is kept either way.
 */
#include "batch_execution/status_line.h"

#include "foundation/app_context.h"

#include <QLabel>

namespace vestra {

namespace {

// The status line holds one line: a text of several (a server's message with
// its detail and context) shows its first there, the batch log keeps it whole.
QString firstLine(const QString& text)
{
    // Section 0 is the text up to the first newline, or the whole text when there is none; a CRLF
    // text leaves a carriage return, chopped next.
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

void ShowSystemMessage(AppContext& ctx, const QString& text, const QString& kind)
{
    QLabel* label = ctx.systemStatus;
    if (kind.compare(QLatin1String("CLEAR"), Qt::CaseInsensitive) == 0) {
        if (label)
            label->clear();
        ctx.statusHold = false;
        ctx.statusHeldText.clear();
    } else if (kind.compare(QLatin1String("BAD"), Qt::CaseInsensitive) == 0) {
        if (label) {
            label->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
            label->setText(firstLine(text));
        }
        ctx.statusHold = true;
        ctx.statusHeldText = text;
        ++ctx.statusBadTexts;
    } else if (!ctx.statusHold) {
        if (label) {
            label->setStyleSheet(QStringLiteral("color: #00FF00; font-weight: bold;"));
            label->setText(firstLine(text));
        }
    }
}

void ShowRunFailureBox(AppContext& ctx, const QString& boxText, const QString& title, const QString& statusText,
                       Icon icon)
{
    // Equal counts mean no red text since the step began, so the box's text takes the line;
    // otherwise the step's own cause stays shown.
    if (ctx.batchExecuting && ctx.statusBadTexts == ctx.statusBadTextsAtStep) {
        ShowSystemMessage(ctx, statusText.isEmpty() ? boxText : statusText, QStringLiteral("BAD"));
        ctx.statusBadTextOfBox = ctx.statusBadTexts;
    }
    ctx.dialogs.message(boxText, Buttons::Ok, icon, title);
}

bool StatusHoldsFailureBoxSince(const AppContext& ctx, quint64 badTexts)
{
    // True only when the box's red text is also the latest: with badTexts 3, a box at 4 and count
    // 4 gives true, and a later red text at 5 gives false.
    return ctx.statusHold && ctx.statusBadTextOfBox > badTexts && ctx.statusBadTextOfBox == ctx.statusBadTexts;
}

QString TextWithCause(const QString& text, const QString& cause)
{
    return cause.isEmpty() ? text : text + QStringLiteral("  ") + cause;
}

} // namespace vestra
