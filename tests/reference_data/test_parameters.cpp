/*
 * Checks parameters: adding through addParameter and the AddParameter window, setpoint rounding,
 * the ParameterEditor, the rules of the Edit Parameter button, and the lock that posted results
 * put on a parameter. init gives each test a new SQLite fixture seeded by seedLibrary, cleanup
 * drops it, and some data rows swap in a fixture on another engine. Results are read back from the
 * stored rows and the fixture's dialog recorder, and for modal windows through onNextModal, which
 * runs a callback on the next modal window and records its name. readCutShortIsTold uses CutReads
 * to end a chosen query early, then checks how each routine reports it.
 */
#include "main_window/list_lines.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"
#include "reference_data/add_parameter.h"
#include "reference_data/library_fixture.h"
#include "reference_data/location_manager.h"
#include "reference_data/parameter_editor.h"
#include "reference_data/parameter_entry.h"
#include "reference_data/parameter_type_editor.h"
#include "support/fixtures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace vestra;

namespace {

// The notice is expected with each add or update that gets past the first checks, even when no
// setpoint is typed.
const QString kNotice = QStringLiteral("The setpoint values will be rounded to the nearest 2 decimal point");

// Two types, two parameters and one location: P1 has setpoints 6.5 and 8.5 and belongs to PLANT
// (L1); C1 has no setpoints and no location.
void seedLibrary(test::MainWindowFixture& f)
{
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPES VALUES ('PH', 'pH', NULL, NULL)")));
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPES VALUES ('CL', 'Chlorine', NULL, NULL)")));
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETERS VALUES ('P1', 'PH 1', 'PH', 6.5, 8.5)")));
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETERS VALUES ('C1', 'CL 1', 'CL', NULL, NULL)")));
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO LOCATIONS VALUES ('L1', 'PLANT', 1)")));
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', 'P1')")));
}

} // namespace

// Every test starts on a seeded SQLite library with the main window built.
class TestParameters : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> m_fixture;

