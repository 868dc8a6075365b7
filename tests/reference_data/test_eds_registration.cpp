/*
 * Exercises EDS tool registration, both through registerEdsTool and through the registration page,
 * and checks three outcomes together: the messages and titles the fixture's dialogs recorded, the
 * rows left in APPLICATIONS and APPLICATION_PROPERTIES, and the three combo boxes that list tools.
 * Each test builds a fresh MainWindowFixture through openOn, and cleanup drops it afterwards, so
 * no database or window state passes from one test or data row to the next. Tests fed by
 * test::addEngineRows run once per database engine. The two helpers read tables back as sorted
 * strings so whole lists compare at once.
 */
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "reference_data/eds_editor.h"
#include "reference_data/eds_registration.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vestra;

namespace {

// The tool's property rows as stored: "name=value", in name order.
QStringList storedProperties(Database& db, const QString& tool)
{
    // The tool id is bound as a parameter, and sorting by property name gives a fixed order, so
    // expected lists must be written in that order.
    QStringList out;
    Query q(db);
    q.exec(QStringLiteral("SELECT PROPERTY_NAME, PROPERTY_VALUE FROM APPLICATION_PROPERTIES WHERE APPLICATION_ID=? "
                          "ORDER BY PROPERTY_NAME"),
           {tool});
    while (q.next())
        out << q.text(0) + QLatin1Char('=') + q.text(1);
    return out;
}

// Each row reads ID/NAME, sorted by id. A freshly opened fixture already holds VESTRA/VESTRA, so a
// refused registration leaves exactly that one entry.
QStringList toolRows(Database& db)
{
    QStringList out;
    Query q(db);
    q.exec(QStringLiteral("SELECT APPLICATION_ID, APPLICATION_NAME FROM APPLICATIONS ORDER BY APPLICATION_ID"));
    while (q.next())
        out << q.text(0) + QLatin1Char('/') + q.text(1);
    return out;
}

// Every value carries stray blanks. kStoredEntries below is what registration keeps after
// trimming: for example, "  C:\Tools\Tool1  " becomes C:\Tools\Tool1, stored under AppDirectory,
// with AppFileName and DataDirectory for the other two.
const EdsProperties kEntries{QStringLiteral("  C:\\Tools\\Tool1  "), QStringLiteral(" tool1.exe"),
                             QStringLiteral("D:\\Data ")};
const QStringList kStoredEntries{QStringLiteral("AppDirectory=C:\\Tools\\Tool1"),
                                 QStringLiteral("AppFileName=tool1.exe"), QStringLiteral("DataDirectory=D:\\Data")};

} // namespace

class TestEdsRegistration : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;

    // Replaces any previous fixture; a failed open is reported with the fixture's own failure
    // text.
    void openOn(Engine engine)
    {
        f = std::make_unique<test::MainWindowFixture>();
        QVERIFY2(f->open(engine), qPrintable(f->failure()));
    }
    // These are the two tool lists of the registration page and the one of the configuration page;
    // a registration must refresh all of them.
    QList<QComboBox*> toolLists()
    {
        return {f->menu->edsRegistrationPage->EDS_ID, f->menu->edsRegistrationPage->EDS_IDs,
                f->menu->edsConfigurationPage->EDS_Tool};
    }
    EDSRegistrationPage* page() { return f->menu->edsRegistrationPage; }
    // Chooses a tool on the page as the user does.
    void chooseTool(const QString& id)
    {
        // Reloading first lets findText see tools that a test inserted straight into the database.
        f->menu->LoadEDSTools();
        const int index = page()->EDS_ID->findText(id);
        QVERIFY(index >= 0);
        page()->EDS_ID->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which QComboBox sends only on a user's choice,
        // so it is emitted by hand to reach the page's handler.
        emit page()->EDS_ID->activated(index);
    }

