#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace vestra {

// A file written whole or not at all. It is written under a temporary name in
// its folder and takes its own name, replacing a file of that name, only when
// commit() has seen every byte go out and the file close; a file not committed
// leaves nothing behind. A write that the system takes only in part is a
// failure, reported with the system's text (for example "No space left on
// device").
class WholeFile {
public:
    bool open(const QString& path);
    bool write(const QByteArray& bytes);
    bool commit();
    // What failed, with the file's name: "Could not write <path>: <text>".
    QString errorString() const;

private:
    bool flush();

    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

} // namespace vestra
