/*
 * Drives the location manager page of the main window: choosing a location, moving parameter lines
 * between the available list and the location's list, and filtering the available list. Each test
 * builds a Page, which opens a fixture, seeds five parameters and two locations, and loads the
 * page's lists; choose then picks a location as a user would. Each move is checked three ways: the
 * visible lines through names, the stored LOCATION_PARAMETERS rows through stored, and the
 * messages the fixture's dialog recorder catches. Some tests add SQLite triggers to count or
 * refuse inserts.
 */
#include "main_window/list_lines.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"
#include "reference_data/library_fixture.h"
#include "reference_data/location_manager.h"
#include "reference_data/parameter_id_filter_criteria.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace vestra;

namespace {

// Reads each line back as its key through lineKey with the same width of 50 that select uses, so
// both compare against the parameter names the tests write.
QStringList names(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << lineKey(list->item(i), 50);
    return out;
}

void select(QListWidget* list, const QStringList& wanted)
{
    // Sets each line's selection to whether its key is in wanted, so any earlier selection is
    // cleared; the order of wanted does not matter.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(wanted.contains(lineKey(list->item(i), 50)));
}

// Parameters A_pH, B_H2O_temp, C_h2o_flow, D_Cl, E_Turb; locations PLANT
// (with D_Cl) and TANK (with archived results).
struct Page {
    test::MainWindowFixture f;
    LocationManagerPage* page = nullptr;

    bool open(Engine engine)
    {
        // A failed open leaves its reason in f.failure(), which the tests print when open returns
        // false.
        if (!f.open(engine))
            return false;
        const char* rows[] = {
            "INSERT INTO PARAMETERS VALUES ('PA', 'A_pH', 'PH', NULL, NULL)",
            "INSERT INTO PARAMETERS VALUES ('PB', 'B_H2O_temp', 'TEMP', NULL, NULL)",
            "INSERT INTO PARAMETERS VALUES ('PC', 'C_h2o_flow', 'FLOW', NULL, NULL)",
            "INSERT INTO PARAMETERS VALUES ('PD', 'D_Cl', 'CL', NULL, NULL)",
            "INSERT INTO PARAMETERS VALUES ('PE', 'E_Turb', 'TURB', NULL, NULL)",
            "INSERT INTO LOCATIONS VALUES ('L1', 'PLANT', 1)",
            "INSERT INTO LOCATIONS VALUES ('L2', 'TANK', 2)",
            "INSERT INTO LOCATION_PARAMETERS VALUES ('L1', 'PD')",
            "INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, LOCATION_ID) VALUES ('B1', '1', 'L2')",
        };
        // Seeding stops at the first failed insert, and the page is then never loaded.
        for (const char* sql : rows)
            if (!f.db.exec(QString::fromLatin1(sql)))
                return false;
        page = f.menu->locationManagerPage;
        // The status label is parented to the menu, so it lives as long as the fixture; tests read
        // the status text from it.
        f.ctx.systemStatus = new QLabel(f.menu.get());
        // The lists load after the rows are seeded, so they start from the seeded library, and no
        // location is chosen yet.
        f.menu->LoadLocations();
        f.menu->LoadParameters();
        return true;
    }

    void choose(const QString& location)
    {
        // findText gives -1 for an unknown name, which leaves the combo with no current item.
        const int index = page->LocationMgrLocationID->findText(location);
        page->LocationMgrLocationID->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the test emits it itself, as a user's pick
        // would.
        emit page->LocationMgrLocationID->activated(index);
    }

    QStringList stored(const QString& locationId)
    {
        // Sorted by PARAMETER_ID so that comparisons do not depend on the order of inserts.
        return test::firstColumn(f.db,
                                 QStringLiteral("SELECT PARAMETER_ID FROM LOCATION_PARAMETERS WHERE LOCATION_ID=? "
                                                "ORDER BY PARAMETER_ID"),
                                 {locationId});
    }
};

} // namespace

