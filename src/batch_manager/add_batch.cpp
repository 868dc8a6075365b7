/*
 * Runs the Add a Batch ID dialog. The constructor lays out the fields and loads the location and
 * configuration lists. The date buttons open the shared batch calendar, and an event filter checks
 * a date box on the events isFieldLeave accepts. Add gathers the texts into a NewBatch for
 * AddBatchRow. That function checks the entries in a fixed order, bounds the dates, requires a
 * baseline time step in that range and writes the batch row in its own transaction. The dialog
 * accepts only when the row was written.
 */
#include "batch_manager/add_batch.h"

#include "batch_manager/batch_calendar.h"
#include "batch_manager/batch_entries.h"
#include "batch_manager/batch_validation.h"
#include "batch_manager/field_leave.h"
#include "foundation/app_context.h"
#include "foundation/calendar.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "main_window/list_rows.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace vestra {

namespace {

const QString kAddBatchTitle = QStringLiteral("Add Batch");

// The first rule the entries break, or the empty text.
QString firstFailure(const NewBatch& b)
{
    // Rules are tried in order and the first broken one wins, so a missing location hides every
    // later fault; dates are trimmed before parsing.
    const QString start = b.startDate.trimmed();
    const QString end = b.endDate.trimmed();
    const QString interval = b.pollingInterval.trimmed();
    if (b.locationId.trimmed().isEmpty())
        return QStringLiteral("Location ID is required.");
    if (start.isEmpty())
        return QStringLiteral("Start Date is required.");
    if (!parseMonthFirst(start))
        return QStringLiteral("Start Date must be in date format.");
    if (end.isEmpty())
        return QStringLiteral("End Date is required.");
    if (!parseMonthFirst(end))
        return QStringLiteral("End Date must be in date format.");
    if (b.configurationId.trimmed().isEmpty())
        return QStringLiteral("Configuration ID is required.");
    if (interval.isEmpty())
        return QStringLiteral("Polling Interval is required (Integer > 0).");
    // A text toInt16 cannot give, a value of zero or below, or any text with a dot fails; for
    // example "15" passes, while "0" and "2.5" fail.
    const auto minutes = toInt16(interval);
    if (!minutes || *minutes <= 0 || interval.contains(QLatin1Char('.')))
        return QStringLiteral("Polling Interval must be an integer greater than zero.");
    return {};
}

// makeButton's button with a bold copy of its own font; used for Add and Cancel.
QPushButton* makeBoldButton(const QString& caption, QWidget* parent, const QString& objectName)
{
    QPushButton* button = makeButton(caption, parent, objectName);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

bool AddBatchRow(AppContext& ctx, const NewBatch& b)
{
    if (const QString failure = firstFailure(b); !failure.isEmpty()) {
        ctx.dialogs.info(failure, kAddBatchTitle);
        return false;
    }
    PointerKeeper busy;
    if (!requireConnection(ctx, kAddBatchTitle))
        return false;
    // The bounds are derived again from the trimmed texts. If one still fails, the box names the
    // failing text, the start's when both fail.
    const auto from = startBound(b.startDate.trimmed());
    const auto to = endBound(b.endDate.trimmed());
    if (!from || !to) {
        ctx.dialogs.info(notADateText(!from ? b.startDate.trimmed() : b.endDate.trimmed()), kAddBatchTitle);
        return false;
    }
    Database& db = ctx.db();
    const QString locationId = b.locationId.trimmed();
    std::optional<QDateTime> first;
    // False means the query failed; true with an empty first means no baseline sample lies between
    // the bounds.
    if (!firstBaselineTimeStep(db, locationId, *from, *to, first)) {
        ctx.dialogs.info(db.lastError().text, kAddBatchTitle);
        return false;
    }
    if (!first) {
        ctx.dialogs.info(QStringLiteral("No sample data for this Location within the Start and End Date Range!"),
                         kAddBatchTitle);
        return false;
    }
    // A failed open, insert or commit all end in the database's last error. The row stores the
    // computed bounds rather than the typed dates, and the ID and interval are stored trimmed.
    Transaction tx(db);
    if (!tx.isOpen()
        || !db.exec(QStringLiteral("INSERT INTO Analysis_Batches (Batch_ID, Location_ID, Start_Date, End_Date, "
                                   "Configuration_ID, Polling_Rate) VALUES (?, ?, ?, ?, ?, ?)"),
                    {b.batchId.trimmed(), locationId, *from, *to, b.configurationId.trimmed(),
                     b.pollingInterval.trimmed()})
        || !tx.commit()) {
        ctx.dialogs.info(db.lastError().text, kAddBatchTitle);
        return false;
    }
    return true;
}

AddBatch::AddBatch(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("AddBatch"));
    setWindowTitle(QStringLiteral("Add a Batch ID"));
    setModal(true);

    // Filled by the opener and not editable here; at most 50 characters.
    BatchID = makeTextBox(this, QStringLiteral("BatchID"));
    BatchID->setEnabled(false);
    BatchID->setMaxLength(50);
    LocationID = makeCombo(true, this, QStringLiteral("LocationID"));
    StartDate = makeTextBox(this, QStringLiteral("StartDate"));
    StartDateButton = makeButton(QStringLiteral("..."), this, QStringLiteral("StartDateButton"));
    EndDate = makeTextBox(this, QStringLiteral("EndDate"));
    EndDateButton = makeButton(QStringLiteral("..."), this, QStringLiteral("EndDateButton"));
    ConfigurationID = makeCombo(true, this, QStringLiteral("ConfigurationID"));
    PollingInterval = makeTextBox(this, QStringLiteral("PollingInterval"));
    AddButton = makeBoldButton(QStringLiteral("&Add"), this, QStringLiteral("AddButton"));
    CloseButton = makeBoldButton(QStringLiteral("&Cancel"), this, QStringLiteral("CloseButton"));
    // Neither button is auto-default, so Enter in a field does not press Add.
    AddButton->setAutoDefault(false);
    CloseButton->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* button = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Batch ID:"), BatchID);
    addRow(QStringLiteral("Location ID:"), LocationID);
    addRow(QStringLiteral("Start Date:"), StartDate, StartDateButton);
    addRow(QStringLiteral("End Date:"), EndDate, EndDateButton);
    addRow(QStringLiteral("Configuration ID:"), ConfigurationID);
    addRow(QStringLiteral("Polling Interval:"), PollingInterval);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton);
    buttons->addWidget(CloseButton);
    grid->addLayout(buttons, row, 0, 1, 3);

