/*
 * Tests adding contaminants: addReactionFactor's refusals and stored value, the ContaminantEditor
 * wizard, the refusal of a blank id, and the Add menu's launcher buttons. Each test opens a
 * MainWindowFixture on SQLite. f.dialogs collects the texts and titles of messages shown, so tests
 * compare them as lists. Modal windows are driven by test::onNextModal and test::openFromLauncher,
 * which register a handler before the click that opens the window.
 */
#include "main_window/batch_manager_page.h"
#include "main_window/main_menu.h"
#include "reference_data/add_menu.h"
#include "reference_data/add_reaction_factors.h"
#include "reference_data/contaminant_editor.h"
#include "reference_data/library_fixture.h"
#include "reference_data/parameter_type_editor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace vestra;

class TestContaminants : public QObject {
    Q_OBJECT

private slots:
    // An empty 'stored' means nothing may be stored and addReactionFactor must return false. The
    // test compares its result with !stored.isEmpty().
    void addingAFactor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no type") << "" << "1" << QStringList{"Parameter Type is required."} << "";
        QTest::newRow("blank factor") << "PH" << "  "
                                      << QStringList{"Reaction Factor Equation or Constant is required."} << "";
        QTest::newRow("invalid form") << "PH" << "2X" << QStringList{"Invalid react factor."} << "";
        // The blanks around " 2*X " are kept in the stored value, while a factor of blanks only is
        // refused as missing.
        QTest::newRow("blanks around are stored") << "PH" << " 2*X " << QStringList{} << " 2*X ";
        // The numeric test takes no parentheses, so the form check refuses
        // them before their counts are compared.
        QTest::newRow("parentheses") << "PH" << "(2)" << QStringList{"Invalid react factor."} << "";
        // The seeded row is 'Arsenic' with 'cl'. Adding 'ARSENIC' with 'CL' is refused, so the
        // duplicate check ignores case in both the id and the type.
        QTest::newRow("pair stored in another case") << "CL" << "1" << QStringList{"Contaminant already exists!."}
                                                     << "";
    }

    void addingAFactor()
    {
        QFETCH(QString, type);
        QFETCH(QString, factor);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        // The seeded row is stored in mixed and lower case.
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO CONTAMINANTS VALUES ('Arsenic', 'cl', '1')")));
        QCOMPARE(addReactionFactor(f.ctx, QStringLiteral("ARSENIC"), type, factor), !stored.isEmpty());
        QCOMPARE(f.dialogs.messages(), messages);
        // Every message except the form error must carry the "Add Contaminant" title; the form
        // error's title is not checked.
        for (const auto& e : f.dialogs.entries())
            if (e.text != QLatin1String("Invalid react factor."))
                QCOMPARE(e.title, QStringLiteral("Add Contaminant"));
        // SQLite's '=' compares text case-sensitively by default, so only a row stored as
        // 'ARSENIC' is read back, not the seeded 'Arsenic'.
        QCOMPARE(test::firstColumn(
                     f.db, QStringLiteral("SELECT REACTION_FACTOR FROM CONTAMINANTS WHERE CONTAMINANT_ID='ARSENIC'")),
                 stored.isEmpty() ? QStringList{} : QStringList{stored});
    }

    // The wizard: the id window checks the id and hands it on; the factor
    // window lists the types, adds rows and refreshes the Batch Manager's lists.
    void wizardAddsRowsAndReloadsContaminantLists()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPES VALUES ('PH', 'pH', NULL, NULL)")));
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPES VALUES ('CL', 'Chlorine', NULL, NULL)")));
        MainMenu* menu = f.menu.get();
        ContaminantEditor editor(f.ctx, *menu);

        // A trailing blank is refused with the space message rather than trimmed away.
        editor.ContaminantID->setText(QStringLiteral("arsenic "));
        editor.AddButton_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Contaminant ID shall not contain space.")});

        f.dialogs.clear();
        // A batch half entered on the Batch Manager page keeps its contaminant.
        menu->batchManagerPage->BatchMgrContaminantID[1]->setEditText(QStringLiteral("LEAD"));
        editor.ContaminantID->setText(QStringLiteral("arsenic"));
        QStringList shown;
        QStringList types;
        // The handler is registered before AddButton_Click, which opens the factor window modally.
        test::onNextModal(f, shown, [&](QWidget* w) {
            // The static_cast assumes the next modal window is AddReactionFactors; the shown list
            // checked afterwards confirms it.
            auto* factors = static_cast<AddReactionFactors*>(w);
            // The id typed as "arsenic" reaches the factor window upper-cased.
            QCOMPARE(factors->ContaminantID->text(), QStringLiteral("ARSENIC"));
            // The types were inserted PH then CL but are listed CL, PH, so the list is in id order
            // and index 1 below is PH.
            for (int i = 0; i < factors->cboParameterType->count(); ++i)
                types << factors->cboParameterType->itemText(i);
            factors->cboParameterType->setCurrentIndex(1);
            factors->ReactionFactor->setText(QStringLiteral("0.5*X"));
            factors->AddReactionFactorButton_Click();
            // The second click adds the same pair again, which gives the "already exists" message
            // and no second row.
            factors->AddReactionFactorButton_Click();
        });
        editor.AddButton_Click();
        QCOMPARE(shown, QStringList{QStringLiteral("AddReactionFactors")});
        QCOMPARE(types, (QStringList{"CL", "PH"}));
        QCOMPARE(f.dialogs.messages(), (QStringList{"Contaminant has been added.", "Contaminant already exists!."}));
        QCOMPARE(test::firstColumn(
                     f.db,
                     QStringLiteral("SELECT CONTAMINANT_ID || '|' || PARAMETER_TYPE_ID || '|' || REACTION_FACTOR "
                                    "FROM CONTAMINANTS")),
                 QStringList{QStringLiteral("ARSENIC|PH|0.5*X")});
        // List 0 is reloaded with the one stored contaminant and left with no current text.
        QComboBox* first = menu->batchManagerPage->BatchMgrContaminantID[0];
        QCOMPARE(first->count(), 1);
        QCOMPARE(first->itemText(0), QStringLiteral("ARSENIC"));
        QCOMPARE(first->currentText(), QString());
        QCOMPARE(menu->batchManagerPage->BatchMgrContaminantID[1]->currentText(), QStringLiteral("LEAD"));
    }

    void emptyIdIsRefused()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        MainMenu* menu = f.menu.get();
        ContaminantEditor editor(f.ctx, *menu);
        // An id of blanks only counts as missing, not as containing a space.
        editor.ContaminantID->setText(QStringLiteral("  "));
        editor.AddButton_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Contaminant ID is required.")});
    }

    void addMenuOpensTheAddDialogs_data()
    {
        // Each row pairs a button's object name in the AddMenu launcher with the object name of
        // the window that button opens.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("location") << "LocationsButton" << "AddLocation";
        QTest::newRow("parameter type") << "ParameterTypesButton" << "ParameterTypeEditor";
        QTest::newRow("contaminant") << "ContaminantsButton" << "ContaminantEditor";
        QTest::newRow("event profile") << "EventProfilesButton" << "PatternEditor";
    }

    void addMenuOpensTheAddDialogs()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        // The menu command opens AddMenu first; the button's window is the second name recorded.
        const QStringList shown = test::openFromLauncher(f, f.menu->mnuAdd, button);
        QCOMPARE(shown, (QStringList{QStringLiteral("AddMenu"), window}));
    }
};

QTEST_MAIN(TestContaminants)
#include "test_contaminants.moc"
