/*
 * Qt Test suite that drives the Batch Manager page of the main window through its widgets, the way
 * a user would. Each test opens a PageFixture, which opens the main window on a seeded SQLite
 * library, loads the menu's lists, switches to the Batch Manager tab and waits until the window is
 * active. Tests fill the page with showBatchEntries, then move the focus, type keys or click
 * buttons. They check field texts, the NumberOfRuns count and the messages gathered by the
 * fixture's dialogs recorder. Modal dialogs are answered by a lambda registered with
 * test::onNextModal before the click that opens them.
 */
#include "foundation/calendar.h"
#include "foundation/date_time_calendar.h"
#include "batch_manager/batch_manager_handlers.h"
#include "main_window/batch_manager_page.h"
#include "main_window/main_menu.h"
#include "reference_data/add_pattern_step.h"
#include "reference_data/pattern_editor.h"
#include "support/batch_fixture.h"
#include "support/main_window_fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vestra;

namespace {

// The main window on the library, its lists loaded and the Batch Manager page
// shown and active.
struct PageFixture {
    // Holds the database, the main menu and the dialogs recorder; menu, page and handlers below
    // point into it, so they are valid only while the fixture lives.
    test::MainWindowFixture lib;
    MainMenu* menu = nullptr;
    BatchManagerPage* page = nullptr;
    BatchManagerHandlers* handlers = nullptr;

    // The lists are loaded before the tab is switched, so every combo box already has its entries
    // when a test fills the page. Returns false if the library cannot be opened or seeded, if the
    // page has no BatchManagerHandlers child, or if the window never becomes active.
    bool open()
    {
        if (!lib.open(Engine::SQLite) || !test::seedBatchLibrary(lib.db))
            return false;
        menu = lib.menu.get();
        menu->LoadLocations();
        menu->LoadConfigurationIDs(QString());
        menu->LoadContaminantIDs();
        menu->LoadPatternIDs();
        menu->ScheduleTab->setCurrentIndex(MainMenu::BatchManager);
        page = menu->batchManagerPage;
        // The handlers are found as a child object of the page; a null result makes open() fail
        // rather than letting tests run against a page that does no checks.
        handlers = page->findChild<BatchManagerHandlers*>();
        menu->show();
        menu->activateWindow();
        // Focus events reach widgets only in the active window, so without this wait the leave
        // checks that the tests rely on would never fire.
        return handlers && QTest::qWaitForWindowActive(menu);
    }

    // The user puts the focus in a control, and moves it on to the next.
    void enter(QWidget* control)
    {
        // processEvents delivers the focus-out of the control being left, and so its check and
        // recount, before the test goes on to assert.
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Same call as enter; it is named separately so tests read as leaving one control for the
    // next, which is what triggers the left control's check.
    void moveTo(QWidget* next) { enter(next); }

    // Writes the entries into the page widgets only; it moves no focus, so no check runs until a
    // test enters and leaves a control.
    void fill(const BatchEntries& e) { showBatchEntries(*page, e); }
};

// Declares a fixture named as given in the calling test and fails that test with the database's
// last error. QVERIFY2 returns from the enclosing function, so the macro must be used directly in
// a test slot.
#define OPEN_PAGE(f)                                                                                                   \
    PageFixture f;                                                                                                     \
    QVERIFY2(f.open(), qPrintable(f.lib.db.lastError().text))

} // namespace

class TestBatchManagerPage : public QObject {
    Q_OBJECT

private slots:
    // The starting state: prompt texts in the date boxes, polling interval 2, and a read-only
    // count of 0. The combo box counts of 3 and 5 come from the seeded library's lists.
    void opensWithPromptsAndNoRuns()
    {
        OPEN_PAGE(f);
        QCOMPARE(f.page->BatchMgrStartDate->text(), QStringLiteral("mm/dd/yyyy"));
        QCOMPARE(f.page->BatchMgrEventStart[2]->text(), QStringLiteral("mm/dd/yyyy hh:mm am"));
        QCOMPARE(f.page->BatchMgrPollingInterval->text(), QStringLiteral("2"));
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("0"));
        QVERIFY(f.page->NumberOfRuns->isReadOnly());
        QCOMPARE(f.page->CreateBatchRunsButton->text(), QStringLiteral("Create Batch/Run&s"));
        QCOMPARE(f.page->BatchMgrContaminantID[9]->count(), 3);
        QCOMPARE(f.page->BatchMgrPatternID[4]->count(), 5);
        QCOMPARE(f.lib.dialogs.messages(), QStringList());
    }

