#pragma once

#include "platform/process.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace vestra {

class Dialogs;

// Centres a window on the available area of its screen (the screen less its
// panels). A minimised or maximised window stays where it is; a window larger
// than the area goes to the area's top left corner.
void CenterForm(QWidget& form);

// Waits the given number of seconds while window events run. Zero or a
// negative number returns at once.
void Pause(int seconds);

// The folder and the name joined by "/"; no separator is added when the folder
// is empty or already ends in "/" or ":".
QString JoinPath(const QString& folder, const QString& name);

// An id or other stored text made fit to stand in a file name, so that the
// name stays inside its folder: letters, digits, blanks, "-", "_" and "." are
// kept, every other character (path separators among them) becomes "_". A
// text that needed such a change gets "~" and the first 8 hex digits of the
// SHA-1 of its UTF-8 form appended, so that different texts keep different
// names; a text that needed none comes back unchanged.
// Every file name built from an id or stored text goes through it.
QString FileNameSafe(const QString& text);

// Whether the folder holds at least one file that is not hidden (subfolders
// do not count). Any error gives false.
bool FolderHasFiles(const QString& folder);

// Creates every missing level of a folder path; true when the path exists
// afterwards. A path beginning with "//" keeps its server and share as they
// are. A level that cannot be created shows the box titled "MakeDirectory".
bool MakeDirectory(Dialogs& dialogs, const QString& path);
// The same without the box: its text comes back in `failure` (left as it was
// when the path is missing for another reason), for a caller that tells it.
bool MakeDirectory(const QString& path, QString& failure);
inline const QString kMakeDirectoryTitle = QStringLiteral("MakeDirectory");

// Asks for a file to read, which must exist; filter: description and pattern
// pairs joined by "|". Empty when the user cancels or the answer names no file.
QString OpenFileDialog(Dialogs& dialogs, const QString& filter, const QString& title,
                       const QString& defaultExtension);
// Asks for a file to write: a new name is taken, and an existing file only
// after the user agreed to replace it. Empty as for OpenFileDialog.
QString SaveFileDialog(Dialogs& dialogs, const QString& filter, const QString& title,
                       const QString& defaultExtension);

// Asks for a folder; empty when the user cancels.
QString FolderFromFileDialog(Dialogs& dialogs, const QString& title);
QString BrowseForFolder(Dialogs& dialogs, const QString& title = QStringLiteral("Select a folder."));

// What follows the last "/" (the whole path when there is none), and what
// precedes it (empty when there is none or it is the first character).
QString FileNamePart(const QString& path);
QString FolderPart(const QString& path);

// Splits a text into tokens, one at a time. start() or restart() prepares the
// text and returns an empty text; every next() returns the following token,
// then one empty text after the last, and then starts again with the first.
class StrTok {
public:
    // Comma, three blanks, full stop, apostrophe, double quote, slash,
    // backslash, both parentheses and hyphen.
    static QString defaultDelimiters();

    // Starts on a new text, trimmed of blanks at both ends. A null text (a
    // database Null) changes neither the text nor the position.
    QString start(const QString& source, const QString& delimiters = defaultDelimiters());
    // Starts again on the text held, split anew by the given delimiters.
    QString restart(const QString& delimiters = defaultDelimiters());
    QString next();

private:
    void prepare();

    QString m_source;     // tokens, each followed by one NUL
    qsizetype m_position = -1; // index of the NUL ending the last token; -1 before the first
    QString m_delimiters;
};

// Starts a program with its arguments and waits for its end, or for
// timeoutSeconds (0: no limit; negative: the first poll), while window events
// run. Only a program that ended normally counts as finished.
ProcessResult ShellAndWait(const QString& program, const QStringList& arguments, int timeoutSeconds);
// The same for a command line held as one text (split with splitCommandLine;
// no shell is involved).
ProcessResult ShellAndWait(const QString& commandLine, int timeoutSeconds);

// How many times searched occurs in text, matches not overlapping; 0 when
// either is empty.
int CountOccurrences(const QString& text, const QString& searched,
                     Qt::CaseSensitivity compare = Qt::CaseSensitive);

} // namespace vestra
