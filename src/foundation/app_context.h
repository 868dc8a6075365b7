#pragma once

#include "foundation/db_oracle.h"
#include "foundation/settings.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "platform/settings_store.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QLabel;

namespace vestra {


// The program-wide state the windows and routines share. Owned by the entry
// point (or a test) and handed to whoever needs it.
struct AppContext {
    AppContext(Dialogs& dialogs, SettingsStore store) : dialogs(dialogs), settingsStore(std::move(store)) {}

    Dialogs& dialogs;
    SettingsStore settingsStore;
    Settings settings;

    // The current dbOracle and the shared connection (its dbInstance).
    std::unique_ptr<dbOracle> currentDbOracle;
    Database* sharedConnection = nullptr;
    bool connectFailed = false;

    QString programFolder;
    QString eventLogPath;
    QString currentLogPath;
    QString logonUserName;
    QString computerName;

    bool cancelFlag = false;
    bool abortFlag = false;
    bool logResultsFlag = false;
    QString logOutputFolder;

    // The status line of the main window and whether a red text holds it.
    QLabel* systemStatus = nullptr;
    bool statusHold = false;
    // The red text that holds it (empty while none does), and how many red
    // texts it has been given: an execution tells from them whether the step
    // that failed said why. The count where the execution's step under way
    // (its set-up, then each run) began.
    QString statusHeldText;
    quint64 statusBadTexts = 0;
    quint64 statusBadTextsAtStep = 0;
    // The count as the latest box that ended a run turned the line red
    // (ShowRunFailureBox): the step's own text then leaves that cause standing.
    quint64 statusBadTextOfBox = 0;

    // Set while a batch executes: nothing else may start an execution or
    // change the samples the execution works on.
    bool batchExecuting = false;

    QString currentBatchId;
    QString currentRunId;
    QString currentEdsId;

    // The EDS tool of the executing batch: its program folder, program file
    // and data folder (kept from one execution to the next), whether it was
    // launched in this execution, and when the current reply wait began
    // (invalid while none runs).
    QString currentEdsProgramFolder;
    QString currentEdsProgramFile;
    QString currentEdsDataFolder;
    bool edsLaunched = false;
    QDateTime replyWaitStart;
    // The queue's number of the last message sent to the tool (0 while none
    // is known): a reply is numbered after the message it answers.
    qint64 lastEdsMessageNumber = 0;
    // The tool's processes as this program started them: ended when the
    // execution that started them ends, and with the program.
    std::unique_ptr<TiedProgram> edsTool;

    // Set by the main window: closes and shows it again, so that its whole load
    // runs anew (after the connection dialog connected).
    std::function<void()> reloadMainWindow;
    // Set by the main window: rebuilds both batch trees (the Launch Manager's
    // and the Export Manager's), so that routines without a window can ask.
    std::function<void()> refreshBatchTrees;
    // Set by the export manager: writes a run's data-with-results file
    // (folder, run id, with event status, 12-hour times, logging mode); the
    // results archive calls it in logging mode when results are logged.
    std::function<bool(const QString& folder, const QString& runId, bool eventStatus, bool twelveHour,
                       bool loggingMode)>
        exportRunDataWithResults;
    // Set by the export component, which shows nothing: the postings, the event
    // simulation, the screening window and the value search hand it their
    // failure texts instead of a box, the status line or the batch log.
    std::function<void(const QString& text)> runFailureSink;

    Database& db() { return *sharedConnection; }
    bool hasConnection() const { return sharedConnection && sharedConnection->isOpen(); }
    // The job that holds the shared connection (JobGuard), or the empty text:
    // while there is one, nothing may close or replace the connection.
    QString runningJob() const { return sharedConnection ? sharedConnection->runningJob() : QString(); }
};

} // namespace vestra
