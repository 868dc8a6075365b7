/*
 * Checks the main menu's list loaders against a fresh SQLite database for each test. Each test
 * seeds tables through the insert helpers, runs one or more Load* methods of the fixture's menu,
 * and compares what lands in the page widgets. init() builds the fixture before every test and
 * cleanup() deletes it, so no rows or widget state carry over between tests. Error paths are
 * checked through the fixture's recorded dialogs. A closed database, or a read cut short, must
 * show exactly one box titled after the loader and leave its lists empty.
 */
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/launch_manager_page.h"
#include "main_window/list_lines.h"
#include "main_window/location_manager_page.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace vestra;

namespace {

// Collects lineKey of every line in list order, so a test can compare names without the padding
// and type column. An empty list gives an empty QStringList.
QStringList keys(const QListWidget* list, int width)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << lineKey(list->item(i), width);
    return out;
}

} // namespace

// `f` is created in init and freed in cleanup, and every helper below dereferences it, so the
// helpers may only run inside a test.
class TestListLoaders : public QObject {
    Q_OBJECT

    test::MainWindowFixture* f = nullptr;

    // Returns whether the bound insert succeeded. Callers wrap it in QVERIFY so that a rejected
    // seed row stops the test at once, not at a later comparison.
    bool addParameter(const QString& id, const QString& name, const QString& type)
    {
        return f->db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) "
                                         "VALUES (?, ?, ?)"),
                          {id, name, type});
    }
    // `order` is a QVariant so that a test can bind a null display order (QVariant()) as well as
    // integers.
    bool addLocation(const QString& id, const QString& name, const QVariant& order)
    {
        return f->db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME, LOCATION_DISPLAY_ORDER) "
                                         "VALUES (?, ?, ?)"),
                          {id, name, order});
    }
    // Every row gets the same variable name and value. Only the configuration and tool ids vary,
    // since those are what the configuration loader lists.
    bool addConfigurationRow(const QString& configuration, const QString& tool)
    {
        return f->db.exec(QStringLiteral("INSERT INTO APPLICATION_VARIABLES (CONFIGURATION_ID, APPLICATION_ID, "
                                         "VARIABLE_NAME, VARIABLE_VALUE) VALUES (?, ?, 'v', '1')"),
                          {configuration, tool});
    }
    bool addTool(const QString& id, const QString& name)
    {
        return f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS (APPLICATION_ID, APPLICATION_NAME) VALUES (?, ?)"),
                          {id, name});
    }

