/*
 * Tests the two date pickers. `DateTimeCalendar` is driven through `ShowDateTimePicker` and
 * `PickDateTimeInto` and returns text such as "08/01/2013 2:05 pm". `Calendar` writes a picked day
 * into whichever line edit was registered under the name in `DateColumn`. The dialogs run modally,
 * so each test queues its actions with `whileShown` or a zero-delay timer. Those actions fire
 * inside the modal loop, read the widgets and then press OK or close the dialog, which ends the
 * loop so the test can compare.
 */
#include "foundation/calendar.h"
#include "foundation/date_time_calendar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vestra;

namespace {

// Runs `act` on the dialog once its modal show has started.
void whileShown(QDialog& dialog, std::function<void()> act)
{
    // A zero-delay timer fires only once the event loop runs, which is inside the dialog's modal
    // loop. Using the dialog as the timer's context drops the call if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        QVERIFY(dialog.isVisible());
        act();
    });
}

// The minute list's vertical scroll position, used to see whether picking a minute scrolls the
// list.
int minuteListTop(const DateTimeCalendar& d)
{
    return d.lstMin->verticalScrollBar()->value();
}

struct PickerState {
    QString ampm;
    QString hour;
    QString minute;
    QString shown;
};

PickerState stateOf(const DateTimeCalendar& d)
{
    // `optAmPm[1]` is read as the PM button. Either list may have no current item, which gives
    // empty text instead of a null dereference.
    return {d.optAmPm[1]->isChecked() ? QStringLiteral("PM") : QStringLiteral("AM"),
            d.lstHr->currentItem() ? d.lstHr->currentItem()->text() : QString(),
            d.lstMin->currentItem() ? d.lstMin->currentItem()->text() : QString(), d.lblDateTime->text()};
}

} // namespace

