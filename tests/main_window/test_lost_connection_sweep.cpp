// Every window, list, dialog and page load that reads the database, opened
// (or its command run) after the database failed under it: on PostgreSQL the
// server ended the program's session, on SQLite the file stopped being a
// database. Each box shown must have a text, and the failure must be told
// once: by one box (a window that reads several times stops at the first
// failure, and tells nothing more than that the command ended), with its text
// once, and first of all (box or status line) by its cause when the window is
// the first to meet it.

#include "app/main_window_factory.h"
#include "batch_execution/batch_info.h"
#include "batch_execution/batch_tree.h"
#include "batch_execution/tool_bag.h"
#include "batch_manager/add_batch.h"
#include "batch_manager/batch_entries.h"
#include "batch_manager/batch_manager_handlers.h"
#include "data_import/import_dialogs.h"
#include "export_manager/export_fixture.h"
#include "export_manager/filter_criteria.h"
#include "export_manager/run_info.h"
#include "foundation/settings.h"
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/import_manager_page.h"
#include "main_window/launch_manager_page.h"
#include "main_window/location_manager_page.h"
#include "platform/event_yield.h"
#include "platform/schema.h"
#include "reference_data/add_eds_configuration.h"
#include "reference_data/add_location.h"
#include "reference_data/add_parameter.h"
#include "reference_data/add_pattern_step.h"
#include "reference_data/add_reaction_factors.h"
#include "reference_data/contaminant_editor.h"
#include "reference_data/eds_configuration_editor.h"
#include "reference_data/eds_editor.h"
#include "reference_data/eds_variable_editor.h"
#include "reference_data/parameter_editor.h"
#include "reference_data/parameter_id_filter_criteria.h"
#include "reference_data/parameter_type_editor.h"
#include "reference_data/pattern_editor.h"
#include "support/batch_fixture.h"
#include "support/main_window_fixture.h"
#include "support/program_parts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <optional>

using namespace vestra;
using namespace vestra::test;

namespace {

// SQLite reads the pages of an open file again only when it learns that the
// file changed, and in WAL mode it learns that from the shared-memory index,
// not from the file: a file overwritten under an open connection goes on
// being read from its cache. So the log is first checkpointed into the file
// and emptied, then the file's header is overwritten (SQLite then reports
// "file is not a database"), and the index's header is zeroed, which makes the
// connection rebuild the index from the empty log and read the file again at
// its next statement. Making the file unreadable (permissions, removal) would
// not do: the connection keeps its open descriptor.
bool spoilSqliteFile(Database& db)
{
    const QString path = db.handle().databaseName();
    if (scalar(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) != 0)
        return false;
    const auto overwrite = [](const QString& file, char byte, int size) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.write(QByteArray(size, byte)) == size && f.flush();
    };
    // 100 bytes: SQLite's file header; 136: the index's two header copies and its checkpoint record.
    return overwrite(path, '\xff', 100) && overwrite(path + QStringLiteral("-shm"), '\0', 136);
}

