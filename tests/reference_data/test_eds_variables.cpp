/*
 * Checks how analysis variables of an EDS tool are saved. saveEdsVariable writes a catalogue row
 * to ANALYSIS_VARIABLES and, when adding, a copy to each configuration of the tool in
 * APPLICATION_VARIABLES; the registration page's Add and Edit buttons open EDSVariableEditor for
 * the same work. openOn seeds tools TOOL1 and TOOL2 and makes TOOL1 the context's current tool,
 * which the adds take as their tool. storedVariables flattens both tables into one sorted list, so
 * a single comparison covers catalogue and configurations. cleanup drops the fixture after each
 * test.
 */
#include "main_window/eds_registration_page.h"
#include "reference_data/eds_variable_catalogue.h"
#include "reference_data/eds_variable_editor.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vestra;

namespace {

// Rows as stored, "configuration:name=value" (configuration "*" for the
// catalogue, whose value is the default), in that order.
QStringList storedVariables(Database& db)
{
    QStringList out;
    Query q(db);
    // The literal '*' marks catalogue rows in the configuration column. Sorting by columns 1 and 2
    // puts them before every configuration, since '*' sorts below letters and digits.
    q.exec(QStringLiteral("SELECT '*', VARIABLE_NAME, VARIABLE_DEFAULT_VALUE FROM ANALYSIS_VARIABLES "
                          "UNION ALL SELECT CONFIGURATION_ID, VARIABLE_NAME, VARIABLE_VALUE FROM APPLICATION_VARIABLES "
                          "ORDER BY 1, 2"));
    while (q.next())
        out << q.text(0) + QLatin1Char(':') + q.text(1) + QLatin1Char('=') + q.text(2);
    return out;
}

} // namespace

class TestEdsVariables : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;

    void openOn(Engine engine)
    {
        f = std::make_unique<test::MainWindowFixture>();
        QVERIFY2(f->open(engine), qPrintable(f->failure()));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS VALUES ('TOOL1', 'TOOL1'), ('TOOL2', 'TOOL2')")));
        f->ctx.currentEdsId = QStringLiteral("TOOL1");
    }
    // Columns are configuration, tool, name and value, and every row gets the value x.
    bool addConfigurationRow(const QString& configuration, const QString& tool, const QString& name)
    {
        return f->db.exec(QStringLiteral("INSERT INTO APPLICATION_VARIABLES VALUES (?, ?, ?, 'x')"),
                          {configuration, tool, name});
    }
    // Adds a TOOL1 catalogue entry with default d, accepted value a and description text, which
    // the edit test expects to see in the editor.
    bool addVariable(const QString& name)
    {
        return f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME, "
                                         "VARIABLE_DEFAULT_VALUE, VARIABLE_ACCEPTED_VALUE, VARIABLE_DESCRIPTION) "
                                         "VALUES ('TOOL1', ?, 'd', 'a', 'text')"),
                          {name});
    }
    EDSRegistrationPage* page() { return f->menu->edsRegistrationPage; }
    // Chooses TOOL1 in EDS_IDs and emits activated by hand, since setCurrentIndex does not. This
    // fills lstEDSVariables and makes TOOL1 current again.
    void showCatalogue()
    {
        f->menu->LoadEDSTools();
        page()->EDS_IDs->setCurrentIndex(page()->EDS_IDs->findText(QStringLiteral("TOOL1")));
        emit page()->EDS_IDs->activated(page()->EDS_IDs->currentIndex());
    }

