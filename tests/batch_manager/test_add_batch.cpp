/*
 * Tests adding one batch row, first through AddBatchRow and then through the AddBatch dialog's own
 * widgets. Each test opens its own library with OPEN_BATCH_LIBRARY; lib.dialogs records every
 * message box instead of showing it, so each test reads messages() and entries() afterwards. The
 * direct tests start from validBatch and change one field per data row, then check the stored row,
 * or check that exactly one message appeared and nothing was written. The dialog tests answer
 * calendar pop-ups through test::onNextModal, drive focus changes and buttons, and use
 * test::CutReads to make list reads end early while the dialog is being built.
 */
#include "batch_manager/add_batch.h"
#include "foundation/calendar.h"
#include "support/batch_fixture.h"
#include "support/main_window_fixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vestra;

namespace {

// Builds a batch that passes every check. The fields are, in order, batch ID, location, start
// date, end date, configuration and polling interval, as the stored row in
// storesWholeDaysAndPollingRate shows.
NewBatch validBatch()
{
    // The end date has blanks on both sides, yet the stored End_Date is still 8 March, so the test
    // expects the text to be trimmed before it is parsed.
    return {QStringLiteral("IMP1"), QStringLiteral("L1"), QStringLiteral("03/07/2010"), QStringLiteral(" 03/08/2010 "),
            QStringLiteral("CFG1"), QStringLiteral("12")};
}

} // namespace

class TestAddBatch : public QObject {
    Q_OBJECT

private slots:
    // Adds one data row per database engine, so the next test runs once on each engine.
    void storesWholeDaysAndPollingRate_data() { test::addEngineRows(); }

