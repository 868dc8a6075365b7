// The sample files of samples/ as a new analyst uses them: every file imported
// in the documented order through the import buttons, a batch defined in the
// Add Batch dialog from the batch-runs file, executed with the setpoint
// detector, and its threshold performance report; then the same batch with
// the sample EDS tool and its default configuration.

#include "app/main_window_factory.h"
#include "batch_execution/batch_runner.h"
#include "batch_manager/add_batch.h"
#include "data_import/baseline_import.h"
#include "data_import/import_dialogs.h"
#include "data_import/import_fixture.h"
#include "main_window/batch_manager_page.h"
#include "performance_analysis/performance_report.h"
#include "performance_analysis/report_progress.h"
#include "support/batch_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace vestra;

namespace {

// VESTRA_SAMPLES_DIR is a string-literal macro, joined with "/" at compile time.
QString sample(const QString& name)
{
    return QStringLiteral(VESTRA_SAMPLES_DIR "/") + name;
}

// An unreadable file reads as the marker bytes "<unreadable>" rather than as empty data.
QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A main window on a new database of the engine that the bulk loader of this
// build can reach by its typed name, as the program would have it.
struct SampleSet {
    // Members initialize in declaration order, so dir and dialogs exist before ctx uses the
    // settings path and the dialog recorder.
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    RecordingDialogs dialogs;
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini")))};
    Database db;
    std::unique_ptr<MainMenu> menu;
    test::TestHost page;
    QString failure;

    // openForLoader fills db and ctx or writes its reason into failure. The menu is created only
    // after it succeeds, and the host page is then pointed at ctx and the menu.
    bool open(Engine engine)
    {
        if (!test::openForLoader(engine, *dir, ctx, db, failure))
            return false;
        menu = createMainMenu(ctx);
        page.ctx = &ctx;
        page.menu = menu.get();
        return true;
    }

    // Clicks an import button with a sample file; the boxes shown.
    QStringList click(QPushButton* button, const QString& file)
    {
        // Clearing first means the result holds only this click's boxes. The sample path is queued
        // as the reply the button's file prompt receives.
        dialogs.clear();
        dialogs.reply(sample(file));
        button->click();
        return dialogs.messages();
    }

    // "Impor&t Utility Data" in the layout with a sample file; the boxes after
    // the two questions.
    QStringList importBaseline(bool timeSeries, const QString& file)
    {
        dialogs.clear();
        // The answers are queued in the order asked: Yes or No for the time-series question, then
        // Ok, then the file path. mid(2) drops the two question boxes from the result.
        dialogs.answer(timeSeries ? Answer::Yes : Answer::No);
        dialogs.answer(Answer::Ok);
        dialogs.reply(sample(file));
        BaselineDataImportClick(ctx, page);
        return dialogs.messages().mid(2);
    }

    // Imports a batch-runs file, answering the Add Batch dialog of each new
    // batch as README says, with the configuration given; the batches defined.
    QStringList importBatchRuns(ImportAnalysisData& simulation, const QString& path, const QString& configuration)
    {
        QStringList defined;
        // The handler rejects any modal that isn't AddBatch. For an AddBatch dialog it records the
        // batch ID the dialog proposes, fills the fields and clicks Add.
        test::onNextModal(menu.get(), [&](QDialog* dialog) {
            auto* add = qobject_cast<AddBatch*>(dialog);
            if (!add) {
                dialog->reject();
                return;
            }
            defined << add->BatchID->text();
            add->LocationID->setCurrentText(QStringLiteral("NORTH_PS"));
            add->StartDate->setText(QStringLiteral("06/02/2025"));
            add->EndDate->setText(QStringLiteral("06/15/2025"));
            add->ConfigurationID->setCurrentText(configuration);
            add->PollingInterval->setText(QStringLiteral("5"));
            add->AddButton->click();
        });
        dialogs.clear();
        dialogs.reply(path);
        simulation.ImportBatchRunsButton->click();
        // Success is exactly this one box. Any other boxes are returned instead of batch names, so
        // the caller's comparison shows them.
        if (dialogs.messages() != QStringList{QStringLiteral("5 Runs added, including Baseline Runs.")})
            return dialogs.messages();
        return defined;
    }

