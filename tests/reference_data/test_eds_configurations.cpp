/*
 * Tests the EDS configuration page: creating a configuration from a tool's variable defaults, the
 * refusals on creation, case handling of ids, the add dialog, locking and editing values, a failed
 * update, and listing configurations per tool. openOn seeds three tools (TOOL1 with two variables,
 * TOOL2 with one, BARE with none) and loads the page's lists. The fixture is rebuilt by each test
 * and dropped by cleanup. storedRows renders the stored rows as comparable strings.
 */
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "reference_data/add_eds_configuration.h"
#include "reference_data/eds_configuration_editor.h"
#include "reference_data/eds_configurations.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vestra;

namespace {

// A configuration's rows as stored, "tool:name=value", in name order.
QStringList storedRows(Database& db, const QString& configuration)
{
    QStringList out;
    Query q(db);
    // CONFIGURATION_ID is matched exactly, so 'cfg2' and 'CFG2' are read as separate
    // configurations. The exec result is not checked, so a failed query just gives an empty list.
    q.exec(QStringLiteral("SELECT APPLICATION_ID, VARIABLE_NAME, VARIABLE_VALUE FROM APPLICATION_VARIABLES "
                          "WHERE CONFIGURATION_ID=? ORDER BY VARIABLE_NAME"),
           {configuration});
    while (q.next())
        out << q.text(0) + QLatin1Char(':') + q.text(1) + QLatin1Char('=') + q.text(2);
    return out;
}

} // namespace

class TestEdsConfigurations : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;

    void openOn(Engine engine)
    {
        f = std::make_unique<test::MainWindowFixture>();
        QVERIFY2(f->open(engine), qPrintable(f->failure()));
        // BARE has no variables in ANALYSIS_VARIABLES and is used for the "no variables defined"
        // refusal.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS VALUES ('TOOL1', 'TOOL1'), ('TOOL2', 'TOOL2'), "
                                          "('BARE', 'BARE')")));
        // Window's default ' 12 ' has blanks around it and Alpha's default is NULL. The tests
        // check how both are stored.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME, "
                                          "VARIABLE_DEFAULT_VALUE) VALUES ('TOOL1', 'Window', ' 12 '), "
                                          "('TOOL1', 'Alpha', NULL), ('TOOL2', 'Other', '1')")));
        // The lists are loaded only after seeding, so the tool list holds the three seeded tools.
        f->menu->LoadEDSTools();
        f->menu->LoadConfigurationIDs(QString());
    }
    EDSConfigurationPage* page() { return f->menu->edsConfigurationPage; }
    bool addRow(const QString& configuration, const QString& tool, const QString& name, const QString& value)
    {
        // Values bind by position: configuration, tool, variable name, value.
        return f->db.exec(QStringLiteral("INSERT INTO APPLICATION_VARIABLES VALUES (?, ?, ?, ?)"),
                          {configuration, tool, name, value});
    }
    // Chooses the tool and then the configuration as the user does.
    void showConfiguration(const QString& tool, const QString& configuration)
    {
        // Qt's activated signal is emitted only on a user's choice, not on setCurrentIndex, so it
        // is emitted by hand to run the page's handler.
        page()->EDS_Tool->setCurrentIndex(page()->EDS_Tool->findText(tool));
        emit page()->EDS_Tool->activated(page()->EDS_Tool->currentIndex());
        const int index = page()->EDSCfgConfigurationID->findText(configuration);
        QVERIFY(index >= 0);
        page()->EDSCfgConfigurationID->setCurrentIndex(index);
        emit page()->EDSCfgConfigurationID->activated(index);
    }

