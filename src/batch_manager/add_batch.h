#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;

// A batch as the Add Batch dialog defines it: texts as typed.
struct NewBatch {
    QString batchId;
    QString locationId;
    QString startDate;
    QString endDate;
    QString configurationId;
    QString pollingInterval;
};

// Checks the entries of the Add Batch dialog (boxes titled "Add Batch"),
// makes sure the location has baseline data in the chosen days and writes
// the ANALYSIS_BATCHES row, from the start date at 12:00 am to the end date at
// 11:59 pm, without runs. True when the row was written.
bool AddBatchRow(AppContext& ctx, const NewBatch& batch);

// "Add a Batch ID": defines one batch that a batch-run import names but
// ANALYSIS_BATCHES lacks. The opener sets BatchID and shows it modally; it is
// accepted when the row was written and rejected by "&Cancel".
class AddBatch : public QDialog {
    Q_OBJECT
public:
    explicit AddBatch(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* BatchID;
    QComboBox* LocationID;
    QLineEdit* StartDate;
    QPushButton* StartDateButton;
    QLineEdit* EndDate;
    QPushButton* EndDateButton;
    QComboBox* ConfigurationID;
    QLineEdit* PollingInterval;
    QPushButton* AddButton;
    QPushButton* CloseButton;

    void AddButton_Click();
    void StartDateButton_Click();
    void EndDateButton_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadLists();
    void showCalendar(const QString& dateColumn, const QString& preset = QString());
    void checkDateBox(QLineEdit* box, const QString& message);

    AppContext& m_ctx;
};

} // namespace vestra
