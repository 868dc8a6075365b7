#pragma once

#include "foundation/whole_file.h"

#include <QPointer>
#include <QString>

class QProgressBar;
class QPushButton;

namespace vestra {

struct AppContext;

// A field of an export line. A field the file's layout encloses in double
// quotes is always quoted; any other field is quoted only when it holds a
// comma, a double quote or a line break. Inner double quotes are doubled.
QString csvField(const QString& value, bool quoted = false);

// An export file: UTF-8 text, each line ended by carriage return and line
// feed, written whole or not at all (WholeFile): it takes its name, replacing
// a file of that name, only when commit() has written and closed all of it.
class ExportFile {
public:
    bool open(const QString& path) { return m_file.open(path); }
    bool writeLine(const QString& line) { return m_file.write(line.toUtf8() + "\r\n"); }
    bool commit() { return m_file.commit(); }
    // What failed: the file's name and the system's text.
    QString errorString() const { return m_file.errorString(); }

private:
    WholeFile m_file;
};

// The page's progress bar and "&Cancel Export" button as the exports drive
// them; either may be missing (a routine called without the page).
class ExportProgress {
public:
    ExportProgress() = default;
    ExportProgress(QProgressBar* bar, QPushButton* cancel);

    // Shows the bar from 0 to `maximum`.
    void start(int maximum);
    void step();
    // Shows and enables the Cancel Export button.
    void showCancel();
    // Hides both, as the commands do at their end.
    void hide();

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_cancel;
};

// How an export command sums up: `done` when the export returned true, else
// `cancelled` when the cancel flag is set, else `failed`; an information box
// titled `title`.
void reportExportOutcome(AppContext& ctx, bool exported, const QString& title, const QString& done,
                         const QString& cancelled, const QString& failed);

} // namespace vestra
