#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

namespace vestra {

// Writes all of `bytes`, going on after a short write so that the failure that
// stopped it is the device's error (with the system's text); false then. Use
// on an unbuffered file: a buffered one may report a short write as success.
inline bool writeWhole(QIODevice& device, const QByteArray& bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// How a file that could not be written is reported, by every writer: "Could
// not write <path>: <the system's text>".
QString writeFailureText(const QString& path, const QString& systemText);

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
    // What failed, with the file's name: writeFailureText().
    QString errorString() const;

private:
    bool flush();

    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};

// Writes `bytes` as the whole file at `path` through WholeFile: the
// failure's text (writeFailureText()), or the empty text once the file is
// whole under its name.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace vestra
