#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QApplication;

namespace vestra {

struct AppContext;

// The event log of a program start: "EventLog" + yyyymmddhhmm + ".txt" in the
// program folder.
QString eventLogPathFor(const QString& programFolder, const QDateTime& start);

// Names the event log, shows the main window and runs the program until it closes.
int Main(AppContext& ctx, QApplication& app, const std::function<void()>& showMainWindow);

// Reads the logon user and computer names into the context; 0 when both were
// read, -1 otherwise (a name stored before the failure stays).
int GetUserAndComputer(AppContext& ctx);

} // namespace vestra
