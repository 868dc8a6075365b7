/*
 * Checks the export manager page of the main window against a SQLite database opened by
 * MainWindowFixture. It covers the hidden progress widgets and button captions, the batch tree
 * refresh and how ticks spread, the filter buttons, the cancel flag, and logging a run through the
 * context. It also covers Run Info on a right press, a layout that stays put while exporting, and
 * how long the filter dialog lives. Each slot builds its own fixture, so no database or window
 * state passes between slots.
 */
#include "export_fixture.h"
#include "export_manager/export_manager_handlers.h"
#include "export_manager/run_info.h"
#include "main_window/export_manager_page.h"
#include "support/main_window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vestra;
using namespace vestra::test;

class TestExportManagerPage : public QObject {
    Q_OBJECT

private slots:
    void pageBehaviour()
    {
        MainWindowFixture f;
        QVERIFY2(f.open(Engine::SQLite), qPrintable(f.failure()));
        QVERIFY(seedBatchLibrary(f.db));
        ExportManagerPage& page = *f.menu->exportManagerPage;
        QTreeWidget& tree = *page.TreeView2;
        QVERIFY(page.ProgressBar->isHidden() && page.CancelExportButton->isHidden());
        QCOMPARE(page.FilterCriteriaButton1[0]->text(), QStringLiteral("Fil&ter Criteria"));
        QCOMPARE(page.DeleteResultsButton->text(), QStringLiteral("De&lete Results"));

        QVERIFY(addBatch(f.db, "B1") && addRun(f.db, "B1", "1", true) && addRun(f.db, "B1", "2", false)
                && archiveOne(f.db, "B1", "1") && archiveOne(f.db, "B1", "2"));
        QVERIFY(f.ctx.refreshBatchTrees);
        f.ctx.refreshBatchTrees();
        // Root, batch B1, its two runs and the four leaves under event run 2; the baseline run has
        // no leaves.
        QCOMPARE(treeNodes(tree).size(), 1 + 1 + 2 + 4);

        // The user's tick on a batch reaches its runs.
        findNode(tree, "B1")->setCheckState(0, Qt::Checked);
        // Ticking the batch ticks both runs but none of run 2's leaves.
        QCOMPARE(tickedTexts(tree), QStringList({"B1", "1-Baseline", eventRun("2")}));

        // "Re&move Filter" rebuilds the full tree, without ticks.
        QVERIFY(f.db.exec("DELETE FROM Analysis_Results_Archive WHERE Run_ID='2'"));
        page.FilterCriteriaButton1[1]->click();
        QCOMPARE(treeTexts(tree), QStringList({"List of Batches:", "  B1", "    1-Baseline"}));

        // Cleared first, so the check below proves that the click set it.
        f.ctx.cancelFlag = false;
        page.CancelExportButton->click();
        QVERIFY(f.ctx.cancelFlag);

        // The results archive logs a run through the context.
        QVERIFY(f.ctx.exportRunDataWithResults);
        // The status label gives the failure text a place to go; the call must report it there and
        // open no dialog.
        QLabel status;
        f.ctx.systemStatus = &status;
        QVERIFY(!f.ctx.exportRunDataWithResults(f.dir->path(), "1", true, true, true));
        QCOMPARE(status.text(), QStringLiteral("Data logging failed.  No Sample or Results data."));
        QCOMPARE(f.dialogs.messages(), QStringList());
        // Reset so that the context keeps no pointer to the label, which dies at the end of this
        // scope.
        f.ctx.systemStatus = nullptr;
    }