// Ends a session on the server from another session, and waits until it has
// ended (pg_terminate_backend's own wait looks again only every 100 ms).
bool endSession(Database& admin, int session)
{
    if (session <= 0 || scalar(admin, QStringLiteral("SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER)) AS INTEGER)"),
                               {session})
                            != 1)
        return false;
    QDeadlineTimer deadline(60000);
    while (scalar(admin, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {session}) != 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The failure a window met must be told with words: an empty box, or one with
// only the "Error: " that should lead the failure's text, says nothing.
bool saysSomething(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t != QLatin1String("Error:");
}

// What the server says when another session ends the program's.
const QString kEndedByAdministrator = QStringLiteral("terminating connection due to administrator command");
// What SQLite says of a file whose header is not a database's.
const QString kNotADatabase = QStringLiteral("file is not a database");

// The boxes with which a command ends whatever became of it: the only ones
// that may follow the box that told the failure.
const QStringList kClosingTexts = {
    QStringLiteral("Done"),
    QStringLiteral("Errors During Import!"),
    QStringLiteral("Errors During Import! One or More Runs May Not be Imported Correctly"),
    QStringLiteral("Error During Export!"),
    QStringLiteral("Errors During Export!"),
    QStringLiteral("Results During Export!"),
};

// A little of everything: the batch library (locations L1 and L2, parameters,
// contaminants, profiles, configuration CFG1 of EDS1) with the tool's
// properties and catalogue, configuration CFG2 that no batch uses, batch B1
// (baseline run 1 and event run 2, both archived) and batch B2 (baseline run 3,
// not archived).
bool fillDatabase(Database& db)
{
    const auto run = [&db](const char* sql) { return db.exec(QString::fromLatin1(sql)); };
    return ensureSchema(db) && seedBatchLibrary(db) && run("INSERT INTO Parameter_Types VALUES ('CL', 'Chlorine', 0, 4)")
           && run("INSERT INTO Parameter_Types VALUES ('PH', 'Acidity', 0, 14)")
           && run("INSERT INTO Application_Properties VALUES ('EDS1', 'APPDIRECTORY', '/opt/eds1')")
           && run("INSERT INTO Application_Properties VALUES ('EDS1', 'APPFILENAME', 'eds1')")
           && run("INSERT INTO Application_Properties VALUES ('EDS1', 'DATADIRECTORY', '/tmp')")
           && run("INSERT INTO Analysis_Variables VALUES ('EDS1', 'LEVEL', '1-5', '3', 'Alert level')")
           && run("INSERT INTO Application_Variables VALUES ('CFG2', 'EDS1', 'LEVEL', '2')")
           && addBatch(db, QStringLiteral("B1")) && addRun(db, QStringLiteral("B1"), QStringLiteral("1"), true)
           && addRun(db, QStringLiteral("B1"), QStringLiteral("2"), false)
           && archiveOne(db, QStringLiteral("B1"), QStringLiteral("1"))
           && archiveOne(db, QStringLiteral("B1"), QStringLiteral("2")) && addBatch(db, QStringLiteral("B2"))
           && addRun(db, QStringLiteral("B2"), QStringLiteral("3"), true);
}

// A main window with every handler attached on a filled database, its boxes
// recorded.
struct Sweep {
    MainWindowFixture f;
    // On PostgreSQL: a connection of the test's own, which ends the window's session.
    Database* admin = nullptr;
    bool lossKnown = false;
    bool lost = false;
    // Modal windows that opened without a step that expected them (closed at once).
    QStringList strays;

    MainMenu& menu() { return *f.menu; }
    AppContext& ctx() { return f.ctx; }

    // Opens a new filled SQLite file, or the filled PostgreSQL database of
    // the name given: a session that ends leaves its database as it was.
    bool open(Engine engine, const QString& postgresName)
    {
        if (engine == Engine::SQLite ? !f.open(newDatabaseName(engine, *f.dir)) || !fillDatabase(f.db)
                                     : !f.open(postgresName))
            return false;
        f.ctx.programFolder = f.dir->path();
        f.ctx.systemStatus = f.menu->launchManagerPage->SystemStatus;
        watchStrays();
        f.dialogs.watchMessages([this](const RecordingDialogs::Entry& box) {
            if (!m_losing || m_firstSeen)
                return;
            if (redTextsSinceLoss() > 0 && ctx().statusHold)
                m_firstSeen = ctx().statusHeldText;
            else if (tellsFailure(box.text))
                m_firstSeen = box.text;
        });
        return true;
    }

    // The main window's lists as its load leaves them.
    void loadLists()
    {
        MainMenu& m = menu();
        m.LoadTreeView1();
        m.LoadTreeView2();
        m.LoadEDSTools();
        m.LoadConfigurationIDs(QString());
        m.LoadLocations();
        m.LoadParameters();
        m.LoadContaminantIDs();
        m.LoadPatternIDs();
    }

    // Every later statement on the shared connection fails. With `lossKnown`
    // a statement meets the loss before the window does: on PostgreSQL the
    // connection is then taken for lost, and the window meets that state
    // instead of the server's message.
    void lose()
    {
        Database& shared = ctx().db();
        if (shared.engine() == Engine::PostgreSQL)
            lost = endSession(*admin, scalar(shared, QStringLiteral("SELECT pg_backend_pid()")));
        else
            lost = spoilSqliteFile(shared);
        if (lossKnown)
            lost = lost && !shared.exec(QStringLiteral("SELECT 1"));
        m_boxesBefore = f.dialogs.entries().size();
        m_redTextsBefore = ctx().statusBadTexts;
        m_losing = true;
    }

    // The texts with which the failure can be told: what the database said
    // the first time, and what every statement says after a statement met
    // the loss.
    QStringList failureTexts() const
    {
        return {f.db.engine() == Engine::SQLite ? kNotADatabase : kEndedByAdministrator, kConnectionLostText};
    }

    // How many times `text` tells the failure.
    qsizetype mentionsOfFailure(const QString& text) const
    {
        qsizetype mentions = 0;
        for (const QString& failure : failureTexts())
            mentions += text.count(failure);
        return mentions;
    }
    bool tellsFailure(const QString& text) const { return mentionsOfFailure(text) > 0; }

    // The text the first statement that meets the failure must give.
    QString cause() const { return lossKnown ? kConnectionLostText : failureTexts().first(); }

    // The first text that told the user of the failure: a red text on the
    // status line (every red text since the failure tells of it) when one
    // stood there as the first box that tells the failure opened, else that
    // box; without such a box, the red text standing at the end. Questions and
    // notes asked before the failure was met are not counted.
    QString firstSeen() const
    {
        if (m_firstSeen)
            return *m_firstSeen;
        return redTextsSinceLoss() > 0 ? f.ctx.statusHeldText : QString();
    }

    // The database fails at the first moment, from now on, that the program
    // lets window events run while `when` holds: between the steps of a
    // command.
    void loseAtYield(std::function<bool()> when = [] { return true; })
    {
        m_previousHook = setYieldHook([this, when] {
            if (!m_lostAtYield && when()) {
                m_lostAtYield = true;
                lose();
            }
        });
    }

    ~Sweep()
    {
        if (m_previousHook)
            setYieldHook(std::move(*m_previousHook));
    }

    // The boxes shown since the database failed.
    QList<RecordingDialogs::Entry> boxesSinceLoss() const
    {
        QList<RecordingDialogs::Entry> boxes;
        for (const RecordingDialogs::Entry& e : f.dialogs.entries().mid(m_boxesBefore))
            if (e.kind == RecordingDialogs::Kind::Message)
                boxes << e;
        return boxes;
    }

    // The next modal window: `step` runs on it, then it is closed if still open.
    void onModal(std::function<void(QDialog*)> step = {})
    {
        ++m_awaited;
        onNextModal(f.menu.get(), [this, step](QDialog* dialog) {
            --m_awaited;
            const QPointer<QDialog> held(dialog);
            m_inStep.insert(dialog);
            if (step)
                step(dialog);
            m_inStep.remove(dialog);
            if (held && held->isVisible())
                held->reject();
        });
    }

    // A menu command that opens a launcher, whose button opens the window
    // `step` runs on.
    void fromLauncher(QAction* command, const char* button, std::function<void(QDialog*)> step = {})
    {
        onModal([this, button, step](QDialog* launcher) {
            onModal(step);
            launcher->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        command->trigger();
    }

    // Chooses a combo box entry as a user's click does.
    static void choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    static void selectLine(QListWidget* list, const QString& startingWith)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(startingWith)) {
                list->item(i)->setSelected(true);
                list->setCurrentItem(list->item(i));
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no line %1").arg(startingWith)));
    }

    // Selects a node as a user's click does.
    static void clickNode(QTreeWidget* tree, const QString& text)
    {
        QTreeWidgetItem* node = findNode(*tree, text);
        QVERIFY2(node, qPrintable(text));
        tree->setCurrentItem(node);
        emit tree->itemClicked(node, 0);
    }

    // A CSV file in the fixture's folder, offered to the next file dialog.
    void offerFile(const QStringList& lines)
    {
        const QString path = f.dir->filePath(QStringLiteral("import.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(crlfLines(lines)) > 0);
        file.close();
        f.dialogs.reply(path);
    }

private:
    // A modal window that opens while no step waits for one is one the row did
    // not expect: it is recorded by what it shows and closed, so that the test
    // ends. One a step works on may open again (a window that hides itself
    // while it opens another).
    void watchStrays()
    {
        onEveryModal(f.menu.get(), [this](QDialog* modal) {
            if (m_awaited > 0 || m_inStep.contains(modal))
                return;
            strays << described(*modal);
            QMetaObject::invokeMethod(modal, &QDialog::reject, Qt::QueuedConnection);
        });
    }

    // A window as a failure names it: its class and name, its title and what
    // its labels say.
    static QString described(const QDialog& window)
    {
        QStringList labels;
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                labels << label->text();
        return QStringLiteral("%1 \"%2\" titled \"%3\" saying \"%4\"")
            .arg(QLatin1String(window.metaObject()->className()), window.objectName(), window.windowTitle(),
                 labels.join(QStringLiteral(" / ")));
    }

    quint64 redTextsSinceLoss() const { return f.ctx.statusBadTexts - m_redTextsBefore; }

    QSet<QDialog*> m_inStep;
    int m_awaited = 0; // steps set for modal windows not yet opened
    qsizetype m_boxesBefore = 0;
    quint64 m_redTextsBefore = 0;
    bool m_losing = false;
    std::optional<QString> m_firstSeen;
    std::optional<YieldHook> m_previousHook;
    bool m_lostAtYield = false;
};

// One window, list, dialog or page load. On a main window with its lists
// loaded, `prepare` brings it to the point where it reads; the database then
// fails, and `act` opens the window or runs the load. A row without `act`
// makes the database fail itself, inside a window that `prepare` opens or
// between the steps of a command. `title` is the title of the box that tells
// the failure.
struct Row {
    const char* name;
    const char* title;
    std::function<void(Sweep&)> prepare;
    std::function<void(Sweep&)> act = {};
};

using Step = std::function<void(Sweep&)>;

// The button of a page: `page` is the main window's member holding it.
template <typename Page>
Step click(Page* MainMenu::*page, QPushButton* Page::*button)
{
    return [page, button](Sweep& s) { (s.menu().*page->*button)->click(); };
}

// The same, answering the modal window it opens with `step`.
template <typename Page>
Step clickOpening(Page* MainMenu::*page, QPushButton* Page::*button, std::function<void(Sweep&, QDialog*)> step = {})
{
    return [page, button, step](Sweep& s) {
        s.onModal([&s, step](QDialog* window) {
            if (step)
                step(s, window);
        });
        (s.menu().*page->*button)->click();
    };
}

// An entry of a page's combo box, chosen as a user's click does.
template <typename Page>
Step choose(Page* MainMenu::*page, QComboBox* Page::*combo, const char* text)
{
    return [page, combo, text](Sweep& s) { Sweep::choose(s.menu().*page->*combo, QString::fromLatin1(text)); };
}

// `first`, then `second`.
Step andThen(Step first, Step second)
{
    return [first, second](Sweep& s) {
        first(s);
        second(s);
    };
}

// A window opened from a launcher of the menu bar, whose `press` runs after
// the database failed inside it.
Step fromLauncher(QAction* MainMenu::*command, const char* button, std::function<void(QDialog*)> fill,
                  std::function<void(QDialog*)> press)
{
    return [command, button, fill, press](Sweep& s) {
        s.fromLauncher(s.menu().*command, button, [&s, fill, press](QDialog* window) {
            fill(window);
            s.lose();
            press(window);
        });
    };
}

const auto location = &MainMenu::locationManagerPage;
const auto registration = &MainMenu::edsRegistrationPage;
const auto configuration = &MainMenu::edsConfigurationPage;
const auto launch = &MainMenu::launchManagerPage;
const auto results = &MainMenu::exportManagerPage;

QList<Row> mainWindowRows()
{
    return {
        {"main window load", "LoadTreeView1",
         [](Sweep& s) {
             // The load opens the connection of the settings; the database
             // fails when the load first lets window events run after that.
             Settings stored;
             const QSqlDatabase h = s.f.db.handle();
             stored.Server = s.f.db.engine() == Engine::SQLite
                                 ? h.databaseName()
                                 : QStringLiteral("postgresql://%1:%2/%3").arg(h.hostName()).arg(h.port()).arg(h.databaseName());
             stored.OracleConnectString = connectStringFor(stored.Server);
             stored.Username = postgresUser();
             stored.Password = postgresPassword();
             QVERIFY(SaveSettings(stored, s.ctx().settingsStore));
             s.loseAtYield([&s] { return s.ctx().sharedConnection != &s.f.db; });
             s.menu().load();
         }},
        {"launch manager tree", "LoadTreeView1", {}, [](Sweep& s) { s.menu().LoadTreeView1(); }},
        {"export manager tree", "LoadTreeView2", {}, [](Sweep& s) { s.menu().LoadTreeView2(); }},
        {"EDS tool lists", "LoadEDSTools()", {}, [](Sweep& s) { s.menu().LoadEDSTools(); }},
        {"configuration lists", "LoadConfigurationIDs()", {}, [](Sweep& s) { s.menu().LoadConfigurationIDs({}); }},
        {"location lists", "LoadLocations()", {}, [](Sweep& s) { s.menu().LoadLocations(); }},
        {"parameter list", "LoadParameters()", {}, [](Sweep& s) { s.menu().LoadParameters(); }},
        {"location parameter list", "LoadLocationParameters()",
         [](Sweep& s) { s.menu().locationManagerPage->LocationMgrLocationID->setCurrentIndex(0); },
         [](Sweep& s) { s.menu().LoadLocationParameters(); }},
        {"contaminant lists", "LoadContaminantIDs()", {}, [](Sweep& s) { s.menu().LoadContaminantIDs(); }},
        {"event profile lists", "LoadPatternIDs()", {}, [](Sweep& s) { s.menu().LoadPatternIDs(); }},
        {"EDS variable list", "EDS Variables", {},
         [](Sweep& s) { s.menu().LoadEDSVariables(QStringLiteral("EDS1"), QStringLiteral("REGISTRATION")); }},
        {"configuration variable list", "LoadEDSConfigurations()", {},
         [](Sweep& s) { s.menu().LoadEDSConfigurations(QStringLiteral("CFG1")); }},
    };
}

QList<Row> libraryMenuRows()
{
    const auto view = [](const char* button) {
        return [button](Sweep& s) { s.fromLauncher(s.menu().mnuView, button); };
    };
    const auto add = &MainMenu::mnuAdd;
    return {
        {"view: range of baseline data", "Initialize Spread", {}, view("BaselineDataButton")},
        {"view: contaminant library", "Initialize Spread", {}, view("ContaminantButton")},
        {"view: event profiles", "Initialize Spread", {}, view("EventProfilesButton")},
        {"view: parameters", "Initialize Spread", {}, view("ParametersButton")},
        {"view: parameter types", "Initialize Spread", {}, view("ParameterTypesButton")},
        {"add: location", "Add Location",
         fromLauncher(
             add, "LocationsButton",
             [](QDialog* window) {
                 auto* w = qobject_cast<AddLocation*>(window);
                 w->LocationID->setText(QStringLiteral("L9"));
                 w->LocationName->setText(QStringLiteral("West Plant"));
             },
             [](QDialog* window) { qobject_cast<AddLocation*>(window)->AddLocationButton->click(); })},
        {"add: parameter type", "Add Parameter Type ID",
         fromLauncher(
             add, "ParameterTypesButton",
             [](QDialog* window) {
                 auto* w = qobject_cast<ParameterTypeEditor*>(window);
                 w->ParameterTypeID->setText(QStringLiteral("TB"));
                 w->ParameterTypeName->setText(QStringLiteral("Turbidity"));
                 w->ParameterTypeMin->setText(QStringLiteral("0"));
                 w->ParameterTypeMax->setText(QStringLiteral("10"));
             },
             [](QDialog* window) { qobject_cast<ParameterTypeEditor*>(window)->AddButton->click(); })},
        {"add: contaminant's reaction factor window", "LoadParameterTypes()",
         [](Sweep& s) {
             s.fromLauncher(s.menu().mnuAdd, "ContaminantsButton", [&s](QDialog* window) {
                 auto* w = qobject_cast<ContaminantEditor*>(window);
                 w->ContaminantID->setText(QStringLiteral("PB"));
                 s.lose();
                 s.onModal();
                 w->AddButton->click();
             });
         }},
        {"add: reaction factor", "Add Contaminant",
         [](Sweep& s) {
             s.fromLauncher(s.menu().mnuAdd, "ContaminantsButton", [&s](QDialog* window) {
                 auto* w = qobject_cast<ContaminantEditor*>(window);
                 w->ContaminantID->setText(QStringLiteral("PB"));
                 s.onModal([&s](QDialog* factorsWindow) {
                     auto* factors = qobject_cast<AddReactionFactors*>(factorsWindow);
                     factors->cboParameterType->setCurrentIndex(factors->cboParameterType->findText(QStringLiteral("CL")));
                     factors->ReactionFactor->setText(QStringLiteral("0.2*X"));
                     s.lose();
                     factors->AddReactionFactorButton->click();
                 });
                 w->AddButton->click();
             });
         }},
        {"add: event profile", "Add Event Profile",
         fromLauncher(
             add, "EventProfilesButton",
             [](QDialog* window) { qobject_cast<PatternEditor*>(window)->PatternID->setText(QStringLiteral("PAT9")); },
             [](QDialog* window) { qobject_cast<PatternEditor*>(window)->AddButton->click(); })},
        {"add: event profile time step window", "Add Event Profile Timestep", {},
         [](Sweep& s) { AddPatternStep steps(s.ctx(), QStringLiteral("PAT9"), &s.menu()); }},
        {"add: event profile time step", "Add Event Profile Timestep",
         [](Sweep& s) {
             AddPatternStep steps(s.ctx(), QStringLiteral("PAT9"), &s.menu());
             steps.PatternStep->setText(QStringLiteral("1"));
             steps.PctPeakConcentration->setText(QStringLiteral("0.5"));
             s.lose();
             steps.AddButton->click();
         }},
    };
}

// Fills the Add a Parameter window and adds, the database failing first.
void addParameterIn(Sweep& s, QDialog* window)
{
    auto* w = qobject_cast<AddParameter*>(window);
    w->ParameterID->setText(QStringLiteral("P_TB"));
    w->ParameterName->setText(QStringLiteral("Turbidity"));
    w->ParameterTypeID->setEditText(QStringLiteral("CL"));
    s.lose();
    w->AddParameterButton->click();
}

// The Update Parameter window on P_CL, shown as its opener shows it (it reads
// when shown).
Step updateParameter(std::function<void(Sweep&, ParameterEditor&)> then)
{
    return [then](Sweep& s) {
        ParameterEditor editor(s.ctx(), s.menu(), &s.menu());
        editor.ParameterID->setText(QStringLiteral("P_CL"));
        then(s, editor);
    };
}

QList<Row> locationManagerRows()
{
    using Page = LocationManagerPage;
    const auto chooseLocation = [](const char* name) { return choose(location, &Page::LocationMgrLocationID, name); };
    const auto selectLine = [](QListWidget* Page::*list, const char* line) {
        return [list, line](Sweep& s) { Sweep::selectLine(s.menu().locationManagerPage->*list, QString::fromLatin1(line)); };
    };
    return {
        {"location manager: location chosen", "LoadAvailableParameters()", {}, chooseLocation("North Plant")},
        {"location manager: parameter added", "Add Parameters()",
         andThen(chooseLocation("South Plant"), selectLine(&Page::lstParameters, "Chlorine")),
         click(location, &Page::AddParameterButton)},
        {"location manager: parameter removed", "Remove Parameters()",
         andThen(chooseLocation("North Plant"), selectLine(&Page::lstLocationParameters, "Chlorine")),
         click(location, &Page::RemoveParameterButton)},
        {"location manager: filter criteria", "LoadParameters()",
         clickOpening(location, &Page::FilterCriteriaButton2,
                      [](Sweep& s, QDialog* window) {
                          auto* filter = qobject_cast<ParameterIDFilterCriteria*>(window);
                          filter->txtParameterName->setText(QStringLiteral("%L%"));
                          s.lose();
                          filter->ApplyButton->click();
                      })},
        {"location manager: filter removed", "LoadParameters()", {}, click(location, &Page::RemoveFilterButton)},
        {"location manager: add parameter window", "LoadParameterTypeIDs()", {},
         clickOpening(location, &Page::AddParametersButton)},
        {"location manager: parameter added to the library", "Add Parameter",
         clickOpening(location, &Page::AddParametersButton, addParameterIn)},
        {"location manager: edit parameter", "Retrieve Parameter ID", selectLine(&Page::lstParameters, "Chlorine"),
         click(location, &Page::EditParameterButton)},
        {"update parameter window", "LoadParameterTypeIDs()", {},
         updateParameter([](Sweep&, ParameterEditor& editor) { editor.show(); })},
        {"update parameter", "Update Parameter",
         updateParameter([](Sweep& s, ParameterEditor& editor) {
             editor.show();
             editor.ParameterTypeID->setEditText(QStringLiteral("CL"));
             s.lose();
             editor.UpdateParameterButton->click();
         })},
    };
}

QList<Row> edsPageRows()
{
    using Registration = EDSRegistrationPage;
    using Configuration = EDSConfigurationPage;
    const auto chooseCatalogue = choose(registration, &Registration::EDS_IDs, "EDS1");
    const auto chooseUnusedConfiguration = andThen(
        choose(configuration, &Configuration::EDSCfgConfigurationID, "CFG2"),
        [](Sweep& s) { Sweep::selectLine(s.menu().edsConfigurationPage->EDSVariables, QStringLiteral("LEVEL")); });
    return {
        {"EDS registration: tool chosen", "EDS_ID_Click", {}, choose(registration, &Registration::EDS_ID, "EDS1")},
        {"EDS registration: tool updated", "EDS Update", choose(registration, &Registration::EDS_ID, "EDS1"),
         click(registration, &Registration::UpdateEDSButton)},
        {"EDS registration: tool added", "Add EDS",
         clickOpening(registration, &Registration::AddEDSButton,
                      [](Sweep& s, QDialog* window) {
                          auto* w = qobject_cast<EDSEditor*>(window);
                          w->EDS_ID->setText(QStringLiteral("EDS9"));
                          w->AppDirectory->setText(QStringLiteral("/opt/eds9"));
                          w->AppFilename->setText(QStringLiteral("eds9"));
                          w->DataDirectory->setText(QStringLiteral("/tmp"));
                          s.lose();
                          w->AddButton->click();
                      })},
        {"EDS registration: catalogue chosen", "EDS Variables", {}, chooseCatalogue},
        {"EDS registration: variable added", "Update EDS Variable",
         andThen(chooseCatalogue, clickOpening(registration, &Registration::AddVarsButton,
                                               [](Sweep& s, QDialog* window) {
                                                   auto* w = qobject_cast<EDSVariableEditor*>(window);
                                                   w->txtVariable->setText(QStringLiteral("SPEED"));
                                                   s.lose();
                                                   w->UpdateButton->click();
                                               }))},
        {"EDS registration: variable edited", "Edit Variables()",
         andThen(chooseCatalogue,
                 [](Sweep& s) { Sweep::selectLine(s.menu().edsRegistrationPage->lstEDSVariables, QStringLiteral("LEVEL")); }),
         click(registration, &Registration::EditVarsButton)},
        {"EDS configuration: tool chosen", "LoadConfigurationIDs()", {},
         choose(configuration, &Configuration::EDS_Tool, "EDS1")},
        {"EDS configuration: configuration chosen", "LoadEDSConfigurations()", {},
         choose(configuration, &Configuration::EDSCfgConfigurationID, "CFG1")},
        {"EDS configuration: add configuration window", "LoadEDSTools()", {},
         clickOpening(configuration, &Configuration::AddConfigurationButton)},
        {"EDS configuration: configuration added", "Add Configuration",
         clickOpening(configuration, &Configuration::AddConfigurationButton,
                      [](Sweep& s, QDialog* window) {
                          auto* w = qobject_cast<AddEDSConfiguration*>(window);
                          w->EDS_Tool->setCurrentIndex(w->EDS_Tool->findText(QStringLiteral("EDS1")));
                          w->NewConfigurationID->setText(QStringLiteral("CFG9"));
                          s.lose();
                          w->UpdateButton->click();
                      })},
        {"EDS configuration: variable edited", "Edit Configuration", chooseUnusedConfiguration,
         click(configuration, &Configuration::EditVariableButton)},
        {"EDS configuration: value updated", "Update Configuration",
         andThen(chooseUnusedConfiguration, clickOpening(configuration, &Configuration::EditVariableButton,
                                                         [](Sweep& s, QDialog* window) {
                                                             auto* w = qobject_cast<EDSConfigurationEditor*>(window);
                                                             w->txtValue->setText(QStringLiteral("4"));
                                                             s.lose();
                                                             w->UpdateButton->click();
                                                         }))},
    };
}

QList<Row> importRows()
{
    // Opens an import dialog of the Import Manager page and imports one file.
    const auto import = [](QPushButton* ImportManagerPage::*dialogButton, const char* importButton,
                           QStringList lines) {
        return andThen([lines](Sweep& s) { s.offerFile(lines); },
                       clickOpening(&MainMenu::importManagerPage, dialogButton, [importButton](Sweep& s, QDialog* window) {
                           s.lose();
                           window->findChild<QPushButton*>(QString::fromLatin1(importButton))->click();
                       }));
    };
    const auto monitoring = &ImportManagerPage::MonitoringSystemImportButton;
    const auto eds = &ImportManagerPage::EDSImportButton;
    const auto analysis = &ImportManagerPage::DataAnalysisImportButton;
    return {
        {"import: parameter types", "Import Parameter Types",
         import(monitoring, "ImportParameterTypesButton",
                {"PARAMETER_TYPE_ID,PARAMETER_TYPE_DESCRIPTION,MINIMUM_VALUE,MAXIMUM_VALUE", "TB,Turbidity,0,10"})},
        {"import: parameters", "Import Parameter Data",
         import(monitoring, "ImportParametersButton",
                {"PARAMETER_ID,PARAMETER_NAME,PARAMETER_TYPE_ID,SETPOINT_LO,SETPOINT_HI", "P_TB,Turbidity,CL,1,2"})},
        {"import: locations", "Import Locations",
         import(monitoring, "ImportLocationsButton", {"LOCATION_ID,LOCATION_NAME", "L9,West Plant"})},
        {"import: parameter locations", "Import Location Parameters",
         import(monitoring, "ImportParameterLocationsButton", {"LOCATION_ID,PARAMETER_ID", "L2,P_CL"})},
        {"import: EDS", "Import Applications",
         import(eds, "ImportApplicationsButton", {"APPLICATION_ID,APPLICATION_NAME", "EDS9,Tool Nine"})},
        {"import: EDS properties", "Import Application Properties",
         import(eds, "ImportApplicationPropetiesButton",
                {"APPLICATION_ID,PROPERTY_NAME,PROPERTY_VALUE", "EDS1,APPDIRECTORY,/opt/eds"})},
        {"import: EDS configuration variables", "Import Analysis Variables",
         import(eds, "ImportAnalysisVariablesButton",
                {"APPLICATION_ID,VARIABLE_NAME,VARIABLE_DESCRIPTION,VARIABLE_ACCEPTED_VALUE,VARIABLE_DEFAULT_VALUE",
                 "EDS1,SPEED,Speed,1-9,3"})},
        {"import: EDS configurations", "Import Application Variables",
         import(eds, "ImportApplicationConfigurationsButton",
                {"CONFIGURATION_ID,APPLICATION_ID,VARIABLE_NAME,VARIABLE_VALUE", "CFG3,EDS1,LEVEL,4"})},
        {"import: contaminants", "Import Contaminant Data",
         import(analysis, "ImportContaminantsButton", {"CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR", "PB,CL,0.2*X"})},
        {"import: event profiles", "Import Event Profile Data",
         import(analysis, "ImportPatternsButton", {"EVENT_PROFILE,PERCENT_PEAK_CONCENTRATION,STEPS", "PAT9,0.5,1"})},
        {"import: batches and runs", "Import Batch Data",
         import(analysis, "ImportBatchRunsButton",
                {"BATCH_ID,EVENT_START_TIME_STEP,CONTAMINANT_ID,CONTAMINANT_CONCENTRATION,EVENT_PROFILE",
                 "B9,03/07/2010 06:00 am,CN,5,PAT1"})},
        {"import: baseline data", "Import Baseline Data",
         [](Sweep& s) { s.offerFile({"TIME_STEP,EVENT_STATUS,P_CL", "03/09/2010 00:10,0,1.5"}); },
         click(&MainMenu::importManagerPage, &ImportManagerPage::BaselineDataImportButton)},
    };
}

QList<Row> batchRows()
{
    const QString completedB1 = QStringLiteral("B1") + kBatchCompletedMark;
    const auto clickBatch = [](const QString& text) {
        return [text](Sweep& s) { Sweep::clickNode(s.menu().launchManagerPage->TreeView1, text); };
    };
    // A command of the Batch Information window of B1, run after the database failed.
    const auto batchInfoCommand = [clickBatch, completedB1](QPushButton* BatchInfo::*command) {
        return andThen(clickBatch(completedB1),
                       clickOpening(launch, &LaunchManagerPage::OpenBatchButton, [command](Sweep& s, QDialog* window) {
                           s.f.dialogs.reply(s.f.dir->path());
                           s.lose();
                           (qobject_cast<BatchInfo*>(window)->*command)->click();
                       }));
    };
    // The Tool Bag on the Launch Manager's tree.
    const auto toolBag = [](std::function<void(Sweep&, ToolBag&)> then) {
        return [then](Sweep& s) {
            ToolBag bag(s.ctx(), *s.menu().launchManagerPage->TreeView1, &s.menu());
            then(s, bag);
        };
    };
    // The Add a Batch ID window, as the batch-run import opens it for a new batch.
    const auto addBatch = [](std::function<void(Sweep&, AddBatch&)> then) {
        return [then](Sweep& s) {
            AddBatch window(s.ctx(), &s.menu());
            window.BatchID->setText(QStringLiteral("B9"));
            then(s, window);
        };
    };
    return {
        {"batch manager: batch and runs created", "Create Batch Runs",
         [](Sweep& s) {
             BatchEntries entries = oneRunEntries();
             entries.batchId = QStringLiteral("B9");
             showBatchEntries(*s.menu().batchManagerPage, entries);
         },
         click(&MainMenu::batchManagerPage, &BatchManagerPage::CreateBatchRunsButton)},
        {"add batch window", "Load Locations", {}, addBatch([](Sweep&, AddBatch&) {})},
        {"add batch", "Add Batch",
         addBatch([](Sweep& s, AddBatch& window) {
             window.LocationID->setEditText(QStringLiteral("L1"));
             window.StartDate->setText(QStringLiteral("03/07/2010"));
             window.EndDate->setText(QStringLiteral("03/08/2010"));
             window.ConfigurationID->setEditText(QStringLiteral("CFG1"));
             window.PollingInterval->setText(QStringLiteral("60"));
             s.lose();
             window.AddButton->click();
         })},
        {"launch manager: batch double-clicked", "Launch Manager", clickBatch(QStringLiteral("B2")),
         [](Sweep& s) {
             QTreeWidget* tree = s.menu().launchManagerPage->TreeView1;
             emit tree->itemDoubleClicked(tree->currentItem(), 0);
         }},
        {"launch manager: batch executed", "Submit Batch", clickBatch(QStringLiteral("B2")),
         click(launch, &LaunchManagerPage::SubmitButton)},
        {"launch manager: completed batch executed", "Submit Batch", clickBatch(completedB1),
         click(launch, &LaunchManagerPage::SubmitButton)},
        {"launch manager: batch information opened", "Load Progress Log", clickBatch(completedB1),
         click(launch, &LaunchManagerPage::OpenBatchButton)},
        {"batch information window", "Load Progress Log", {},
         [completedB1](Sweep& s) {
             BatchInfo info(s.ctx(), completedB1, {}, &s.menu());
             info.Form_Load();
         }},
        {"batch information: results deleted", "Delete Results Datasets", batchInfoCommand(&BatchInfo::DeleteResults)},
        {"batch information: results imported", "Results data Import",
         batchInfoCommand(&BatchInfo::ImportResultsButton)},
        {"tool bag: baseline posted", "Post Baseline Data",
         andThen(clickBatch(baselineRun(QStringLiteral("3"))), toolBag([](Sweep& s, ToolBag& bag) {
                     s.lose();
                     bag.Option2->click();
                 }))},
        {"tool bag: samples exported", "ExportSamples",
         toolBag([](Sweep& s, ToolBag& bag) {
             s.f.dialogs.reply(s.f.dir->filePath(QStringLiteral("samples.csv")));
             s.f.dialogs.reply(QStringLiteral("60"));
             s.lose();
             bag.Option1->click();
         })},
    };
}

QList<Row> exportManagerRows()
{
    using Page = ExportManagerPage;
    // Batch B1 ticked with its runs, and a file or folder name for the command's dialog.
    const Step tickB1 = [](Sweep& s) {
        findNode(*s.menu().exportManagerPage->TreeView2, QStringLiteral("B1"))->setCheckState(0, Qt::Checked);
        s.f.dialogs.reply(s.f.dir->filePath(QStringLiteral("export")));
    };
    // The same once the ticked runs were read: the database fails when the
    // command first lets window events run, after its questions.
    const auto afterLookUp = [tickB1](QPushButton* Page::*button, QList<Answer> answers) {
        return andThen(tickB1, [button, answers](Sweep& s) {
            for (Answer a : answers)
                s.f.dialogs.answer(a);
            s.loseAtYield();
            (s.menu().exportManagerPage->*button)->click();
        });
    };
    return {
        {"export manager: filter criteria window", "LoadSites()", {},
         [](Sweep& s) {
             s.onModal();
             s.menu().exportManagerPage->FilterCriteriaButton1[0]->click();
         }},
        {"export manager: filter applied", "FilterTreeView2",
         [](Sweep& s) {
             s.onModal([&s](QDialog* window) {
                 s.lose();
                 qobject_cast<AnalysisReportFilterCriteria*>(window)->ApplyButton->click();
             });
             s.menu().exportManagerPage->FilterCriteriaButton1[0]->click();
         }},
        {"export manager: filter removed", "LoadTreeView2", {},
         [](Sweep& s) { s.menu().exportManagerPage->FilterCriteriaButton1[1]->click(); }},
        {"export manager: run information", "Load Progress Log",
         [](Sweep& s) { Sweep::clickNode(s.menu().exportManagerPage->TreeView2, QStringLiteral("B1")); },
         [](Sweep& s) { showRunInfo(s.ctx(), *s.menu().exportManagerPage->TreeView2); }},
        {"export manager: results deleted", "Delete Results", tickB1, click(results, &Page::DeleteResultsButton)},
        {"export manager: alerts exported", "Alerts Export", tickB1, click(results, &Page::ExportAlarmsButton)},
        {"export manager: results and data exported", "Results and Sample data Export", tickB1,
         click(results, &Page::ExportQueryButton)},
        {"export manager: analysis data exported", "Analysis Reporting", tickB1,
         click(results, &Page::ExportAnalysisButton)},
        {"export manager: setpoint sensitivity exported", "Export Setpoint Sensitivity", tickB1,
         click(results, &Page::Command12)},
        {"export manager: alerts exported, failing after the look-up", "Alerts Export",
         afterLookUp(&Page::ExportAlarmsButton, {Answer::No})},
        {"export manager: results exported, failing after the look-up", "Results data Export",
         afterLookUp(&Page::ExportQueryButton, {Answer::No})},
        {"export manager: results and data exported, failing after the look-up", "Results and Sample data Export",
         afterLookUp(&Page::ExportQueryButton, {Answer::Yes})},
        {"export manager: analysis data exported, failing after the look-up", "GetBaselineRunIDs()",
         afterLookUp(&Page::ExportAnalysisButton, {})},
        {"export manager: setpoint sensitivity exported, failing after the look-up", "GetBaselineRunIDs()",
         afterLookUp(&Page::Command12, {})},
    };
}

const QList<Row>& rows()
{
    static const QList<Row> all = mainWindowRows() + libraryMenuRows() + locationManagerRows() + edsPageRows()
                                  + importRows() + batchRows() + exportManagerRows();
    return all;
}

} // namespace

class TestLostConnectionSweep : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir = tempDir();
    // One filled PostgreSQL database serves every row on that engine, made at
    // the first.
    QString m_postgresName;
    Database m_admin;

    // A row per window, named after it.
    static void addRows()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i)
            QTest::addRow("%s", rows()[i].name) << i;
    }

    // The current row's window after the database failed under it.
    void sweep(Engine engine, bool lossKnown)
    {
        QFETCH(int, row);
        const Row& r = rows()[row];
        VESTRA_REQUIRE_ENGINE(engine);
        if (engine == Engine::PostgreSQL && m_postgresName.isEmpty()) {
            m_postgresName = newDatabaseName(Engine::PostgreSQL, *m_dir);
            QVERIFY2(openNamed(m_admin, m_postgresName) && fillDatabase(m_admin), qPrintable(m_admin.lastError().text));
        }
        Sweep s;
        s.lossKnown = lossKnown;
        s.admin = &m_admin;
        QVERIFY2(s.open(engine, m_postgresName), qPrintable(s.f.db.lastError().text));
        s.loadLists();
        if (r.prepare)
            r.prepare(s);
        if (r.act) {
            s.lose();
            r.act(s);
        }
        QVERIFY2(s.lost, "the database did not fail under the window");
        QVERIFY2(s.strays.isEmpty(),
                 qPrintable(QStringLiteral("modal windows the row did not expect: ") + s.strays.join(QStringLiteral(" | "))));

        QStringList titles;
        QStringList shown;
        QStringList telling;
        for (const RecordingDialogs::Entry& e : s.boxesSinceLoss()) {
            QVERIFY2(saysSomething(e.text), qPrintable(QStringLiteral("the box titled \"%1\" says \"%2\"").arg(e.title, e.text)));
            titles << e.title;
            shown << QStringLiteral("%1: %2").arg(e.title, e.text);
            const qsizetype mentions = s.mentionsOfFailure(e.text);
            QVERIFY2(mentions <= 1,
                     qPrintable(QStringLiteral("the box titled \"%1\" tells the failure %2 times: %3")
                                    .arg(e.title)
                                    .arg(mentions)
                                    .arg(e.text)));
            QVERIFY2(telling.isEmpty() || mentions == 1 || kClosingTexts.contains(e.text),
                     qPrintable(QStringLiteral("a box follows the one that told the failure: ")
                                + shown.join(QStringLiteral(" | "))));
            if (mentions == 1)
                telling << e.title;
        }
        const QString boxes = shown.join(QStringLiteral(" | "));
        QVERIFY2(titles.contains(QString::fromLatin1(r.title)),
                 qPrintable(QStringLiteral("no box titled \"%1\" among: %2").arg(QString::fromLatin1(r.title), boxes)));
        QVERIFY2(telling.size() == 1,
                 qPrintable(QStringLiteral("%1 boxes tell the failure: %2").arg(telling.size()).arg(boxes)));
        QVERIFY2(s.firstSeen().contains(s.cause()),
                 qPrintable(QStringLiteral("the first text shown is \"%1\", not \"%2\"; boxes: %3")
                                .arg(s.firstSeen(), s.cause(), boxes)));
    }

private slots:
    // On SQLite every statement meets the spoilt file anew.
    void everyBoxSaysWhyOnSQLite_data() { addRows(); }
    void everyBoxSaysWhyOnSQLite() { sweep(Engine::SQLite, false); }

    // On PostgreSQL the window is the first to meet the ended session...
    void everyBoxSaysWhyOnPostgreSQL_data() { addRows(); }
    void everyBoxSaysWhyOnPostgreSQL() { sweep(Engine::PostgreSQL, false); }

    // ... or comes after a statement that met it.
    void everyBoxSaysWhyOnPostgreSQLAfterTheLoss_data() { addRows(); }
    void everyBoxSaysWhyOnPostgreSQLAfterTheLoss() { sweep(Engine::PostgreSQL, true); }
};

VESTRA_TEST_MAIN_IN_PARTS(TestLostConnectionSweep)
#include "test_lost_connection_sweep.moc"
