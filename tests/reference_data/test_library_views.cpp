/*
 * Checks the read-only library grids that the view windows build from their tables. Each test
 * opens a fresh fixture database, seeds rows with plain SQL, builds the window on the fixture
 * context, and then either reads the grid back cell by cell through gridRows or checks the
 * messages the fixture's dialog recorder holds. Data-driven tests take their engine column from
 * test::addEngineRows; the others run on SQLite only. The layout test shows the window and waits
 * for it to be exposed before it measures widths and positions.
 */
#include "main_window/main_menu.h"
#include "reference_data/library_fixture.h"
#include "reference_data/library_list.h"
#include "reference_data/view_menu.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>

using namespace vestra;

namespace {

// Reads every cell's display text, row by row in model order, so a test can compare the grid as a
// list of string rows; a grid with no model gives an empty list.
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
    // The engine column is filled by test::addEngineRows and read back by QFETCH in the test
    // below.
    void stepsListInNumericOrder_data() { test::addEngineRows(); }

    void stepsListInNumericOrder()
    {
        QFETCH(Engine, engine);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, engine);
        // The values are inserted as text and out of order; as text '10' sorts before '2', so the
        // expected order below shows a numeric sort.
        for (const char* row : {"('B', '10', '5')", "('B', '2', '50')", "('A', '3', '1')", "('B', '1', '20')"})
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES ") + QLatin1String(row)));
        PatternLibrary window(f.ctx);
        QCOMPARE(window.windowTitle(), QStringLiteral("Event Profile Library"));
        // The second and third stored columns come out swapped: ('B','10','5') shows as B, 5, 10.
        // Rows sort by the first column, then by the stored second column as a number, so the B
        // rows with 1, 2 and 10 show 20, 50 and 5 in the middle column.
        QCOMPARE(gridRows(window.fpSpread),
                 (QList<QStringList>{{"A", "1", "3"}, {"B", "20", "1"}, {"B", "50", "2"}, {"B", "5", "10"}}));
        QVERIFY(f.dialogs.messages().isEmpty());
        QVERIFY(window.fpSpread->horizontalHeader()->isHidden());
        QVERIFY(window.fpSpread->verticalHeader()->isHidden());
        // Only the start of the heading text is checked here.
        QVERIFY(window.Label20->text().startsWith(QStringLiteral("Event Profile")));
    }

    void emptyTableSaysSo()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        PatternLibrary window(f.ctx);
        // An empty table is reported once, in a box titled No Data, and the window still builds a
        // grid with no rows.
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
        // P1's steps are inserted out of order, so its first and last shown must be the earliest
        // and latest steps, not the first and last inserted.
        for (const char* t : {"2010-03-07 14:30:00", "2010-03-01 00:05:00", "2010-04-01 09:00:00"})
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) "
                                             "VALUES ('P1', ?, '1')"),
                              {QString::fromLatin1(t)}));
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) "
                                         "VALUES ('P0', '2011-12-31 23:59:00', '1')")));
        BaselineData window(f.ctx);
        // P0 sorts before P1 though it was inserted last, and its single step is both its first
        // and its last. 00:05 becomes 12:05 am and 23:59 becomes 11:59 pm.
        QCOMPARE(gridRows(window.fpSpread),
                 (QList<QStringList>{{"P0", "12/31/2011 11:59 pm", "12/31/2011 11:59 pm"},
                                     {"P1", "03/01/2010 12:05 am", "04/01/2010 09:00 am"}}));
        QAbstractItemModel* model = window.fpSpread->model();
        // Read-only is checked three ways: no editable flag on the item, setData refused, and no
        // edit triggers on the view.
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("X")));
        QCOMPARE(window.fpSpread->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The widths are minimums: the time steps show whole, and each heading
    // word stands over its column with a blank at least before the next.
    void columnsWidenToHeadingAndContent()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO BASELINE_DATA (PARAMETER_ID, TIME_STEP, SAMPLE_VALUE) "
                                         "VALUES ('P1', '2020-01-01 12:00:00', '1'), ('P1', '2020-12-31 11:59:00', '1')")));
        BaselineData window(f.ctx);
        // Column widths and widget positions are only final once the window is shown and exposed.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView* grid = window.fpSpread;
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("01/01/2020 12:00 pm"));

        const QFontMetricsF metrics(grid->font());
        // The horizontal cell margin is one focus-frame margin plus a pixel; both the room check
        // and the heading check below use it.
        const int cellMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (int c = 0; c < 3; ++c) {
            const QString text = grid->model()->index(0, c).data().toString();
            // What the delegate has for the text: the column less its margins and the grid line.
            const qreal room = grid->columnWidth(c) - 2 * cellMargin - 1;
            QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(text));
            // Elision must leave the text unchanged, so even the longest time step fits without an
            // ellipsis.
            QCOMPARE(metrics.elidedText(text, Qt::ElideRight, room), text);
        }
        // The first column is 50 digit widths wide in the grid's font: with a '0' 7 px wide that
        // would be 350 px.
        QCOMPARE(grid->columnWidth(0), qRound(50 * metrics.horizontalAdvance(QLatin1Char('0'))));

        const QString heading = window.Label20->text();
        QVERIFY2(heading.contains(QLatin1String("Imported Last")), qPrintable(heading));
        const QFontMetricsF headingMetrics(window.Label20->font());
        const int headingLeft = window.Label20->mapTo(&window, window.Label20->contentsRect().topLeft()).x();
        const int gridLeft = grid->viewport()->mapTo(&window, QPoint(0, 0)).x();
        for (const auto& [word, column] : {std::pair{QStringLiteral("Parameter ID"), 0},
                                           {QStringLiteral("First Timestep Imported"), 1},
                                           {QStringLiteral("Last Timestep Imported"), 2}}) {
            // Each heading word's x is the label's left content edge plus the width of the heading
            // text that comes before the word.
            const qreal wordX = headingLeft + headingMetrics.horizontalAdvance(heading.left(heading.indexOf(word)));
            const qreal textX = gridLeft + grid->columnViewportPosition(column) + cellMargin;
            // A word and the text of its column may be at most 2 px apart.
            QVERIFY2(qAbs(wordX - textX) <= 2, qPrintable(QStringLiteral("%1 at %2, its column at %3").arg(word).arg(wordX).arg(textX)));
        }
    }

    void numbersShowInTheirShortestForm()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETERS VALUES ('P1', 'PH 1', 'PH', 6.5, 8)")));
        // The setpoints are stored as the numbers 6.5 and 8; 8 must show as '8', not '8.0' or
        // '8.00'.
        Parameters window(f.ctx);
        QCOMPARE(gridRows(window.fpSpread), (QList<QStringList>{{"P1", "PH 1", "PH", "6.5", "8"}}));
    }

    void viewMenuOpensTheLists_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        // Each row pairs a button's object name in the View menu with the class name of the window
        // it should open.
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
        // The shown windows are expected in order: the View menu window first, then the target
        // list window.
        QCOMPARE(shown, (QStringList{QStringLiteral("ViewMenu"), window}));
        // With an empty database, each target window reports No data returned exactly once.
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("No data returned.")});
    }

    void failedQueryShowsItsBox()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        // Dropping the table makes the window's query fail; only one box may appear, titled
        // Initialize Spread, and not the empty-table box as well.
        QVERIFY(f.db.exec(QStringLiteral("DROP TABLE CONTAMINANTS")));
        ContaminantLibrary window(f.ctx);
        QCOMPARE(f.dialogs.entries().size(), 1);
        QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("Initialize Spread"));
    }
};

QTEST_MAIN(TestLibraryViews)
#include "test_library_views.moc"
