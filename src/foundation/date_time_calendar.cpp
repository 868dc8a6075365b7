/*
 * A modal date-and-time picker and the helpers that run it for one pick. ShowDateTimePicker stores
 * the start value in m_showDate and clears m_initialised, so the next showEvent runs Initialise.
 * Initialise selects that day, hour, minute and AM/PM with m_busy set, then computes once. Each
 * later change to the calendar, either list or the checked AM/PM button reaches CalcDateTime
 * through onChange. CalcDateTime rebuilds m_value and the bold label, and m_busy keeps the list
 * and button changes it makes itself from re-entering it. On "&Done" the label text is returned,
 * and PickDateTimeInto writes that text into a text box.
 */
#include "foundation/date_time_calendar.h"

#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/database.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vestra {

namespace {

constexpr int kVisibleMinutesAbove = 6; // the picked minute is the seventh visible row

// What the picker opens on: the start value when it is a date after
// 30 December 1899, else the present moment.
QDateTime startValueOf(const QVariant& start)
{
    // A variant holding none of these types leaves value invalid, so the picker opens on now.
    QDateTime value;
    if (start.metaType().id() == QMetaType::QDateTime)
        value = wallClockTime(start.toDateTime());
    else if (start.metaType().id() == QMetaType::QDate)
        value = wallClockTime(start.toDate());
    else if (start.canConvert<QString>())
        value = parseMonthFirst(start.toString()).value_or(QDateTime());
    if (!value.isValid() || value.date() <= QDate(1899, 12, 30))
        return wallClockTime(QDateTime::currentDateTime());
    return value;
}

} // namespace

QString dateTimePickerText(const QDateTime& value)
{
    const int hour = value.time().hour();
    // Hour 0 shows as 12 am and hour 12 as 12 pm: 14:05 gives "2:05 pm" and 0:30 gives "12:30 am".
    const int halfDayHour = hour % 12 == 0 ? 12 : hour % 12;
    // The minute is padded to two digits; the hour is not.
    return value.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') + QString::number(halfDayHour)
        + QLatin1Char(':') + QStringLiteral("%1").arg(value.time().minute(), 2, 10, QLatin1Char('0'))
        + (hour > 11 ? QStringLiteral(" pm") : QStringLiteral(" am"));
}