    // The caption beside each field, with its access key where it has one.
    void captions_data()
    {
        // Each row names a field by its object name and gives its expected label text; '&' marks
        // the access key letter.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("batch id") << "BatchMgrBatchID" << "Batch ID:";
        QTest::newRow("location") << "BatchMgrLocationID" << "&Location:";
        QTest::newRow("start date") << "BatchMgrStartDate" << "S&tart Date:";
        QTest::newRow("end date") << "BatchMgrEndDate" << "En&d Date:";
        QTest::newRow("polling interval") << "BatchMgrPollingInterval" << "Polling Interval:";
        QTest::newRow("configuration") << "BatchMgrConfigurationID" << "Confi&guration ID:";
    }

    // Uses a bare page with no library. Every label whose buddy is the field is collected, so the
    // comparison checks both the text and that exactly one label points at the field.
    void captions()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        BatchManagerPage page;
        QWidget* box = page.findChild<QWidget*>(field);
        QVERIFY(box);
        QStringList captions;
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == box)
                captions << label->text();
        QCOMPARE(captions, QStringList{caption});
    }

    // Leaving the Batch ID upper-cases it and recounts, then refuses a blank
    // inside; the count keeps what it was computed with.
    void batchIdLeft()
    {
        // The batch ID "a b" holds a space, so leaving it brings up the message and empties the
        // box, while the count stays at the 1 that oneRunEntries yields.
        OPEN_PAGE(f);
        BatchEntries e = test::oneRunEntries();
        e.batchId = QStringLiteral("a b");
        f.fill(e);
        f.enter(f.page->BatchMgrBatchID);
        f.moveTo(f.page->BatchMgrLocationID);
        QCOMPARE(f.lib.dialogs.messages(),
                 QStringList{QStringLiteral("There is space in the Batch ID, Please remove the space")});
        QCOMPARE(f.page->BatchMgrBatchID->text(), QString());
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("1"));

        // A second visit with "abc" shows that an accepted ID is upper-cased when the field is
        // left.
        f.enter(f.page->BatchMgrBatchID);
        f.page->BatchMgrBatchID->setText(QStringLiteral("abc"));
        f.moveTo(f.page->BatchMgrLocationID);
        QCOMPARE(f.page->BatchMgrBatchID->text(), QStringLiteral("ABC"));
    }

    // Fields of every kind check themselves when left and then recount.
    void fieldsLeftRecount()
    {
        // Before each move NumberOfRuns is set to "stale", so each expected number proves that a
        // recount happened. The counts multiply: 2 contaminant rows make 2, a second profile makes
        // 2 × 2 = 4, and a second event start makes 2 × 2 × 2 = 8.
        OPEN_PAGE(f);
        BatchEntries e = test::oneRunEntries();
        e.contaminants[1] = QStringLiteral("HG");
        e.concentrations[1] = QStringLiteral("1");
        f.fill(e);
        f.enter(f.page->BatchMgrContaminantID[1]);
        f.page->NumberOfRuns->setText(QStringLiteral("stale"));
        f.moveTo(f.page->BatchMgrPatternID[1]);
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("2"));

        f.page->BatchMgrPatternID[1]->setEditText(QStringLiteral("PAT2"));
        f.page->NumberOfRuns->setText(QStringLiteral("stale"));
        f.moveTo(f.page->BatchMgrEventStart[1]);
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("4"));

        f.page->BatchMgrEventStart[1]->setText(QStringLiteral("03/07/2010 07:00 am"));
        f.moveTo(f.page->BatchMgrLocationID);
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("8"));

        // Clearing the location drops the count to 0, and no message is shown for the empty list
        // field.
        f.page->BatchMgrLocationID->setEditText(QString());
        f.moveTo(f.page->StartDateButton);
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("0"));
        QCOMPARE(f.lib.dialogs.messages(), QStringList());
    }

    // An event profile added while the window is open can be chosen at once;
    // the batch typed so far stays as it was.
    void profileAddedMeanwhileIsAccepted()
    {
        // The PatternEditor is built on the same context and menu as the page. The modal handler
        // fills the AddPatternStep dialog with one step at 100 percent, adds it and closes it, and
        // then the editor's AddButton_Click saves profile NEWP.
        OPEN_PAGE(f);
        f.fill(test::oneRunEntries());
        f.page->BatchMgrPatternID[2]->setEditText(QStringLiteral("PAT3"));
        PatternEditor editor(f.lib.ctx, *f.menu);
        editor.PatternID->setText(QStringLiteral("NEWP"));
        test::onNextModal(f.menu, [](QDialog* dialog) {
            auto* steps = static_cast<AddPatternStep*>(dialog);
            steps->PctPeakConcentration->setText(QStringLiteral("100"));
            steps->AddButton_Click();
            steps->CloseButton_Click();
        });
        editor.AddButton_Click();
        QCOMPARE(f.lib.dialogs.messages(), (QStringList{"Event Step Added.", "Event profile added."}));
        // After the profile lists are reloaded, combos that already held a choice keep it.
        QCOMPARE(f.page->BatchMgrPatternID[0]->currentText(), QStringLiteral("PAT1"));
        QCOMPARE(f.page->BatchMgrPatternID[2]->currentText(), QStringLiteral("PAT3"));

        f.lib.dialogs.clear();
        // The editor and its dialog may have taken the activation, so the main window is activated
        // again before any focus checks.
        f.menu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.menu));
        f.enter(f.page->BatchMgrPatternID[1]);
        f.page->BatchMgrPatternID[1]->setEditText(QStringLiteral("NEWP"));
        f.moveTo(f.page->BatchMgrEventStart[1]);
        QCOMPARE(f.lib.dialogs.messages(), QStringList());
        QCOMPARE(f.page->BatchMgrPatternID[1]->currentText(), QStringLiteral("NEWP"));
        QCOMPARE(f.page->BatchMgrPatternID[0]->currentText(), QStringLiteral("PAT1"));
        // Three profile rows (PAT1, NEWP, PAT3) times one contaminant row and one event start give
        // 3.
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("3"));
    }

    // A list field left with a text typed in another letter case than its
    // list entry keeps the typed text.
    void listFieldsKeepTheTypedCase_data()
    {
        // Each row names a combo by object name and gives a text that differs from its list entry
        // only in letter case.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("contaminant 2") << "BatchMgrContaminantID2" << "hg";
        QTest::newRow("event profile 2") << "BatchMgrPatternID2" << "pat2";
        QTest::newRow("location") << "BatchMgrLocationID" << "north plant";
        QTest::newRow("configuration") << "BatchMgrConfigurationID" << "setpoint algorithm";
    }

    void listFieldsKeepTheTypedCase()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        OPEN_PAGE(f);
        f.fill(test::oneRunEntries());
        auto* combo = f.page->findChild<QComboBox*>(field);
        QVERIFY(combo);
        f.enter(combo);
        // The line edit is cleared and the text is then typed key by key, so the combo gets real
        // keystrokes rather than a set text.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo, typed);
        // A concentration box far from the tested field is used as the next focus target, so
        // leaving the field triggers its check.
        f.moveTo(f.page->BatchMgrConcentration[9]);
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(f.lib.dialogs.messages(), QStringList());
    }

    // A refused entry shows its box and leaves the count as it was.
    void refusedEntriesKeepTheCount()
    {
        // Row 4 repeats CN with " 5 ". The expected message shows that the check treats this as
        // the same pair as row 1, despite the lower case and the spaces.
        OPEN_PAGE(f);
        BatchEntries e = test::oneRunEntries();
        e.contaminants[3] = QStringLiteral("cn");
        e.concentrations[3] = QStringLiteral(" 5 ");
        f.fill(e);
        f.enter(f.page->BatchMgrConcentration[3]);
        // The count is set to 7 by hand. Since it stays 7, no recount follows any of the three
        // refusals below.
        f.page->NumberOfRuns->setText(QStringLiteral("7"));
        f.moveTo(f.page->BatchMgrStartDate);
        QCOMPARE(f.lib.dialogs.messages(),
                 QStringList{QStringLiteral("Contaminant and Concentration combination already selected!")});
        QCOMPARE(f.page->BatchMgrContaminantID[3]->currentText(), QString());
        QCOMPARE(f.page->BatchMgrConcentration[3]->text(), QString());
        QCOMPARE(f.page->BatchMgrContaminantID[0]->currentText(), QStringLiteral("CN"));
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("7"));

        f.lib.dialogs.clear();
        // A blank start date is refused when the field is left; unlike the refused pattern below,
        // the test does not check whether the box is emptied.
        f.page->BatchMgrStartDate->setText(QString());
        f.moveTo(f.page->BatchMgrPatternID[2]);
        QCOMPARE(f.lib.dialogs.messages(), QStringList{QStringLiteral("Batch Start Date must be a valid date.")});
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("7"));

        f.lib.dialogs.clear();
        f.page->BatchMgrPatternID[2]->setEditText(QStringLiteral("NOPE"));
        f.moveTo(f.page->CreateBatchRunsButton);
        QCOMPARE(f.lib.dialogs.messages(), QStringList{QStringLiteral("Invalid Pattern ID!")});
        QCOMPARE(f.page->BatchMgrPatternID[2]->currentText(), QString());
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("7"));
    }

    // Profiles 4 and 5 check every keystroke: a first character that is no id
    // is refused and emptied, and the emptying recounts; a choice from the
    // list checks nothing.
    void profilesFourAndFiveCheckEveryEdit()
    {
        // Index 3 is the fourth profile box. The single key "P" is checked on that keystroke,
        // refused and emptied, and that emptying recounts from the hand-set 7 down to 1.
        OPEN_PAGE(f);
        f.fill(test::oneRunEntries());
        f.page->NumberOfRuns->setText(QStringLiteral("7"));
        QComboBox* profile4 = f.page->BatchMgrPatternID[3];
        profile4->setFocus();
        QTest::keyClicks(profile4, QStringLiteral("P"));
        QCOMPARE(f.lib.dialogs.messages(), QStringList{QStringLiteral("Invalid Pattern ID!")});
        QCOMPARE(profile4->currentText(), QString());
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("1"));

        f.lib.dialogs.clear();
        // Picking PAT2 from the list of the fifth profile box brings up no message, and the count
        // stays 1, so this path does not recount.
        f.page->BatchMgrPatternID[4]->setCurrentIndex(1);
        QCOMPARE(f.page->BatchMgrPatternID[4]->currentText(), QStringLiteral("PAT2"));
        QCOMPARE(f.lib.dialogs.messages(), QStringList());
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("1"));
    }

    // Only the -0.5 change brings up a message. Its two reasons are joined into one text with a
    // leading space, and the later "15" is accepted silently.
    void pollingIntervalReportsEveryChange()
    {
        OPEN_PAGE(f);
        f.page->BatchMgrPollingInterval->setText(QStringLiteral("-0.5"));
        f.page->BatchMgrPollingInterval->setText(QStringLiteral("15"));
        QCOMPARE(f.lib.dialogs.messages(),
                 QStringList{QStringLiteral(" Polling Interval must be greater than 0 Polling Interval must be a whole number")});
        QCOMPARE(f.lib.dialogs.entries().first().title, QStringLiteral("Create Batch Runs"));
        QCOMPARE(f.page->BatchMgrPollingInterval->text(), QStringLiteral("15"));
    }

    // The start date's calendar writes the day picked and the end date follows;
    // closed without a pick, the start date's text (the prompt too) is copied.
    void startDateButtonCopiesIntoEndDate()
    {
        // The first calendar is closed without a pick, so the end date's "03/08/2010" is
        // overwritten by the start box's prompt text.
        OPEN_PAGE(f);
        f.page->BatchMgrEndDate->setText(QStringLiteral("03/08/2010"));
        test::onNextModal(f.menu, [](QDialog* shown) { shown->reject(); });
        QTest::mouseClick(f.page->StartDateButton, Qt::LeftButton);
        QCOMPARE(f.page->BatchMgrEndDate->text(), QStringLiteral("mm/dd/yyyy"));

        test::onNextModal(f.menu, [](QDialog* shown) {
            // DateColumn names the field the calendar writes into. Setting the selected date and
            // then emitting clicked imitates a user picking a day.
            auto* calendar = qobject_cast<Calendar*>(shown);
            QVERIFY(calendar);
            QCOMPARE(calendar->DateColumn, QStringLiteral("BatchMgrStartDate"));
            calendar->Calendar1->setSelectedDate(QDate(2010, 3, 7));
            emit calendar->Calendar1->clicked(QDate(2010, 3, 7));
        });
        QTest::mouseClick(f.page->StartDateButton, Qt::LeftButton);
        QCOMPARE(f.page->BatchMgrStartDate->text(), QStringLiteral("03/07/2010"));
        QCOMPARE(f.page->BatchMgrEndDate->text(), QStringLiteral("03/07/2010"));
        // The count stays 0 because the other entries on the page are still empty.
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("0"));
    }

    // The end date's calendar opens on the start date and writes the end date.
    void endDateButtonPicksTheEnd()
    {
        // The lambda captures opened by reference, so the date the calendar was opened on can be
        // checked after the modal returns.
        OPEN_PAGE(f);
        f.page->BatchMgrStartDate->setText(QStringLiteral("03/07/2010"));
        QDate opened;
        test::onNextModal(f.menu, [&](QDialog* shown) {
            auto* calendar = qobject_cast<Calendar*>(shown);
            opened = calendar->Calendar1->selectedDate();
            calendar->Calendar1->setSelectedDate(QDate(2010, 3, 9));
            emit calendar->Calendar1->clicked(QDate(2010, 3, 9));
        });
        QTest::mouseClick(f.page->EndDateButton, Qt::LeftButton);
        QCOMPARE(opened, QDate(2010, 3, 7));
        QCOMPARE(f.page->BatchMgrEndDate->text(), QStringLiteral("03/09/2010"));
        QCOMPARE(f.page->BatchMgrStartDate->text(), QStringLiteral("03/07/2010"));
    }

    // Event starts 2 and 3 open the picker on Event Start 1 (the present
    // moment while it shows its prompt); a picker closed without "Done"
    // leaves the box as it was.
    void eventStartButtonsPick()
    {
        // The picker for the third event start opens on the first event start's value. After
        // "Done" the box gets the hour without a leading zero ("6:00 am"), unlike the typed "06:00
        // am".
        OPEN_PAGE(f);
        f.page->BatchMgrEventStart[0]->setText(QStringLiteral("03/07/2010 06:00 am"));
        QDateTime opened;
        test::onNextModal(f.menu, [&](QDialog* shown) {
            auto* picker = qobject_cast<DateTimeCalendar*>(shown);
            QVERIFY(picker);
            opened = picker->value();
            picker->btnOK->click();
        });
        QTest::mouseClick(f.page->EventStartButton[2], Qt::LeftButton);
        QCOMPARE(opened, wallClockTime(QDate(2010, 3, 7), QTime(6, 0)));
        QCOMPARE(f.page->BatchMgrEventStart[2]->text(), QStringLiteral("03/07/2010 6:00 am"));

        // With the first event start showing its prompt, the picker opens on today. Rejecting it
        // leaves the second box's prompt untouched.
        f.page->BatchMgrEventStart[0]->setText(kEventStartPrompt);
        test::onNextModal(f.menu, [&](QDialog* shown) {
            opened = qobject_cast<DateTimeCalendar*>(shown)->value();
            shown->reject();
        });
        QTest::mouseClick(f.page->EventStartButton[1], Qt::LeftButton);
        QCOMPARE(opened.date(), QDate::currentDate());
        QCOMPARE(f.page->BatchMgrEventStart[1]->text(), kEventStartPrompt);
    }

    // The whole road through the page: the command creates the batch, shows
    // the batch's first baseline day and keeps every entry and the count.
    void createButtonCreatesTheBatch()
    {
        // Start 06:03 am on a 5-minute polling grid is off the grid. The Yes answer lets it move
        // to 06:05 am, and the two messages are the question and the success notice.
        OPEN_PAGE(f);
        BatchEntries e = test::oneRunEntries();
        e.startDate = QStringLiteral("03/06/2010");
        e.eventStarts[0] = QStringLiteral("03/07/2010 06:03 am");
        e.pollingInterval = QStringLiteral("5");
        f.fill(e);
        f.page->NumberOfRuns->setText(QStringLiteral("1"));
        f.lib.dialogs.clear();
        f.lib.dialogs.answer(Answer::Yes);
        QTest::mouseClick(f.page->CreateBatchRunsButton, Qt::LeftButton);
        QCOMPARE(f.lib.dialogs.messages().size(), 2);
        QCOMPARE(f.lib.dialogs.messages().last(), QStringLiteral("Batch ID and Runs created."));
        // The start date shown becomes 03/07/2010 rather than the typed 03/06/2010.
        QCOMPARE(f.page->BatchMgrStartDate->text(), QStringLiteral("03/07/2010"));
        QCOMPARE(f.page->BatchMgrEventStart[0]->text(), QStringLiteral("03/07/2010 06:05 am"));
        QCOMPARE(f.page->BatchMgrBatchID->text(), QStringLiteral("B1"));
        QCOMPARE(f.page->BatchMgrContaminantID[0]->currentText(), QStringLiteral("CN"));
        QCOMPARE(f.page->NumberOfRuns->text(), QStringLiteral("1"));
        // Two run rows are stored under B1 while the page's count stays at 1.
        QCOMPARE(test::countRows(f.lib.db, QStringLiteral("SELECT Run_ID FROM Analysis_Runs WHERE Batch_ID='B1'")), 2);

        f.lib.dialogs.clear();
        // A second click with the same entries is refused, because B1 now exists.
        QTest::mouseClick(f.page->CreateBatchRunsButton, Qt::LeftButton);
        QCOMPARE(f.lib.dialogs.messages(), QStringList{QStringLiteral("Batch ID already exists.  Try again.")});
    }
};

// QTEST_MAIN provides main() with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestBatchManagerPage)
#include "test_batch_manager_page.moc"
