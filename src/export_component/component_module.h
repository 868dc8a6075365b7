#pragma once

// The state the component keeps once per client thread, shared by every job
// object created on it: its settings, its own database connection, the last
// error text and the notice log. Nothing here shows a window.

#include "export_component/export_interface.h"
#include "foundation/app_context.h"
#include "platform/dialogs.h"

#include <memory>

namespace vestra::exportcomponent {

// The settings a job reads afresh, with the component's own defaults.
struct ComponentSettings {
    QString OracleConnectString;
    QString Server;
    QString Username;
    QString Password;
    double ThresholdIncrement = 0.2;
    double ThresholdMaximum = 1.0;
    qint16 AlarmBuffer = 0;
    qint16 EDSStart = 2;
    qint16 EDSEnd = 0;
};

// The component's notices: a line in "VESTRA-Export.log" in the program folder
// and the client's hook; never a window. Questions take their first button.
class NoticeDialogs : public Dialogs {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title = {}) override;
    QString input(const QString&, const QString&, const QString& = {}) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString& = {}) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }

    NoticeHandler hook;
};

class ComponentModule {
public:
    ComponentModule();

    // Reads the settings store; a value that cannot be read ends the reading
    // with a notice titled "Read Registry".
    void LoadComponentSettings();
    // Opens a new module connection from the settings (the previous one
    // closes); a failure is a notice and leaves the connection closed.
    void connect();
    void closeConnection();
    bool connected() const { return connection && connection->isOpen(); }

    void notice(const QString& text, const QString& title = {}) { dialogs.message(text, Buttons::Ok, Icon::None, title); }

    NoticeDialogs dialogs;
    AppContext ctx;
    ComponentSettings settings;
    std::unique_ptr<Database> connection;
    QString lastError;
    // Writes a failure line into the debug log of a running dataset export.
    std::function<void(const QString& line)> debugLine;

    // One job at a time: the object whose job is armed, and whether a job runs.
    const void* armedBy = nullptr;
    bool running = false;
    int objects = 0;
    // The object whose notice handler is set; its end removes the handler.
    const void* hookOwner = nullptr;
};

// The module of the calling thread.
ComponentModule& module();

} // namespace vestra::exportcomponent
