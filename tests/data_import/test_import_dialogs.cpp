/*
 * Drives the import dialogs and the import manager page through recorded dialogs. Queued replies
 * supply the chosen CSV, and message boxes are captured for comparison. YieldScript lets a test
 * act at a chosen event yield while an import runs. The cases cover event-profile imports and a
 * repeat import, the real file dialog refusing a missing file, canceling midway with the other
 * buttons disabled, a canceled file choice, location-parameter errors, a contaminant import
 * refreshing the batch manager list, the page text and the dialog each page button opens, and the
 * sample folder named in the dialogs' notes.
 */
#include "data_import/import_dialogs.h"
#include "data_import/import_fixture.h"
#include "main_window/batch_manager_page.h"
#include "main_window/import_manager_page.h"
#include "platform/event_yield.h"
#include "support/real_file_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace vestra;

namespace {

// The header line of the event-profile CSVs built in several tests.
const QString kProfileHeader = QStringLiteral("EVENT_PROFILE,PERCENT_PEAK_CONCENTRATION,STEPS");

// The message boxes shown, as "title: text".
QStringList boxes(const RecordingDialogs& dialogs)
{
    // Keeps only Message entries and drops the file-dialog entries. The title prefix shows which
    // import spoke.
    QStringList out;
    for (const auto& e : dialogs.entries())
        if (e.kind == RecordingDialogs::Kind::Message)
            out << e.title + ": " + e.text;
    return out;
}

// Counts the yields; runs `at` on the given one.
struct YieldScript {
    int count = 0;
    int when = -1;
    std::function<void()> at;
    YieldHook previous;
    YieldScript() { previous = setYieldHook([this] {
        if (++count == when && at)
            at();
    }); }
    ~YieldScript() { setYieldHook(previous); }
};

} // namespace