    QString logBox() const
    {
        // The box names loader.log in the temporary folder, with a period after the file name.
        return QStringLiteral("SQL Loader log file may be viewed at: ") + dir->path() + QStringLiteral("/loader.log.");
    }
};

// The lines of a report file, CR LF separated.
QStringList reportLines(const QString& path)
{
    // Splitting a file that ends in CR LF leaves an empty last element, which is dropped.
    QStringList lines = QString::fromLatin1(bytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns everything after the first field of the first line labelled this way, which may hold
// several comma-separated values. "<missing>" makes an absent label visible in a failed
// comparison.
QString reportValue(const QStringList& lines, const QString& label)
{
    for (const QString& line : lines)
        if (line.startsWith(label + QLatin1Char(',')))
            return line.mid(label.size() + 1);
    return QStringLiteral("<missing>");
}

} // namespace

class TestSampleFiles : public QObject {
    Q_OBJECT

private slots:
    // The generated files are what the generator in tools/ writes today.
    void generatedFilesAreCurrent()
    {
        // Runs the generator into a new folder with a 60-second limit. Both generated files must
        // then be byte-for-byte equal to the copies in samples.
        auto out = test::tempDir();
        QProcess generator;
        generator.start(test::toolPath(QStringLiteral("vestra_samples")), {out->path()});
        QVERIFY2(generator.waitForFinished(60000), qPrintable(generator.errorString()));
        QCOMPARE(generator.exitCode(), 0);
        for (const char* name : {"11-baseline-time-series.csv", "12-baseline-by-parameter.csv"}) {
            const QString file = QString::fromLatin1(name);
            QVERIFY2(bytes(out->filePath(file)) == bytes(sample(file)),
                     qPrintable(file + QStringLiteral(" differs from the generator's output: run "
                                                      "build/tools/vestra_samples samples")));
        }
    }

    // addEngineRows adds one data row per engine, and each row builds its own SampleSet.
    void firstBatch_data() { test::addEngineRows(); }
    void firstBatch()
    {
        QFETCH(Engine, engine);
        SampleSet s;
        QVERIFY2(s.open(engine), qPrintable(s.failure));

        ImportMonitoringSystemData monitoring(s.ctx, s.menu.get());
        ImportAnalysisData simulation(s.ctx, s.menu.get());
        ImportEDSData eds(s.ctx, s.menu.get());
        // The library files are imported in the listed order, and each click must show exactly its
        // one box.
        const struct {
            QPushButton* button;
            const char* file;
            const char* box;
        } library[] = {
            {monitoring.ImportParameterTypesButton, "01-parameter-types.csv", "6 Parameter Types imported."},
            {monitoring.ImportParametersButton, "02-parameters.csv", "6 Parameters imported."},
            {monitoring.ImportLocationsButton, "03-locations.csv", "1 Locations (Monitoring Station Locations) imported."},
            {monitoring.ImportParameterLocationsButton, "04-location-parameters.csv", "6 Parameters w/Locations imported."},
            {simulation.ImportContaminantsButton, "05-contaminants.csv", "10 rows imported."},
            {simulation.ImportPatternsButton, "06-event-profiles.csv", "42 rows imported."},
            {eds.ImportApplicationsButton, "07-eds-tools.csv", "1 Applications imported."},
            {eds.ImportApplicationPropetiesButton, "08-eds-properties.csv", "3 Application Properties imported."},
            {eds.ImportAnalysisVariablesButton, "09-eds-variables.csv", "3 Analysis Variables imported."},
            {eds.ImportApplicationConfigurationsButton, "10-eds-configurations.csv",
             "4 Application Configurations imported."},
        };
        for (const auto& step : library)
            QCOMPARE(s.click(step.button, QString::fromLatin1(step.file)), QStringList{QString::fromLatin1(step.box)});
        // After the configurations file, the batch manager's configuration box lists these four
        // entries in this order.
        QCOMPARE(test::comboEntries(s.menu->batchManagerPage->BatchMgrConfigurationID),
                 (QStringList{"Setpoint Algorithm", "Setpoint Sensitivity Analysis", "SampleEDS_Default",
                              "SampleEDS_Sensitive"}));

        // Only the time-series import shows the loader log box before its count.
        QCOMPARE(s.importBaseline(true, "11-baseline-time-series.csv"),
                 (QStringList{s.logBox(), "4032 rows imported."}));
        QCOMPARE(s.importBaseline(false, "12-baseline-by-parameter.csv"), QStringList{"8064 rows imported."});
        // After both imports the table holds 6 × 4032 = 24192 rows.
        QCOMPARE(test::scalar(s.db, "SELECT COUNT(*) FROM BASELINE_DATA"), 6 * 4032);

        // The batch-runs file names a new batch: the Add Batch dialog asks for it.
        const QStringList defined = s.importBatchRuns(simulation, sample("13-batch-runs.csv"), "Setpoint Algorithm");
        // The batch-runs file names one new batch, so the Add Batch dialog opens once.
        QCOMPARE(defined, QStringList{"NORTH_JUNE"});

        // Runs are split by the "-Baseline" description suffix into one baseline run and four
        // event runs. The event runs are ordered by RUN_ID.
        const QStringList baselineRuns = test::firstColumn(
            s.db, "SELECT RUN_ID FROM ANALYSIS_RUNS WHERE RUN_DESCRIPTION LIKE '%-Baseline'");
        const QStringList eventRuns = test::firstColumn(
            s.db, "SELECT RUN_ID FROM ANALYSIS_RUNS WHERE RUN_DESCRIPTION NOT LIKE '%-Baseline' ORDER BY RUN_ID");
        QCOMPARE(baselineRuns.size(), 1);
        QCOMPARE(eventRuns.size(), 4);

        s.dialogs.clear();
        // Submits the batch from 06/02 00:00 to 06/15 23:59 at interval 5. The archive must then
        // hold results for all five runs.
        QVERIFY(SubmitBatch(s.ctx, QStringLiteral("NORTH_JUNE"), QStringLiteral("NORTH_PS"),
                            QStringLiteral("Setpoint Algorithm"), QDateTime(QDate(2025, 6, 2), QTime(0, 0)),
                            QDateTime(QDate(2025, 6, 15), QTime(23, 59)), 5));
        QCOMPARE(test::scalar(s.db, "SELECT COUNT(DISTINCT RUN_ID) FROM ANALYSIS_RESULTS_ARCHIVE "
                                    "WHERE BATCH_ID = 'NORTH_JUNE'"),
                 5);

        const QString report = s.dir->filePath(QStringLiteral("performance.csv"));
        s.dialogs.clear();
        // The report path is queued as the reply to the export's save prompt.
        s.dialogs.reply(report);
        MemoryProgress progress;
        QVERIFY(AnalysisReportingExport(s.ctx, progress, baselineRuns, eventRuns, 7, 7));
        // Three of the four events cross a setpoint; the nicotine event at 1 mg/L
        // stays inside them, and the baseline never leaves them.
        const QStringList lines = reportLines(report);
        // sweep is ten more comma fields holding one value; for example, sweep.arg(3) gives
        // ",3,3,3,3,3,3,3,3,3,3".
        const QString sweep = QStringLiteral(",%1,%1,%1,%1,%1,%1,%1,%1,%1,%1");
        // Each label is matched on the first field of its line, and the Polling Interval value
        // keeps its leading blank.
        const QList<QPair<QString, QString>> rows{
            {"Number of Simulated Event Runs in Analysis", "4"},
            {"Number of Batches in Analysis", "1"},
            {"Polling Interval", " 5"},
            {"Number of Timesteps Identified as Normal by User in Uploaded Data", "4032"},
            {"Number of False Positive Timesteps - EDS incorrectly Alerting for normal timestep",
             "4032" + sweep.arg(0)},
            {"Number of Simulated Events", "4"},
            {"Total Number of Timesteps in Simulated Events", "54"},
            {"Number of True Positives - Simulated Events Detected", "4" + sweep.arg(3)},
            {"Number of False Negatives - Simulated Events Not Detected", "0" + sweep.arg(1)},
            {"Number of Detected Timesteps for Simulated Events", "54" + sweep.arg(31)},
        };
        for (const auto& [label, value] : rows)
            QCOMPARE(reportValue(lines, label), value);

        // The same batch with the sample tool and SampleEDS_Default, once its
        // properties name the built tool and a data folder of this machine:
        // few alerts on the baseline, and the sample events detected.
        test::givePasswordFile(*s.dir);
        // The second run needs a password file in the temporary folder and the user name in the
        // settings.
        s.ctx.settings.Username = test::postgresUser();
        const QFileInfo tool(test::toolPath(QStringLiteral("sample_eds")));
        // Sets the two application properties by name: AppDirectory to the folder of the built
        // sample_eds and DataDirectory to the "eds data" folder created below.
        for (const auto& [property, value] :
             {std::pair{"AppDirectory", tool.absolutePath()}, std::pair{"DataDirectory", s.dir->filePath("eds data")}})
            QVERIFY(s.db.exec("UPDATE APPLICATION_PROPERTIES SET PROPERTY_VALUE = ? WHERE PROPERTY_NAME = ?",
                              {value, QString::fromLatin1(property)}));
        QVERIFY(QDir(s.dir->path()).mkpath("eds data"));
        const QString runs = s.dir->filePath(QStringLiteral("batch-runs.csv"));
        QFile copy(runs);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // Renaming the batch in a copy of the file makes the import propose a new batch,
        // NORTH_EDS, for the second configuration.
        copy.write(bytes(sample("13-batch-runs.csv")).replace("NORTH_JUNE", "NORTH_EDS"));
        copy.close();
        QCOMPARE(s.importBatchRuns(simulation, runs, "SampleEDS_Default"), QStringList{"NORTH_EDS"});
        // On failure every recorded box is shown, joined by " // ".
        QVERIFY2(SubmitBatch(s.ctx, QStringLiteral("NORTH_EDS"), QStringLiteral("NORTH_PS"),
                             QStringLiteral("SampleEDS_Default"), QDateTime(QDate(2025, 6, 2), QTime(0, 0)),
                             QDateTime(QDate(2025, 6, 15), QTime(23, 59)), 5),
                 qPrintable(s.dialogs.messages().join(" // ")));
        // Finds the new batch's baseline run; value(0) gives an empty string when no such run
        // exists.
        const QString edsBaseline = test::firstColumn(s.db, "SELECT RUN_ID FROM ANALYSIS_RUNS WHERE BATCH_ID = "
                                                            "'NORTH_EDS' AND RUN_DESCRIPTION LIKE '%-Baseline'")
                                        .value(0);
        const int steps = test::scalar(s.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ?",
                                       {edsBaseline});
        const int alerts = test::scalar(s.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? "
                                              "AND DETECTION_INDICATOR = '1'",
                                        {edsBaseline});
        // An event counts as detected when its run has a row with both EVENT_STATUS and
        // DETECTION_INDICATOR set to '1'.
        const int detected = test::scalar(s.db, "SELECT COUNT(DISTINCT RUN_ID) FROM ANALYSIS_RESULTS_ARCHIVE "
                                                "WHERE BATCH_ID = 'NORTH_EDS' AND EVENT_STATUS = '1' "
                                                "AND DETECTION_INDICATOR = '1'");
        qInfo("SampleEDS_Default: %d alerts on %d baseline steps, %d of 4 events detected", alerts, steps, detected);
        QVERIFY(steps > 1000);
        // Alerts must stay under 5% of baseline steps. For example, 60 alerts on 1300 steps passes
        // (1200 < 1300), while 70 fails (1400).
        QVERIFY2(alerts * 20 < steps, qPrintable(QStringLiteral("%1 of %2").arg(alerts).arg(steps)));
        // At least one of the four events must be detected.
        QVERIFY(detected >= 1);
    }
};

QTEST_MAIN(TestSampleFiles)
#include "test_sample_files.moc"