    // The right button first selects the node under the pointer, then shows
    // Run Info for it; a run node selected that way shows nothing.
    void rightClickActsOnTheNodeUnderThePointer()
    {
        MainWindowFixture f;
        QVERIFY2(f.open(Engine::SQLite), qPrintable(f.failure()));
        QVERIFY(seedBatchLibrary(f.db));
        // Each batch gets one baseline run whose id is the batch name without its leading letter:
        // B1 gives "1-Baseline" and B2 gives "2-Baseline".
        for (const char* batch : {"B1", "B2"})
            QVERIFY(addBatch(f.db, batch) && addRun(f.db, batch, QString(batch).mid(1), true)
                    && archiveOne(f.db, batch, QString(batch).mid(1)));
        f.ctx.refreshBatchTrees();
        QTreeWidget& tree = *f.menu->exportManagerPage->TreeView2;
        f.menu->exportManagerPage->show();
        tree.expandAll();
        QStringList shown;
        for (const QString& target : {QStringLiteral("B2"), QStringLiteral("2-Baseline"), QStringLiteral("B1")}) {
            // Another batch is made current before each press, so the check below proves that the
            // press itself moved the selection.
            tree.setCurrentItem(findNode(tree, target == QLatin1String("B1") ? "B2" : "B1"));
            QTreeWidgetItem* node = findNode(tree, target);
            tree.scrollToItem(node);
            const QPoint at = tree.visualItemRect(node).center();
            // Guards the point: after show() and expandAll() the node's centre must really hit
            // that node.
            QVERIFY(tree.itemAt(at) == node);
            QObject watch;
            // Records the node text of a Run Info dialog and rejects whatever dialog opens, so the
            // press never blocks.
            onNextModal(&watch, [&shown](QDialog* d) {
                if (auto* info = qobject_cast<RunInfo*>(d))
                    shown << info->txtNode->text();
                d->done(QDialog::Rejected);
            });
            QTest::mousePress(tree.viewport(), Qt::RightButton, {}, at);
            QCOMPARE(tree.currentItem(), node);
        }
        // The press on "2-Baseline" selects the run but opens no Run Info, so only the two batches
        // appear, in the order they were pressed.
        QCOMPARE(shown, QStringList({"B2", "B1"}));
    }

    // Showing the progress bar and "&Cancel Export" moves nothing else.
    void layoutStaysWhileExporting()
    {
        MainWindowFixture f;
        QVERIFY2(f.open(Engine::SQLite), qPrintable(f.failure()));
        ExportManagerPage& page = *f.menu->exportManagerPage;
        // The window is shown and waited on, so the layout holds real geometry before anything is
        // measured.
        f.menu->resize(1200, 800);
        f.menu->show();
        f.menu->ScheduleTab->setCurrentWidget(&page);
        QVERIFY(QTest::qWaitForWindowExposed(f.menu.get()));
        // Collects the tree and every push button except the cancel button, which is the widget
        // being shown and hidden.
        const auto places = [&page] {
            QList<QRect> out{page.TreeView2->geometry()};
            for (const QPushButton* b : page.findChildren<QPushButton*>())
                if (b != page.CancelExportButton)
                    out << b->geometry();
            return out;
        };
        const QList<QRect> before = places();
        page.ProgressBar->setVisible(true);
        page.CancelExportButton->setVisible(true);
        // Lets pending layout events run before the geometry is compared.
        QTest::qWait(50);
        QCOMPARE(places(), before);
        page.ProgressBar->setVisible(false);
        page.CancelExportButton->setVisible(false);
        QTest::qWait(50);
        QCOMPARE(places(), before);
    }

    // "Cl&ose" only hides the dialog: it opens again with its entries; "&Cancel"
    // unloads it, and the next opening starts afresh.
    void filterDialogLifecycle()
    {
        MainWindowFixture f;
        QVERIFY2(f.open(Engine::SQLite), qPrintable(f.failure()));
        auto* handlers = f.menu->exportManagerPage->findChild<ExportManagerHandlers*>();
        QVERIFY(handlers);
        QPushButton* filter = f.menu->exportManagerPage->FilterCriteriaButton1[0];
        QStringList bounds;
        // First opening: enter an upper bound of 50 and close.
        onNextModal(f.menu.get(), [](QDialog* d) {
            auto* dialog = static_cast<AnalysisReportFilterCriteria*>(d);
            dialog->txtConcentrationEnd->setText("50");
            dialog->CloseButton->click();
        });
        filter->click();
        // Close leaves the handlers holding the dialog.
        QVERIFY(handlers->filterDialog());
        // The second opening must still show 50; Cancel then drops the dialog.
        onNextModal(f.menu.get(), [&bounds](QDialog* d) {
            auto* dialog = static_cast<AnalysisReportFilterCriteria*>(d);
            bounds << dialog->txtConcentrationEnd->text();
            dialog->CancelButton->click();
        });
        filter->click();
        QVERIFY(!handlers->filterDialog());
        // The third opening builds a new dialog, which holds the default upper bound 9999.
        onNextModal(f.menu.get(), [&bounds](QDialog* d) {
            auto* dialog = static_cast<AnalysisReportFilterCriteria*>(d);
            bounds << dialog->txtConcentrationEnd->text();
            dialog->CancelButton->click();
        });
        filter->click();
        QCOMPARE(bounds, QStringList({"50", "9999"}));
    }
};

QTEST_MAIN(TestExportManagerPage)
#include "test_export_manager_page.moc"
