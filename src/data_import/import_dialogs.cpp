/*
 * Builds the three import dialogs on a shared frame and runs their buttons. Each button carries an
 * ImportButtonTemplate, copied into its click handler. A click calls RunImportButton with the
 * dialog itself as the ImportHost, so the importer drives the dialog's progress bar and menu
 * access. The Cancel button only sets ctx.cancelFlag. RunImportButton clears that flag before each
 * run and reads it afterwards to choose its message. Subclasses must add all their buttons before
 * calling layOut, because layOut stacks only the buttons present at that moment.
 */
#include "data_import/import_dialogs.h"

#include "data_import/library_importers.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "platform/event_yield.h"
#include "reference_data/dialog_frame.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace vestra {

// Picks one closing box. Success with rows runs refreshBeforeBox, shows the count followed by
// successText, then runs refreshAfterBox; 12 rows and " rows imported." give "12 rows imported.".
// Success with no rows shows noRowsText. A failure with the cancel flag set shows "Import
// Canceled!", and any other failure shows failureText. A thrown ImportFailure or std::exception
// shows its text under errorTitle instead.
void RunImportButton(AppContext& ctx, ImportHost& host, const ImportButtonTemplate& button)
{
    try {
        const QString path = OpenFileDialog(ctx.dialogs, QStringLiteral("CSV File (*.csv)|*.csv"),
                                            QStringLiteral("Select CSV File"), QStringLiteral("csv"));
        // An empty path means the file dialog was dismissed. Buttons were never disabled, so
        // hiding the progress is enough.
        if (path.isEmpty()) {
            host.endProgress();
            return;
        }
        yieldEvents();
        // Cleared before each import so a Cancel click from an earlier run cannot mark this one as
        // cancelled.
        ctx.cancelFlag = false;
        host.setImporting(true);
        int rowCount = 0;
        // The importer adds to rowCount, which starts at 0; the count decides between the success
        // and no-rows boxes.
        const bool result = button.importer(ctx, host, path, rowCount);
        if (result && rowCount > 0) {
            if (button.refreshBeforeBox)
                button.refreshBeforeBox();
            ctx.dialogs.info(QString::number(rowCount) + button.successText, button.title);
            if (button.refreshAfterBox)
                button.refreshAfterBox();
        } else if (result) {
            ctx.dialogs.info(button.noRowsText, button.title);
        } else if (ctx.cancelFlag) {
            ctx.dialogs.info(QStringLiteral("Import Canceled!"), button.title);
        } else {
            ctx.dialogs.info(button.failureText, button.title);
        }
    } catch (const ImportFailure& failure) {
        ctx.dialogs.info(failure.text, button.errorTitle);
    } catch (const std::exception& error) {
        // what() returns a narrow string, decoded with the local 8-bit encoding.
        ctx.dialogs.info(QString::fromLocal8Bit(error.what()), button.errorTitle);
    }
    // Runs after both normal exits and caught exceptions, so the buttons are always enabled again
    // and the progress hidden.
    host.setImporting(false);
    host.endProgress();
}

// ---- the shared frame -------------------------------------------------------