class TestLocationManager : public QObject {
    Q_OBJECT

private slots:
    void choosingALocationSplitsTheLists()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        // Before any choice the combo has no current item and the location list is empty.
        QCOMPARE(p.page->LocationMgrLocationID->currentIndex(), -1);
        QCOMPARE(p.page->lstLocationParameters->count(), 0);
        p.choose(QStringLiteral("PLANT"));
        QCOMPARE(names(p.page->lstLocationParameters), QStringList{QStringLiteral("D_Cl")});
        // The other four parameters stay available; D_Cl is not listed in both lists.
        QCOMPARE(p.page->lstParameters->count(), 4);
    }

    // Three lines and one ">": they move in list order, and the location's
    // rows are rewritten once (three inserts, not one plus two plus three).
    void threeLinesMoveWithOneRewrite()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        p.choose(QStringLiteral("PLANT"));
        QVERIFY(p.f.db.exec(QStringLiteral("CREATE TABLE INSERT_LOG (N INTEGER)")));
        // The trigger adds one log row for each inserted LOCATION_PARAMETERS row, so the log
        // counts the writes.
        QVERIFY(p.f.db.exec(QStringLiteral("CREATE TRIGGER LOG_INSERT AFTER INSERT ON LOCATION_PARAMETERS "
                                           "BEGIN INSERT INTO INSERT_LOG VALUES (1); END")));
        select(p.page->lstParameters, {QStringLiteral("E_Turb"), QStringLiteral("A_pH"), QStringLiteral("C_h2o_flow")});
        p.page->AddParameterButton->click();
        QCOMPARE(p.f.dialogs.messages(), QStringList{});
        // The lines were selected in the order E, A, C but are appended as A, C, E, the order they
        // had in the available list.
        QCOMPARE(names(p.page->lstLocationParameters), (QStringList{"D_Cl", "A_pH", "C_h2o_flow", "E_Turb"}));
        QCOMPARE(names(p.page->lstParameters), QStringList{QStringLiteral("B_H2O_temp")});
        QCOMPARE(p.stored(QStringLiteral("L1")), (QStringList{"PA", "PC", "PD", "PE"}));
        // Four inserts: PLANT's existing PD plus the three new ones, written together in one pass.
        QCOMPARE(test::scalar(p.f.db, QStringLiteral("SELECT COUNT(*) FROM INSERT_LOG")), 4);
    }

    void removingMovesLinesBack()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        p.choose(QStringLiteral("PLANT"));
        select(p.page->lstLocationParameters, {QStringLiteral("D_Cl")});
        // A double-click on a location line removes it without the Remove button.
        emit p.page->lstLocationParameters->itemDoubleClicked(p.page->lstLocationParameters->item(0));
        QCOMPARE(p.page->lstLocationParameters->count(), 0);
        QCOMPARE(p.stored(QStringLiteral("L1")), QStringList{});
        QListWidgetItem* back = p.page->lstParameters->item(p.page->lstParameters->count() - 1);
        // The returning line goes to the end of the available list and is built in the
        // parameterListLine form from the name and the type.
        QCOMPARE(back->text(), parameterListLine(QStringLiteral("D_Cl"), QStringLiteral("CL")));
    }

    void lockedLocationRefusesBothDirections()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        // TANK (L2) has an archived result from seeding; giving it one stored parameter lets a
        // removal be tried as well.
        QVERIFY(p.f.db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS VALUES ('L2', 'PA')")));
        p.choose(QStringLiteral("TANK"));
        select(p.page->lstParameters, {QStringLiteral("E_Turb")});
        p.page->AddParameterButton->click();
        select(p.page->lstLocationParameters, {QStringLiteral("A_pH")});
        p.page->RemoveParameterButton->click();
        const QString locked = QStringLiteral("Location has been used in a Batch. Parameters are locked.");
        // The add and the remove are each refused with the same message, one box each, and neither
        // the lists nor the stored rows change.
        QCOMPARE(p.f.dialogs.messages(), (QStringList{locked, locked}));
        QCOMPARE(names(p.page->lstLocationParameters), QStringList{QStringLiteral("A_pH")});
        QCOMPARE(p.page->lstParameters->count(), 4);
        QCOMPARE(p.stored(QStringLiteral("L2")), QStringList{QStringLiteral("PA")});
    }

    void nothingMovesWithoutALocation()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        select(p.page->lstParameters, {QStringLiteral("A_pH")});
        p.page->AddParameterButton->click();
        // With a selection but no location, the page asks for a location and sets the status line.
        QCOMPARE(p.f.dialogs.messages(), QStringList{QStringLiteral("Select a location from the list.")});
        QCOMPARE(p.f.ctx.systemStatus->text(), QStringLiteral("Unable to locate Location ID!"));
        QCOMPARE(p.page->lstParameters->count(), 5);
        QCOMPARE(p.page->lstLocationParameters->count(), 0);
        // Only PLANT's seeded row is stored, so nothing was written.
        QCOMPARE(test::scalar(p.f.db, QStringLiteral("SELECT COUNT(*) FROM LOCATION_PARAMETERS")), 1);

        p.f.dialogs.clear();
        p.page->lstParameters->clearSelection();
        p.page->AddParameterButton->click();
        // With no selection and still no location, the parameter message comes instead, so the
        // selection is checked before the location.
        QCOMPARE(p.f.dialogs.messages(), QStringList{QStringLiteral("Select a Parameter.")});
    }

    // A write that fails is rolled back whole and the lines stay where they were.
    void failedWriteMovesNothing()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        p.choose(QStringLiteral("PLANT"));
        QVERIFY(p.f.db.exec(QStringLiteral("CREATE TRIGGER REFUSE_PE BEFORE INSERT ON LOCATION_PARAMETERS "
                                           "WHEN NEW.PARAMETER_ID = 'PE' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        select(p.page->lstParameters, {QStringLiteral("A_pH"), QStringLiteral("E_Turb")});
        p.page->AddParameterButton->click();
        QCOMPARE(p.f.dialogs.entries().size(), 1);
        // Exactly one box, titled Update Parameters(); the stored rows below show that PA is not
        // kept either.
        QCOMPARE(p.f.dialogs.entries().first().title, QStringLiteral("Update Parameters()"));
        QCOMPARE(names(p.page->lstLocationParameters), QStringList{QStringLiteral("D_Cl")});
        QCOMPARE(p.page->lstParameters->count(), 4);
        QCOMPARE(p.stored(QStringLiteral("L1")), QStringList{QStringLiteral("PD")});
    }

    // After "Remove Filter" the available list holds the location's own
    // parameters too; moving one of them does not select it twice.
    void aSelectedNameIsNotSelectedTwice()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        p.choose(QStringLiteral("PLANT"));
        p.page->RemoveFilterButton->click();
        // Remove Filter lists all five parameters, including PLANT's own D_Cl.
        QCOMPARE(p.page->lstParameters->count(), 5);
        select(p.page->lstParameters, {QStringLiteral("D_Cl"), QStringLiteral("A_pH")});
        p.page->AddParameterButton->click();
        QCOMPARE(p.f.dialogs.messages(), QStringList{});
        QCOMPARE(names(p.page->lstLocationParameters), (QStringList{"D_Cl", "A_pH"}));
        QCOMPARE(p.stored(QStringLiteral("L1")), (QStringList{"PA", "PD"}));
    }

    void filter_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("moved"); // moved with ">" before the filter
        for (const auto& [tag, engine] :
             {std::pair{"sqlite", Engine::SQLite}, std::pair{"postgresql", Engine::PostgreSQL}}) {
            // Both upper-case and lower-case h2o match the pattern.
            QTest::addRow("%s: pattern in any case", tag) << engine << "%h2o%"
                                                          << QStringList{"B_H2O_temp", "C_h2o_flow"} << "";
            // Moving C_h2o_flow to the location before filtering keeps it out of the filtered
            // list.
            QTest::addRow("%s: name moved since loading left out", tag) << engine << "%h2o%"
                                                                        << QStringList{"B_H2O_temp"} << "C_h2o_flow";
            // '_' matches every name; only D_Cl, already at PLANT, is left out.
            QTest::addRow("%s: selected names left out", tag) << engine << "%_%"
                << QStringList{"A_pH", "B_H2O_temp", "C_h2o_flow", "E_Turb"}
                << "";
            // Without a wildcard the text must match the whole name, case included: a_ph finds
            // nothing, and A_pH finds itself.
            QTest::addRow("%s: exact name counts case", tag) << engine << "a_ph" << QStringList{} << "";
            QTest::addRow("%s: exact name", tag) << engine << "A_pH" << QStringList{"A_pH"} << "";
            // A quote inside the text finds nothing and shows no error box.
            QTest::addRow("%s: quote in the text", tag) << engine << "%'%" << QStringList{} << "";
        }
    }

    void filter()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        QFETCH(QString, moved);
        Page p;
        QVERIFY2(p.open(engine), qPrintable(p.f.failure()));
        p.choose(QStringLiteral("PLANT"));
        // An empty moved column means nothing is moved before filtering.
        if (!moved.isEmpty()) {
            select(p.page->lstParameters, {moved});
            p.page->AddParameterButton->click();
        }
        filterAvailableParameters(p.f.ctx, p.page->lstParameters, p.page->lstLocationParameters, text);
        QCOMPARE(p.f.dialogs.messages(), QStringList{});
        QCOMPARE(names(p.page->lstParameters), listed);
        // Each filtered line's text is the bare name, the same as its key.
        for (int i = 0; i < p.page->lstParameters->count(); ++i)
            QCOMPARE(p.page->lstParameters->item(i)->text(), listed[i]);
    }

    void filterWindowButtons()
    {
        Page p;
        QVERIFY2(p.open(Engine::SQLite), qPrintable(p.f.failure()));
        ParameterIDFilterCriteria window(p.f.ctx, *p.f.menu);
        // Text of blanks only counts as no filter, so all five stay listed.
        window.txtParameterName->setText(QStringLiteral("  "));
        window.ApplyButton_Click();
        QCOMPARE(p.page->lstParameters->count(), 5);
        window.txtParameterName->setText(QStringLiteral("nothing%"));
        window.ApplyButton_Click();
        QCOMPARE(p.page->lstParameters->count(), 0);

        // With the list emptied by the filter, the page refuses to open the filter window.
        p.page->FilterCriteriaButton2->click();
        QCOMPARE(p.f.dialogs.messages(), QStringList{QStringLiteral("No Parameters listed to filter!")});
        window.RemoveFilterButton_Click();
        QCOMPARE(p.page->lstParameters->count(), 5);

        QStringList shown;
        // The callback runs on the next modal window and applies %TURB% through OK; shown collects
        // that window's name.
        test::onNextModal(p.f, shown, [](QWidget* w) {
            auto* filter = static_cast<ParameterIDFilterCriteria*>(w);
            filter->txtParameterName->setText(QStringLiteral("%TURB%"));
            filter->OKButton_Click();
        });
        p.page->FilterCriteriaButton2->click();
        QCOMPARE(shown, QStringList{QStringLiteral("ParameterIDFilterCriteria")});
        // Only E_Turb matches, so the page's button opens the filter window and its OK filters the
        // page's list.
        QCOMPARE(names(p.page->lstParameters), QStringList{QStringLiteral("E_Turb")});
    }
};

QTEST_MAIN(TestLocationManager)
#include "test_location_manager.moc"
