#include "main_window/main_menu.h"
#include "reference_data/library_fixture.h"
#include "reference_data/library_list.h"
#include "reference_data/view_menu.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace vestra;

namespace {

QList<QStringList> gridRows(const QTableView* grid)
{
    QList<QStringList> rows;
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

} // namespace

class TestLibraryViews : public QObject {
    Q_OBJECT

private slots:
    void stepsListInNumericOrder_data() { test::addEngineRows(); }

    void stepsListInNumericOrder()
    {
        QFETCH(Engine, engine);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, engine);
        for (const char* row : {"('B', '10', '5')", "('B', '2', '50')", "('A', '3', '1')", "('B', '1', '20')"})
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES ") + QLatin1String(row)));
        PatternLibrary window(f.ctx);
        QCOMPARE(window.windowTitle(), QStringLiteral("Event Profile Library"));
        QCOMPARE(gridRows(window.fpSpread),
                 (QList<QStringList>{{"A", "1", "3"}, {"B", "20", "1"}, {"B", "50", "2"}, {"B", "5", "10"}}));
        QVERIFY(f.dialogs.messages().isEmpty());
        QVERIFY(window.fpSpread->horizontalHeader()->isHidden());
        QVERIFY(window.fpSpread->verticalHeader()->isHidden());
        QVERIFY(window.Label20->text().startsWith(QStringLiteral("Event Profile")));
    }

    void emptyTableSaysSo()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        PatternLibrary window(f.ctx);
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("No data returned.")});
        QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("No Data"));
        QCOMPARE(window.fpSpread->model()->rowCount(), 0);
    }

    // One line per parameter with its first and last time step in the
    // 12-hour form; nothing typed into the grid reaches the table.
    void baselineRangePerParameter_data() { test::addEngineRows(); }

    void baselineRangePerParameter()
    {
        QFETCH(Engine, engine);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, engine);
        for (const char* t : {"2010-03-07 14:30:00", "2010-03-01 00:05:00", "2010-04-01 09:00:00"})
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) "
                                             "VALUES ('P1', ?, '1')"),
                              {QString::fromLatin1(t)}));
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) "
                                         "VALUES ('P0', '2011-12-31 23:59:00', '1')")));
        BaselineData window(f.ctx);
        QCOMPARE(gridRows(window.fpSpread),
                 (QList<QStringList>{{"P0", "12/31/2011 11:59 pm", "12/31/2011 11:59 pm"},
                                     {"P1", "03/01/2010 12:05 am", "04/01/2010 09:00 am"}}));
        QAbstractItemModel* model = window.fpSpread->model();
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("X")));
        QCOMPARE(window.fpSpread->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void numbersShowInTheirShortestForm()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETERS VALUES ('P1', 'PH 1', 'PH', 6.5, 8)")));
        Parameters window(f.ctx);
        QCOMPARE(gridRows(window.fpSpread), (QList<QStringList>{{"P1", "PH 1", "PH", "6.5", "8"}}));
    }

    void viewMenuOpensTheLists_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("baseline data") << "BaselineDataButton" << "BaselineData";
        QTest::newRow("contaminants") << "ContaminantButton" << "ContaminantLibrary";
        QTest::newRow("event profiles") << "EventProfilesButton" << "PatternLibrary";
        QTest::newRow("parameters") << "ParametersButton" << "Parameters";
        QTest::newRow("parameter types") << "ParameterTypesButton" << "ParameterTypes";
    }

    void viewMenuOpensTheLists()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        const QStringList shown = test::openFromLauncher(f, f.menu->mnuView, button);
        QCOMPARE(shown, (QStringList{QStringLiteral("ViewMenu"), window}));
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("No data returned.")});
    }

    void failedQueryShowsItsBox()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("DROP TABLE CONTAMINANTS")));
        ContaminantLibrary window(f.ctx);
        QCOMPARE(f.dialogs.entries().size(), 1);
        QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("Initialize Spread"));
    }
};

QTEST_MAIN(TestLibraryViews)
#include "test_library_views.moc"
