#pragma once

#include <QString>

namespace vestra {

class Dialogs;

// Writes the batch log and the event log, one entry per call, each line ended
// by CR LF in the system's single-byte encoding (a text of several lines, such
// as a server's error with its detail lines, goes in as those lines); the file
// is closed again before the call returns. Modes: 1 creates the file empty
// (replacing it), 2 returns its first line, 3 appends text (creating the file
// when missing), 4 appends text to an existing file. Modes 1, 3 and 4 return
// the path. Any other mode returns the empty text. A failure shows its text in
// a box titled "Write Log File" and returns the empty text.
QString WriteLogFile(Dialogs& dialogs, const QString& text, qint16 mode, const QString& path);

// What WriteLogFile appends for a text: its lines, each ended by CR LF.
QString LogFileEntry(const QString& text);

// The batch log file of a batch: "Batch-" + batch id + ".txt" in the program
// folder, the id made safe for a file name.
QString BatchLogPath(const QString& programFolder, const QString& batchId);

} // namespace vestra