ImportDialog::ImportDialog(AppContext& ctx, MainMenu* menu, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    makeFixedDialog(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    const QString tip = QStringLiteral("Save Setting as the Default for the next Startup");
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setToolTip(tip);
    CloseButton = new QPushButton(QStringLiteral("Cl&ose"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(tip);
    // The click only raises the flag; stopping is left to whatever code reads ctx.cancelFlag.
    connect(CancelButton, &QPushButton::clicked, this, [this] { m_ctx.cancelFlag = true; });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Both stay hidden until startProgress shows them.
    ProgressBar->setVisible(false);
    CancelButton->setVisible(false);
    // An import shows them; their room stays, so that the fixed dialog keeps
    // its size.
    keepRoomWhenHidden(ProgressBar);
    keepRoomWhenHidden(CancelButton);
}

QPushButton* ImportDialog::addImportButton(const QString& caption, const QString& toolTip, const QString& objectName,
                                           const ImportButtonTemplate& importTemplate)
{
    // Parented to the dialog, so Qt deletes it with the dialog.
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setMinimumHeight(36);
    // The template is captured by value, so the caller's temporary template may go away once this
    // returns.
    connect(button, &QPushButton::clicked, this, [this, importTemplate] { RunImportButton(m_ctx, *this, importTemplate); });
    // The order in which buttons are added is the top-to-bottom order that layOut uses.
    m_importButtons << button;
    return button;
}

// Call once, after every addImportButton. A second call would try to give the dialog a second
// layout, and buttons added later would not appear.
void ImportDialog::layOut(const QString& caption, const QString& instruction, const QString& note, QLabel* extra)
{
    setWindowTitle(caption);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(frame);
    auto* heading = new QLabel(instruction, frame);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* hint = new QLabel(note, frame);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    for (QPushButton* button : std::as_const(m_importButtons))
        column->addWidget(button);
    // The optional extra label sits below the import buttons and above the progress bar.
    if (extra)
        column->addWidget(extra);
    column->addWidget(ProgressBar);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(CancelButton);
    bottom->addStretch(1);
    bottom->addWidget(CloseButton);
    column->addLayout(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    // 460 pixels is the minimum width.
    setMinimumWidth(460);
    centreOnScreen(this);
}

// The value is reset before the maximum changes, so a new import starts empty. A maximum of 0
// makes QProgressBar show a busy indicator instead of a fraction.
void ImportDialog::startProgress(int maximum)
{
    ProgressBar->setMinimum(0);
    ProgressBar->setValue(ProgressBar->minimum());
    ProgressBar->setMaximum(maximum);
    ProgressBar->setVisible(true);
    CancelButton->setVisible(true);
    CancelButton->setEnabled(true);
}

void ImportDialog::advanceProgress()
{
    // Nothing stops the count here; QProgressBar ignores values above its maximum.
    ProgressBar->setValue(ProgressBar->value() + 1);
}

void ImportDialog::endProgress()
{
    // Only visibility changes here; enabling the buttons again is left to setImporting.
    ProgressBar->setVisible(false);
    CancelButton->setVisible(false);
}

void ImportDialog::setImporting(bool importing)
{
    // The Cancel button is not touched here; startProgress and endProgress handle it.
    for (QPushButton* button : std::as_const(m_importButtons))
        button->setEnabled(!importing);
    CloseButton->setEnabled(!importing);
}

// ---- the three dialogs ------------------------------------------------------

namespace {

const QString kSelectFiles = QStringLiteral("Select Filenames for Import");
// The sample files lie in the samples folder of the tree the program is built from.
const QString kSelectFilesNote = QStringLiteral(
    "(Click on Bar to browse for filename.  Only Supported Formats Accepted.  Samples files are included with the "
    "Installation, in %1.  Refer to the User Guide for detailed specifications.)")
                                     .arg(QDir::cleanPath(QStringLiteral(VESTRA_SAMPLES_DIR)));

// Template shared by the library importers: the default no-rows and failure texts, the title
// reused as the error title, and no refresh callbacks.
ImportButtonTemplate library(const QString& title, const QString& success, Importer importer)
{
    return ImportButtonTemplate{title, success, kNoRowsText, kErrorsDuringImportText, title, std::move(importer), {}, {}};
}

} // namespace

ImportMonitoringSystemData::ImportMonitoringSystemData(AppContext& ctx, MainMenu* menu, QWidget* parent)
    : ImportDialog(ctx, menu, parent)
{
    setObjectName(QStringLiteral("ImportMonitoringSystemData"));
    // Each button here uses the library template, so each one differs only in captions and
    // importer.
    ImportParameterTypesButton = addImportButton(
        QStringLiteral("Parameter &Types"), QStringLiteral("Import parameter types for parameter identification."),
        QStringLiteral("ImportParameterTypesButton"),
        library(QStringLiteral("Import Parameter Types"), QStringLiteral(" Parameter Types imported."),
                ImportParameterTypes));
    ImportParametersButton = addImportButton(
        QStringLiteral("&Parameters"),
        QStringLiteral("Import parameters, all data values are assigned to a parameter ID."),
        QStringLiteral("ImportParametersButton"),
        library(QStringLiteral("Import Parameters"), QStringLiteral(" Parameters imported."), ImportParameters));
    ImportLocationsButton = addImportButton(
        QStringLiteral("&Locations"), QStringLiteral("Import monitoring station locations."),
        QStringLiteral("ImportLocationsButton"),
        library(QStringLiteral("Import Locations"), QStringLiteral(" Locations (Monitoring Station Locations) imported."),
                ImportLocations));
    ImportParameterLocationsButton = addImportButton(
        QStringLiteral("Para&meter Locations"),
        QStringLiteral("Import parameter location assignments.  Each parameter is assigned to one or move monitoring "
                       "station locations."),
        QStringLiteral("ImportParameterLocationsButton"),
        library(QStringLiteral("Import Parameter Locations"), QStringLiteral(" Parameters w/Locations imported."),
                ImportLocationParameters));
    layOut(QStringLiteral("Import Monitoring System Data Menu"), kSelectFiles, kSelectFilesNote);
}

ImportEDSData::ImportEDSData(AppContext& ctx, MainMenu* menu, QWidget* parent) : ImportDialog(ctx, menu, parent)
{
    setObjectName(QStringLiteral("ImportEDSData"));
    ImportApplicationsButton = addImportButton(
        QStringLiteral("E&DS"), QStringLiteral("Import Application Data (VESTRA and EDS Tools)"),
        QStringLiteral("ImportApplicationsButton"),
        library(QStringLiteral("Import Applications"), QStringLiteral(" Applications imported."), ImportApplications));
    ImportApplicationPropetiesButton = addImportButton(
        QStringLiteral("EDS &Properties"),
        QStringLiteral("Import Application Property Data (EDS executables, Data Directories....)"),
        QStringLiteral("ImportApplicationPropetiesButton"),
        library(QStringLiteral("Import Application Properties"), QStringLiteral(" Application Properties imported."),
                ImportApplicationProperties));
    ImportAnalysisVariablesButton = addImportButton(
        QStringLiteral("EDS Configuration &Variables"),
        QStringLiteral("Import Application Variable Data (EDS analysis variables)"),
        QStringLiteral("ImportAnalysisVariablesButton"),
        library(QStringLiteral("Import Analysis Variables"), QStringLiteral(" Analysis Variables imported."),
                ImportAnalysisVariables));
    ImportApplicationConfigurationsButton = addImportButton(
        QStringLiteral("&EDS Configurations"),
        QStringLiteral("Import Application Configuration Data (EDS Configurations)"),
        QStringLiteral("ImportApplicationConfigurationsButton"),
        library(QStringLiteral("Import Application Configurations"),
                QStringLiteral(" Application Configurations imported."), ImportApplicationVariables));
    layOut(QStringLiteral("Import EDS Data Menu"), kSelectFiles, kSelectFilesNote);
}

ImportAnalysisData::ImportAnalysisData(AppContext& ctx, MainMenu* menu, QWidget* parent)
    : ImportDialog(ctx, menu, parent)
{
    setObjectName(QStringLiteral("ImportAnalysisData"));
    const QString inputManager = QStringLiteral("Input Manager");
    // After rows are added, the contaminant list is reloaded after the box is closed; a null menu
    // skips it.
    ImportButtonTemplate contaminants{QStringLiteral("Contaminant Import"),
                                  QStringLiteral(" rows imported."),
                                  kNoRowsText,
                                  kErrorsDuringImportText,
                                  inputManager,
                                  ImportContaminants,
                                  {},
                                  [this] {
                                      if (m_menu)
                                          m_menu->LoadContaminantIDs();
                                  }};
    ImportContaminantsButton = addImportButton(
        QStringLiteral("Contaminant &Library"),
        QStringLiteral("Import contaminant data for simulating contamination events."),
        QStringLiteral("ImportContaminantsButton"), contaminants);
    // No refresh callback is set; ImportEventProfiles reloads the pattern IDs itself through
    // mainMenu().
    ImportButtonTemplate profiles{QStringLiteral("Event Profile Import"), QStringLiteral(" rows imported."), kNoRowsText,
                              kErrorsDuringImportText, inputManager, ImportEventProfiles, {}, {}};
    ImportPatternsButton = addImportButton(
        QStringLiteral("&Event Profile Library"),
        QStringLiteral("Import event profiles required for generating contamination events."),
        QStringLiteral("ImportPatternsButton"), profiles);
    // Batch runs use their own no-rows and failure texts. The batch trees refresh before the box,
    // so they are current when the count appears.
    ImportButtonTemplate batchRuns{
        QStringLiteral("Batch-Run Import"),
        QStringLiteral(" Runs added, including Baseline Runs."),
        QStringLiteral("No rows imported.  Data may already exist in database or the import file format is wrong."),
        QStringLiteral("Errors During Import! One or More Runs May Not be Imported Correctly"),
        inputManager,
        [this](AppContext& c, ImportHost& h, const QString& path, int& rowCount) {
            // defineBatch is read through this at click time, so a value assigned after
            // construction, such as a test's, is the one used.
            return ImportBatchRuns(c, h, path, rowCount, defineBatch);
        },
        [this] {
            // refreshBatchTrees may be empty, and then nothing is refreshed.
            if (m_ctx.refreshBatchTrees)
                m_ctx.refreshBatchTrees();
        },
        {}};
    ImportBatchRunsButton = addImportButton(
        QStringLiteral("&Batch/Runs"),
        QStringLiteral("Import all runs, for one or more batches, consisting of data and configuration information "
                       "necessary to create a dataset to be processed by an EDS tool."),
        QStringLiteral("ImportBatchRunsButton"), batchRuns);

    ImportFilename = new QLabel(this);
    ImportFilename->setObjectName(QStringLiteral("ImportFilename"));
    ImportStatus = new QLabel(this);
    ImportStatus->setObjectName(QStringLiteral("ImportStatus"));
    // Both labels are red and start hidden.
    for (QLabel* label : {ImportFilename, ImportStatus}) {
        label->setStyleSheet(QStringLiteral("color: red;"));
        label->setVisible(false);
    }
    // ImportStatus is passed as the extra label, placing it under the buttons;
    // FlagEventsInResultsArchive writes its progress captions to this label.
    layOut(QStringLiteral("Event Simulation Properties Analysis Data Import Menu"),
           QStringLiteral("Refer to the User's Guide for required file formats"),
           QStringLiteral("  Select Files for Import.  Click button to browse for file.  "), ImportStatus);
}

} // namespace vestra
