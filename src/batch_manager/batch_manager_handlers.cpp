/*
 * Wires the Batch Manager page's controls to the field checks and to batch creation. It reacts to
 * leaving a field, to editing profiles 4 and 5 or the polling interval, and to the date, event
 * start and create buttons. Each check reads every box into a BatchEntries copy, runs on that copy
 * and writes the copy back to the page. The run count is recomputed only when the check passed.
 * Leave handlers are stored per control and fired from one event filter that this object installs
 * on each control; the page, as its parent, owns the object.
 */
#include "batch_manager/batch_manager_handlers.h"

#include "batch_manager/batch_calendar.h"
#include "batch_manager/batch_creation.h"
#include "batch_manager/batch_fields.h"
#include "batch_manager/field_leave.h"
#include "foundation/app_context.h"
#include "foundation/calendar.h"
#include "foundation/date_time_calendar.h"
#include "main_window/batch_manager_page.h"
#include "main_window/main_menu.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>

namespace vestra {

namespace {

void showText(QLineEdit* box, const QString& text)
{
    // A box is written only when its text differs, so writing all entries back leaves every
    // unchanged box alone and fires no change signals for it. The polling interval box reacts to
    // each change of its text.
    if (box->text() != text)
        box->setText(text);
}

void showText(QComboBox* combo, const QString& text)
{
    if (combo->currentText() != text)
        combo->setEditText(text);
}

QStringList listOf(const QComboBox* combo)
{
    // The combo's whole item list is read afresh on every leave, and it is what the contaminant
    // and profile checks match typed text against.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

BatchEntries readBatchEntries(const BatchManagerPage& page)
{
    BatchEntries e;
    e.batchId = page.BatchMgrBatchID->text();
    e.location = page.BatchMgrLocationID->currentText();
    e.startDate = page.BatchMgrStartDate->text();
    e.endDate = page.BatchMgrEndDate->text();
    e.configuration = page.BatchMgrConfigurationID->currentText();
    e.pollingInterval = page.BatchMgrPollingInterval->text();
    for (int i = 0; i < 3; ++i)
        e.eventStarts[i] = page.BatchMgrEventStart[i]->text();
    for (int i = 0; i < 10; ++i) {
        // Combos are read by their current text, so a typed value that is not in the list is read
        // exactly as typed.
        e.contaminants[i] = page.BatchMgrContaminantID[i]->currentText();
        e.concentrations[i] = page.BatchMgrConcentration[i]->text();
    }
    for (int i = 0; i < 5; ++i)
        e.profiles[i] = page.BatchMgrPatternID[i]->currentText();
    return e;
}

void showBatchEntries(BatchManagerPage& page, const BatchEntries& e)
{
    showText(page.BatchMgrBatchID, e.batchId);
    showText(page.BatchMgrLocationID, e.location);
    showText(page.BatchMgrStartDate, e.startDate);
    showText(page.BatchMgrEndDate, e.endDate);
    showText(page.BatchMgrConfigurationID, e.configuration);
    showText(page.BatchMgrPollingInterval, e.pollingInterval);
    for (int i = 0; i < 3; ++i)
        showText(page.BatchMgrEventStart[i], e.eventStarts[i]);
    for (int i = 0; i < 10; ++i) {
        showText(page.BatchMgrContaminantID[i], e.contaminants[i]);
        showText(page.BatchMgrConcentration[i], e.concentrations[i]);
    }
    for (int i = 0; i < 5; ++i)
        showText(page.BatchMgrPatternID[i], e.profiles[i]);
}

BatchManagerHandlers::BatchManagerHandlers(MainMenu& menu, AppContext& ctx)
    : QObject(menu.batchManagerPage), m_menu(menu), m_ctx(ctx), m_page(*menu.batchManagerPage)
{
    setObjectName(QStringLiteral("BatchManagerHandlers"));
    BatchManagerPage& p = m_page;
    onLeave(p.BatchMgrBatchID, [this] { BatchMgrBatchID_LostFocus(); });
    onLeave(p.BatchMgrLocationID, [this] { BatchMgrLocationID_LostFocus(); });
    onLeave(p.BatchMgrStartDate, [this] { BatchMgrStartDate_LostFocus(); });
    onLeave(p.BatchMgrEndDate, [this] { BatchMgrEndDate_LostFocus(); });
    for (int i = 0; i < 3; ++i) {
        onLeave(p.BatchMgrEventStart[i], [this, i] { BatchMgrEventStart_LostFocus(i); });
        connect(p.EventStartButton[i], &QPushButton::clicked, this, [this, i] { EventStartButton_Click(i); });
    }
    for (int row = 0; row < 10; ++row) {
        onLeave(p.BatchMgrContaminantID[row], [this, row] { BatchMgrContaminantID_LostFocus(row); });
        onLeave(p.BatchMgrConcentration[row], [this, row] { BatchMgrConcentration_LostFocus(row); });
    }
    // Only profiles 1 to 3 get a leave check.
    for (int k = 0; k < 3; ++k)
        onLeave(p.BatchMgrPatternID[k], [this, k] { BatchMgrPatternID_LostFocus(k); });
    // A list field keeps the text as the user typed it. With a case-blind
    // completer the combo would swap the typed text for the list entry's
    // spelling when it is left (cn would become CN).
    QList<QComboBox*> typedCase{p.BatchMgrLocationID, p.BatchMgrConfigurationID, p.BatchMgrPatternID[0],
                                p.BatchMgrPatternID[1], p.BatchMgrPatternID[2]};
    for (QComboBox* combo : p.BatchMgrContaminantID)
        typedCase << combo;
    for (QComboBox* combo : typedCase)
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // Profiles 4 and 5 check every edit of their text; a choice from the list
    // is no edit. Inline completion would write an id into a box the check
    // has just emptied, so these two complete nothing.
    for (int k = 3; k < 5; ++k) {
        p.BatchMgrPatternID[k]->setCompleter(nullptr);
        connect(p.BatchMgrPatternID[k]->lineEdit(), &QLineEdit::textEdited, this,
                [this, k] { BatchMgrPatternID_Change(k); });
    }
    connect(p.BatchMgrPollingInterval, &QLineEdit::textChanged, this, [this] { BatchMgrPollingInterval_Change(); });
    connect(p.StartDateButton, &QPushButton::clicked, this, [this] { StartDateButton_Click(); });
    connect(p.EndDateButton, &QPushButton::clicked, this, [this] { EndDateButton_Click(); });
    connect(p.CreateBatchRunsButton, &QPushButton::clicked, this, [this] { CreateBatchRunsButton_Click(); });
}

void BatchManagerHandlers::onLeave(QObject* control, std::function<void()> handler)
{
    m_leaveHandlers.insert(control, std::move(handler));
    // This object becomes each control's event filter, so every event of every registered control
    // passes through eventFilter.
    control->installEventFilter(this);
}

bool BatchManagerHandlers::eventFilter(QObject* watched, QEvent* event)
{
    if (isFieldLeave(event)) {
        // Events from controls without a handler are ignored. The event always goes on to the base
        // filter, which consumes nothing, so the control still handles its own focus change.
        if (const auto it = m_leaveHandlers.constFind(watched); it != m_leaveHandlers.constEnd())
            it.value()();
    }
    return QObject::eventFilter(watched, event);
}

void BatchManagerHandlers::recount()
{
    // The count is taken from the page as it stands now, so it reflects any box that a check has
    // just emptied and shown back.
    m_page.NumberOfRuns->setText(QString::number(CountPlannedRuns(readBatchEntries(m_page))));
}

FieldCheck BatchManagerHandlers::checkThenRecount(const std::function<FieldCheck(BatchEntries&)>& check)
{
    BatchEntries e = readBatchEntries(m_page);
    const FieldCheck result = check(e);
    // The copy is shown back whatever the result, so boxes that a refused check emptied appear
    // empty before any recount.
    showBatchEntries(m_page, e);
    if (result == FieldCheck::Passed)
        recount();
    return result;
}

void BatchManagerHandlers::BatchMgrBatchID_LostFocus()
{
    // Upper-casing and the recount come before the space test; a refused ID is then shown emptied.
    showText(m_page.BatchMgrBatchID, m_page.BatchMgrBatchID->text().toUpper());
    recount();
    QString batchId = m_page.BatchMgrBatchID->text();
    if (RefuseBlankInBatchID(m_ctx.dialogs, batchId))
        showText(m_page.BatchMgrBatchID, batchId);
}

void BatchManagerHandlers::BatchMgrLocationID_LostFocus()
{
    recount();
}

void BatchManagerHandlers::BatchMgrStartDate_LostFocus()
{
    checkThenRecount([this](BatchEntries& e) {
        return CheckBatchDate(m_ctx.dialogs, e.startDate, QStringLiteral("Batch Start Date must be a valid date."));
    });
}

void BatchManagerHandlers::BatchMgrEndDate_LostFocus()
{
    checkThenRecount([this](BatchEntries& e) {
        return CheckBatchDate(m_ctx.dialogs, e.endDate, QStringLiteral("Batch End Date must be a valid date."));
    });
}

void BatchManagerHandlers::BatchMgrEventStart_LostFocus(int index)
{
    checkThenRecount([this, index](BatchEntries& e) { return CheckEventStart(m_ctx.dialogs, e, index); });
}

void BatchManagerHandlers::BatchMgrContaminantID_LostFocus(int row)
{
    checkThenRecount([this, row](BatchEntries& e) {
        return CheckContaminant(m_ctx.dialogs, e, row, listOf(m_page.BatchMgrContaminantID[row]));
    });
}

void BatchManagerHandlers::BatchMgrConcentration_LostFocus(int row)
{
    checkThenRecount([this, row](BatchEntries& e) { return CheckConcentration(m_ctx.dialogs, e, row); });
}

void BatchManagerHandlers::BatchMgrPatternID_LostFocus(int index)
{
    checkThenRecount([this, index](BatchEntries& e) {
        return CheckEventProfile(m_ctx.dialogs, e, index, listOf(m_page.BatchMgrPatternID[index]));
    });
}

void BatchManagerHandlers::BatchMgrPatternID_Change(int index)
{
    const FieldCheck check = checkThenRecount([this, index](BatchEntries& e) {
        return CheckEventProfile(m_ctx.dialogs, e, index, listOf(m_page.BatchMgrPatternID[index]));
    });
    // Trace: typing a duplicate id empties the box and returns Stopped. Because the box is now
    // empty, the handler runs once more. This time the blank text passes, so the count is
    // recomputed and the recursion ends.
    if (check == FieldCheck::Stopped && m_page.BatchMgrPatternID[index]->currentText().isEmpty())
        BatchMgrPatternID_Change(index); // emptying the box is a change of its text too
}

void BatchManagerHandlers::BatchMgrPollingInterval_Change()
{
    // This runs on every change of the text, keystrokes included, so typing "12345" shows the
    // length complaint as soon as the fifth digit is typed.
    const QString message = PollingIntervalMessage(m_page.BatchMgrPollingInterval->text());
    if (!message.isEmpty())
        m_ctx.dialogs.info(message, QStringLiteral("Create Batch Runs"));
}

void BatchManagerHandlers::showCalendar(const QString& dateColumn, const QString& preset)
{
    showBatchCalendar(m_page.window(), dateColumn, kBatchMgrStartDate, m_page.BatchMgrStartDate, kBatchMgrEndDate,
                      m_page.BatchMgrEndDate, preset);
}

void BatchManagerHandlers::StartDateButton_Click()
{
    showCalendar(kBatchMgrStartDate);
    // Setting the end date to the start date's text leaves a one-day batch unless an end date is
    // then picked.
    m_page.BatchMgrEndDate->setText(m_page.BatchMgrStartDate->text());
}

void BatchManagerHandlers::EndDateButton_Click()
{
    showCalendar(kBatchMgrEndDate, m_page.BatchMgrStartDate->text());
}

void BatchManagerHandlers::EventStartButton_Click(int index)
{
    // Event Start 1 opens the picker at the current time. Starts 2 and 3 open at Event Start 1's
    // text, which is passed as text rather than as a parsed date.
    const QVariant startValue =
        index == 0 ? QVariant(QDateTime::currentDateTime()) : QVariant(m_page.BatchMgrEventStart[0]->text());
    PickDateTimeInto(*m_page.BatchMgrEventStart[index], startValue, m_page.window());
}

void BatchManagerHandlers::CreateBatchRunsButton_Click()
{
    BatchEntries entries = readBatchEntries(m_page);
    CreateBatchOptions options;
    options.showEntries = [this](const BatchEntries& e) { showBatchEntries(m_page, e); };
    // Tree reloading is skipped when the context holds no refresh routine. failAtInsert stays 0
    // and whileNumbering stays empty, so creation runs without its test seams.
    options.reloadBatchTrees = [this] {
        if (m_ctx.refreshBatchTrees)
            m_ctx.refreshBatchTrees();
    };
    CreateBatchRunsCommand(m_ctx, entries, options);
}

void installBatchManager(MainMenu& menu, AppContext& ctx)
{
    // The object is not kept here; its parent, the page, owns and deletes it.
    new BatchManagerHandlers(menu, ctx);
}

} // namespace vestra
