/*
 * Shows a batch's stored properties in a modal dialog and runs one export-component job at a time
 * on that batch: deleting its archived results, exporting its test datasets or importing results.
 * OpenBatchInfo checks that the selected tree node names an existing batch, then builds the
 * dialog, fills it through Form_Load and runs it. Each button gathers ExportArguments, and
 * startJob makes a component through the factory, hooks its Status callback and calls Export.
 * Status events return through SubProc_Status, which shows progress and failures and, on Done,
 * releases the object and re-enables the buttons. While a job is pending the buttons are disabled
 * and the dialog refuses to close.
 */
#include "batch_execution/batch_info.h"

#include "batch_execution/batch_tree.h"
#include "batch_execution/launch_manager.h"
#include "export_component/export_interface.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "platform/event_yield.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLibrary>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vestra {

namespace {

const QString kLoadTitle = QStringLiteral("Load Progress Log");
const QString kDeleteTitle = QStringLiteral("Delete Results Datasets");
const QString kExportTitle = QStringLiteral("Export Test Datasets");
const QString kImportTitle = QStringLiteral("Results data Import");
const QString kFolderPrompt = QStringLiteral("Select Output Folder");
const QString kDone = QStringLiteral("DONE");

QString deletionWarning(const QString& batchId)
{
    // Shared by the deletion prompt and the import's overwrite prompt, so both warn of the same
    // loss.
    return QStringLiteral("Warning: By choosing yes, the existing results ") + QStringLiteral("for the batch ") + batchId
           + QStringLiteral(" will be deleted and there is no way to undo the deletion");
}

// A batch date as the rest of the program writes it, midnight included, so
// that both dates read alike.
QString batchDateText(const QDateTime& value)
{
    // A date that is not valid leaves the box empty rather than showing a formatted invalid value.
    return value.isValid() ? formatDate(value, DateMask::DateTimeAmPm) : QString();
}

QLineEdit* readOnlyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// Wide enough to show a date of batchDateText whole: the box's own margins
// (what its size hint holds beyond its 17 characters) and the widest date.
void fitDateBox(QLineEdit* box)
{
    const QFontMetrics metrics = box->fontMetrics();
    // For example, a size hint of 127 px with an 'x' of 7 px gives margins of 127 - 119 = 8 px.
    const int margins = box->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00 am")),
                                metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00 pm")));
    // The max keeps the box from ever becoming narrower than its own size hint.
    box->setMinimumWidth(std::max(box->sizeHint().width(), widest + margins + 2));
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default, so Enter would press one; turning that off keeps
    // Enter from starting a deletion or an export.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString BatchInfoIdOfNodeText(const QString& nodeText)
{
    // The root or an empty node yields an empty id.
    if (IsRootOrEmptyNodeText(nodeText))
        return {};
    const QString text = nodeText.trimmed();
    const qsizetype mark = text.indexOf(QStringLiteral("===="));
    // "  B7 ==== Spring run " gives "B7"; text without the mark is returned whole and trimmed.
    return mark < 0 ? text : text.left(mark).trimmed();
}

std::optional<BatchProperties> ReadBatchProperties(Database& db, const QString& batchId, QString& error)
{
    // The error is empty when the batch simply has no row, and set only when the database reports
    // a failure.
    error.clear();
    Query q(db);
    if (!SelectBatchRow(q, batchId)) {
        error = db.lastError().text;
        return std::nullopt;
    }
    // A missing row returns nullopt with no error; a fetch that fails also fills error.
    if (!q.next()) {
        if (q.failed())
            error = db.lastError().text;
        return std::nullopt;
    }
    // This is positional aggregate initialization, so the selected column order must match
    // BatchProperties' member order; columns 3 and 4 are the dates.
    return BatchProperties{q.text(0), q.text(1), q.text(2), batchDateText(q.dateTime(3)),
                           batchDateText(q.dateTime(4)), q.text(5).trimmed()};
}

int CountArchivedResults(Database& db, const QString& batchId, QString& error)
{
    // A result of -1 means failure, with error set; callers treat any negative count as already
    // reported.
    error.clear();
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) AS RecordCount FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ?"),
                {batchId})
        || !q.next()) {
        error = db.lastError().text;
        return -1;
    }
    return q.value(0).toInt();
}