private slots:
    // A fresh fixture for each test keeps the rows one test writes out of the next.
    void init()
    {
        m_fixture = std::make_unique<test::MainWindowFixture>();
        OPEN_FIXTURE(*m_fixture, Engine::SQLite);
        seedLibrary(*m_fixture);
    }

    void cleanup() { m_fixture.reset(); }

    void adding_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored"); // id|name|type|lo|hi, empty when nothing is written
        // Equal setpoints are refused: LO must be strictly below HI.
        QTest::newRow("lo 5 and hi 5") << "N1" << "NEW" << "5" << "5"
                                       << QStringList{"LO setpoint values must be less than the HI setpoint value."}
                                       << "";
        // A blank HI counts as empty and is stored as NULL.
        QTest::newRow("lo 5 and empty hi") << "N1" << "NEW" << "5" << " " << QStringList{kNotice}
                                           << "N1|NEW|PH|5|<null>";
        QTest::newRow("both empty still noticed") << "N1" << "NEW" << "" << "" << QStringList{kNotice}
                                                  << "N1|NEW|PH|<null>|<null>";
        QTest::newRow("lo of letters with empty hi") << "N1" << "NEW" << "low" << ""
                                                     << QStringList{"Setpoint values must be numeric."} << "";
        // Both setpoints are rounded to two places before storing: 1.005 becomes 1.01 and 2.344
        // becomes 2.34.
        QTest::newRow("rounded to two places") << "N1" << "NEW" << "1.005" << "2.344" << QStringList{kNotice}
                                               << "N1|NEW|PH|1.01|2.34";
        QTest::newRow("id typed in lower case") << "n1" << "NEW" << "" << "" << QStringList{kNotice}
                                                << "N1|NEW|PH|<null>|<null>";
        QTest::newRow("name kept without blanks around it") << "N1" << " NEW " << "" << "" << QStringList{kNotice}
                                                            << "N1|NEW|PH|<null>|<null>";
        // A single blank is refused as a space, not as an empty id.
        QTest::newRow("id of one blank") << " " << "NEW" << "" << ""
                                         << QStringList{"Space is not allowed in the parameter ID"} << "";
        QTest::newRow("empty id") << "" << "NEW" << "" << "" << QStringList{"Parameter ID is required."} << "";
        // The notice comes before the duplicate check, so a duplicate name still shows the notice
        // first.
        QTest::newRow("stored name under a new id") << "N1" << "PH 1" << "" << ""
            << QStringList{kNotice, "Parameter already exists. The Parameter Name as well as the ID must be unique."}
            << "";
    }

    void adding()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        test::MainWindowFixture& f = *m_fixture;
        // addParameter must return true exactly when a row is expected to be written.
        QCOMPARE(addParameter(f.ctx, {id, name, QStringLiteral("PH"), lo, hi}), !stored.isEmpty());
        QCOMPARE(f.dialogs.messages(), messages);
        // The notice box carries the program title; every other box is titled Add Parameter.
        QCOMPARE(f.dialogs.entries().last().title,
                 messages.last() == kNotice ? kProgramTitle : QStringLiteral("Add Parameter"));
        // Leaves out the seeded P1 and C1, so only the row this case writes is seen.
        const QStringList row = test::firstColumn(
            f.db,
            QStringLiteral(
                "SELECT PARAMETER_ID || '|' || PARAMETER_NAME || '|' || PARAMETER_TYPE_ID || '|' || "
                "COALESCE(CAST(SETPOINT_LO AS TEXT), '<null>') || '|' || COALESCE(CAST(SETPOINT_HI AS TEXT), '<null>') "
                "FROM PARAMETERS WHERE PARAMETER_ID NOT IN ('P1', 'C1')"));
        QCOMPARE(row, stored.isEmpty() ? QStringList{} : QStringList{stored});
    }

    void roundingHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // 1.005 has no exact double and is stored just below 1.005, yet it must round to 1.01;
        // 0.125 is exact and rounds half away from zero to 0.13.
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("-1.005") << -1.005 << -1.01;
        QTest::newRow("2.344") << 2.344 << 2.34;
        QTest::newRow("0.125") << 0.125 << 0.13;
    }

    void roundingHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(roundSetpoint(value), rounded);
    }

    void windowAddReloadsTheAvailableList()
    {
        test::MainWindowFixture& f = *m_fixture;
        MainMenu* menu = f.menu.get();
        AddParameter window(f.ctx, *menu);
        // Both seeded types are offered, and none is chosen at the start.
        QCOMPARE(window.ParameterTypeID->count(), 2);
        QCOMPARE(window.ParameterTypeID->currentText(), QString());
        window.ParameterID->setText(QStringLiteral("t1"));
        window.ParameterName->setText(QStringLiteral("TURBIDITY"));
        window.ParameterTypeID->setCurrentIndex(window.ParameterTypeID->findText(QStringLiteral("PH")));
        window.AddParameterButton_Click();
        QCOMPARE(f.dialogs.messages(), (QStringList{kNotice, QStringLiteral("Parameter added.")}));
        // After the add, the ID box shows the id upper-cased.
        QCOMPARE(window.ParameterID->text(), QStringLiteral("T1"));
        QListWidget* available = menu->locationManagerPage->lstParameters;
        // With no location chosen, the available list holds all three parameters, the new one
        // last.
        QCOMPARE(available->count(), 3);
        QCOMPARE(lineKey(available->item(2), 50), QStringLiteral("TURBIDITY"));
    }

    void editorLoadsAndUpdates()
    {
        test::MainWindowFixture& f = *m_fixture;
        MainMenu* menu = f.menu.get();
        ParameterEditor editor(f.ctx, *menu);
        editor.ParameterID->setText(QStringLiteral("P1"));
        // The stored parameter is loaded into the boxes when the editor is shown.
        editor.show();
        QCOMPARE(editor.ParameterTypeID->currentText(), QStringLiteral("PH"));
        QCOMPARE(editor.SetpointLO->text(), QStringLiteral("6.5"));
        QCOMPARE(editor.SetpointHI->text(), QStringLiteral("8.5"));

        editor.ParameterTypeID->setCurrentIndex(editor.ParameterTypeID->findText(QStringLiteral("CL")));
        // A cleared LO box stores NULL, while HI keeps 8.5 and the name is unchanged.
        editor.SetpointLO->clear();
        editor.UpdateParameterButton_Click();
        QCOMPARE(f.dialogs.messages(), (QStringList{kNotice, QStringLiteral("Parameter updated.")}));
        QCOMPARE(test::firstColumn(f.db,
                                   QStringLiteral("SELECT PARAMETER_NAME || '|' || PARAMETER_TYPE_ID || '|' || "
                                                  "COALESCE(CAST(SETPOINT_LO AS TEXT), '<null>') || '|' || SETPOINT_HI "
                                                  "FROM PARAMETERS WHERE PARAMETER_ID='P1'")),
                 QStringList{QStringLiteral("PH 1|CL|<null>|8.5")});
    }

    void editorWithoutStoredParameter()
    {
        test::MainWindowFixture& f = *m_fixture;
        MainMenu* menu = f.menu.get();
        ParameterEditor editor(f.ctx, *menu);
        editor.show();
        QCOMPARE(editor.SetpointLO->text(), QString());
        editor.ParameterTypeID->setEditText(QStringLiteral("PH"));
        editor.UpdateParameterButton_Click();
        // With no matching row, the update passes the setpoint checks and shows the notice, then
        // reports the parameter missing.
        QCOMPARE(f.dialogs.messages(), (QStringList{kNotice, QStringLiteral("Parameter does not exist!")}));
    }

    // A type saved from the editor shows in its list at once, and the stored
    // setpoints come back into the boxes when the type window closes.
    void typeAddedFromTheEditor()
    {
        test::MainWindowFixture& f = *m_fixture;
        MainMenu* menu = f.menu.get();
        ParameterEditor editor(f.ctx, *menu);
        editor.ParameterID->setText(QStringLiteral("P1"));
        editor.show();
        editor.SetpointLO->setText(QStringLiteral("1"));
        int countWhileOpen = 0;
        QStringList shown;
        test::onNextModal(f, shown, [&](QWidget* w) {
            auto* types = static_cast<ParameterTypeEditor*>(w);
            types->ParameterTypeID->setText(QStringLiteral("TURB"));
            types->ParameterTypeName->setText(QStringLiteral("Turbidity"));
            types->AddButton_Click();
            // Read while the type window is still open: the two seeded types plus TURB.
            countWhileOpen = editor.ParameterTypeID->count();
        });
        editor.AddParameterTypeButton_Click();
        QCOMPARE(shown, QStringList{QStringLiteral("ParameterTypeEditor")});
        QCOMPARE(countWhileOpen, 3);
        // The typed LO of 1 is replaced by the stored 6.5 when the type window closes.
        QCOMPARE(editor.SetpointLO->text(), QStringLiteral("6.5"));
    }

    void editParameterSelectionRules_data()
    {
        QTest::addColumn<QList<int>>("availableRows");
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing selected") << QList<int>{} << QList<int>{}
                                          << "Select a Parameter from the Available or Selected Parameters list!";
        QTest::newRow("one in each list") << QList<int>{0} << QList<int>{0}
            << "Select a single Parameter from either the Available or Selected Parameters list!";
        QTest::newRow("two in the available list") << QList<int>{0, 1} << QList<int>{}
            << "Select a single Parameter from either the Available or Selected Parameters list!";
    }

    void editParameterSelectionRules()
    {
        QFETCH(QList<int>, availableRows);
        QFETCH(QList<int>, selectedRows);
        QFETCH(QString, message);
        test::MainWindowFixture& f = *m_fixture;
        MainMenu* menu = f.menu.get();
        menu->LoadParameters();
        LocationManagerPage* page = menu->locationManagerPage;
        // Gives the location list one line, so row 0 exists for the selectedRows column.
        addKeyedLine(page->lstLocationParameters, QStringLiteral("PH 1"), QStringLiteral("PH 1"));
        for (int row : availableRows)
            page->lstParameters->item(row)->setSelected(true);
        for (int row : selectedRows)
            page->lstLocationParameters->item(row)->setSelected(true);
        QStringList shown;
        // With no callback, shown stays empty unless a modal window opens, and the checks below
        // expect none to open.
        test::onNextModal(f, shown);
        page->EditParameterButton->click();
        QCOMPARE(f.dialogs.messages(), QStringList{message});
        QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("Edit Parameter"));
        QVERIFY(shown.isEmpty());
        // Lets queued events run while the fixture still exists.
        QApplication::processEvents();
    }

    // Samples of the parameter at the batch's location within its dates lock
    // it once the batch has archived results.
    void postedResultsLockTheParameter_data()
    {
        QTest::addColumn<QString>("sampleTime");
        QTest::addColumn<bool>("locked");
        QTest::newRow("sample inside the batch") << "2010-03-02 12:00:00" << true;
        // The batch end counts as inside: a sample at 2010-03-05 00:00 still locks the parameter.
        QTest::newRow("sample at the batch end") << "2010-03-05 00:00:00" << true;
        QTest::newRow("sample after the batch") << "2010-03-06 00:00:00" << false;
    }

    void postedBatchAtEveryPosition_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("posted");
        // Eight rows per engine, one for each position of the batch with posted samples.
        for (const Engine engine : test::engines())
            for (int posted = 1; posted <= 8; ++posted)
                QTest::addRow("%s, batch %d of 8", qPrintable(test::engineName(engine)), posted) << engine << posted;
    }

    // The check counts the samples of each archived batch while the list of
    // batches is still being read: the batch with posted samples is found
    // wherever it stands in the list.
    void postedBatchAtEveryPosition()
    {
        QFETCH(Engine, engine);
        QFETCH(int, posted);
        // init opened SQLite, so other engines get a new seeded fixture in its place.
        if (engine != Engine::SQLite) {
            m_fixture = std::make_unique<test::MainWindowFixture>();
            OPEN_FIXTURE(*m_fixture, engine);
            seedLibrary(*m_fixture);
        }
        test::MainWindowFixture& f = *m_fixture;
        for (int batch = 1; batch <= 8; ++batch) {
            // Batch n runs from day 1 to day 5 of month n, all at L1 and all with archived
            // results.
            const QDate first(2010, batch, 1);
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES VALUES (?, 'L1', 'CFG', ?, ?, '5')"),
                              {QStringLiteral("B%1").arg(batch), first, first.addDays(4)}));
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID) "
                                             "VALUES (?, '1', 'L1')"),
                              {QStringLiteral("B%1").arg(batch)}));
        }
        // The one sample falls on day 3 of the posted month, inside that batch only.
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE) "
                                         "VALUES (?, 'P1', '7')"),
                          {wallClockTime(QDate(2010, posted, 3), QTime(12, 0))}));
        // The result is an optional: true or false when the check ran, and empty when it failed.
        QCOMPARE(parameterHasPostedResults(f.ctx, QStringLiteral("P1")), std::optional<bool>(true));
        QCOMPARE(parameterHasPostedResults(f.ctx, QStringLiteral("C1")), std::optional<bool>(false));
        // Finding a lock, or finding none, shows no box.
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    void postedResultsLockTheParameter()
    {
        QFETCH(QString, sampleTime);
        QFETCH(bool, locked);
        test::MainWindowFixture& f = *m_fixture;
        MainMenu* menu = f.menu.get();
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES VALUES ('B1', 'L1', 'CFG', "
                                         "'2010-03-01 00:00:00', '2010-03-05 00:00:00', '5')")));
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID) "
                                         "VALUES ('B1', '1', 'L1')")));
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE) "
                                         "VALUES (?, 'P1', '7')"),
                          {sampleTime}));
        QCOMPARE(parameterHasPostedResults(f.ctx, QStringLiteral("P1")), std::optional<bool>(locked));
        QCOMPARE(parameterHasPostedResults(f.ctx, QStringLiteral("C1")), std::optional<bool>(false));

        menu->LoadLocationParameters();
        LocationManagerPage* page = menu->locationManagerPage;
        addKeyedLine(page->lstLocationParameters, QStringLiteral("PH 1"), QStringLiteral("PH 1"))->setSelected(true);
        QStringList shown;
        // If the editor opens, it must be opened for P1.
        test::onNextModal(f, shown, [](QWidget* w) {
            QCOMPARE(static_cast<ParameterEditor*>(w)->ParameterID->text(), QStringLiteral("P1"));
        });
        page->EditParameterButton->click();
        // A locked parameter gets the message and no editor; an unlocked one opens the editor.
        if (locked) {
            QCOMPARE(f.dialogs.messages(),
                     QStringList{QStringLiteral(
                         "Results already posted for analysis on this parameter.  Parameter may not be modified.")});
            QVERIFY(shown.isEmpty());
            QApplication::processEvents();
        } else {
            QCOMPARE(shown, QStringList{QStringLiteral("ParameterEditor")});
        }
    }

    // A library read that ends early is the routine's failure, told in its
    // box: never "no results posted", "does not exist", "not locked" or a
    // short list.
    void readCutShortIsTold_data()
    {
        QTest::addColumn<int>("routine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("title");
        const char* batches = "FROM Analysis_Batches, Analysis_Results_Archive";
        // routine picks the call below: 0 is posted results, 1 the update, 2 the type list and 3
        // the location lock; statement and rows choose the read that CutReads ends early.
        QTest::newRow("posted results: batches, at the first") << 0 << batches << 0 << "Edit Parameter";
        QTest::newRow("posted results: batches, after one") << 0 << batches << 1 << "Edit Parameter";
        QTest::newRow("posted results: a batch's samples") << 0 << "FROM Analysis_Samples_EDS" << 0
                                                            << "Edit Parameter";
        QTest::newRow("update: the parameter's row") << 1 << "FROM PARAMETERS WHERE PARAMETER_ID=?" << 0
                                                     << "Update Parameter";
        QTest::newRow("parameter types list") << 2 << "FROM PARAMETER_TYPES" << 1 << "LoadParameterTypeIDs()";
        QTest::newRow("location lock") << 3 << "FROM ANALYSIS_RESULTS_ARCHIVE WHERE LOCATION_ID=?" << 0
                                       << "Update Parameters()";
    }

    void readCutShortIsTold()
    {
        QFETCH(int, routine);
        QFETCH(QString, statement);
        QFETCH(int, rows);
        QFETCH(QString, title);
        test::MainWindowFixture& f = *m_fixture;
        // Two batches with archived results; no sample of P1 in either.
        for (const char* batch : {"B1", "B2"}) {
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES VALUES (?, 'L1', 'CFG', "
                                             "'2010-03-01 00:00:00', '2010-03-05 00:00:00', '5')"),
                              {QString::fromLatin1(batch)}));
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID) "
                                             "VALUES (?, '1', 'L1')"),
                              {QString::fromLatin1(batch)}));
        }
        // Only routine 2 fills this combo, and it must stay empty, so no partial list is kept.
        QComboBox types;
        bool failed = false;
        {
            // The cut lasts only inside this block, so the checks below read the database
            // normally.
            const test::CutReads cut(statement, rows);
            switch (routine) {
            // An empty optional counts as a failure here.
            case 0: failed = !parameterHasPostedResults(f.ctx, QStringLiteral("P1")); break;
            case 1:
                failed = !updateParameter(f.ctx, QStringLiteral("P1"), QStringLiteral("CL"), QStringLiteral("1"),
                                          QStringLiteral("2"));
                break;
            case 2: failed = !fillParameterTypeIds(f.ctx, &types); break;
            // The expected box title is passed in as the caption, so the box carries it.
            case 3: failed = !locationLocked(f.ctx, QStringLiteral("L1"), title); break;
            }
        }
        QVERIFY(failed);
        // The cut-short text appears once and is the last message, so no other outcome is reported
        // after it.
        QCOMPARE(f.dialogs.messages().filter(kReadCutShortText), QStringList{kReadCutShortText});
        QCOMPARE(f.dialogs.messages().last(), kReadCutShortText);
        QCOMPARE(f.dialogs.entries().last().title, title);
        QCOMPARE(types.count(), 0);
        // P1 keeps type PH: the update that was cut short in case 1 wrote nothing.
        QCOMPARE(test::firstColumn(f.db, QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETERS WHERE "
                                                         "PARAMETER_ID='P1'")),
                 QStringList{QStringLiteral("PH")});
    }
};

QTEST_MAIN(TestParameters)
#include "test_parameters.moc"