    connect(AddButton, &QPushButton::clicked, this, &AddBatch::AddButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(StartDateButton, &QPushButton::clicked, this, &AddBatch::StartDateButton_Click);
    connect(EndDateButton, &QPushButton::clicked, this, &AddBatch::EndDateButton_Click);
    // The filter sees the date boxes' events, so a typed date is checked on leaving the box,
    // before Add.
    StartDate->installEventFilter(this);
    EndDate->installEventFilter(this);

    PollingInterval->clear();
    loadLists();

    adjustSize();
    CenterForm(*this);
}

void AddBatch::loadLists()
{
    // Both lists are rebuilt from empty; when the location read fails, the method returns before
    // the configurations are loaded or any selection is cleared.
    LocationID->clear();
    ConfigurationID->clear();
    {
        PointerKeeper busy;
        // The configurations would meet the same failure: one box tells it.
        if (!forEachRow(m_ctx, QStringLiteral("Load Locations"),
                        QStringLiteral("SELECT Location_ID FROM Locations Order By Location_ID"), {},
                        [&](const ListRow& q) { LocationID->addItem(q.text(0)); }))
            return;
    }
    // The two built-in configurations come first, then the distinct IDs of Application_Variables,
    // trimmed; a stored ID equal to a built-in one shows twice.
    ConfigurationID->addItem(QStringLiteral("Setpoint Algorithm"));
    ConfigurationID->addItem(QStringLiteral("Setpoint Sensitivity Analysis"));
    forEachRow(m_ctx, QStringLiteral("LoadConfigurationIDs()"),
               QStringLiteral("SELECT DISTINCT Configuration_ID FROM Application_Variables Order By Configuration_ID"),
               {}, [&](const ListRow& q) { ConfigurationID->addItem(q.text(0).trimmed()); });
    // Nothing is preselected; with nothing picked or typed the text is empty, and firstFailure
    // refuses it.
    LocationID->setCurrentIndex(-1);
    ConfigurationID->setCurrentIndex(-1);
}

void AddBatch::AddButton_Click()
{
    // Texts go on untrimmed; AddBatchRow trims them.
    const NewBatch batch{BatchID->text(),       LocationID->currentText(),      StartDate->text(),
                         EndDate->text(),       ConfigurationID->currentText(), PollingInterval->text()};
    if (AddBatchRow(m_ctx, batch))
        accept();
}

void AddBatch::showCalendar(const QString& dateColumn, const QString& preset)
{
    showBatchCalendar(this, dateColumn, kAddBatchStartDate, StartDate, kAddBatchEndDate, EndDate, preset);
}

void AddBatch::StartDateButton_Click()
{
    showCalendar(kAddBatchStartDate);
    // The end box copies the start box whatever the calendar did, even when it was closed without
    // a pick.
    EndDate->setText(StartDate->text());
}

void AddBatch::EndDateButton_Click()
{
    // The end calendar is preset with the start box's text, so the end date is picked near the
    // start.
    showCalendar(kAddBatchEndDate, StartDate->text());
}

void AddBatch::checkDateBox(QLineEdit* box, const QString& message)
{
    const QString text = box->text().trimmed();
    // An empty box passes here; only Add enforces that a date is present.
    if (!text.isEmpty() && !parseMonthFirst(text))
        m_ctx.dialogs.info(message, kAddBatchTitle);
}

bool AddBatch::eventFilter(QObject* watched, QEvent* event)
{
    if (isFieldLeave(event)) {
        if (watched == StartDate)
            checkDateBox(StartDate, QStringLiteral("Start Date must be in date format."));
        else if (watched == EndDate)
            checkDateBox(EndDate, QStringLiteral("End Date must be in date format."));
    }
    // The event always goes on to the base filter, so the check never stops a focus change.
    return QDialog::eventFilter(watched, event);
}

} // namespace vestra
