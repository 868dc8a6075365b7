// The sample files of samples/ as a new analyst uses them: every file imported
// in the documented order through the import buttons, a batch defined in the
// Add Batch dialog from the batch-runs file, executed with the setpoint
// detector, and its threshold performance report.

#include "app/main_window_factory.h"
#include "batch_execution/batch_runner.h"
#include "batch_manager/add_batch.h"
#include "data_import/baseline_import.h"
#include "data_import/import_dialogs.h"
#include "data_import/import_fixture.h"
#include "performance_analysis/performance_report.h"
#include "performance_analysis/report_progress.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace vestra;

namespace {

QString sample(const QString& name)
{
    return QStringLiteral(VESTRA_SAMPLES_DIR "/") + name;
}

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A main window on a new database of the engine that the bulk loader of this
// build can reach by its typed name, as the program would have it.
struct SampleSet {
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    RecordingDialogs dialogs;
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini")))};
    Database db;
    std::unique_ptr<MainMenu> menu;
    test::TestHost page;
    QString failure;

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
        dialogs.answer(timeSeries ? Answer::Yes : Answer::No);
        dialogs.answer(Answer::Ok);
        dialogs.reply(sample(file));
        BaselineDataImportClick(ctx, page);
        return dialogs.messages().mid(2);
    }

    QString logBox() const
    {
        return QStringLiteral("SQL Loader log file may be viewed at: ") + dir->path() + QStringLiteral("/loader.log.");
    }
};

// The lines of a report file, CR LF separated.
QStringList reportLines(const QString& path)
{
    QStringList lines = QString::fromLatin1(bytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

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

    void firstBatch_data() { test::addEngineRows(); }
    void firstBatch()
    {
        QFETCH(Engine, engine);
        SampleSet s;
        QVERIFY2(s.open(engine), qPrintable(s.failure));

        ImportMonitoringSystemData monitoring(s.ctx, s.menu.get());
        ImportAnalysisData simulation(s.ctx, s.menu.get());
        ImportEDSData eds(s.ctx, s.menu.get());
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
            {eds.ImportAnalysisVariablesButton, "09-eds-variables.csv", "2 Analysis Variables imported."},
            {eds.ImportApplicationConfigurationsButton, "10-eds-configurations.csv",
             "2 Application Configurations imported."},
        };
        for (const auto& step : library)
            QCOMPARE(s.click(step.button, QString::fromLatin1(step.file)), QStringList{QString::fromLatin1(step.box)});

        QCOMPARE(s.importBaseline(true, "11-baseline-time-series.csv"),
                 (QStringList{s.logBox(), "4032 rows imported."}));
        QCOMPARE(s.importBaseline(false, "12-baseline-by-parameter.csv"), QStringList{"8064 rows imported."});
        QCOMPARE(test::scalar(s.db, "SELECT COUNT(*) FROM BASELINE_DATA"), 6 * 4032);

        // The batch-runs file names a new batch: the Add Batch dialog asks for it.
        QStringList defined;
        test::onNextModal(this, [&](QDialog* dialog) {
            auto* add = qobject_cast<AddBatch*>(dialog);
            if (!add) {
                dialog->reject();
                return;
            }
            defined << add->BatchID->text();
            add->LocationID->setCurrentText(QStringLiteral("NORTH_PS"));
            add->StartDate->setText(QStringLiteral("06/02/2025"));
            add->EndDate->setText(QStringLiteral("06/15/2025"));
            add->ConfigurationID->setCurrentText(QStringLiteral("Setpoint Algorithm"));
            add->PollingInterval->setText(QStringLiteral("5"));
            add->AddButton->click();
        });
        QCOMPARE(s.click(simulation.ImportBatchRunsButton, "13-batch-runs.csv"),
                 QStringList{"5 Runs added, including Baseline Runs."});
        QCOMPARE(defined, QStringList{"NORTH_JUNE"});

        const QStringList baselineRuns = test::firstColumn(
            s.db, "SELECT RUN_ID FROM ANALYSIS_RUNS WHERE RUN_DESCRIPTION LIKE '%-Baseline'");
        const QStringList eventRuns = test::firstColumn(
            s.db, "SELECT RUN_ID FROM ANALYSIS_RUNS WHERE RUN_DESCRIPTION NOT LIKE '%-Baseline' ORDER BY RUN_ID");
        QCOMPARE(baselineRuns.size(), 1);
        QCOMPARE(eventRuns.size(), 4);

        s.dialogs.clear();
        QVERIFY(SubmitBatch(s.ctx, QStringLiteral("NORTH_JUNE"), QStringLiteral("NORTH_PS"),
                            QStringLiteral("Setpoint Algorithm"), QDateTime(QDate(2025, 6, 2), QTime(0, 0)),
                            QDateTime(QDate(2025, 6, 15), QTime(23, 59)), 5));
        QCOMPARE(test::scalar(s.db, "SELECT COUNT(DISTINCT RUN_ID) FROM ANALYSIS_RESULTS_ARCHIVE "
                                    "WHERE BATCH_ID = 'NORTH_JUNE'"),
                 5);

        const QString report = s.dir->filePath(QStringLiteral("performance.csv"));
        s.dialogs.clear();
        s.dialogs.reply(report);
        MemoryProgress progress;
        QVERIFY(AnalysisReportingExport(s.ctx, progress, baselineRuns, eventRuns, 7, 7));
        // Three of the four events cross a setpoint; the nicotine event at 1 mg/L
        // stays inside them, and the baseline never leaves them.
        const QStringList lines = reportLines(report);
        const QString sweep = QStringLiteral(",%1,%1,%1,%1,%1,%1,%1,%1,%1,%1");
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
    }
};

QTEST_MAIN(TestSampleFiles)
#include "test_sample_files.moc"