private slots:
    // Runs after each test function, including those that fail.
    void cleanup() { f.reset(); }

    void newConfiguration_data() { test::addEngineRows(); }

    // Stored in upper case with the defaults, then chosen in both lists and listed.
    void newConfiguration()
    {
        QFETCH(Engine, engine);
        openOn(engine);
        // The stale line must be gone once the new configuration is listed, which leaves exactly 2
        // lines.
        page()->EDSVariables->addItem(QStringLiteral("stale line"));
        QVERIFY(addEdsConfiguration(*f->menu, f->ctx, QStringLiteral("TOOL1"), QStringLiteral("cfg")));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Configuration ID Added.")});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Add Configuration"));
        // 'cfg' is stored as 'CFG'. The NULL default of Alpha comes back empty, and ' 12 ' comes
        // back trimmed to '12'.
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")),
                 (QStringList{QStringLiteral("TOOL1:Alpha="), QStringLiteral("TOOL1:Window=12")}));
        QCOMPARE(page()->EDS_Tool->currentText(), QStringLiteral("TOOL1"));
        QCOMPARE(page()->EDSCfgConfigurationID->currentText(), QStringLiteral("CFG"));
        QCOMPARE(page()->EDSCfgConfigurationID->currentIndex(), 0);
        QCOMPARE(page()->EDSVariables->count(), 2);
        // Each line shows the variable name padded to 50 characters, then the value: "Window", 44
        // blanks, then "12".
        QCOMPARE(page()->EDSVariables->item(1)->text(), QStringLiteral("Window").leftJustified(50) + "12");
        QVERIFY(test::comboEntries(f->menu->batchManagerPage->BatchMgrConfigurationID).contains(QStringLiteral("CFG")));
    }

    void newConfigurationRefusals_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // The message title differs by case: only the BARE row uses "EDS Variables".
        QTest::newRow("no tool") << "" << "cfg" << "EDS is required." << "Add Configuration";
        QTest::newRow("no id") << "TOOL1" << "  " << "Configuration ID is required." << "Add Configuration";
        QTest::newRow("blank in id") << "TOOL1" << "my cfg" << "Configuration ID shall not contain space."
                                     << "Add Configuration";
        // 'USED' belongs to TOOL2 (seeded below). Upper-casing 'used' clashes with it even though
        // TOOL1 is chosen, so the check spans all tools.
        QTest::newRow("taken by another tool once upper-cased")
            << "TOOL1" << "used" << "Configuration ID already exists.  Try again." << "Add Configuration";
        QTest::newRow("tool without catalogue")
            << "BARE" << "fresh"
            << "No EDS configuration variables have been defined.  Add/Update EDS variables on the EDS "
               "Registration page."
            << "EDS Variables";
    }

    void newConfigurationRefusals()
    {
        QFETCH(QString, tool);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(QString, title);
        openOn(Engine::SQLite);
        QVERIFY(addRow(QStringLiteral("USED"), QStringLiteral("TOOL2"), QStringLiteral("Other"), QStringLiteral("1")));
        QVERIFY(!addEdsConfiguration(*f->menu, f->ctx, tool, id));
        QCOMPARE(f->dialogs.messages(), QStringList{message});
        QCOMPARE(f->dialogs.entries().first().title, title);
        Query q(f->db);
        // Only the one seeded row may remain after any refusal.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM APPLICATION_VARIABLES")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void storedLowerCaseIdDoesNotBlockItsUpperCaseTwin()
    {
        openOn(Engine::SQLite);
        // The existing id is stored in lower case.
        QVERIFY(addRow(QStringLiteral("cfg2"), QStringLiteral("TOOL1"), QStringLiteral("Window"), QStringLiteral("1")));
        QVERIFY(addEdsConfiguration(*f->menu, f->ctx, QStringLiteral("TOOL1"), QStringLiteral("Cfg2")));
        // 'Cfg2' becomes 'CFG2' and gets both TOOL1 defaults. The stored 'cfg2' did not count as
        // taken and keeps its one row.
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG2")).size(), 2);
        QCOMPARE(storedRows(f->db, QStringLiteral("cfg2")).size(), 1);
    }

    void addNewConfigurationDialog()
    {
        openOn(Engine::SQLite);
        QStringList seen;
        // Any other modal window is rejected, so only the add dialog's steps are recorded.
        test::onNextModal(f->menu.get(), [&](QDialog* dialog) {
            auto* add = qobject_cast<AddEDSConfiguration*>(dialog);
            if (!add) {
                dialog->reject();
                return;
            }
            seen << add->windowTitle() << test::comboEntries(add->EDS_Tool) << add->EDS_Tool->currentText();
            add->EDS_Tool->setCurrentIndex(add->EDS_Tool->findText(QStringLiteral("TOOL1")));
            add->NewConfigurationID->setText(QStringLiteral("mixed"));
            add->UpdateButton->click();
            seen << add->NewConfigurationID->text()
                 << (add->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
        });
        page()->AddConfigurationButton->click();
        // The tools are listed in name order with none chosen. After Update the typed 'mixed' is
        // left as typed, the dialog is closed, and the page shows 'MIXED'.
        QCOMPARE(seen, (QStringList{QStringLiteral("Add New Configuration"), QStringLiteral("BARE"),
                                    QStringLiteral("TOOL1"), QStringLiteral("TOOL2"), QString(),
                                    QStringLiteral("mixed"), QStringLiteral("closed")}));
        QCOMPARE(page()->EDSCfgConfigurationID->currentText(), QStringLiteral("MIXED"));
    }

    void editRefusals_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing selected") << false << false << "Select Variable in list to edit.";
        QTest::newRow("archived results")
            << true << true
            << "Configuration has already been used in a batch analysis.  Configuration may not be altered!";
    }

    void editRefusals()
    {
        QFETCH(bool, select);
        QFETCH(bool, archived);
        QFETCH(QString, message);
        openOn(Engine::SQLite);
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("TOOL1"), QStringLiteral("Window"), QStringLiteral("1")));
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("TOOL1"), QStringLiteral("Alpha"), QStringLiteral("2")));
        // The batch uses CFG. With "archived", a result of that batch is archived, which locks the
        // configuration.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, CONFIGURATION_ID) "
                                          "VALUES ('B1', 'CFG')")));
        if (archived)
            QVERIFY(f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID) "
                                              "VALUES ('B1', '1')")));
        f->menu->LoadConfigurationIDs(QString());
        showConfiguration(QStringLiteral("TOOL1"), QStringLiteral("CFG"));
        if (select)
            page()->EDSVariables->setCurrentRow(0);
        bool opened = false;
        // The handler records whether any modal window opened; a refused edit must open none.
        test::onNextModal(f->menu.get(), [&](QDialog* dialog) {
            opened = true;
            dialog->reject();
        });
        page()->EditVariableButton->click();
        QVERIFY(!opened);
        QCOMPARE(f->dialogs.messages(), QStringList{message});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Edit Configuration"));
        // Both rows keep their values after either refusal.
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")),
                 (QStringList{QStringLiteral("TOOL1:Alpha=2"), QStringLiteral("TOOL1:Window=1")}));
    }

    // A batch without archived results does not lock its configuration; the
    // whole variable name reaches the update.
    void editValue_data()
    {
        // The length is that of the variable name under edit. Names longer than 50 characters are
        // cut in the list, so the edit must still use the full name.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("length");
        QTest::newRow("sqlite, short name") << Engine::SQLite << 6;
        QTest::newRow("sqlite, 50 characters") << Engine::SQLite << 50;
        QTest::newRow("sqlite, 60 characters") << Engine::SQLite << 60;
        QTest::newRow("postgresql, 60 characters") << Engine::PostgreSQL << 60;
    }

    void editValue()
    {
        QFETCH(Engine, engine);
        QFETCH(int, length);
        openOn(engine);
        // The name is "Window" followed by length - 6 'w' characters, so it has exactly `length`
        // characters; for 6 it is just "Window".
        const QString name = QStringLiteral("Window") + QString(length - 6, QLatin1Char('w'));
        QVERIFY(f->db.exec(QStringLiteral("UPDATE ANALYSIS_VARIABLES SET VARIABLE_NAME=? WHERE VARIABLE_NAME='Window'"),
                           {name}));
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("TOOL1"), QStringLiteral("Alpha"), QStringLiteral("2")));
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("TOOL1"), name, QStringLiteral("1")));
        // Its first 50 characters name a second variable, which must stay as it is.
        if (length > 50)
            QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("TOOL1"), name.left(50), QStringLiteral("0")));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, CONFIGURATION_ID) "
                                          "VALUES ('B1', 'CFG')")));
        // For long names, a catalogue variable is also made from the first 50 characters, matching
        // the second stored row.
        if (length > 50)
            QVERIFY(f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME) "
                                              "VALUES ('TOOL1', ?)"),
                               {name.left(50)}));
        f->menu->LoadConfigurationIDs(QString());
        showConfiguration(QStringLiteral("TOOL1"), QStringLiteral("CFG"));
        QListWidget* list = page()->EDSVariables;
        // The list is in name order: Alpha, then the 50-character prefix, which sorts before its
        // extension. So the edited row is 2 for long names and 1 otherwise.
        const int row = length > 50 ? 2 : 1;
        // The name is cut or padded to exactly 50 characters before the value. A 60-character name
        // therefore shows the same 50 characters as its prefix row, followed by "1" instead of
        // "0".
        QCOMPARE(list->item(row)->text(), name.leftJustified(50, QLatin1Char(' '), true) + QStringLiteral("1"));
        list->setCurrentRow(row);

        QStringList seen;
        test::onNextModal(f->menu.get(), [&](QDialog* dialog) {
            auto* editor = qobject_cast<EDSConfigurationEditor*>(dialog);
            if (!editor) {
                dialog->reject();
                return;
            }
            seen << editor->windowTitle() << editor->txtVariable->text() << editor->txtValue->text()
                 << (editor->txtVariable->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
            // The blanks around "  15  " are expected to be trimmed, giving "=15" in the stored
            // rows.
            editor->txtValue->setText(QStringLiteral("  15  "));
            editor->UpdateButton->click();
            seen << (editor->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
        });
        emit list->itemDoubleClicked(list->item(row));
        // The editor shows the full name rather than the cut list text, with the name field
        // disabled and only the value editable.
        QCOMPARE(seen, (QStringList{QStringLiteral("EDS Configuration Variable Editor"), name, QStringLiteral("1"),
                                    QStringLiteral("disabled"), QStringLiteral("closed")}));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("Configuration Updated.")});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Update Configuration"));
        QStringList expected{QStringLiteral("TOOL1:Alpha=2"), "TOOL1:" + name + "=15"};
        if (length > 50)
            expected.insert(1, "TOOL1:" + name.left(50) + "=0");
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")), expected);
        QCOMPARE(list->item(row)->text(), name.leftJustified(50, QLatin1Char(' '), true) + QStringLiteral("15"));
    }

    void updateThatChangesNoRowIsAFailure()
    {
        openOn(Engine::SQLite);
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("TOOL1"), QStringLiteral("Window"), QStringLiteral("1")));
        // No stored row has the name 'Gone', so the update changes nothing and must report
        // failure.
        QVERIFY(!updateConfigurationValue(*f->menu, f->ctx, QStringLiteral("CFG"), QStringLiteral("Gone"),
                                          QStringLiteral("5")));
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Update Configuration"));
        // Exactly one message is shown, with the update title, but it is not the success text.
        QVERIFY(f->dialogs.messages().first() != QStringLiteral("Configuration Updated."));
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")), QStringList{QStringLiteral("TOOL1:Window=1")});
    }

    void choosingAToolListsItsConfigurations()
    {
        openOn(Engine::SQLite);
        // The configurations are inserted B_CFG first but must be listed A_CFG, B_CFG. T2 belongs
        // to TOOL2 and must not appear.
        QVERIFY(addRow(QStringLiteral("B_CFG"), QStringLiteral("TOOL1"), QStringLiteral("Window"), QStringLiteral("1")));
        QVERIFY(addRow(QStringLiteral("A_CFG"), QStringLiteral("TOOL1"), QStringLiteral("Window"), QStringLiteral("1")));
        QVERIFY(addRow(QStringLiteral("T2"), QStringLiteral("TOOL2"), QStringLiteral("Other"), QStringLiteral("1")));
        // The stale line checks that choosing a tool empties the variable list until a
        // configuration is chosen.
        page()->EDSVariables->addItem(QStringLiteral("stale line"));
        page()->EDS_Tool->setCurrentIndex(page()->EDS_Tool->findText(QStringLiteral("TOOL1")));
        emit page()->EDS_Tool->activated(page()->EDS_Tool->currentIndex());
        QCOMPARE(test::comboEntries(page()->EDSCfgConfigurationID), (QStringList{QStringLiteral("A_CFG"), QStringLiteral("B_CFG")}));
        QCOMPARE(page()->EDSVariables->count(), 0);
        QVERIFY(f->dialogs.entries().isEmpty());
    }
};

QTEST_MAIN(TestEdsConfigurations)
#include "test_eds_configurations.moc"
