/*
 * Tests that the EDS registration and configuration lists are built correctly from the database.
 * Each database test first calls openOn, because every helper dereferences the fixture `f`. The
 * helpers insert catalogue variables, configuration rows or archived results for the one
 * application TOOL1. LoadEDSVariables or LoadEDSConfigurations then fills the page's list, and the
 * test checks the list texts, the rows read back by storedRows and the dialogs the fixture
 * recorded. QtTest calls cleanup after every test function, so each test starts on a fresh window
 * and database. headingsStandOverTheirColumns builds a bare page instead and compares the pixel
 * positions of the heading words with those of a list line.
 */
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_lists.h"
#include "main_window/eds_registration_page.h"
#include "main_window/list_lines.h"
#include "support/main_window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace vestra;

namespace {

// The configuration's rows as stored: "name=value", in name order.
QStringList storedRows(Database& db, const QString& configuration)
{
    // Each row reads as "name=value@application", for example "Beta= 5 @TOOL1". A null value shows
    // as <null>, so a test can tell NULL from an empty string and see spaces that were kept. The
    // application id shows which application the load wrote.
    QStringList out;
    Query q(db);
    q.exec(QStringLiteral("SELECT VARIABLE_NAME, VARIABLE_VALUE, APPLICATION_ID FROM APPLICATION_VARIABLES "
                          "WHERE CONFIGURATION_ID=? ORDER BY VARIABLE_NAME"),
           {configuration});
    while (q.next())
        out << q.text(0) + QLatin1Char('=') + (q.isNull(1) ? QStringLiteral("<null>") : q.text(1)) + QLatin1Char('@')
                + q.text(2);
    return out;
}

QString pad(const QString& text, int width)
{
    // Truncation is on, so the text is padded with spaces or cut to exactly `width` characters:
    // pad("5", 25) is "5" and 24 spaces. This matches the fixed-width columns the lines are built
    // from.
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// Where, in `page`, each stretch of dark pixels of `area` (a part of `widget`)
// starts; stretches less than `gap` pixels apart are one (the words of a title).
QList<int> inkStarts(QWidget* page, QWidget* widget, const QRect& area, int gap)
{
    // grab() can return an image at the screen's device pixel ratio, so `scale` maps area
    // coordinates to image pixels. On a 2x screen the scale is 2.
    const QImage image = widget->grab(area).toImage();
    const qreal scale = image.width() / qreal(area.width());
    QList<int> starts;
    // Starting below -gap makes the first dark column count as a start even at x = 0, since 0 -
    // (-gap - 1) = gap + 1 > gap.
    int lastInk = -gap - 1;
    for (int x = 0; x < area.width(); ++x) {
        bool ink = false;
        // A column counts as ink if any of its pixels has a gray level below 128.
        for (int y = 0; y < area.height() && !ink; ++y)
            ink = qGray(image.pixel(int(x * scale), int(y * scale))) < 128;
        if (!ink)
            continue;
        // A new stretch starts only when more than `gap` columns passed since the last ink. With
        // gap 8, ink at 10 and then at 15 gives 15 - 10 = 5, so both belong to one stretch.
        if (x - lastInk > gap)
            starts << widget->mapTo(page, area.topLeft() + QPoint(x, 0)).x();
        lastInk = x;
    }
    return starts;
}

QLabel* headingOf(QWidget* page, const QString& title)
{
    // findChildren searches the whole page, so the first label whose text contains `title` is
    // returned. The result is nullptr when no label contains it.
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->text().contains(title))
            return label;
    return nullptr;
}

} // namespace