private slots:
    void cleanup() { f.reset(); }

    void newVariableReachesEveryConfigurationOfItsTool_data() { test::addEngineRows(); }

    void newVariableReachesEveryConfigurationOfItsTool()
    {
        QFETCH(Engine, engine);
        openOn(engine);
        QVERIFY(addConfigurationRow(QStringLiteral("C1"), QStringLiteral("TOOL1"), QStringLiteral("A")));
        QVERIFY(addConfigurationRow(QStringLiteral("C1"), QStringLiteral("TOOL1"), QStringLiteral("B")));
        QVERIFY(addConfigurationRow(QStringLiteral("C2"), QStringLiteral("TOOL1"), QStringLiteral("A")));
        QVERIFY(addConfigurationRow(QStringLiteral("C3"), QStringLiteral("TOOL1"), QStringLiteral("A")));
        QVERIFY(addConfigurationRow(QStringLiteral("OTHER"), QStringLiteral("TOOL2"), QStringLiteral("A")));
        // Fields go name, accepted value, default, description, and all are trimmed. C1 has two
        // rows but gets one copy. Each configuration of TOOL1 gets the default 12, and TOOL2's
        // OTHER is untouched.
        QCOMPARE(saveEdsVariable(f->ctx, EdsVariableMode::Add,
                                 {QStringLiteral("  Window Size  "), QStringLiteral(" 1-100 "), QStringLiteral(" 12 "),
                                  QStringLiteral(" Samples per window ")}),
                 EdsVariableSave::Written);
        // An add reports under Update Variable, with the same text an edit uses.
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Record updated.")});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Update Variable"));
        QCOMPARE(storedVariables(f->db),
                 (QStringList{"*:Window Size=12", "C1:A=x", "C1:B=x", "C1:Window Size=12", "C2:A=x",
                              "C2:Window Size=12", "C3:A=x", "C3:Window Size=12", "OTHER:A=x"}));
        Query q(f->db);
        QVERIFY(q.exec(QStringLiteral("SELECT VARIABLE_ACCEPTED_VALUE, VARIABLE_DESCRIPTION FROM ANALYSIS_VARIABLES")));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("1-100"));
        QCOMPARE(q.text(1), QStringLiteral("Samples per window"));
    }

    void toolWithoutConfigurations()
    {
        openOn(Engine::SQLite);
        // With no configuration rows, only the catalogue row is written; an empty accepted value
        // and description are allowed.
        QCOMPARE(saveEdsVariable(f->ctx, EdsVariableMode::Add, {QStringLiteral("A"), {}, QStringLiteral("1"), {}}),
                 EdsVariableSave::Written);
        QCOMPARE(storedVariables(f->db), QStringList{"*:A=1"});
    }

    void addingRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // Names are trimmed before the duplicate check but compared with letter case, so THRESHOLD
        // is added beside Threshold.
        QTest::newRow("no name") << "   " << "Variable is required." << "Input Error";
        QTest::newRow("same name after trimming") << " Threshold " << "Variable already exists!" << "Add Variable";
        QTest::newRow("other letter case is new") << "THRESHOLD" << "Record updated." << "Update Variable";
    }

    void addingRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, title);
        openOn(Engine::SQLite);
        QVERIFY(addVariable(QStringLiteral("Threshold")));
        // The result is not checked; the dialog alone tells which branch ran.
        saveEdsVariable(f->ctx, EdsVariableMode::Add, {name, {}, QStringLiteral("2"), {}});
        QCOMPARE(f->dialogs.messages(), QStringList{message});
        QCOMPARE(f->dialogs.entries().first().title, title);
    }

    void addVariableThroughThePage()
    {
        openOn(Engine::SQLite);
        // No tool is chosen on the page yet, so the button only asks for one.
        page()->AddVarsButton->click();
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Select an EDS.")});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Select EDS"));
        f->dialogs.clear();

        showCatalogue();
        // Clearing the context's tool shows that the page sets it from its own choice before
        // adding, as checked after the click.
        f->ctx.currentEdsId.clear();
        QStringList seen;
        test::onNextModal(f->menu.get(), [&](QDialog* dialog) {
            auto* editor = qobject_cast<EDSVariableEditor*>(dialog);
            if (!editor) {
                dialog->reject();
                return;
            }
            seen << editor->windowTitle() << editor->UpdateButton->text()
                 << (editor->txtVariable->isEnabled() ? QStringLiteral("name enabled") : QStringLiteral("name locked"));
            editor->txtVariable->setText(QStringLiteral("mixedCase"));
            editor->txtDefaultValue->setText(QStringLiteral("3"));
            // In add mode Update saves the name in its own letter case and closes the editor, and
            // the page's list is refilled with the new line.
            editor->UpdateButton->click();
            seen << (editor->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
        });
        page()->AddVarsButton->click();
        QCOMPARE(seen, (QStringList{QStringLiteral("EDS Variable Editor"), QStringLiteral("Add"),
                                    QStringLiteral("name enabled"), QStringLiteral("closed")}));
        QCOMPARE(f->ctx.currentEdsId, QStringLiteral("TOOL1"));
        QCOMPARE(storedVariables(f->db), QStringList{"*:mixedCase=3"});
        QCOMPARE(page()->lstEDSVariables->count(), 1);
        QVERIFY(page()->lstEDSVariables->item(0)->text().startsWith(QStringLiteral("mixedCase ")));
    }

    // A name of any stored length is found from its line and edited.
    void editVariableThroughThePage_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short name") << 5;
        QTest::newRow("30 characters") << 30;
        QTest::newRow("100 characters") << 100;
    }

    void editVariableThroughThePage()
    {
        QFETCH(int, length);
        openOn(Engine::SQLite);
        // The name is exactly length characters, so length 5 gives Varxx. The second variable is
        // the same name less its last character, Varx, so finding a variable from its list line
        // must not stop at the shorter prefix.
        const QString name = QStringLiteral("Var") + QString(length - 3, QLatin1Char('x'));
        QVERIFY(addVariable(name));
        QVERIFY(addVariable(name.left(length - 1)));
        showCatalogue();
        QListWidget* list = page()->lstEDSVariables;
        QCOMPARE(list->count(), 2);
        QStringList seen;
        test::onNextModal(f->menu.get(), [&](QDialog* dialog) {
            auto* editor = qobject_cast<EDSVariableEditor*>(dialog);
            if (!editor) {
                dialog->reject();
                return;
            }
            seen << editor->UpdateButton->text() << editor->txtVariable->text() << editor->txtDefaultValue->text()
                 << editor->txtAcceptedValue->text() << editor->txtDescription->text()
                 << (editor->txtVariable->isEnabled() ? QStringLiteral("name enabled") : QStringLiteral("name locked"));
            // In update mode the name is locked and the other boxes come filled from the stored
            // row. The padded default is saved as 42, and only this variable changes.
            editor->txtDefaultValue->setText(QStringLiteral(" 42 "));
            editor->UpdateButton->click();
        });
        list->setCurrentRow(1); // the longer name sorts last
        emit list->itemDoubleClicked(list->item(1));
        QCOMPARE(seen, (QStringList{QStringLiteral("Update"), name, QStringLiteral("d"), QStringLiteral("a"),
                                    QStringLiteral("text"), QStringLiteral("name locked")}));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Record updated.")});
        QCOMPARE(storedVariables(f->db), (QStringList{"*:" + name.left(length - 1) + "=d", "*:" + name + "=42"}));
    }

    void editVariableRefusals()
    {
        openOn(Engine::SQLite);
        QVERIFY(addVariable(QStringLiteral("A")));
        page()->EditVarsButton->click(); // no tool: nothing at all
        QVERIFY(f->dialogs.entries().isEmpty());
        showCatalogue();
        // With the catalogue shown but no row selected, Edit asks for a selection.
        page()->lstEDSVariables->clearSelection();
        page()->EditVarsButton->click();
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Select a variable to be edited.")});
        QCOMPARE(f->dialogs.entries().last().title, QStringLiteral("Select Variable"));

        // The variable went away since the list was filled.
        f->dialogs.clear();
        // The catalogue is emptied behind the list's back, so the selected line names a variable
        // that no longer exists.
        QVERIFY(f->db.exec(QStringLiteral("DELETE FROM ANALYSIS_VARIABLES")));
        page()->lstEDSVariables->setCurrentRow(0);
        page()->EditVarsButton->click();
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("System error locating variable.")});
        QCOMPARE(f->dialogs.entries().last().title, QStringLiteral("System Error"));
    }
};

QTEST_MAIN(TestEdsVariables)
#include "test_eds_variables.moc"