private slots:
    // Runs after every test function and data row, destroying the fixture and its window before
    // the next one is built.
    void cleanup() { f.reset(); }

    void registerTool_data() { test::addEngineRows(); }

    void registerTool()
    {
        QFETCH(Engine, engine);
        openOn(engine);
        // The id is given in lower case; the rows checked below show it stored upper-cased as
        // TOOL1, with trimmed values.
        QVERIFY(registerEdsTool(*f->menu, f->ctx, QStringLiteral("tool1"), kEntries));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("EDS Added.")});
        QCOMPARE(f->dialogs.entries().last().title, QStringLiteral("Add EDS"));
        QCOMPARE(toolRows(f->db), (QStringList{QStringLiteral("TOOL1/TOOL1"), QStringLiteral("VESTRA/VESTRA")}));
        QCOMPARE(storedProperties(f->db, QStringLiteral("TOOL1")), kStoredEntries);
        // Every list holds the new tool alone, and none has a current item.
        for (QComboBox* list : toolLists()) {
            QCOMPARE(test::comboEntries(list), QStringList{QStringLiteral("TOOL1")});
            QCOMPARE(list->currentIndex(), -1);
        }

        f->dialogs.clear();
        // Registering the same id again, now in upper case, is refused. The first values stay in
        // place, and no list gains a second entry.
        QVERIFY(!registerEdsTool(*f->menu, f->ctx, QStringLiteral("TOOL1"),
                                 {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("EDS Already Exists!")});
        QCOMPARE(f->dialogs.entries().last().title, QStringLiteral("Add EDS"));
        QCOMPARE(storedProperties(f->db, QStringLiteral("TOOL1")), kStoredEntries);
        for (QComboBox* list : toolLists())
            QCOMPARE(list->count(), 1);
    }

    // Each row breaks one input. The id is checked before the three paths, as the last row shows:
    // it breaks all four and gets only the space message. An id of blanks alone counts as empty,
    // not as containing a space.
    void refusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("appDirectory");
        QTest::addColumn<QString>("appFilename");
        QTest::addColumn<QString>("dataDirectory");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty id") << "" << "a" << "b" << "c" << "EDS ID is required.";
        QTest::newRow("blanks only") << "   " << "a" << "b" << "c" << "EDS ID is required.";
        QTest::newRow("blank inside") << "to ol" << "a" << "b" << "c" << "EDS ID shall not contains space.";
        QTest::newRow("leading blank") << " tool" << "a" << "b" << "c" << "EDS ID shall not contains space.";
        QTest::newRow("trailing blank") << "tool " << "a" << "b" << "c" << "EDS ID shall not contains space.";
        QTest::newRow("no directory") << "tool" << "  " << "b" << "c" << "Application Directory is required.";
        QTest::newRow("no file name") << "tool" << "a" << "" << "c" << "Application Filename is required.";
        QTest::newRow("no data directory") << "tool" << "a" << "b" << " " << "Data Directory is required.";
        QTest::newRow("checked in order") << "to ol" << "" << "" << "" << "EDS ID shall not contains space.";
    }

    void refusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, appDirectory);
        QFETCH(QString, appFilename);
        QFETCH(QString, dataDirectory);
        QFETCH(QString, message);
        openOn(Engine::SQLite);
        // Each refusal shows exactly one message and writes no tool row, leaving only VESTRA.
        QVERIFY(!registerEdsTool(*f->menu, f->ctx, id, {appDirectory, appFilename, dataDirectory}));
        QCOMPARE(f->dialogs.messages(), QStringList{message});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Add EDS"));
        QCOMPARE(toolRows(f->db), QStringList{QStringLiteral("VESTRA/VESTRA")});
    }

    // The tool row and its properties are written together or not at all.
    void failedPropertyRowLeavesNothing_data() { test::addEngineRows(); }

    // A 1001-character data directory makes the property write fail with kValueTooLargeText. Only
    // that one dialog appears, no tool row or property remains, and the lists stay empty.
    void failedPropertyRowLeavesNothing()
    {
        QFETCH(Engine, engine);
        openOn(engine);
        QVERIFY(!registerEdsTool(*f->menu, f->ctx, QStringLiteral("tool1"),
                                 {QStringLiteral("a"), QStringLiteral("b"), QString(1001, QLatin1Char('d'))}));
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Add EDS"));
        QCOMPARE(f->dialogs.messages().first(), kValueTooLargeText);
        QCOMPARE(toolRows(f->db), QStringList{QStringLiteral("VESTRA/VESTRA")});
        QCOMPARE(storedProperties(f->db, QStringLiteral("TOOL1")), QStringList{});
        for (QComboBox* list : toolLists())
            QCOMPARE(list->count(), 0);
    }

    void importedToolWithoutPropertiesIsNotAddedTwice()
    {
        openOn(Engine::SQLite);
        // A tool row with no property rows still counts as existing. The lower-case id is matched
        // as IMPORTED, and no properties are added to it.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS VALUES ('IMPORTED', 'IMPORTED')")));
        QVERIFY(!registerEdsTool(*f->menu, f->ctx, QStringLiteral("imported"), kEntries));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("EDS Already Exists!")});
        QCOMPARE(storedProperties(f->db, QStringLiteral("IMPORTED")), QStringList{});
    }

    void choosingAToolShowsItsProperties()
    {
        openOn(Engine::SQLite);
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS VALUES ('TOOL1', 'TOOL1')")));
        // These rows give property names in mixed letter case, a padded value, an unrelated
        // Contact row and no DataDirectory row.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATION_PROPERTIES VALUES ('TOOL1', 'appdirectory', "
                                          "' C:\\T '), ('TOOL1', 'APPFILENAME', 't.exe'), ('TOOL1', 'Contact', "
                                          "'someone')")));
        page()->DataDirectory->setText(QStringLiteral("typed before"));
        chooseTool(QStringLiteral("TOOL1"));
        // The lower-case appdirectory row is found, and its value is shown trimmed.
        QCOMPARE(page()->AppDirectory->text(), QStringLiteral("C:\\T"));
        QCOMPARE(page()->AppFilename->text(), QStringLiteral("t.exe"));
        // No row of that name: the box keeps what it held.
        QCOMPARE(page()->DataDirectory->text(), QStringLiteral("typed before"));

        // Saving updates the rows whatever their letter case, and creates no missing one.
        page()->AppDirectory->setText(QStringLiteral("  E:\\New  "));
        // The new directory is stored trimmed under the row's existing name, appdirectory, and
        // Contact is left as it was. The message comes under the title EDS Registration, not Add
        // EDS.
        page()->UpdateEDSButton->click();
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("EDS Updated.")});
        QCOMPARE(f->dialogs.entries().last().title, QStringLiteral("EDS Registration"));
        QCOMPARE(storedProperties(f->db, QStringLiteral("TOOL1")),
                 (QStringList{QStringLiteral("APPFILENAME=t.exe"), QStringLiteral("Contact=someone"),
                              QStringLiteral("appdirectory=E:\\New")}));
    }

    // A read of the properties that ends early is told: no property of a
    // short read is shown, and saving does not take the tool for unknown.
    void propertyReadCutShortIsTold_data()
    {
        // rows is how many rows the cut read still returns before it fails; title is the dialog
        // title each action uses for the error.
        QTest::addColumn<bool>("saving");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("title");
        QTest::newRow("choosing, at the first row") << false << 0 << "EDS_ID_Click";
        QTest::newRow("choosing, after one row") << false << 1 << "EDS_ID_Click";
        QTest::newRow("saving, at the first row") << true << 0 << "EDS Update";
    }

    void propertyReadCutShortIsTold()
    {
        QFETCH(bool, saving);
        QFETCH(int, rows);
        QFETCH(QString, title);
        openOn(Engine::SQLite);
        QVERIFY(registerEdsTool(*f->menu, f->ctx, QStringLiteral("tool1"), kEntries));
        // When saving, the tool is chosen first, while no cut is active, so the page has a current
        // tool to update.
        if (saving)
            chooseTool(QStringLiteral("TOOL1"));
        // Dialogs from registering and choosing are dropped, so only the cut read's message is
        // checked.
        f->dialogs.clear();
        for (QLineEdit* box : {page()->AppDirectory, page()->AppFilename, page()->DataDirectory})
            box->setText(QStringLiteral("typed"));
        {
            // Reads whose text contains this FROM clause are cut after the given row count. cut is
            // a local of this block, so storedProperties below runs after it is gone.
            const test::CutReads cut(QStringLiteral("FROM Applications, Application_Properties"), rows);
            // Read directly, a cut read yields no properties at all rather than a partial set, and
            // it leaves kReadCutShortText as the last error.
            QCOMPARE(lookupEdsProperties(f->db, QStringLiteral("TOOL1")).has_value(), false);
            QCOMPARE(f->db.lastError().text, kReadCutShortText);
            if (saving)
                page()->UpdateEDSButton->click();
            else
                chooseTool(QStringLiteral("TOOL1"));
        }
        // There is one message only: saving neither asked to add the tool as new nor wrote
        // anything, and the boxes keep what was typed.
        QCOMPARE(f->dialogs.messages(), QStringList{kReadCutShortText});
        QCOMPARE(f->dialogs.entries().first().title, title);
        for (QLineEdit* box : {page()->AppDirectory, page()->AppFilename, page()->DataDirectory})
            QCOMPARE(box->text(), QStringLiteral("typed"));
        QCOMPARE(storedProperties(f->db, QStringLiteral("TOOL1")), kStoredEntries);
    }

    // Saving checks differ from registration. No chosen tool gives the id message, and each blank
    // path gets its own Enter message under Input Error; a blank-only directory counts as missing.
    void savingRefusals_data()
    {
        QTest::addColumn<bool>("chooseTool");
        QTest::addColumn<QString>("appDirectory");
        QTest::addColumn<QString>("appFilename");
        QTest::addColumn<QString>("dataDirectory");
        QTest::addColumn<QString>("message");
        QTest::newRow("no tool chosen") << false << "a" << "b" << "c" << "EDS ID is required.";
        QTest::newRow("no directory") << true << " " << "b" << "c" << "Enter an Application Directory.";
        QTest::newRow("no file name") << true << "a" << "" << "c" << "Enter an Application Filename.";
        QTest::newRow("no data directory") << true << "a" << "b" << "" << "Enter a Data Directory.";
    }

    void savingRefusals()
    {
        QFETCH(bool, chooseTool);
        QFETCH(QString, appDirectory);
        QFETCH(QString, appFilename);
        QFETCH(QString, dataDirectory);
        QFETCH(QString, message);
        openOn(Engine::SQLite);
        QVERIFY(registerEdsTool(*f->menu, f->ctx, QStringLiteral("tool1"), kEntries));
        f->dialogs.clear();
        // The bool column named chooseTool hides the member function of that name in this scope,
        // hence this->.
        if (chooseTool)
            this->chooseTool(QStringLiteral("TOOL1"));
        page()->AppDirectory->setText(appDirectory);
        page()->AppFilename->setText(appFilename);
        page()->DataDirectory->setText(dataDirectory);
        page()->UpdateEDSButton->click();
        QCOMPARE(f->dialogs.messages(), QStringList{message});
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Input Error"));
        // A refused save leaves the registered values unchanged.
        QCOMPARE(storedProperties(f->db, QStringLiteral("TOOL1")), kStoredEntries);
    }

    void savingAToolWithoutPropertyRows_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("agree");
        QTest::newRow("sqlite, agreed") << Engine::SQLite << true;
        QTest::newRow("sqlite, cancelled") << Engine::SQLite << false;
        // The cancelled case runs on SQLite only.
        QTest::newRow("postgresql, agreed") << Engine::PostgreSQL << true;
    }

    void savingAToolWithoutPropertyRows()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, agree);
        openOn(engine);
        // This tool has no property rows, so saving finds nothing to update.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS VALUES ('IMPORTED', 'IMPORTED')")));
        chooseTool(QStringLiteral("IMPORTED"));
        page()->AppDirectory->setText(kEntries.appDirectory);
        page()->AppFilename->setText(kEntries.appFilename);
        page()->DataDirectory->setText(kEntries.dataDirectory);
        // Queues the answer the fixture gives to the next confirmation.
        f->dialogs.answer(agree ? Answer::Ok : Answer::Cancel);
        page()->UpdateEDSButton->click();
        QCOMPARE(f->dialogs.entries().first().text, QStringLiteral("Application not found.  Add it?"));
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("New Application"));
        QCOMPARE(f->dialogs.entries().first().buttons, Buttons::OkCancel);
        // Agreeing records the prompt plus one further dialog and stores the trimmed kEntries;
        // cancelling stores nothing. Either way the tool count stays at two, VESTRA and IMPORTED.
        QCOMPARE(f->dialogs.entries().size(), agree ? 2 : 1);
        QCOMPARE(storedProperties(f->db, QStringLiteral("IMPORTED")), agree ? kStoredEntries : QStringList{});
        QCOMPARE(toolRows(f->db).size(), 2);
    }

    void addNewEdsOpensTheEditor()
    {
        openOn(Engine::SQLite);
        QStringList captions;
        // The callback runs when the next modal dialog opens. Any other dialog is rejected so the
        // click below cannot block.
        test::onNextModal(f->menu.get(), [&](QDialog* dialog) {
            auto* editor = qobject_cast<EDSEditor*>(dialog);
            if (!editor) {
                dialog->reject();
                return;
            }
            captions << editor->windowTitle();
            editor->EDS_ID->setText(QStringLiteral("new1"));
            // editingFinished is emitted by hand because setText does not send it; the editor then
            // shows the id upper-cased, as NEW1.
            emit editor->EDS_ID->editingFinished();
            captions << editor->EDS_ID->text();
            editor->AppDirectory->setText(QStringLiteral("a"));
            editor->AppFilename->setText(QStringLiteral("b"));
            editor->DataDirectory->setText(QStringLiteral("c"));
            // After Add the editor stays open for another entry. Close ends the modal loop so that
            // AddEDSButton->click() returns.
            editor->AddButton->click();
            captions << (editor->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
            editor->CloseButton->click();
        });
        page()->AddEDSButton->click();
        QCOMPARE(captions, (QStringList{QStringLiteral("Add an EDS"), QStringLiteral("NEW1"),
                                        QStringLiteral("still open")}));
        QCOMPARE(f->dialogs.messages(), QStringList{QStringLiteral("EDS Added.")});
        QCOMPARE(toolRows(f->db), (QStringList{QStringLiteral("NEW1/NEW1"), QStringLiteral("VESTRA/VESTRA")}));
    }
};

QTEST_MAIN(TestEdsRegistration)
#include "test_eds_registration.moc"