class TestEdsLists : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;

    void openOn(Engine engine)
    {
        // Replaces any earlier fixture. The TOOL1 application is inserted because every helper row
        // refers to it by APPLICATION_ID.
        f = std::make_unique<test::MainWindowFixture>();
        QVERIFY2(f->open(engine), qPrintable(f->failure()));
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO APPLICATIONS (APPLICATION_ID, APPLICATION_NAME) "
                                          "VALUES ('TOOL1', 'TOOL1')")));
    }
    // Accepted value and description default to an invalid QVariant. The tests use an invalid
    // QVariant for a column they want empty.
    bool addVariable(const QString& name, const QVariant& defaultValue, const QVariant& accepted = {},
                     const QVariant& description = {})
    {
        return f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME, "
                                         "VARIABLE_DEFAULT_VALUE, VARIABLE_ACCEPTED_VALUE, VARIABLE_DESCRIPTION) "
                                         "VALUES ('TOOL1', ?, ?, ?, ?)"),
                          {name, defaultValue, accepted, description});
    }
    bool addRow(const QString& configuration, const QString& name, const QVariant& value)
    {
        return f->db.exec(QStringLiteral("INSERT INTO APPLICATION_VARIABLES (CONFIGURATION_ID, APPLICATION_ID, "
                                         "VARIABLE_NAME, VARIABLE_VALUE) VALUES (?, 'TOOL1', ?, ?)"),
                          {configuration, name, value});
    }
    // Creates batch B1 on the configuration and one archive row for that batch. The && skips the
    // archive insert if the batch insert fails.
    bool archiveResultsFor(const QString& configuration)
    {
        return f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, CONFIGURATION_ID) VALUES ('B1', ?)"),
                          {configuration})
            && f->db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID) VALUES ('B1', '1')"));
    }
    QListWidget* valueList() { return f->menu->edsConfigurationPage->EDSVariables; }