private slots:
    void init()
    {
        f = new test::MainWindowFixture;
        // Aborts the test with the fixture's own failure text if the SQLite database does not
        // open.
        QVERIFY2(f->open(Engine::SQLite), qPrintable(f->failure()));
    }
    void cleanup()
    {
        // Resetting per test means each test starts from an empty database and fresh widgets.
        delete f;
        f = nullptr;
    }

    void parameterLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        // Both lengths sit around the 50-character name column: fifty fills it exactly and sixty
        // overflows it.
        const QString fifty = QString(50, QLatin1Char('p'));
        const QString sixty = QString(60, QLatin1Char('q'));
        // The type is stored as " PH_TYPE " with blanks but every expected line shows it trimmed.
        // "pH" is padded to 50, so the type starts at column 50.
        QTest::newRow("short name padded to 50") << "pH" << QStringLiteral("pH").leftJustified(50) + "PH_TYPE";
        QTest::newRow("50 characters directly followed by the type") << fifty << fifty + "PH_TYPE";
        // An overlong name is listed whole, not truncated: 60 characters plus "PH_TYPE" gives a
        // 67-character line.
        QTest::newRow("60 characters listed whole") << sixty << sixty + "PH_TYPE";
        // The name is trimmed before padding, so "  Chlorine  " becomes "Chlorine" followed by 42
        // blanks.
        QTest::newRow("name trimmed") << "  Chlorine  " << QStringLiteral("Chlorine").leftJustified(50) + "PH_TYPE";
    }

    void parameterLines()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        // Older databases can hold names wider than the column that the editor allows.
        QVERIFY(f->db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
        QVERIFY2(addParameter(QStringLiteral("P1"), name, QStringLiteral(" PH_TYPE ")),
                 qPrintable(f->db.lastError().text));
        // The test expects "zzz" to come second in the loaded list, so item 0 is always P1's line
        // whatever the row's name.
        QVERIFY(addParameter(QStringLiteral("P0"), QStringLiteral("zzz"), QStringLiteral("T")));
        f->menu->LoadParameters();
        QListWidget* list = f->menu->locationManagerPage->lstParameters;
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), line);
        // With the name width, lineKey recovers the trimmed name from the padded line, even when
        // the name overflows the column.
        QCOMPARE(lineKey(list->item(0), kParameterNameWidth), name.trimmed());
        QVERIFY(f->dialogs.entries().isEmpty());
        // Fixed pitch whatever fonts are installed: reported so, and drawn so.
        QVERIFY(QFontInfo(list->font()).fixedPitch());
        const QFontMetricsF metrics(list->font());
        // Equal advances for narrow letters, wide letters and blanks show the font really draws at
        // fixed pitch, so the padded type column lines up on screen.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("    ")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
    }

    void locationParametersLeaveTheRestAvailable()
    {
        const QString sixty = QString(60, QLatin1Char('q'));
        QVERIFY(f->db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
        QVERIFY(addParameter(QStringLiteral("P1"), sixty, QStringLiteral("T")));
        QVERIFY(addParameter(QStringLiteral("P2"), QStringLiteral("PH"), QStringLiteral("T")));
        QVERIFY(addParameter(QStringLiteral("P3"), QStringLiteral("ph"), QStringLiteral("T")));
        QVERIFY(addParameter(QStringLiteral("P4"), QStringLiteral("Turbidity"), QStringLiteral("T")));
        QVERIFY(addLocation(QStringLiteral("L1"), QStringLiteral("Plant A"), 1));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS (LOCATION_ID, PARAMETER_ID) "
                                          "VALUES ('L1', 'P1'), ('L1', 'P3')")));
        // The location is given by its name in the combo's edit text, not by its id, and
        // LoadLocationParameters resolves it.
        f->menu->locationManagerPage->LocationMgrLocationID->setEditText(QStringLiteral("Plant A"));
        // The available list is filled first. The expected keys show that LoadLocationParameters
        // then removes the location's parameters from it.
        f->menu->LoadAvailableParameters();
        f->menu->LoadLocationParameters();
        // P3's "ph" comes before the 60-character name, and the overlong line is listed whole here
        // as well.
        QCOMPARE(test::listTexts(f->menu->locationManagerPage->lstLocationParameters), (QStringList{QStringLiteral("ph"), sixty}));
        // "ph" takes away the first line equal without regard to case: "PH".
        QCOMPARE(keys(f->menu->locationManagerPage->lstParameters, kParameterNameWidth),
                 (QStringList{QStringLiteral("Turbidity"), QStringLiteral("ph")}));
    }

    void unknownLocationChangesNothing()
    {
        QLabel status;
        // Points the context's status line at a local label so that the loader's message can be
        // read back.
        f->ctx.systemStatus = &status;
        QVERIFY(addParameter(QStringLiteral("P1"), QStringLiteral("PH"), QStringLiteral("T")));
        f->menu->LoadParameters();
        f->menu->locationManagerPage->LocationMgrLocationID->setEditText(QStringLiteral("Nowhere"));
        f->menu->LoadLocationParameters();
        // An unknown location leaves both lists as they were and reports on the status line
        // instead of in a box.
        QCOMPARE(f->menu->locationManagerPage->lstLocationParameters->count(), 0);
        QCOMPARE(f->menu->locationManagerPage->lstParameters->count(), 1);
        QCOMPARE(status.text(), QStringLiteral("Unable to locate Location ID!"));
        QVERIFY(f->dialogs.entries().isEmpty());
    }

    void emptyTablesLeaveListsEmpty()
    {
        f->menu->LoadParameters();
        f->menu->LoadContaminantIDs();
        f->menu->LoadPatternIDs();
        QCOMPARE(f->menu->locationManagerPage->lstParameters->count(), 0);
        // BatchMgrContaminantID and BatchMgrPatternID are collections of combos, and each one must
        // stay empty.
        for (QComboBox* combo : f->menu->batchManagerPage->BatchMgrContaminantID)
            QCOMPARE(combo->count(), 0);
        for (QComboBox* combo : f->menu->batchManagerPage->BatchMgrPatternID)
            QCOMPARE(combo->count(), 0);
        // Empty tables are not an error: no box is recorded.
        QVERIFY(f->dialogs.entries().isEmpty());
    }

    void locationsWithPositiveDisplayOrderOnly()
    {
        QVERIFY(addLocation(QStringLiteral("L1"), QStringLiteral("Zeta"), 2));
        // Display orders of zero, null and -1 must all be left out; only orders above zero are
        // listed.
        QVERIFY(addLocation(QStringLiteral("L2"), QStringLiteral("Hidden zero"), 0));
        QVERIFY(addLocation(QStringLiteral("L3"), QStringLiteral("Hidden null"), QVariant()));
        QVERIFY(addLocation(QStringLiteral("L4"), QStringLiteral(" Alpha "), 1));
        QVERIFY(addLocation(QStringLiteral("L5"), QStringLiteral("Hidden negative"), -1));
        f->menu->LoadLocations();
        // Alpha (order 1) comes before Zeta (order 2), and " Alpha " keeps its blanks.
        const QStringList expected{QStringLiteral(" Alpha "), QStringLiteral("Zeta")};
        for (QComboBox* combo : {f->menu->batchManagerPage->BatchMgrLocationID,
                                 f->menu->locationManagerPage->LocationMgrLocationID}) {
            QCOMPARE(test::comboEntries(combo), expected);
            // After the load no entry is selected: index -1 and empty text, in both combos.
            QCOMPARE(combo->currentIndex(), -1);
            QCOMPARE(combo->currentText(), QString());
        }
    }

    void configurationIds_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QStringList>("configurations");
        QTest::addColumn<QStringList>("batchList");
        const QStringList builtIn{QStringLiteral("Setpoint Algorithm"), QStringLiteral("Setpoint Sensitivity Analysis")};
        const QStringList all{QStringLiteral("A1"), QStringLiteral("SHARED"), QStringLiteral("T2ONLY")};
        const QStringList untouched{QStringLiteral("old entry")};
        // A blank id lists the distinct configurations of every tool except BUILTIN, which belongs
        // to VESTRA, sorted. The batch combo loses "old entry" and gets the two built-in names
        // ahead of the same list.
        QTest::newRow("blank id lists every tool but VESTRA") << "" << all << builtIn + all;
        // An id made only of blanks is treated as blank.
        QTest::newRow("blanks only count as blank") << "   " << all << builtIn + all;
        // A tool id lists only that tool's configurations, and the batch combo keeps its old entry
        // untouched.
        QTest::newRow("tool id lists its own") << "T1" << QStringList{QStringLiteral("A1"), QStringLiteral("SHARED")}
                                               << untouched;
        // A tool with no rows leaves the configuration combo empty without touching the batch
        // combo.
        QTest::newRow("tool without configurations") << "T3" << QStringList{} << untouched;
    }

    void configurationIds()
    {
        QFETCH(QString, appId);
        QFETCH(QStringList, configurations);
        QFETCH(QStringList, batchList);
        QVERIFY(addTool(QStringLiteral("T1"), QStringLiteral("T1")));
        QVERIFY(addTool(QStringLiteral("T2"), QStringLiteral("T2")));
        // SHARED belongs to both T1 and T2 yet must appear once under a blank id.
        QVERIFY(addConfigurationRow(QStringLiteral("SHARED"), QStringLiteral("T1")));
        QVERIFY(addConfigurationRow(QStringLiteral("SHARED"), QStringLiteral("T2")));
        QVERIFY(addConfigurationRow(QStringLiteral("A1"), QStringLiteral("T1")));
        QVERIFY(addConfigurationRow(QStringLiteral("T2ONLY"), QStringLiteral("T2")));
        QVERIFY(addConfigurationRow(QStringLiteral("BUILTIN"), QStringLiteral("VESTRA")));
        QComboBox* batch = f->menu->batchManagerPage->BatchMgrConfigurationID;
        // This pre-filled entry shows whether the loader replaced the batch combo's contents or
        // left them.
        batch->addItem(QStringLiteral("old entry"));
        f->menu->LoadConfigurationIDs(appId);
        QCOMPARE(test::comboEntries(f->menu->edsConfigurationPage->EDSCfgConfigurationID), configurations);
        QCOMPARE(test::comboEntries(batch), batchList);
    }

    void contaminantsAndPatternsFillEveryCombo()
    {
        // ARSENIC is stored twice, and STEP twice below. Each must appear once, sorted ascending,
        // in every combo.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO CONTAMINANTS (CONTAMINANT_ID, PARAMETER_TYPE_ID) VALUES "
                                          "('NICOTINE', 'PH'), ('ARSENIC', 'PH'), ('ARSENIC', 'CL')")));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO PATTERNS (PATTERN_ID, STEPS) VALUES "
                                          "('STEP', '1'), ('STEP', '2'), ('RAMP', '1')")));
        f->menu->LoadContaminantIDs();
        f->menu->LoadPatternIDs();
        for (QComboBox* combo : f->menu->batchManagerPage->BatchMgrContaminantID)
            QCOMPARE(test::comboEntries(combo), (QStringList{QStringLiteral("ARSENIC"), QStringLiteral("NICOTINE")}));
        for (QComboBox* combo : f->menu->batchManagerPage->BatchMgrPatternID)
            QCOMPARE(test::comboEntries(combo), (QStringList{QStringLiteral("RAMP"), QStringLiteral("STEP")}));
    }

    void toolsLeaveOutTheProgramsOwnRow()
    {
        QVERIFY(addTool(QStringLiteral("ZED"), QStringLiteral("ZED")));
        // The id carries a trailing blank, yet the expected entry is "ALPHA" without it.
        QVERIFY(addTool(QStringLiteral("ALPHA "), QStringLiteral("ALPHA")));
        // The row named VESTRA is left out of all three combos.
        QVERIFY(addTool(QStringLiteral("OWN"), QStringLiteral("VESTRA")));
        f->menu->LoadEDSTools();
        for (QComboBox* combo : {f->menu->edsConfigurationPage->EDS_Tool, f->menu->edsRegistrationPage->EDS_ID,
                                 f->menu->edsRegistrationPage->EDS_IDs}) {
            QCOMPARE(test::comboEntries(combo), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("ZED")}));
            // As with locations, no tool is preselected.
            QCOMPARE(combo->currentIndex(), -1);
        }
    }

    void failureShowsTheLoadersBox_data()
    {
        // `loader` is an index into the switch of the test below, and `title` is the title the
        // error box must carry.
        QTest::addColumn<int>("loader");
        QTest::addColumn<QString>("title");
        QTest::newRow("parameters") << 0 << "LoadParameters()";
        QTest::newRow("available parameters") << 1 << "LoadAvailableParameters()";
        QTest::newRow("locations") << 2 << "LoadLocations()";
        QTest::newRow("configuration ids") << 3 << "LoadConfigurationIDs()";
        QTest::newRow("contaminant ids") << 4 << "LoadContaminantIDs()";
        QTest::newRow("pattern ids") << 5 << "LoadPatternIDs()";
        QTest::newRow("tools") << 6 << "LoadEDSTools()";
        QTest::newRow("location parameters") << 7 << "LoadLocationParameters()";
    }

    void failureShowsTheLoadersBox()
    {
        QFETCH(int, loader);
        QFETCH(QString, title);
        // Closing the fixture's connection makes every loader's first statement fail.
        f->db.close();
        MainMenu& m = *f->menu;
        switch (loader) {
        case 0: m.LoadParameters(); break;
        case 1: m.LoadAvailableParameters(); break;
        case 2: m.LoadLocations(); break;
        case 3: m.LoadConfigurationIDs(QString()); break;
        case 4: m.LoadContaminantIDs(); break;
        case 5: m.LoadPatternIDs(); break;
        case 6: m.LoadEDSTools(); break;
        case 7: m.LoadLocationParameters(); break;
        }
        // Exactly one box, titled after the loader and shown with the Information icon.
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, title);
        QCOMPARE(f->dialogs.entries().first().icon, Icon::Information);
    }

    // A read that ends early is the loader's failure, told in its box: the
    // list it fills stays empty rather than short.
    void readCutShortIsTold_data()
    {
        QTest::addColumn<int>("loader");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("title");
        // `statement` and `rows` are handed to test::CutReads for the loader's call. The two
        // parameter rows cut the read at 0 and at 1 rows.
        QTest::newRow("parameters, at the first row") << 0 << "FROM Parameters Order By" << 0 << "LoadParameters()";
        QTest::newRow("parameters") << 0 << "FROM Parameters Order By" << 1 << "LoadParameters()";
        // Index 1, LoadAvailableParameters, has no row here, and the switch below has no case for
        // it.
        QTest::newRow("locations") << 2 << "WHERE Location_Display_Order > 0" << 1 << "LoadLocations()";
        QTest::newRow("configuration ids") << 3 << "FROM Application_Variables" << 1 << "LoadConfigurationIDs()";
        QTest::newRow("contaminant ids") << 4 << "FROM Contaminants" << 1 << "LoadContaminantIDs()";
        QTest::newRow("pattern ids") << 5 << "FROM Patterns" << 1 << "LoadPatternIDs()";
        QTest::newRow("tools") << 6 << "FROM Applications" << 1 << "LoadEDSTools()";
        QTest::newRow("location parameters") << 7 << "FROM Locations, Location_Parameters" << 1
                                             << "LoadLocationParameters()";
    }

    void readCutShortIsTold()
    {
        QFETCH(int, loader);
        QFETCH(QString, statement);
        QFETCH(int, rows);
        QFETCH(QString, title);
        // Every table gets two rows, so a read cut after one row would leave a list short rather
        // than empty if the loader kept what it read.
        QVERIFY(addParameter(QStringLiteral("P1"), QStringLiteral("PH"), QStringLiteral("T")));
        QVERIFY(addParameter(QStringLiteral("P2"), QStringLiteral("Turbidity"), QStringLiteral("T")));
        QVERIFY(addLocation(QStringLiteral("L1"), QStringLiteral("Plant A"), 1));
        QVERIFY(addLocation(QStringLiteral("L2"), QStringLiteral("Plant B"), 2));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS (LOCATION_ID, PARAMETER_ID) "
                                          "VALUES ('L1', 'P1'), ('L1', 'P2')")));
        QVERIFY(addTool(QStringLiteral("T1"), QStringLiteral("T1")));
        QVERIFY(addTool(QStringLiteral("T2"), QStringLiteral("T2")));
        QVERIFY(addConfigurationRow(QStringLiteral("A1"), QStringLiteral("T1")));
        QVERIFY(addConfigurationRow(QStringLiteral("A2"), QStringLiteral("T2")));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO CONTAMINANTS (CONTAMINANT_ID, PARAMETER_TYPE_ID) VALUES "
                                          "('C1', 'T'), ('C2', 'T')")));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO PATTERNS (PATTERN_ID, STEPS) VALUES ('PA', '1'), ('PB', '1')")));
        MainMenu& m = *f->menu;
        // Gives LoadLocationParameters a known location whose two parameters it reads.
        m.locationManagerPage->LocationMgrLocationID->setEditText(QStringLiteral("Plant A"));
        // Starts true so that QVERIFY(!read) fails if no case ran or the loader reported success.
        bool read = true;
        QList<QStringList> shown;
        {
            // Scoped to this block, so only the loader's own reads are cut, not the widget checks
            // after it.
            const test::CutReads cut(statement, rows);
            switch (loader) {
            case 0: read = m.LoadParameters(); break;
            case 2: read = m.LoadLocations(); break;
            case 3: read = m.LoadConfigurationIDs(QString()); break;
            case 4: read = m.LoadContaminantIDs(); break;
            case 5: read = m.LoadPatternIDs(); break;
            case 6: read = m.LoadEDSTools(); break;
            case 7: read = m.LoadLocationParameters(); break;
            }
        }
        QVERIFY(!read);
        // The box carries only the cut-short text, once.
        QCOMPARE(f->dialogs.messages(), QStringList{kReadCutShortText});
        QCOMPARE(f->dialogs.entries().first().title, title);
        // Gathers the contents of the widgets each loader fills. All of them must be empty, not
        // partly filled.
        switch (loader) {
        case 0: shown << test::listTexts(m.locationManagerPage->lstParameters); break;
        case 2: shown << test::comboEntries(m.locationManagerPage->LocationMgrLocationID); break;
        case 3: shown << test::comboEntries(m.edsConfigurationPage->EDSCfgConfigurationID); break;
        case 4:
            for (QComboBox* combo : m.batchManagerPage->BatchMgrContaminantID)
                shown << test::comboEntries(combo);
            break;
        case 5:
            for (QComboBox* combo : m.batchManagerPage->BatchMgrPatternID)
                shown << test::comboEntries(combo);
            break;
        case 6: shown << test::comboEntries(m.edsRegistrationPage->EDS_ID); break;
        case 7: shown << test::listTexts(m.locationManagerPage->lstLocationParameters); break;
        }
        for (const QStringList& entries : shown)
            QCOMPARE(entries, QStringList{});
        // Even with the configuration read cut, the batch combo still gets its two built-in
        // entries.
        if (loader == 3)
            QCOMPARE(test::comboEntries(m.batchManagerPage->BatchMgrConfigurationID),
                     (QStringList{QStringLiteral("Setpoint Algorithm"), QStringLiteral("Setpoint Sensitivity Analysis")}));
    }
};

// Supplies main(), which creates the application object and runs every private slot. The moc
// include gives this .cpp class its Q_OBJECT metadata.
QTEST_MAIN(TestListLoaders)
#include "test_list_loaders.moc"
