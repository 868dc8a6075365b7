#pragma once

#include "batch_manager/batch_entries.h"
#include "batch_manager/batch_fields.h"

#include <QHash>
#include <QObject>
#include <functional>

namespace vestra {

struct AppContext;
class BatchManagerPage;
class MainMenu;

// Reads the page's entries into plain texts, and shows texts back (only the
// boxes whose text differs are written).
BatchEntries readBatchEntries(const BatchManagerPage& page);
void showBatchEntries(BatchManagerPage& page, const BatchEntries& entries);

// The behaviour of the Batch Manager page: every field checks itself when the
// user leaves it (event profiles 4 and 5 on every edit of their text), the
// run count follows, the polling interval reports its faults as typed, and
// "Create Batch/Run&s" creates the batch. Owned by the page.
class BatchManagerHandlers : public QObject {
    Q_OBJECT
public:
    BatchManagerHandlers(MainMenu& menu, AppContext& ctx);

    void BatchMgrBatchID_LostFocus();
    void BatchMgrLocationID_LostFocus();
    void BatchMgrStartDate_LostFocus();
    void BatchMgrEndDate_LostFocus();
    void BatchMgrEventStart_LostFocus(int index);
    void BatchMgrContaminantID_LostFocus(int row);
    void BatchMgrConcentration_LostFocus(int row);
    void BatchMgrPatternID_LostFocus(int index);
    void BatchMgrPatternID_Change(int index);
    void BatchMgrPollingInterval_Change();
    void StartDateButton_Click();
    void EndDateButton_Click();
    void EventStartButton_Click(int index);
    void CreateBatchRunsButton_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recount();
    // Shows the Calendar window modally for the box `dateColumn` names, opened
    // on `preset` when one is given.
    void showCalendar(const QString& dateColumn, const QString& preset = QString());
    // Runs a field's check on the page's entries, shows the boxes it emptied
    // and recounts when it passed.
    FieldCheck checkThenRecount(const std::function<FieldCheck(BatchEntries&)>& check);
    void onLeave(QObject* control, std::function<void()> handler);

    MainMenu& m_menu;
    AppContext& m_ctx;
    BatchManagerPage& m_page;
    QHash<QObject*, std::function<void()>> m_leaveHandlers;
};

// Attaches the page's handlers to the Batch Manager page.
void installBatchManager(MainMenu& menu, AppContext& ctx);

} // namespace vestra
