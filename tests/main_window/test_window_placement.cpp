// Where the windows that centre themselves open, shown over the real main
// window on two screens: a 480x360 one at 0,0, smaller than any of them, and
// a 1600x1000 one beside it.

#include "batch_execution/batch_tree.h"
#include "data_import/batch_run_import.h"
#include "export_manager/run_info.h"
#include "foundation/date_time_calendar.h"
#include "main_window/batch_manager_page.h"
#include "main_window/export_manager_page.h"
#include "main_window/import_manager_page.h"
#include "main_window/launch_manager_page.h"
#include "support/batch_rows.h"
#include "support/main_window_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace vestra;
using namespace vestra::test;

namespace {

// One modal window as first noticed: its title and its frame geometry, which includes the window
// decoration and is what the placement checks compare against the screen's available area.
struct Shown {
    QString title;
    QRect frame;
};

// Runs `open` and records every modal window it shows. In each, the button
// named next in `through` is clicked when the window has it; a window
// without one, or seen again after its button's window closed, is closed.
QList<Shown> opened(const std::function<void()>& open, QStringList through = {})
{
    QList<Shown> shown;
    QList<QPointer<QDialog>> seen;
    // The dialogs run their own modal loops inside open(), so this timer, polling every 10 ms, is
    // what records and closes them; it is stopped when it goes out of scope on return.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Only the topmost modal widget is looked at; a tick with none, or with one that is not a
        // QDialog, does nothing.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QPushButton* next = nullptr;
        // Seen entries are QPointers, which turn null when their dialog is deleted, so a new
        // dialog at a reused address is still recorded. A dialog that is active again after its
        // child closed is already seen, gets no button and is rejected.
        if (!seen.contains(dialog)) {
            seen << dialog;
            shown << Shown{dialog->windowTitle(), dialog->frameGeometry()};
            next = through.isEmpty() ? nullptr : dialog->findChild<QPushButton*>(through.first());
        }
        if (next) {
            through.removeFirst();
            // Both the click and the close are queued so they run from the event loop after this
            // slot returns, not inside it; a window the click opens then starts its own loop
            // outside the timer's slot.
            QMetaObject::invokeMethod(next, &QPushButton::click, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(QDialog::Rejected); }, Qt::QueuedConnection);
        }
    });
    timer.start();
    open();
    // open() returns only after each window it opened has been closed; if it opened none, the list
    // is empty.
    return shown;
}