    void storesWholeDaysAndPollingRate()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        // A single call both validates and inserts. Success returns true, and no message may
        // appear.
        QVERIFY(AddBatchRow(lib.ctx, validBatch()));
        QCOMPARE(lib.dialogs.messages(), QStringList());
        Query q(lib.db);
        QVERIFY(q.exec(QStringLiteral("SELECT Location_ID, Start_Date, End_Date, Configuration_ID, Polling_Rate "
                                      "FROM Analysis_Batches WHERE Batch_ID='IMP1'")));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("L1"));
        // The start date is stored at 00:00 and the end date at 23:59 of its day, so the batch
        // covers whole days.
        QCOMPARE(q.dateTime(1), wallClockTime(QDate(2010, 3, 7), QTime(0, 0)));
        QCOMPARE(q.dateTime(2), wallClockTime(QDate(2010, 3, 8), QTime(23, 59)));
        QCOMPARE(q.text(3), QStringLiteral("CFG1"));
        QCOMPARE(q.text(4), QStringLiteral("12"));
        // Adding a batch creates no runs; only CreateBatchAndRuns does that.
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs")), 0);
    }

    // Each row sets one field of validBatch to the given value and names the only message
    // expected.
    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("location blank") << "location" << " " << "Location ID is required.";
        QTest::newRow("start blank") << "start" << "" << "Start Date is required.";
        // Year-first text is refused, so the dates must be written month/day/year.
        QTest::newRow("start in year-first order") << "start" << "2010-03-07" << "Start Date must be in date format.";
        QTest::newRow("end blank") << "end" << "" << "End Date is required.";
        QTest::newRow("end no date") << "end" << "03/32/2010" << "End Date must be in date format.";
        QTest::newRow("configuration blank") << "configuration" << "" << "Configuration ID is required.";
        // An interval made only of blanks gets the "required" message. Every malformed value below
        // shares the other message.
        QTest::newRow("interval blank") << "interval" << "  " << "Polling Interval is required (Integer > 0).";
        QTest::newRow("interval 2.5") << "interval" << "2.5" << "Polling Interval must be an integer greater than zero.";
        QTest::newRow("interval 0") << "interval" << "0" << "Polling Interval must be an integer greater than zero.";
        QTest::newRow("interval -3") << "interval" << "-3" << "Polling Interval must be an integer greater than zero.";
        // 40000 is above 32767, the largest signed 16-bit value, so it is refused even though it
        // is a positive integer.
        QTest::newRow("interval beyond 16 bits")
            << "interval" << "40000" << "Polling Interval must be an integer greater than zero.";
        QTest::newRow("interval not a number") << "interval" << "ab" << "Polling Interval must be an integer greater than zero.";
        // L2 is offered in the location combo (see dialog), but it has no sample data between 7
        // and 8 March.
        QTest::newRow("location without baseline")
            << "location" << "L2" << "No sample data for this Location within the Start and End Date Range!";
        QTest::newRow("days without baseline")
            << "start" << "03/09/2010" << "No sample data for this Location within the Start and End Date Range!";
    }

    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        NewBatch b = validBatch();
        // Chooses the field to change. Any name not matched falls through to the polling interval.
        QString* target = field == QLatin1String("location") ? &b.locationId
            : field == QLatin1String("start")                ? &b.startDate
            : field == QLatin1String("end")                  ? &b.endDate
            : field == QLatin1String("configuration")        ? &b.configurationId
                                                             : &b.pollingInterval;
        *target = value;
        // Copies a non-empty start into the end date so that the end never falls before the start,
        // and each row reaches the check that it names.
        if (field == QLatin1String("start") && !value.isEmpty())
            b.endDate = value;
        QVERIFY(!AddBatchRow(lib.ctx, b));
        QCOMPARE(lib.dialogs.messages(), QStringList{message});
        // The refusal's title is "Add Batch". The countRows check below proves that nothing
        // reached Analysis_Batches.
        QCOMPARE(lib.dialogs.entries().first().title, QStringLiteral("Add Batch"));
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches")), 0);
    }

    void dialog()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        AddBatch dlg(lib.ctx);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Add a Batch ID"));
        // The Batch ID box starts disabled. The test still fills it with setText below, because
        // programmatic edits ignore the enabled state.
        QVERIFY(!dlg.BatchID->isEnabled());
        QCOMPARE(dlg.PollingInterval->text(), QString());
        QCOMPARE(test::comboEntries(dlg.LocationID), (QStringList{QStringLiteral("L1"), QStringLiteral("L2")}));
        // The two built-in configurations come before those read from the database.
        // listCutShortIsTold shows that they remain even when that read fails.
        QCOMPARE(test::comboEntries(dlg.ConfigurationID), (QStringList{QStringLiteral("Setpoint Algorithm"),
                                                          QStringLiteral("Setpoint Sensitivity Analysis"),
                                                          QStringLiteral("CFG1")}));
        // No location is preselected, even though the combo has entries.
        QCOMPARE(dlg.LocationID->currentText(), QString());

        dlg.BatchID->setText(QStringLiteral("IMP2"));
        // A day picked for the start is the end too: a one-day batch.
        test::onNextModal(&dlg, [](QDialog* shown) {
            auto* calendar = qobject_cast<Calendar*>(shown);
            QVERIFY(calendar);
            calendar->Calendar1->setSelectedDate(QDate(2010, 3, 8));
            // The test both selects the date and emits clicked, as a real click would; the dialog
            // reacts to clicked.
            emit calendar->Calendar1->clicked(QDate(2010, 3, 8));
        });
        QTest::mouseClick(dlg.StartDateButton, Qt::LeftButton);
        // The chosen day is written as MM/dd/yyyy into the start box and is copied into the end
        // box.
        QCOMPARE(dlg.StartDate->text(), QStringLiteral("03/08/2010"));
        QCOMPARE(dlg.EndDate->text(), QStringLiteral("03/08/2010"));

        // The end date's calendar opens on the start date.
        QDate opened;
        test::onNextModal(&dlg, [&](QDialog* shown) {
            // Records the date that the end calendar shows on opening. The reject that follows
            // closes it without a choice, so the end text stays as it was.
            opened = qobject_cast<Calendar*>(shown)->Calendar1->selectedDate();
            shown->reject();
        });
        QTest::mouseClick(dlg.EndDateButton, Qt::LeftButton);
        QCOMPARE(opened, QDate(2010, 3, 8));
        dlg.LocationID->setCurrentIndex(0);
        dlg.ConfigurationID->setCurrentIndex(0);
        dlg.PollingInterval->setText(QStringLiteral("2.5"));
        QTest::mouseClick(dlg.AddButton, Qt::LeftButton);
        // A refused Add leaves the dialog open, and its result stays Rejected, the value of a
        // dialog that was not accepted.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(lib.dialogs.messages(),
                 QStringList{QStringLiteral("Polling Interval must be an integer greater than zero.")});

        // With a valid interval, the same dialog accepts and writes the row using index 0 of both
        // combos, L1 and the first built-in configuration.
        dlg.PollingInterval->setText(QStringLiteral("5"));
        QTest::mouseClick(dlg.AddButton, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches "
                                                        "WHERE Batch_ID='IMP2' AND Polling_Rate='5'")),
                 1);
    }

    // A list read that ends early shows its box, not a short list; the
    // configurations are not read after the locations failed.
    void listCutShortIsTold_data()
    {
        // "statement" is the SQL fragment whose reads are cut. "rows" is how many rows the read
        // returns before it ends early. The two list columns give the combo contents expected
        // afterwards.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<QStringList>("configurations");
        const QStringList builtIn{QStringLiteral("Setpoint Algorithm"), QStringLiteral("Setpoint Sensitivity Analysis")};
        const QStringList both{QStringLiteral("L1"), QStringLiteral("L2")};
        // Cutting the read at row 0 and at row 1 both leave the location combo empty, so a partly
        // read list is dropped rather than shown short.
        QTest::newRow("locations, at the first row") << "FROM Locations" << 0 << "Load Locations" << QStringList{}
                                                     << QStringList{};
        QTest::newRow("locations, after one row") << "FROM Locations" << 1 << "Load Locations" << QStringList{}
                                                  << QStringList{};
        // The location read succeeds here. When the configuration read is cut, only the built-in
        // entries remain and the title names the configuration loader.
        QTest::newRow("configurations") << "FROM Application_Variables" << 0 << "LoadConfigurationIDs()" << both
                                        << builtIn;
    }

    void listCutShortIsTold()
    {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        QFETCH(QString, title);
        QFETCH(QStringList, locations);
        QFETCH(QStringList, configurations);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // The dialog is held by a pointer so that it can outlive the inner scope. The cut reads
        // end with that scope, so only the dialog's constructor sees them.
        std::unique_ptr<AddBatch> dlg;
        {
            const test::CutReads cut(statement, rows);
            dlg = std::make_unique<AddBatch>(lib.ctx);
        }
        // Exactly one box is shown. When the locations fail, the configurations are not read, so
        // there is no second message.
        QCOMPARE(lib.dialogs.messages(), QStringList{kReadCutShortText});
        QCOMPARE(lib.dialogs.entries().first().title, title);
        QCOMPARE(test::comboEntries(dlg->LocationID), locations);
        QCOMPARE(test::comboEntries(dlg->ConfigurationID), configurations);
    }

    void leavingADateBoxChecksIt()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        AddBatch dlg(lib.ctx);
        // The window must be shown and active; otherwise the focus changes below would deliver no
        // focus-out events to the date boxes.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.StartDate->setFocus(Qt::TabFocusReason);
        dlg.StartDate->setText(QStringLiteral("next week"));
        dlg.EndDate->setFocus(Qt::TabFocusReason);
        // An end box left with only blanks raises no message of its own; only the start box's bad
        // text is reported.
        dlg.EndDate->setText(QStringLiteral("  "));
        dlg.PollingInterval->setFocus(Qt::TabFocusReason);
        QCOMPARE(lib.dialogs.messages(), QStringList{QStringLiteral("Start Date must be in date format.")});
        // The refused text is left in the box rather than cleared.
        QCOMPARE(dlg.StartDate->text(), QStringLiteral("next week"));
    }

    void cancelWritesNothing()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        AddBatch dlg(lib.ctx);
        dlg.BatchID->setText(QStringLiteral("IMP3"));
        dlg.show();
        // Close rejects and hides the dialog. The typed Batch ID is never written.
        QTest::mouseClick(dlg.CloseButton, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(test::countRows(lib.db, QStringLiteral("SELECT Batch_ID FROM Analysis_Batches")), 0);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestAddBatch)
#include "test_add_batch.moc"