private slots:
    void cleanup() { f.reset(); }

    // Runs the column check once on each page's list.
    void headingsStandOverTheirColumns_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::newRow("EDS Registration variables") << true;
        QTest::newRow("EDS Configuration values") << false;
    }

    void headingsStandOverTheirColumns()
    {
        QFETCH(bool, registration);
        // Each column of the line starts with the letters of its title, so
        // the title and the value start with the same glyph.
        std::unique_ptr<QWidget> page;
        QListWidget* list = nullptr;
        if (registration) {
            auto* p = new EDSRegistrationPage;
            list = p->lstEDSVariables;
            addKeyedLine(list, edsVariableLine(QStringLiteral("EDS"), QStringLiteral("Def"), QStringLiteral("Acc"),
                                               QStringLiteral("Des")),
                         QStringLiteral("EDS"));
            page.reset(p);
        } else {
            auto* p = new EDSConfigurationPage;
            list = p->EDSVariables;
            addKeyedLine(list, configurationVariableLine(QStringLiteral("Var"), QStringLiteral("Val")),
                         QStringLiteral("Var"));
            page.reset(p);
        }
        page->resize(1400, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QLabel* heading = headingOf(page.get(), registration ? QStringLiteral("Description") : QStringLiteral("Value"));
        QVERIFY(heading);
        // The fonts must be equal, so the same letters are the same width in the heading and in
        // the line.
        QCOMPARE(heading->font(), list->font());

        // Two spaces' width joins the words of one title into a single stretch. The padding
        // between columns is far wider and still splits them.
        const int gap = 2 * list->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        const QList<int> titles = inkStarts(page.get(), heading, heading->rect(), gap);
        const QList<int> columns = inkStarts(page.get(), list->viewport(), list->visualItemRect(list->item(0)), gap);
        // Registration lines have four columns (name, default, accepted, description);
        // configuration lines have two (name, value).
        QCOMPARE(titles.size(), registration ? 4 : 2);
        QCOMPARE(columns.size(), titles.size());
        for (int i = 0; i < titles.size(); ++i)
            QVERIFY2(qAbs(titles[i] - columns[i]) <= 3,
                     qPrintable(QStringLiteral("column %1: title at %2, values at %3").arg(i).arg(titles[i]).arg(columns[i])));
    }

    void edsVariableLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("accepted");
        QTest::addColumn<QVariant>("description");
        QTest::addColumn<QString>("line");
        // n30 exactly fills the 30-character name column, and n40 overflows it by ten characters.
        const QString n30(30, QLatin1Char('n'));
        const QString n40 = n30 + QString(10, QLatin1Char('x'));
        const QString d30(30, QLatin1Char('d'));
        QTest::newRow("30-character name directly followed by the default")
            << n30 << QVariant(" 5 ") << QVariant("0-10") << QVariant(" Window ")
            << n30 + pad("5", 25) + pad("0-10", 25) + "Window";
        QTest::newRow("40-character name shows its first 30")
            << n40 << QVariant("5") << QVariant("0-10") << QVariant("w")
            << n30 + pad("5", 25) + pad("0-10", 25) + "w";
        QTest::newRow("30-character default shows its first 25")
            << "A" << QVariant(d30) << QVariant("acc") << QVariant("w")
            << pad("A", 30) + d30.left(25) + pad("acc", 25) + "w";
        QTest::newRow("nulls give blank columns")
            << "A" << QVariant() << QVariant() << QVariant() << pad("A", 30) + QString(50, QLatin1Char(' '));
    }

    void edsVariableLines()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, accepted);
        QFETCH(QVariant, description);
        QFETCH(QString, line);
        openOn(Engine::SQLite);
        QVERIFY(addVariable(name, defaultValue, accepted, description));
        // "zz last" sorts after every tested name, so item 0 is always the row under test.
        QVERIFY(addVariable(QStringLiteral("zz last"), QStringLiteral("1")));
        QListWidget* list = f->menu->edsRegistrationPage->lstEDSVariables;
        // The stale line must be removed by the load, which leaves exactly the two catalogue
        // lines.
        list->addItem(QStringLiteral("stale line"));
        f->menu->LoadEDSVariables(QStringLiteral("TOOL1"), QStringLiteral("registration"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), line);
        // The whole name reads back, also past its column.
        QCOMPARE(lineKey(list->item(0), kEdsVariableNameWidth), name);
        QVERIFY(f->dialogs.entries().isEmpty());
    }

    void edsVariablesOfAToolWithoutCatalogue()
    {
        openOn(Engine::SQLite);
        QListWidget* list = f->menu->edsRegistrationPage->lstEDSVariables;
        list->addItem(QStringLiteral("stale line"));
        // With no catalogue rows the load only clears the list.
        f->menu->LoadEDSVariables(QStringLiteral("TOOL1"), QStringLiteral("REGISTRATION"));
        QCOMPARE(list->count(), 0);
        // With the database closed the load fails and reports one dialog under the list's title.
        f->db.close();
        f->menu->LoadEDSVariables(QStringLiteral("TOOL1"), QStringLiteral("REGISTRATION"));
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("EDS Variables"));
    }

    void synchronisation_data() { test::addEngineRows(); }

    // Viewing adds what the catalogue has and the configuration lacks, deletes
    // what the catalogue lost, and matches names without regard to case.
    void synchronisation()
    {
        QFETCH(Engine, engine);
        openOn(engine);
        // Setup: Gamma matches the configuration's GAMMA ignoring case, so that row keeps its name
        // and value 7. Gone is absent from the catalogue, so it goes from CFG, while OTHER's Gone
        // row must stay. Alpha (null default) and Beta (" 5 ") are added.
        QVERIFY(addVariable(QStringLiteral("Alpha"), QVariant()));
        QVERIFY(addVariable(QStringLiteral("Beta"), QStringLiteral(" 5 ")));
        QVERIFY(addVariable(QStringLiteral("Gamma"), QStringLiteral("1")));
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("GAMMA"), QStringLiteral("7")));
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("Gone"), QStringLiteral("3")));
        QVERIFY(addRow(QStringLiteral("OTHER"), QStringLiteral("Gone"), QStringLiteral("3")));
        // The tool box is changed first, so the check below shows that the load sets it from the
        // configuration's application.
        f->menu->edsConfigurationPage->EDS_Tool->setEditText(QStringLiteral("SOMETHING ELSE"));

        f->menu->LoadEDSConfigurations(QStringLiteral("CFG"));
        QVERIFY2(f->dialogs.entries().isEmpty(), qPrintable(f->dialogs.messages().join(QLatin1Char('\n'))));
        QCOMPARE(f->menu->edsConfigurationPage->EDS_Tool->currentText(), QStringLiteral("TOOL1"));
        // Added rows come after the rows that were there.
        QCOMPARE(test::listTexts(valueList()), (QStringList{pad("GAMMA", 50) + "7", pad("Alpha", 50), pad("Beta", 50) + "5"}));
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")),
                 (QStringList{"Alpha=<null>@TOOL1", "Beta= 5 @TOOL1", "GAMMA=7@TOOL1"}));
        QCOMPARE(storedRows(f->db, QStringLiteral("OTHER")), QStringList{"Gone=3@TOOL1"});

        // The next view lists them in name order and writes nothing.
        f->menu->LoadEDSConfigurations(QStringLiteral("CFG"));
        // Now sorted by name. The row count stays 3, so the second view inserted and deleted
        // nothing.
        QCOMPARE(test::listTexts(valueList()), (QStringList{pad("Alpha", 50), pad("Beta", 50) + "5", pad("GAMMA", 50) + "7"}));
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")).size(), 3);
    }

    void longVariableNames_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("50 characters") << 50;
        QTest::newRow("55 characters") << 55;
        QTest::newRow("60 characters") << 60;
    }

    void longVariableNames()
    {
        QFETCH(int, length);
        openOn(Engine::SQLite);
        // The last character is Z, so a line that cut the name would differ from the full name.
        const QString name = QString(length - 1, QLatin1Char('v')) + QLatin1Char('Z');
        QVERIFY(addVariable(name, QStringLiteral("9")));
        QVERIFY(addRow(QStringLiteral("CFG"), name, QStringLiteral(" 4 ")));
        f->menu->LoadEDSConfigurations(QStringLiteral("CFG"));
        QCOMPARE(valueList()->count(), 1);
        // The name column is 50 characters, and the value follows it with no separator. A
        // 60-character name shows only its first 50.
        QCOMPARE(valueList()->item(0)->text(), name.left(50) + QStringLiteral("4"));
        QCOMPARE(lineKey(valueList()->item(0), kConfigurationNameWidth), name);
        QCOMPARE(configurationLineValue(valueList()->item(0)), QStringLiteral("4"));
    }

    void emptyCatalogueDeletesNothing()
    {
        openOn(Engine::SQLite);
        // With no catalogue variables for TOOL1, both rows must survive the view.
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("A"), QStringLiteral("1")));
        QVERIFY(addRow(QStringLiteral("CFG"), QStringLiteral("B"), QStringLiteral("2")));
        f->menu->LoadEDSConfigurations(QStringLiteral("CFG"));
        QVERIFY(f->dialogs.entries().isEmpty());
        QCOMPARE(test::listTexts(valueList()), (QStringList{pad("A", 50) + "1", pad("B", 50) + "2"}));
        QCOMPARE(storedRows(f->db, QStringLiteral("CFG")), (QStringList{"A=1@TOOL1", "B=2@TOOL1"}));
    }

    void configurationWithArchivedResultsIsNotRewritten_data() { test::addEngineRows(); }

    void configurationWithArchivedResultsIsNotRewritten()
    {
        QFETCH(Engine, engine);
        openOn(engine);
        QVERIFY(addVariable(QStringLiteral("New"), QStringLiteral("1")));
        // The catalogue has New, but USED has archived results, so the view neither adds New nor
        // deletes Old.
        QVERIFY(addRow(QStringLiteral("USED"), QStringLiteral("Old"), QStringLiteral("2")));
        QVERIFY(archiveResultsFor(QStringLiteral("USED")));
        // configurationHasArchivedResults gives true for USED and false for a configuration with
        // no batch.
        QCOMPARE(configurationHasArchivedResults(f->db, QStringLiteral("USED")), std::optional<bool>(true));
        QCOMPARE(configurationHasArchivedResults(f->db, QStringLiteral("OTHER")), std::optional<bool>(false));

        f->menu->LoadEDSConfigurations(QStringLiteral("USED"));
        QVERIFY(f->dialogs.entries().isEmpty());
        QCOMPARE(test::listTexts(valueList()), QStringList{pad("Old", 50) + "2"});
        QCOMPARE(storedRows(f->db, QStringLiteral("USED")), QStringList{"Old=2@TOOL1"});
    }

    void configurationWithoutRows()
    {
        openOn(Engine::SQLite);
        // An empty configuration id clears the list but leaves the tool box text as it was and
        // asks nothing.
        valueList()->addItem(QStringLiteral("stale line"));
        f->menu->edsConfigurationPage->EDS_Tool->setEditText(QStringLiteral("KEPT"));
        f->menu->LoadEDSConfigurations(QString());
        QCOMPARE(valueList()->count(), 0);
        QCOMPARE(f->menu->edsConfigurationPage->EDS_Tool->currentText(), QStringLiteral("KEPT"));
        QVERIFY(f->dialogs.entries().isEmpty());

        // With the database closed, a non-empty id fails and gives one dialog titled after the
        // method.
        f->db.close();
        f->menu->LoadEDSConfigurations(QStringLiteral("CFG"));
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("LoadEDSConfigurations()"));
    }
};

QTEST_MAIN(TestEdsLists)
#include "test_eds_lists.moc"