QScreen* screenOfSize(int width)
{
    // Picks the screen by width alone, which is enough to tell the two configured screens apart;
    // nullptr when none matches.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().width() == width)
            return screen;
    return nullptr;
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void centredWindows_data()
    {
        QTest::addColumn<QString>("corner");
        // Each row places the 900x640 main window differently: flush with the big screen's top
        // left or bottom right corner, or at the top left of the small screen, which it overflows.
        QTest::newRow("main window at the top left") << "top left";
        QTest::newRow("main window at the bottom right") << "bottom right";
        QTest::newRow("main window on the small screen") << "small screen";
    }
    void centredWindows()
    {
        QFETCH(QString, corner);
        QScreen* big = screenOfSize(1600);
        QScreen* small = screenOfSize(480);
        QVERIFY2(big && small, "the two screens of the test's configuration");
        MainWindowFixture f;
        QVERIFY2(f.open(Engine::SQLite), qPrintable(f.failure()));
        // Batch B1 with archived baseline run 1 gives the trees an item to select, which the Run
        // Info and Batch Information windows open on.
        QVERIFY(insertBatchRow(f.db, "B1") && insertBaselineRun(f.db, "B1", "1") && archiveRun(f.db, "B1", "1"));
        MainMenu& menu = *f.menu;
        menu.LoadTreeView1();
        menu.LoadTreeView2();

        QScreen* screen = corner == QLatin1String("small screen") ? small : big;
        // Placement is judged against the available area, not the screen's full geometry.
        const QRect area = screen->availableGeometry();
        menu.setScreen(screen);
        menu.resize(900, 640);
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        // QRect::right() is left + width - 1, hence the + 1: if the area spans x 480 to 2079, a
        // frame W wide moves to x 2080 - W and its right edge lands on 2079. The move follows
        // show() so frameGeometry() already includes the decoration.
        if (corner == QLatin1String("bottom right"))
            menu.move(area.right() - menu.frameGeometry().width() + 1, area.bottom() - menu.frameGeometry().height() + 1);
        else
            menu.move(area.topLeft());

        QList<Shown> shown;
        shown << opened([&] { menu.exportManagerPage->FilterCriteriaButton1[0]->click(); });
        QTreeWidget* results = menu.exportManagerPage->TreeView2;
        results->setCurrentItem(results->findItems("B1", Qt::MatchExactly | Qt::MatchRecursive).value(0));
        shown << opened([&] { showRunInfo(f.ctx, *results); });
        for (QPushButton* button : {menu.importManagerPage->MonitoringSystemImportButton,
                                    menu.importManagerPage->EDSImportButton,
                                    menu.importManagerPage->DataAnalysisImportButton})
            shown << opened([button] { button->click(); });
        QTreeWidget* batches = menu.launchManagerPage->TreeView1;
        // MatchStartsWith picks the first item whose text begins with B1; OpenBatchButton is
        // enabled directly so the click opens the window whatever the selection did to it.
        batches->setCurrentItem(batches->findItems("B1", Qt::MatchStartsWith | Qt::MatchRecursive).value(0));
        menu.launchManagerPage->OpenBatchButton->setEnabled(true);
        shown << opened([&] { menu.launchManagerPage->OpenBatchButton->click(); });
        shown << opened([&] { menu.batchManagerPage->EventStartButton[0]->click(); });
        // A batch run import asks for a missing batch over the window in front.
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        shown << opened([&] { defineBatchInDialog(f.ctx, QStringLiteral("B9")); });
        // The launcher's button named ContaminantsButton opens Add a Contaminant; when that closes
        // the launcher is active again, already seen, and rejected, so this call records two
        // windows. The next call does the same through EventProfilesButton.
        shown << opened([&] { menu.mnuAdd->trigger(); }, {"ContaminantsButton"});
        shown << opened([&] { menu.mnuAdd->trigger(); }, {"EventProfilesButton"});
        shown << opened([&] { menu.mnuEdit->trigger(); });
        shown << opened([&] { menu.mnuConnectOracle->trigger(); });

        QStringList titles;
        for (const Shown& s : shown)
            titles << s.title;
        // Titles are compared as one joined string so a mismatch shows the whole sequence at once;
        // the empty title is the window EventStartButton opens.
        QCOMPARE(titles.join(QStringLiteral(" | ")),
                 QStringList({"Filter Criteria", "Run Info", "Import Monitoring System Data Menu",
                              "Import EDS Data Menu", "Event Simulation Properties Analysis Data Import Menu",
                              "Batch Information", "", "Add a Batch ID", "Add Data", "Add a Contaminant", "Add Data",
                              "Add an Event Profile", "Edit Data", "Database Selection"})
                     .join(QStringLiteral(" | ")));
        for (const Shown& s : shown) {
            const QString where = s.title + QStringLiteral(" at ") + QString::number(s.frame.x()) + QLatin1Char(',')
                                  + QString::number(s.frame.y()) + QStringLiteral(" size ")
                                  + QString::number(s.frame.width()) + QLatin1Char('x')
                                  + QString::number(s.frame.height());
            // A window that fits the area in both dimensions must lie wholly inside it; one larger
            // in either dimension must start at the area's top left corner.
            if (s.frame.width() <= area.width() && s.frame.height() <= area.height())
                QVERIFY2(area.contains(s.frame), qPrintable(where));
            else
                QVERIFY2(s.frame.topLeft() == area.topLeft(), qPrintable(where));
        }
        // "Add a Contaminant" and "Add an Event Profile" hide the launcher
        // that stays open beneath them.
        for (int launcher : {8, 10})
            QVERIFY2(shown[launcher + 1].frame.contains(shown[launcher].frame), qPrintable(shown[launcher + 1].title));
        // On the small screen, configured at 0,0, this checks that at least one window sits at its
        // corner, as the oversized ones must.
        if (screen == small)
            QVERIFY2(std::any_of(shown.begin(), shown.end(),
                                 [&](const Shown& s) { return s.frame.topLeft() == QPoint(0, 0); }),
                     "a window larger than the screen opens at 0,0");
    }
};

int main(int argc, char** argv)
{
    // The directory, and with it the screen configuration, lives until main returns.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Two screens side by side: the 480x360 one at 0,0 and the 1600x1000 one starting at x 480
    // directly right of it, both at scale 1.
    file.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 480, "height": 360, "logicalDpi": 96, "dpr": 1},
        {"name": "big", "x": 480, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "dpr": 1}]})");
    file.close();
    // The offscreen platform reads this variable when QApplication is constructed, so it is set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_placement.moc"