class TestDatePickers : public QObject {
    Q_OBJECT

private slots:
    void opensOnStartValueAndDoneReturnsIt_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QString>("ampm");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("returned");
        const QDate d(2013, 8, 1);
        // Hours show on the 12-hour clock without padding and minutes are two digits; 23:59
        // becomes PM, 11, 59.
        QTest::newRow("11:59 pm") << QVariant(QDateTime(d, QTime(23, 59))) << "PM" << "11" << "59"
                                  << "08/01/2013 11:59 pm";
        // Midnight is hour 12 AM, and the next row shows noon-thirty as hour 12 PM.
        QTest::newRow("midnight") << QVariant(QDateTime(d, QTime(0, 0))) << "AM" << "12" << "00"
                                  << "08/01/2013 12:00 am";
        QTest::newRow("12:30 pm") << QVariant(QDateTime(d, QTime(12, 30))) << "PM" << "12" << "30"
                                  << "08/01/2013 12:30 pm";
        QTest::newRow("10:07 am") << QVariant(QDateTime(d, QTime(10, 7))) << "AM" << "10" << "07"
                                  << "08/01/2013 10:07 am";
        // The 45 seconds are dropped, and hour 14 becomes "2" with no leading zero.
        QTest::newRow("seconds are dropped") << QVariant(QDateTime(d, QTime(14, 5, 45))) << "PM" << "2" << "05"
                                             << "08/01/2013 2:05 pm";
        // A text start value is parsed too; its padded "02" hour comes back as "2".
        QTest::newRow("text start value") << QVariant(QStringLiteral("08/01/2013 02:05 pm")) << "PM" << "2" << "05"
                                          << "08/01/2013 2:05 pm";
        QTest::newRow("text of a picked value") << QVariant(QStringLiteral("12/31/2012 9:41 am")) << "AM" << "9"
                                                << "41" << "12/31/2012 9:41 am";
        // Wall-clock times, whatever the workstation's zone does on these days.
        QTest::newRow("hour skipped in New York") << QVariant(QStringLiteral("03/09/2008 2:30 am")) << "AM" << "2"
                                                  << "30" << "03/09/2008 2:30 am";
        // 01:30 is in the hour London skipped on that day, yet it opens and returns unchanged.
        QTest::newRow("hour skipped in London") << QVariant(QStringLiteral("03/30/2008 1:30 am")) << "AM" << "1"
                                                << "30" << "03/30/2008 1:30 am";
        // On a day with a repeated hour the late evening must not shift by an hour.
        QTest::newRow("evening of a day of 25 hours") << QVariant(QStringLiteral("11/02/2008 11:15 pm")) << "PM"
                                                      << "11" << "15" << "11/02/2008 11:15 pm";
    }

    void opensOnStartValueAndDoneReturnsIt()
    {
        QFETCH(QVariant, start);
        QFETCH(QString, ampm);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, returned);
        DateTimeCalendar dialog;
        PickerState opened;
        whileShown(dialog, [&] {
            opened = stateOf(dialog);
            dialog.btnOK->click();
        });
        const QString result = ShowDateTimePicker(dialog, true, start);
        QCOMPARE(opened.ampm, ampm);
        QCOMPARE(opened.hour, hour);
        QCOMPARE(opened.minute, minute);
        QCOMPARE(opened.shown, returned);
        QCOMPARE(result, returned);
    }

    void startValueThatIsNoDateOpensOnThePresent_data()
    {
        QTest::addColumn<QVariant>("start");
        // An empty variant, empty text, the placeholder, 30 December 1899 and dates before 1899
        // all count as no date.
        QTest::newRow("missing") << QVariant();
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("placeholder") << QVariant(QStringLiteral("mm/dd/yyyy hh:mm am"));
        QTest::newRow("30 December 1899") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(10, 0)));
        QTest::newRow("before 1899") << QVariant(QStringLiteral("01/01/1800 10:00 am"));
    }

    void startValueThatIsNoDateOpensOnThePresent()
    {
        QFETCH(QVariant, start);
        DateTimeCalendar dialog;
        QDate opened;
        whileShown(dialog, [&] {
            opened = dialog.Calendar1->selectedDate();
            dialog.btnOK->click();
        });
        const QDateTime before = QDateTime::currentDateTime();
        const QString result = ShowDateTimePicker(dialog, true, start);
        // `before` is read before the dialog opens, so a midnight passing in between can show the
        // next day.
        QVERIFY(opened == before.date() || opened == before.date().addDays(1));
        // The result starts with the date the dialog opened on.
        QVERIFY(result.startsWith(opened.toString(QStringLiteral("MM/dd/yyyy"))));
    }

    void changesRecomputeTheValue()
    {
        DateTimeCalendar dialog;
        QString afterPm, afterMinute5, afterDay;
        int top5 = -1, top30 = -1;
        whileShown(dialog, [&] {
            // Worked trace from 10:07 am: PM gives 10:07 pm, minute row 5 gives 10:05 pm, and row
            // 30 followed by a new day gives 08/20/2013 10:30 pm.
            dialog.optAmPm[1]->setChecked(true);
            afterPm = dialog.lblDateTime->text();
            dialog.lstMin->setCurrentRow(5);
            afterMinute5 = dialog.lblDateTime->text();
            // Row 5 is already visible, so the list stays at the top (0). Row 30 scrolls the list
            // to 24.
            top5 = minuteListTop(dialog);
            dialog.lstMin->setCurrentRow(30);
            top30 = minuteListTop(dialog);
            dialog.Calendar1->setSelectedDate(QDate(2013, 8, 20));
            afterDay = dialog.lblDateTime->text();
            dialog.btnOK->click();
        });
        const QString result = ShowDateTimePicker(dialog, true, QDateTime(QDate(2013, 8, 1), QTime(10, 7)));
        QCOMPARE(afterPm, QStringLiteral("08/01/2013 10:07 pm"));
        QCOMPARE(afterMinute5, QStringLiteral("08/01/2013 10:05 pm"));
        QCOMPARE(top5, 0);
        QCOMPARE(top30, 24);
        QCOMPARE(afterDay, QStringLiteral("08/20/2013 10:30 pm"));
        QCOMPARE(result, afterDay);
    }

    void todayMovesToThePresent()
    {
        DateTimeCalendar dialog;
        QDate shownDate;
        QString hour;
        whileShown(dialog, [&] {
            dialog.btnToday->click();
            shownDate = dialog.Calendar1->selectedDate();
            hour = dialog.lstHr->currentItem()->text();
            dialog.btnOK->click();
        });
        ShowDateTimePicker(dialog, true, QDateTime(QDate(2001, 2, 3), QTime(4, 5)));
        const QDateTime now = QDateTime::currentDateTime();
        // `now` is read after the click, so a midnight passing in between is allowed for.
        QVERIFY(shownDate == now.date() || shownDate == now.date().addDays(-1));
        // The 24-hour clock is mapped to the 12-hour one, with 0 shown as 12.
        const int h = now.time().hour() % 12;
        // On the hour, the clock may have moved past the hour that the click saw.
        QVERIFY(hour == QString::number(h == 0 ? 12 : h) || now.time().minute() == 0);
    }

    void closingWithoutDoneLeavesTheBoxAsItWas()
    {
        QLineEdit box(QStringLiteral("03/07/2010 2:30 pm"));
        QTimer::singleShot(0, [] {
            // `PickDateTimeInto` creates its own dialog, so the timer finds it as the active modal
            // widget.
            auto* dialog = qobject_cast<DateTimeCalendar*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->lstMin->setCurrentRow(45);
            dialog->close();
        });
        // Closing without Done returns false and leaves the box unchanged, even though a minute
        // was picked.
        QVERIFY(!PickDateTimeInto(box, box.text()));
        QCOMPARE(box.text(), QStringLiteral("03/07/2010 2:30 pm"));

        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<DateTimeCalendar*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->lstMin->setCurrentRow(45);
            dialog->btnOK->click();
        });
        // The same pick confirmed with OK writes the box, turning 2:30 pm into 2:45 pm.
        QVERIFY(PickDateTimeInto(box, box.text()));
        QCOMPARE(box.text(), QStringLiteral("03/07/2010 2:45 pm"));
    }

    void calendarWritesTheNamedBox_data()
    {
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // A click and a typed key both accept the dialog and write the day into the box registered
        // under that name.
        QTest::newRow("start box by click") << kBatchMgrStartDate << false << "08/20/2013" << "mm/dd/yyyy";
        QTest::newRow("end box by a typed key") << kBatchMgrEndDate << true << "mm/dd/yyyy" << "08/20/2013";
        // Names are matched exactly, so another letter case or an unknown name leaves both boxes
        // as they were.
        QTest::newRow("name in other letter case writes nothing")
            << QStringLiteral("batchmgrenddate") << false << "mm/dd/yyyy" << "mm/dd/yyyy";
        QTest::newRow("unknown name writes nothing") << QStringLiteral("Other") << false << "mm/dd/yyyy"
                                                     << "mm/dd/yyyy";
    }

    void calendarWritesTheNamedBox()
    {
        QFETCH(QString, dateColumn);
        QFETCH(bool, byKey);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Month-first whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QLineEdit startBox(QStringLiteral("mm/dd/yyyy")), endBox(QStringLiteral("mm/dd/yyyy"));
        Calendar calendar;
        calendar.setTarget(kBatchMgrStartDate, &startBox);
        calendar.setTarget(kBatchMgrEndDate, &endBox);
        calendar.DateColumn = dateColumn;
        calendar.setValue(QStringLiteral("08/20/2013"));
        whileShown(calendar, [&] {
            if (byKey)
                QTest::keyClick(calendar.Calendar1, Qt::Key_X);
            else
                emit calendar.Calendar1->clicked(calendar.Calendar1->selectedDate());
        });
        QCOMPARE(calendar.exec(), int(QDialog::Accepted));
        // The default locale is reset before the comparisons, because a failing QCOMPARE returns
        // early and would leave the German locale for the tests that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(startBox.text(), start);
        QCOMPARE(endBox.text(), end);
    }

    void calendarClosedWithoutADayWritesNothing()
    {
        QLineEdit box(QStringLiteral("01/02/2003"));
        Calendar calendar;
        calendar.setTarget(kBatchMgrEndDate, &box);
        calendar.DateColumn = kBatchMgrEndDate;
        // The placeholder is no date, so the calendar selects today, as the next line checks.
        calendar.setValue(QStringLiteral("mm/dd/yyyy"));
        QCOMPARE(calendar.Calendar1->selectedDate(), QDate::currentDate());
        // Closing without picking a day leaves the registered box with its old text.
        whileShown(calendar, [&] { calendar.close(); });
        calendar.exec();
        QCOMPARE(box.text(), QStringLiteral("01/02/2003"));
    }
};

QTEST_MAIN(TestDatePickers)
#include "test_date_pickers.moc"
