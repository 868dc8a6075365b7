#pragma once

// The files the program writes before it starts an external EDS tool, and
// the start itself. The tool is the one of ctx.currentEdsId with its program
// folder, program file and data folder (AppContext).

#include <QString>

namespace vestra {

struct AppContext;

// The EDS configuration file of the current tool, at `path`: "DataDirectory,"
// with the data folder, "PollingInterval," with the interval, "EDS-Name," with
// the tool's id, then one "name,value" line per variable of the configuration
// (CR LF line ends, no quoting). Creates the data folder when missing; one that
// cannot be made is told in the box titled "MakeDirectory". Refuses with a box
// titled "Data Read Error!" a configuration without variables and a tool whose
// program is not defined or is not an executable file in its program folder;
// the lines written so far stay. Both boxes go through ShowRunFailureBox.
// Other failures go red on the status line. True when the whole file was
// written.
bool CreateScriptFile(AppContext& ctx, const QString& path, const QString& configurationId, qint16 pollingInterval);

// Writes the launch file at `path` anew: a record of how the tool is started
// (change to its program folder, run its program file) in shell form. A file
// that cannot be written is told in a box titled "Error creating batch file!"
// (ShowRunFailureBox).
bool CreateLaunchFile(AppContext& ctx, const QString& path);

// When the launch file exists, starts the tool's program file from its
// program folder, as a program with no shell between, and returns at once;
// the tool runs in a process group of its own (ctx.edsTool) and is killed
// should the program die before it ends. A tool still running from before is
// ended first. The tool finds the database in the environment variable
// VESTRA_DATABASE (the name as typed in the connection dialog; for PostgreSQL
// the account is in PGUSER, never a password). A program file name holding a
// path separator or "..", or naming no executable file, is refused like a
// missing launch file: "EDS application does not exist." on the status line.
bool LaunchBatchFile(AppContext& ctx, const QString& path);

// Ends the tool LaunchBatchFile started and whatever it started in turn: it
// gets a moment to end by itself (it may just have been sent SHUTDOWN), then
// its processes are ended.
void EndEdsTool(AppContext& ctx);

// The launch file of a tool in its data folder.
QString LaunchFilePath(const QString& dataFolder, const QString& applicationId);

} // namespace vestra