DateTimeCalendar::DateTimeCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DateTimeCalendar"));

    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    lstHr = new QListWidget(this);
    lstHr->setObjectName(QStringLiteral("lstHr"));
    lstMin = new QListWidget(this);
    lstMin->setObjectName(QStringLiteral("lstMin"));
    for (QListWidget* list : {lstHr, lstMin}) {
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setFixedWidth(48);
    }
    // The row index equals the hour within the half-day: row 0 is "12" and rows 1..11 are 1..11.
    // selectTime and CalcDateTime rely on this.
    lstHr->addItem(QStringLiteral("12"));
    for (int h = 1; h <= 11; ++h)
        lstHr->addItem(QString::number(h));
    // Counting 100..159 and keeping the last two digits gives "00".."59" already padded, so the
    // row index equals the minute.
    for (int m = 100; m <= 159; ++m)
        lstMin->addItem(QString::number(m).right(2));

    optAmPm[0] = new QRadioButton(QStringLiteral("AM"), this);
    optAmPm[0]->setObjectName(QStringLiteral("optAmPm0"));
    optAmPm[1] = new QRadioButton(QStringLiteral("PM"), this);
    optAmPm[1]->setObjectName(QStringLiteral("optAmPm1"));
    btnToday = new QPushButton(QStringLiteral("&Today"), this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setToolTip(QStringLiteral("Set Date/Time to present"));
    btnOK = new QPushButton(QStringLiteral("&Done"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Correct Date/Time selected"));
    btnOK->setDefault(true);
    lblDateTime = new QLabel(this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    QFont bold = lblDateTime->font();
    bold.setBold(true);
    lblDateTime->setFont(bold);
    lblShowDate = new QLabel(this);
    lblShowDate->setObjectName(QStringLiteral("lblShowDate"));
    lblShowDate->hide();
    lblIncludeTime = new QLabel(this);
    lblIncludeTime->setObjectName(QStringLiteral("lblIncludeTime"));
    lblIncludeTime->hide();

    auto* middle = new QVBoxLayout;
    middle->addWidget(optAmPm[0]);
    middle->addWidget(optAmPm[1]);
    middle->addStretch();
    middle->addWidget(btnOK);
    middle->addWidget(btnToday);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Calendar1, 0, 0);
    grid->addWidget(lblDateTime, 1, 0);
    grid->addLayout(middle, 0, 1, 2, 1);
    grid->addWidget(lstHr, 0, 2, 2, 1);
    grid->addWidget(lstMin, 0, 3, 2, 1);
    // The lists grow no taller than the calendar plus the label beside them.
    lstHr->setMaximumHeight(Calendar1->sizeHint().height() + lblDateTime->sizeHint().height());
    lstMin->setMaximumHeight(lstHr->maximumHeight());

    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &DateTimeCalendar::onChange);
    connect(lstHr, &QListWidget::currentRowChanged, this, &DateTimeCalendar::onChange);
    connect(lstMin, &QListWidget::currentRowChanged, this, &DateTimeCalendar::onChange);
    // toggled fires for the button turning off as well as the one turning on. Only the checked one
    // recomputes, so one switch runs CalcDateTime once.
    for (QRadioButton* option : optAmPm)
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                onChange();
        });
    connect(btnToday, &QPushButton::clicked, this, [this] {
        // "&Today" replaces the value to open on and reopens the dialog on it, as the first
        // showing did.
        m_showDate = wallClockTime(QDateTime::currentDateTime());
        lblShowDate->setText(dateTimePickerText(m_showDate));
        Initialise();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void DateTimeCalendar::onChange()
{
    if (!m_busy)
        CalcDateTime();
}

void DateTimeCalendar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Initialise runs once per ShowDateTimePicker call, so later show events keep what the user
    // has picked.
    if (!m_initialised) {
        m_initialised = true;
        Initialise();
    }
}

void DateTimeCalendar::selectTime(const QDateTime& value)
{
    const int hour = value.time().hour();
    const bool pm = hour > 11;
    optAmPm[pm ? 1 : 0]->setChecked(true);
    // PM hours 12..23 and AM hours 0..11 both map to rows 0..11: hour 14 selects row 2 ("2"), and
    // hour 0 selects row 0 ("12").
    lstHr->setCurrentRow(pm ? hour - 12 : hour);
    lstMin->setCurrentRow(value.time().minute());
}

void DateTimeCalendar::Initialise()
{
    const QDateTime value = m_showDate.isValid() ? m_showDate : wallClockTime(QDateTime::currentDateTime());
    // Setting the day and the time emits the change signals. Without m_busy, each would recompute
    // from a half-set state and overwrite the rest; a single CalcDateTime follows instead.
    m_busy = true;
    Calendar1->setSelectedDate(value.date());
    selectTime(value);
    m_busy = false;
    CalcDateTime();

    CenterForm(*this);
}

void DateTimeCalendar::CalcDateTime()
{
    m_busy = true;
    // currentRow is -1 while no row is selected; it counts as row 0.
    const int hourIndex = qMax(0, lstHr->currentRow());
    const int minuteIndex = qMax(0, lstMin->currentRow());
    const bool pm = optAmPm[1]->isChecked();
    // The value is midnight of the selected day plus the offset. For example, hour row 2, minute
    // row 5 and PM give 2*3600 + 5*60 + 12*3600 seconds, which is 14:05.
    m_value = wallClockTime(Calendar1->selectedDate())
                  .addSecs(minuteIndex * 60 + hourIndex * 3600 + (pm ? 12 * 3600 : 0));
    // Pushing the value back keeps the lists and AM/PM matching it, and m_busy stops those changes
    // from recursing.
    selectTime(m_value);
    // The list scrolls so six minutes show above the picked one: minute 30 puts row 24 at the top,
    // and minutes 0..5 put row 0 there.
    const int top = qMax(0, lstMin->currentRow() - kVisibleMinutesAbove);
    lstMin->scrollToItem(lstMin->item(top), QAbstractItemView::PositionAtTop);
    lblDateTime->setText(dateTimePickerText(m_value));
    m_busy = false;
}

QString ShowDateTimePicker(DateTimeCalendar& Dialog, bool IncludeTime, const QVariant& StartValue)
{
    Dialog.m_showDate = startValueOf(StartValue);
    Dialog.lblShowDate->setText(dateTimePickerText(Dialog.m_showDate));
    Dialog.lblIncludeTime->setText(IncludeTime ? QStringLiteral("True") : QStringLiteral("False"));
    // Clearing the flag makes the coming show event reinitialise on the new start value, even on a
    // dialog shown before.
    Dialog.m_initialised = false;
    const bool done = Dialog.exec() == QDialog::Accepted;
    // Escape or closing the window gives an empty text. On "&Done" the label holds the value the
    // user last saw.
    const QString text = done ? Dialog.lblDateTime->text() : QString();
    Dialog.hide();
    return text;
}

bool PickDateTimeInto(QLineEdit& box, const QVariant& StartValue, QWidget* parent)
{
    // The dialog lives on the stack, parented to the given widget or else to the box's window, and
    // is destroyed when this returns.
    DateTimeCalendar dialog(parent ? parent : box.window());
    const QString picked = ShowDateTimePicker(dialog, true, StartValue);
    if (picked.isEmpty())
        return false;
    box.setText(picked);
    return true;
}

} // namespace vestra
