#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vestra {

struct AppContext;
class Database;

// The arguments of the export component's Export, in its order.
struct ExportArguments {
    QString Dirname;
    QString Locations;
    QString StartDate;
    QString EndDate;
    QString ExportType;
    bool DataFormat = false;
    bool DateTimeFormat = false;
    bool BaselineExport = false;
    double Threshold = 0;
    bool EventStatus = false;
    bool overwrite_flag = false;
};

// One object of the export component VESTRA-Export as the Batch Information
// window drives it: one object per job.
class ExportComponent {
public:
    enum class StatusKind { Progress, Success, Failure, Done };

    virtual ~ExportComponent() = default;
    // Stores the job and arms it; false when no job was armed (the reason came
    // through Status first).
    virtual bool Export(ExportArguments& args) = 0;

    // Set by the client: receives every Status text with its mark, on the
    // client's thread.
    std::function<void(const QString& message, StatusKind kind)> Status;
};

// Makes a new component object; null with `error` set when the component
// cannot be loaded.
using ExportComponentFactory = std::function<std::unique_ptr<ExportComponent>(QString& error)>;

// The component library VESTRA-Export loaded at run time from the folder
// (the program's own folder when empty).
ExportComponentFactory LoadedExportComponent(const QString& folder = {});

// The six properties the window shows, as text.
struct BatchProperties {
    QString batchId;
    QString locationId;
    QString configurationId;
    QString startDate;
    QString endDate;
    QString pollingRate;
};

// The batch a Batch Information node text names: the text trimmed, cut before
// its first "====" and trimmed again. Empty for the root and an empty text
// (compared without regard to case).
QString BatchInfoIdOfNodeText(const QString& nodeText);

// Reads the batch's properties; empty when there is no such batch or on a
// failure, whose text is then in `error`.
std::optional<BatchProperties> ReadBatchProperties(Database& db, const QString& batchId, QString& error);

// How many rows of the batch the results archive holds; -1 on a failure,
// whose text is then in `error`.
int CountArchivedResults(Database& db, const QString& batchId, QString& error);

// "Batch Information": a batch's properties and the component's three
// dataset jobs for it.
class BatchInfo : public QDialog {
    Q_OBJECT
public:
    BatchInfo(AppContext& ctx, const QString& nodeText, ExportComponentFactory factory, QWidget* parent = nullptr);
    ~BatchInfo() override;

    // Sets the check boxes to their defaults and reads the batch of the node
    // text into the six boxes.
    void Form_Load();

    void DeleteResults_Click();
    void ExportSamplesButton_Click();
    void ImportResultsButton_Click();

    // Whether a job is armed or running: the commands and the close box wait.
    bool jobPending() const { return m_pending; }

    QLineEdit* txtBatchID;
    QLineEdit* txtLocationID;
    QLineEdit* txtConfigurationID;
    QLineEdit* txtStartDate;
    QLineEdit* txtEndDate;
    QLineEdit* txtPollRate;
    QLabel* ExportStatus;
    QPushButton* DeleteResults;
    QPushButton* ExportSamplesButton;
    QPushButton* ImportResultsButton;
    QCheckBox* bTimeSeries;
    QCheckBox* b12HrFormat;
    QCheckBox* bEventStatus;
    QCheckBox* bExportBaseline;

    // The component object of the last command that made one.
    std::shared_ptr<ExportComponent> SubProc;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool refusedWhileExecuting(const QString& title);
    // The batch's archived rows; -1 after a failure's box with the title.
    int archivedCount(const QString& batchId, const QString& title);
    void startJob(ExportArguments args, const QString& title);
    void SubProc_Status(ExportComponent* sender, const QString& message, ExportComponent::StatusKind kind);
    void setCommandsEnabled(bool enabled);
    void showStatus(const QString& text);

    AppContext& m_ctx;
    QString m_nodeText;
    ExportComponentFactory m_factory;
    bool m_pending = false;
    bool m_failureShown = false;
    // The job under way deletes or imports archived results.
    bool m_changesArchive = false;
};

// "&Open Batch Info" and the right button over the batch tree: opens Batch
// Information modally for the batch of the tree's selected node; the root, a
// run node, a leaf and no selection open nothing.
void OpenBatchInfo(AppContext& ctx, QTreeWidget& tree, const ExportComponentFactory& factory);

} // namespace vestra