class TestImportDialogs : public QObject {
    Q_OBJECT

private slots:
    void profileButtonBoxes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("texts");
        QStringList five{kProfileHeader};
        for (int i = 1; i <= 5; ++i)
            five << QStringLiteral("PAT9,%1,%2").arg(i * 10).arg(i);
        // Five new rows produce a single box. A header-only file produces two: the empty-file
        // note, then the error summary.
        QTest::newRow("five new rows") << five << QStringList{"5 rows imported."};
        QTest::newRow("header only") << QStringList{kProfileHeader}
                                     << QStringList{"Input file is empty.", "Errors During Import!"};
    }
    void profileButtonBoxes()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, texts);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        ImportAnalysisData dialog(x.f.ctx, x.f.menu.get());
        x.f.dialogs.reply(x.csv(lines));
        dialog.ImportPatternsButton->click();
        QCOMPARE(x.messages(), texts);
        // The last entry's title identifies the import that ran.
        QCOMPARE(x.f.dialogs.entries().last().title, QStringLiteral("Event Profile Import"));
        QVERIFY(!dialog.ProgressBar->isVisibleTo(&dialog));
        QVERIFY(!dialog.CancelButton->isVisibleTo(&dialog));

        // Only the successful case repeats, and the same rows already exist, so nothing is added
        // the second time.
        if (texts.size() == 1) {
            // The same file again adds nothing.
            x.f.dialogs.clear();
            x.f.dialogs.reply(x.csv(lines));
            dialog.ImportPatternsButton->click();
            QCOMPARE(x.messages(), QStringList{"No rows imported.  Data may already exist in database."});
        }
    }

    // Through the real file dialog: a file to import must exist. The dialog
    // keeps its size whether an import runs or not.
    void readsOnlyAnExistingFile()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        test::RealFileDialogs real;
        test::SharedContext shared(x.f.ctx, real, x.f.dir->filePath(QStringLiteral("real.ini")));
        ImportAnalysisData dialog(shared.ctx, x.f.menu.get());
        dialog.show();
        // The size is taken after show and compared after the import, to show that the progress
        // widgets appearing and hiding do not resize the dialog.
        const QSize size = dialog.size();

        test::FileDialogAnswer missing;
        test::answerNextFileDialog(this, x.f.dir->filePath(QStringLiteral("missing.csv")), false, missing);
        dialog.ImportPatternsButton->click();
        // The real dialog did not accept a path that does not exist, and no message box followed.
        QVERIFY(missing.refused);
        QCOMPARE(real.messages(), QStringList());

        QStringList lines{kProfileHeader};
        for (int i = 1; i <= 5; ++i)
            lines << QStringLiteral("PAT9,%1,%2").arg(i * 10).arg(i);
        test::FileDialogAnswer existing;
        test::answerNextFileDialog(this, x.csv(lines), false, existing);
        dialog.ImportPatternsButton->click();
        QVERIFY(existing.seen && !existing.refused);
        QCOMPARE(real.messages(), QStringList{"5 rows imported."});
        QCOMPARE(dialog.size(), size);
    }

    void cancelDuringImport()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        ImportAnalysisData dialog(x.f.ctx, x.f.menu.get());
        QStringList lines{kProfileHeader};
        for (int i = 1; i <= 10; ++i)
            lines << QStringLiteral("PAT9,%1,%2").arg(i).arg(i);
        bool othersDisabled = false;
        bool progressShown = false;
        YieldScript script;
        script.when = 3; // the template's own yield, then the record steps of rows 1 and 2
        script.at = [&] {
            othersDisabled = !dialog.ImportContaminantsButton->isEnabled() && !dialog.CloseButton->isEnabled()
                             && dialog.CancelButton->isEnabled();
            // A maximum of 10 means one progress step per data row.
            progressShown = dialog.ProgressBar->isVisibleTo(&dialog) && dialog.ProgressBar->maximum() == 10;
            // Clicking Cancel inside the hook sets the cancel state while the import is still in
            // its loop.
            dialog.CancelButton->click();
        };
        x.f.dialogs.reply(x.csv(lines));
        dialog.ImportPatternsButton->click();
        QVERIFY(othersDisabled);
        QVERIFY(progressShown);
        QCOMPARE(boxes(x.f.dialogs), QStringList{"Event Profile Import: Import Canceled!"});
        // The two rows processed before the cancel stay in the table; they are not undone.
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM PATTERNS"), 2);
        QVERIFY(dialog.ImportContaminantsButton->isEnabled());
        QVERIFY(!dialog.CancelButton->isVisibleTo(&dialog));
    }

    void cancelledFileChoice()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        ImportEDSData dialog(x.f.ctx, x.f.menu.get());
        // No reply is queued, so the file choice ends without a file. The import shows no box and
        // leaves cancelFlag true, as it was set.
        x.f.ctx.cancelFlag = true;
        dialog.ImportApplicationsButton->click();
        QCOMPARE(x.messages(), QStringList{});
        QVERIFY(x.f.ctx.cancelFlag);
    }

    void locationParameterStops()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        QVERIFY(x.f.db.exec("INSERT INTO LOCATIONS VALUES ('L1', 'ONE', 1)"));
        ImportMonitoringSystemData dialog(x.f.ctx, x.f.menu.get());
        // PX is not a defined parameter, so the first import aborts and then reports Import
        // Canceled!. The second import fails on the undefined L9 and ends with Errors During
        // Import!. The row messages and the summaries carry different titles.
        x.f.dialogs.reply(x.csv({"LOCATION_ID,PARAMETER_ID", "L1,PX"}));
        dialog.ImportParameterLocationsButton->click();
        x.f.dialogs.reply(x.csv({"LOCATION_ID,PARAMETER_ID", "L9,PX"}));
        dialog.ImportParameterLocationsButton->click();
        QCOMPARE(boxes(x.f.dialogs),
                 (QStringList{"Import Location Parameters: Parameter ID: PX does not exist.  Import aborted.",
                              "Import Parameter Locations: Import Canceled!",
                              "Import Location Parameters: Location ID: L9 is not defined.",
                              "Import Parameter Locations: Errors During Import!"}));
    }

    void contaminantButtonReloadsTheLists()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        // Gives the contaminant row a parameter type that exists.
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES ('A', 'A')"));
        ImportAnalysisData dialog(x.f.ctx, x.f.menu.get());
        x.f.dialogs.reply(x.csv({"CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR", "cn,A,2*X"}));
        dialog.ImportContaminantsButton->click();
        QCOMPARE(boxes(x.f.dialogs), QStringList{"Contaminant Import: 1 rows imported."});
        // The imported ID cn appears upper-cased as CN in the batch manager's list.
        QVERIFY(test::comboEntries(x.f.menu->batchManagerPage->BatchMgrContaminantID[9]).contains("CN"));
    }

    void dialogsAndPage()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        ImportManagerPage* page = x.f.menu->importManagerPage;
        QCOMPARE(page->Text20->text(),
                 QStringLiteral("Information can be added to the VESTRA database by importing data files.  Refer to "
                                "the User\u2019s Guide for required file formats.\n"));
        QVERIFY(!page->ProgressBar1->isVisibleTo(page));
        QVERIFY(!page->CancelButton->isVisibleTo(page));
        // Cancel on the page sets cancelFlag even when nothing is running and the button is
        // hidden.
        page->CancelButton->click();
        QVERIFY(x.f.ctx.cancelFlag);

        // The baseline button asks for the layout first; Cancel ends it there.
        x.f.dialogs.answer(Answer::Cancel);
        page->BaselineDataImportButton->click();
        QCOMPARE(x.messages(), QStringList{"Import in Time-Series format (NO = by Parameter)?:"});
        QVERIFY(!page->CancelButton->isVisibleTo(page));
        QVERIFY(page->DataAnalysisImportButton->isEnabled());

        QStringList shown;
        for (QPushButton* button :
             {page->MonitoringSystemImportButton, page->EDSImportButton, page->DataAnalysisImportButton}) {
            // Records the modal's object name and title, then rejects it so the click returns.
            test::onNextModal(x.f.menu.get(), [&shown](QDialog* dialog) {
                shown << dialog->objectName() + ": " + dialog->windowTitle();
                dialog->reject();
            });
            button->click();
        }
        QCOMPARE(shown, (QStringList{"ImportMonitoringSystemData: Import Monitoring System Data Menu",
                                     "ImportEDSData: Import EDS Data Menu",
                                     "ImportAnalysisData: Event Simulation Properties Analysis Data Import Menu"}));
        ImportAnalysisData dialog(x.f.ctx, x.f.menu.get());
        // A fresh dialog keeps its status and file-name widgets hidden.
        QVERIFY(!dialog.ImportStatus->isVisibleTo(&dialog));
        QVERIFY(!dialog.ImportFilename->isVisibleTo(&dialog));
    }

    // Where the library dialogs say the sample files come with the
    // installation, the folder they name holds them.
    void sampleFolderNamed()
    {
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        ImportMonitoringSystemData monitoring(x.f.ctx, x.f.menu.get());
        ImportEDSData eds(x.f.ctx, x.f.menu.get());
        for (QDialog* dialog : std::initializer_list<QDialog*>{&monitoring, &eds}) {
            QString note;
            // If several labels start with "(Click on Bar", the last one found wins.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->text().startsWith(QLatin1String("(Click on Bar")))
                    note = label->text();
            const QString before = QStringLiteral("Samples files are included with the Installation, in ");
            const QString after = QStringLiteral(".  Refer to the User Guide for detailed specifications.)");
            QVERIFY2(note.contains(before) && note.endsWith(after), qPrintable(note));
            // The folder is the text between the fixed lead-in and the fixed ending.
            const QString folder = note.mid(note.indexOf(before) + before.size()).chopped(after.size());
            // The folder must exist and hold at least these two sample files.
            QVERIFY2(QFile::exists(folder + QStringLiteral("/01-parameter-types.csv"))
                         && QFile::exists(folder + QStringLiteral("/13-batch-runs.csv")),
                     qPrintable(folder));
        }
    }
};

QTEST_MAIN(TestImportDialogs)
#include "test_import_dialogs.moc"
