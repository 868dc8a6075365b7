/*
 * A modal date picker that writes one day into a registered text box. The opening window registers
 * its boxes by name with setTarget, sets DateColumn to pick one, and may preset the day with
 * setValue. A click on a day, or a key with text pressed in the calendar or its grid, runs pick.
 * pick writes the selected day as a date-only text into the named box, if that box still exists,
 * and accepts the dialog.
 */
#include "foundation/calendar.h"

#include "foundation/text_format.h"
#include "platform/database.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vestra {

Calendar::Calendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Calendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    auto* frame = new QGroupBox(this);
    Calendar1 = new QCalendarWidget(frame);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setSelectedDate(QDate::currentDate());
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(Calendar1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);

    connect(Calendar1, &QCalendarWidget::clicked, this, [this](QDate) { pick(); });
    // A character key typed in the calendar picks the day shown, as a click does.
    Calendar1->installEventFilter(this);
    // The day grid is an item view inside the calendar and gets key presses itself, so it needs
    // the filter as well as the calendar.
    if (auto* view = Calendar1->findChild<QAbstractItemView*>())
        view->installEventFilter(this);
}

void Calendar::setTarget(const QString& dateColumn, QLineEdit* box)
{
    m_targets.insert(dateColumn, box);
}

QLineEdit* Calendar::target() const
{
    // An unknown or empty DateColumn finds no entry and gives null.
    return m_targets.value(DateColumn);
}

void Calendar::setValue(const QString& dateText)
{
    if (const auto date = parseMonthFirst(dateText))
        Calendar1->setSelectedDate(date->date());
}

bool Calendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab still move focus. Keys with no text, such as the arrows, pass on and
        // move the selected day.
        if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            pick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Calendar::pick()
{
    if (QLineEdit* box = target())
        box->setText(formatDate(wallClockTime(Calendar1->selectedDate()), DateMask::DateOnly));
    accept();
}

} // namespace vestra