BatchInfo::BatchInfo(AppContext& ctx, const QString& nodeText, ExportComponentFactory factory, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_nodeText(nodeText), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("BatchInfo"));
    setWindowTitle(QStringLiteral("Batch Information"));
    // The dialog has a fixed size and offers only the close button, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* frame = new QGroupBox(this);
    txtBatchID = readOnlyBox(frame, QStringLiteral("txtBatchID"));
    txtLocationID = readOnlyBox(frame, QStringLiteral("txtLocationID"));
    txtConfigurationID = readOnlyBox(frame, QStringLiteral("txtConfigurationID"));
    txtStartDate = readOnlyBox(frame, QStringLiteral("txtStartDate"));
    txtEndDate = readOnlyBox(frame, QStringLiteral("txtEndDate"));
    txtPollRate = readOnlyBox(frame, QStringLiteral("txtPollRate"));
    fitDateBox(txtStartDate);
    fitDateBox(txtEndDate);
    ExportStatus = new QLabel(frame);
    ExportStatus->setObjectName(QStringLiteral("ExportStatus"));
    ExportStatus->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
    ExportStatus->setAlignment(Qt::AlignCenter);
    ExportStatus->setWordWrap(true);
    // The status label stays hidden until a command reveals it.
    ExportStatus->setVisible(false);
    DeleteResults = button(frame, QStringLiteral("DeleteResults"), QStringLiteral("&Delete Results"));
    ExportSamplesButton = button(frame, QStringLiteral("ExportSamplesButton"), QStringLiteral("&Export Datasets"));
    ImportResultsButton = button(frame, QStringLiteral("ImportResultsButton"), QStringLiteral("&Import Results"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Batch ID:"), txtBatchID);
    form->addRow(QStringLiteral("Location ID:"), txtLocationID);
    form->addRow(QStringLiteral("Configuration ID:"), txtConfigurationID);
    form->addRow(QStringLiteral("Start Date:"), txtStartDate);
    form->addRow(QStringLiteral("End Date:"), txtEndDate);
    form->addRow(QStringLiteral("Polling Interval:"), txtPollRate);
    auto* left = new QVBoxLayout(frame);
    left->addLayout(form);
    left->addWidget(ExportStatus);
    left->addWidget(DeleteResults);
    left->addWidget(ExportSamplesButton);
    left->addWidget(ImportResultsButton);

    auto* options = new QWidget(this);
    bTimeSeries = checkBox(options, QStringLiteral("bTimeSeries"),
                           QStringLiteral("Time-series format (uncheck = parameter format)"));
    b12HrFormat = checkBox(options, QStringLiteral("b12HrFormat"),
                           QStringLiteral("Timesteps in 12-hour format (uncheck = 24-hour format)"));
    bEventStatus = checkBox(options, QStringLiteral("bEventStatus"),
                            QStringLiteral("Include event status (uncheck = exclude event status)"));
    bExportBaseline = checkBox(options, QStringLiteral("bExportBaseline"),
                               QStringLiteral("Export baseline dataset (uncheck = exclude baseline dataset)"));
    auto* right = new QVBoxLayout(options);
    right->addWidget(new QLabel(QStringLiteral("Select Export Options"), options));
    for (QCheckBox* box : {bTimeSeries, b12HrFormat, bEventStatus, bExportBaseline})
        right->addWidget(box);
    right->addStretch();

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(frame);
    outer->addWidget(options);
    // This comes after all layouts, so the hint already includes the date boxes' minimum widths.
    setFixedSize(sizeHint());

    connect(DeleteResults, &QPushButton::clicked, this, &BatchInfo::DeleteResults_Click);
    connect(ExportSamplesButton, &QPushButton::clicked, this, &BatchInfo::ExportSamplesButton_Click);
    connect(ImportResultsButton, &QPushButton::clicked, this, &BatchInfo::ImportResultsButton_Click);
}

// Clearing Status before the held object is destroyed keeps its callback, which captures this,
// from reaching a dialog that is being torn down.
BatchInfo::~BatchInfo()
{
    // An object kept after a job that armed nothing outlives no window.
    if (SubProc)
        SubProc->Status = nullptr;
}

void BatchInfo::Form_Load()
{
    // The export options are reset to these defaults on every load, before the batch is read.
    bTimeSeries->setChecked(true);
    b12HrFormat->setChecked(true);
    bEventStatus->setChecked(true);
    bExportBaseline->setChecked(false);

    const QString text = m_nodeText.trimmed();
    // The root or an empty node leaves every box empty.
    if (text.isEmpty() || text == kBatchTreeRootText)
        return;
    QString error;
    // The comma operator sets the error and yields nullopt when there is no connection.
    const std::optional<BatchProperties> batch = m_ctx.hasConnection()
                                                     ? ReadBatchProperties(m_ctx.db(), BatchInfoIdOfNodeText(text), error)
                                                     : (error = kConnectionClosedText, std::nullopt);
    // Only a real error is shown; a batch that no longer exists reaches value_or and leaves the
    // boxes blank without a message.
    if (!error.isEmpty()) {
        m_ctx.dialogs.info(error, kLoadTitle);
        return;
    }
    const BatchProperties shown = batch.value_or(BatchProperties{});
    txtBatchID->setText(shown.batchId);
    txtLocationID->setText(shown.locationId);
    txtConfigurationID->setText(shown.configurationId);
    txtStartDate->setText(shown.startDate);
    txtEndDate->setText(shown.endDate);
    txtPollRate->setText(shown.pollingRate);
}

// Returns true once it has told the user that a batch is executing.
bool BatchInfo::refusedWhileExecuting(const QString& title)
{
    // The jobs rewrite the working samples and the archive the runner works on.
    if (!m_ctx.batchExecuting)
        return false;
    m_ctx.dialogs.info(QStringLiteral("A batch is executing.  Try again when it has finished."), title);
    return true;
}

int BatchInfo::archivedCount(const QString& batchId, const QString& title)
{
    QString error;
    // Without a connection, the comma operator gives -1 and the connection-closed text, which is
    // then shown like a query error.
    const int count = m_ctx.hasConnection() ? CountArchivedResults(m_ctx.db(), batchId, error)
                                            : (error = kConnectionClosedText, -1);
    if (count < 0)
        m_ctx.dialogs.info(error, title);
    return count;
}

void BatchInfo::DeleteResults_Click()
{
    // A pending job, or an executing batch, blocks every command.
    if (m_pending || refusedWhileExecuting(kDeleteTitle))
        return;
    Dialogs& dialogs = m_ctx.dialogs;
    showStatus(QString());
    const QString batchId = txtBatchID->text();
    const int count = archivedCount(batchId, kDeleteTitle);
    // A failed count has already been shown by archivedCount.
    if (count < 0)
        return;
    if (count > 0) {
        // Only Yes starts the deletion; any other answer ends with "Delete aborted".
        if (dialogs.message(deletionWarning(batchId), Buttons::YesNo, Icon::None) == Answer::Yes) {
            ExportArguments args;
            args.Locations = batchId;
            args.ExportType = QStringLiteral("DELETE RESULTS DATASETS");
            startJob(args, kDeleteTitle);
        } else {
            dialogs.plain(QStringLiteral("Delete aborted"));
        }
    } else {
        dialogs.plain(QStringLiteral("No Result is Found for the Batch ") + batchId
                      + QStringLiteral(", Deletion is aborted"));
    }
    // The label is revealed in every branch past the count check, including a declined or empty
    // deletion.
    ExportStatus->setVisible(true);
}

void BatchInfo::ExportSamplesButton_Click()
{
    if (m_pending || refusedWhileExecuting(kExportTitle))
        return;
    showStatus(QString());
    const QString folder = BrowseForFolder(m_ctx.dialogs, kFolderPrompt);
    // The label is revealed even when the folder browse is cancelled.
    ExportStatus->setVisible(true);
    yieldEvents();
    if (folder.isEmpty())
        return;
    ExportArguments args;
    args.Dirname = folder;
    args.Locations = txtBatchID->text();
    args.ExportType = QStringLiteral("EXPORT TEST DATASETS");
    // A partially checked box counts as checked.
    args.DataFormat = bTimeSeries->checkState() != Qt::Unchecked;
    args.DateTimeFormat = b12HrFormat->checkState() != Qt::Unchecked;
    args.BaselineExport = bExportBaseline->checkState() != Qt::Unchecked;
    args.EventStatus = bEventStatus->checkState() != Qt::Unchecked;
    startJob(args, kExportTitle);
}

void BatchInfo::ImportResultsButton_Click()
{
    if (m_pending || refusedWhileExecuting(kImportTitle))
        return;
    Dialogs& dialogs = m_ctx.dialogs;
    // Only Cancel stops here; any other answer goes on to the folder browse.
    if (dialogs.message(QStringLiteral("EDS results and format should be validated prior to import.  VESTRA analyses "
                                       "could be invalid if the format is incorrect or if timesteps in these files do "
                                       "not match those in the exported datasets.  Refer to User\u2019s Guide for "
                                       "required file format."),
                        Buttons::OkCancel, Icon::None, QStringLiteral("Import EDS Results"))
        == Answer::Cancel)
        return;
    showStatus(QString());
    const QString folder = BrowseForFolder(dialogs, kFolderPrompt);
    yieldEvents();
    if (folder.isEmpty())
        return;
    const QString batchId = txtBatchID->text();
    const int count = archivedCount(batchId, kImportTitle);
    if (count < 0)
        return;
    // The prompt appears only when the archive already holds results for the batch. With a count
    // of 3 and the answer No, overwrite_flag is false (skip); with a count of 0, it is false
    // without asking.
    const bool overwrite = count > 0
                           && dialogs.message(QStringLiteral("Results found in the database for some runs in the Batch: ")
                                                  + batchId
                                                  + QStringLiteral(", do you want to OVERWRITE it with the import CSV? "
                                                                   "(NO=SKIP) ")
                                                  + deletionWarning(batchId),
                                              Buttons::YesNo, Icon::None)
                                  == Answer::Yes;
    ExportStatus->setVisible(true);
    ExportArguments args;
    args.Dirname = folder;
    args.Locations = batchId;
    args.ExportType = QStringLiteral("IMPORT RESULTS DATASETS");
    args.overwrite_flag = overwrite;
    startJob(args, kImportTitle);
}

void BatchInfo::startJob(ExportArguments args, const QString& title)
{
    QString error;
    // With no factory, or one that returns null, the message shows the factory's error text, or
    // the default text when that is empty.
    std::unique_ptr<ExportComponent> made = m_factory ? m_factory(error) : nullptr;
    if (!made) {
        m_ctx.dialogs.info(error.isEmpty() ? QStringLiteral("The export component VESTRA-Export is not available.")
                                           : error,
                           title);
        return;
    }
    ExportComponent* object = made.get();
    // The previous object's callback is detached before that object is replaced and freed.
    if (SubProc)
        SubProc->Status = nullptr;
    SubProc = std::move(made);
    // Capturing object lets SubProc_Status ignore events from any object other than the current
    // one.
    object->Status = [this, object](const QString& message, ExportComponent::StatusKind kind) {
        SubProc_Status(object, message, kind);
    };
    // One job at a time: a second one would run over the first one's
    // connection and scratch tables.
    m_pending = true;
    m_failureShown = false;
    // Deletion and import change the archive; only an export leaves it alone.
    m_changesArchive = args.ExportType != QLatin1String("EXPORT TEST DATASETS");
    setCommandsEnabled(false);
    // Export returns whether a job was armed; a job that was not armed sends no Done, so the
    // pending state is undone here.
    const bool armed = object->Export(args);
    // If Done already arrived during Export, SubProc was moved out and is null, so the buttons are
    // not re-enabled a second time.
    if (!armed && SubProc.get() == object) {
        m_pending = false;
        setCommandsEnabled(true);
    }
}

void BatchInfo::SubProc_Status(ExportComponent* sender, const QString& message, ExportComponent::StatusKind kind)
{
    // Events from an object that has since been replaced are dropped.
    if (sender != SubProc.get())
        return;
    if (kind == ExportComponent::StatusKind::Done) {
        // A failure stays in view: DONE alone would read as success.
        if (!m_failureShown)
            showStatus(kDone);
        // The object is raising this event: it is released once it has returned.
        QTimer::singleShot(0, [held = std::move(SubProc)] {});
        // A deletion or an import changed the archive under both batch trees:
        // they are rebuilt as after an execution (after the release, since a
        // rebuild lets window events run).
        if (m_changesArchive && m_ctx.refreshBatchTrees)
            QTimer::singleShot(0, [refresh = m_ctx.refreshBatchTrees] { refresh(); });
        // This runs after SubProc has been moved out, so a new job can start even while the old
        // object is still waiting to be released.
        m_pending = false;
        setCommandsEnabled(true);
        return;
    }
    // A failure's text is always shown and keeps DONE from replacing it.
    if (kind == ExportComponent::StatusKind::Failure) {
        m_failureShown = true;
        showStatus(message);
    } else if (message.contains(QStringLiteral("Filename")) || message.contains(QStringLiteral("metric"))
               || message.contains(QStringLiteral("Run"))) {
        showStatus(message);
    }
    ExportStatus->repaint();
}

void BatchInfo::showStatus(const QString& text)
{
    // repaint() draws at once rather than waiting for the event loop.
    ExportStatus->setText(text);
    ExportStatus->repaint();
}

void BatchInfo::setCommandsEnabled(bool enabled)
{
    for (QPushButton* b : {DeleteResults, ExportSamplesButton, ImportResultsButton})
        b->setEnabled(enabled);
}

// Escape is ignored while a job is pending, since the job's callback captures this dialog.
void BatchInfo::reject()
{
    if (!m_pending)
        QDialog::reject();
}

void BatchInfo::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar is refused for the same reason as Escape.
    if (m_pending)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

namespace {

// A component object made by the library's factory, ended through Release().
class LoadedComponent : public ExportComponent {
public:
    // The library object's events are forwarded to Status only while Status is set; startJob and
    // the dialog's destructor clear it.
    explicit LoadedComponent(exportcomponent::clsMain* object) : m_object(object)
    {
        m_object->setStatusHandler([this](const QString& message, exportcomponent::StatusKind kind) {
            if (Status)
                Status(message, statusKind(kind));
        });
    }
    ~LoadedComponent() override
    {
        // The handler is removed before Release, so no event reaches this wrapper while it is
        // ending.
        m_object->setStatusHandler(nullptr);
        m_object->Release();
    }

    bool Export(ExportArguments& a) override
    {
        // Arguments are passed in the order the library's Export takes them; this dialog never
        // sets StartDate, EndDate or Threshold, so those go as ExportArguments holds them.
        return m_object->Export(a.Dirname, a.Locations, a.StartDate, a.EndDate, a.ExportType, a.DataFormat,
                                a.DateTimeFormat, a.BaselineExport, a.Threshold, a.EventStatus, a.overwrite_flag);
    }

private:
    static StatusKind statusKind(exportcomponent::StatusKind kind)
    {
        switch (kind) {
        case exportcomponent::StatusKind::Progress: return StatusKind::Progress;
        case exportcomponent::StatusKind::Success: return StatusKind::Success;
        case exportcomponent::StatusKind::Failure: return StatusKind::Failure;
        case exportcomponent::StatusKind::Done: return StatusKind::Done;
        }
        // A kind outside the four known ones is treated as Progress, whose text is then filtered
        // like any progress message.
        return StatusKind::Progress;
    }

    exportcomponent::clsMain* m_object;
};

} // namespace

// An empty folder means the application's own directory; the library is loaded each time a job is
// made.
ExportComponentFactory LoadedExportComponent(const QString& folder)
{
    return [folder](QString& error) -> std::unique_ptr<ExportComponent> {
        // The library stays loaded once loaded: its objects live on in the window.
        QLibrary library(exportcomponent::libraryPath(folder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                       : folder));
        const auto create =
            reinterpret_cast<exportcomponent::Factory>(library.resolve(exportcomponent::kFactorySymbol));
        // A missing factory symbol, or a factory that returns null, both report the library's
        // error string.
        exportcomponent::clsMain* object = create ? create() : nullptr;
        if (!object) {
            error = library.errorString();
            return nullptr;
        }
        return std::make_unique<LoadedComponent>(object);
    };
}

void OpenBatchInfo(AppContext& ctx, QTreeWidget& tree, const ExportComponentFactory& factory)
{
    const QString text = SelectedNodeText(tree);
    const QString batchId = BatchInfoIdOfNodeText(text);
    // Only the root or an empty node returns silently here; any other text goes on to the lookup,
    // even when its id comes out empty.
    if (batchId.isEmpty() && IsRootOrEmptyNodeText(text))
        return;
    if (!ctx.hasConnection()) {
        ctx.dialogs.info(kConnectionClosedText, kLoadTitle);
        return;
    }
    Query q(ctx.db());
    if (!q.exec(QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_BATCHES WHERE BATCH_ID = ?"), {batchId})) {
        ctx.dialogs.info(ctx.db().lastError().text, kLoadTitle);
        return;
    }
    // A batch that does not exist returns silently; only a fetch that fails is reported.
    if (!q.next()) {
        if (q.failed())
            ctx.dialogs.info(ctx.db().lastError().text, kLoadTitle);
        return;
    }
    // The lookup query is finished before the dialog runs queries of its own.
    q.finish();
    // The dialog lives on the stack, parented to the tree's window; exec blocks until it closes,
    // which cannot happen while a job is pending.
    BatchInfo info(ctx, text, factory, tree.window());
    info.Form_Load();
    CenterForm(info);
    info.exec();
}

} // namespace vestra
