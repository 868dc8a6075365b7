#pragma once

#include "data_import/batch_run_import.h"
#include "data_import/csv_import.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

using Importer = std::function<bool(AppContext&, ImportHost&, const QString& path, int& rowCount)>;

// What one import button of the dialogs shows around its importer.
struct ImportButtonTemplate {
    QString title;        // of the closing box
    QString successText;  // after the row count
    QString noRowsText;
    QString failureText;
    QString errorTitle;   // of a run-time error in the handler
    Importer importer;
    // Runs before the closing box when rows were added (batch trees), or after
    // it (contaminant lists).
    std::function<void()> refreshBeforeBox;
    std::function<void()> refreshAfterBox;
};

inline const QString kNoRowsText = QStringLiteral("No rows imported.  Data may already exist in database.");
inline const QString kErrorsDuringImportText = QStringLiteral("Errors During Import!");

// The import button template: asks for the CSV file, clears the cancel flag,
// shows the host's progress bar and Cancel button (the other buttons disabled
// meanwhile), runs the importer with a zeroed row count and sums the outcome
// up in one box.
void RunImportButton(AppContext& ctx, ImportHost& host, const ImportButtonTemplate& button);

// The frame the three import dialogs share: instruction labels, import
// buttons stacked in the middle, the hidden progress bar, the hidden Cancel
// button and Close.
class ImportDialog : public QDialog, public ImportHost {
    Q_OBJECT
public:
    QProgressBar* ProgressBar;
    QPushButton* CancelButton;
    QPushButton* CloseButton;

    void startProgress(int maximum) override;
    void advanceProgress() override;
    void endProgress() override;
    void setImporting(bool importing) override;
    MainMenu* mainMenu() override { return m_menu; }

protected:
    ImportDialog(AppContext& ctx, MainMenu* menu, QWidget* parent);
    // Adds an import button running the template with `button`.
    QPushButton* addImportButton(const QString& caption, const QString& toolTip, const QString& objectName,
                                 const ImportButtonTemplate& button);
    // Lays the dialog out once every button is added.
    void layOut(const QString& caption, const QString& instruction, const QString& note, QLabel* extra = nullptr);

    AppContext& m_ctx;
    MainMenu* m_menu;
    QList<QPushButton*> m_importButtons;
};

// "Import Monitoring System Data Menu": parameter types, parameters,
// locations, parameter locations.
class ImportMonitoringSystemData : public ImportDialog {
    Q_OBJECT
public:
    ImportMonitoringSystemData(AppContext& ctx, MainMenu* menu, QWidget* parent = nullptr);
    QPushButton* ImportParameterTypesButton;
    QPushButton* ImportParametersButton;
    QPushButton* ImportLocationsButton;
    QPushButton* ImportParameterLocationsButton;
};

// "Import EDS Data Menu": EDS tools, their properties, variables and
// configurations.
class ImportEDSData : public ImportDialog {
    Q_OBJECT
public:
    ImportEDSData(AppContext& ctx, MainMenu* menu, QWidget* parent = nullptr);
    QPushButton* ImportApplicationsButton;
    QPushButton* ImportApplicationPropetiesButton;
    QPushButton* ImportAnalysisVariablesButton;
    QPushButton* ImportApplicationConfigurationsButton;
};

// "Event Simulation Properties Analysis Data Import Menu": contaminants,
// event profiles, batches with runs.
class ImportAnalysisData : public ImportDialog {
    Q_OBJECT
public:
    ImportAnalysisData(AppContext& ctx, MainMenu* menu, QWidget* parent = nullptr);
    QPushButton* ImportContaminantsButton;
    QPushButton* ImportPatternsButton;
    QPushButton* ImportBatchRunsButton;
    QLabel* ImportFilename;
    QLabel* ImportStatus;

    // How the batch-run import has a new batch defined (tests answer it).
    DefineBatch defineBatch = defineBatchInDialog;
};

} // namespace vestra
