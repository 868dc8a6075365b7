#pragma once

#include <QDateTime>
#include <QDialog>
#include <QVariant>
#include <array>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vestra {

// The date and time picker: a month calendar, the hour within the half-day,
// the minute and AM/PM. ShowDateTimePicker drives it for one pick.
class DateTimeCalendar : public QDialog {
    Q_OBJECT
public:
    explicit DateTimeCalendar(QWidget* parent = nullptr);

    // Recomputes the value from the calendar, the lists and AM/PM, and shows
    // it in lblDateTime.
    void CalcDateTime();
    // Opens the dialog on the value carried in lblShowDate (run when the
    // dialog is first shown, and by "&Today").
    void Initialise();

    // The picked value: whole minutes only.
    QDateTime value() const { return m_value; }

    QCalendarWidget* Calendar1;
    QListWidget* lstHr;  // "12", "1" .. "11": the hour within the half-day
    QListWidget* lstMin; // "00" .. "59"
    std::array<QRadioButton*, 2> optAmPm{}; // 0 "AM", 1 "PM"
    QPushButton* btnToday;
    QPushButton* btnOK;
    QLabel* lblDateTime;
    QLabel* lblShowDate;    // hidden: the value to open on
    QLabel* lblIncludeTime; // hidden: the include-time flag

private:
    friend QString ShowDateTimePicker(DateTimeCalendar&, bool, const QVariant&);

    void showEvent(QShowEvent* event) override;
    void selectTime(const QDateTime& value);
    void onChange();

    QDateTime m_showDate;
    QDateTime m_value;
    bool m_busy = false;
    bool m_initialised = false;
};

// The value as the picker shows and returns it: "MM/dd/yyyy h:mm am", e.g.
// "08/01/2013 2:05 pm".
QString dateTimePickerText(const QDateTime& value);

// Shows the dialog modally on StartValue (a QDateTime, or a text holding a
// month-first date and time; anything else, or a day on or before 30 December
// 1899, opens on the present moment). Returns the value text when the user
// pressed "&Done", an empty text when the dialog was closed another way.
QString ShowDateTimePicker(DateTimeCalendar& Dialog, bool IncludeTime, const QVariant& StartValue = {});

// Picks a date and time for a text box: opens the picker on StartValue and
// writes the value into the box on "&Done". A picker closed any other way
// leaves the box as it was. Returns whether the box was written.
bool PickDateTimeInto(QLineEdit& box, const QVariant& StartValue, QWidget* parent = nullptr);

} // namespace vestra
