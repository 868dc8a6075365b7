/*
 * Writes and reads the log files a call at a time, each call opening its own QFile, which closes
 * when it goes out of scope. WriteLogFile picks its action by mode. Appends go through appendLine,
 * which encodes LogFileEntry's text, and every failure goes through failed, which shows the box
 * and yields the empty text.
 */
#include "batch_execution/log_file.h"

#include "foundation/utilities.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vestra {

namespace {

const QString kWriteLogFileTitle = QStringLiteral("Write Log File");

QString failed(Dialogs& dialogs, const QString& error)
{
    dialogs.info(error, kWriteLogFileTitle);
    return {};
}

bool appendLine(QFile& file, const QString& text)
{
    const QByteArray line = LogFileEntry(text).toLocal8Bit();
    // A short write or a failed flush counts as failure, so the caller reports the file's
    // errorString.
    return file.write(line) == line.size() && file.flush();
}

} // namespace

QString WriteLogFile(Dialogs& dialogs, const QString& text, qint16 mode, const QString& path)
{
    QFile file(path);
    switch (mode) {
    case 1:
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failed(dialogs, file.errorString());
        return path;
    case 2: {
        if (!file.open(QIODevice::ReadOnly))
            return failed(dialogs, file.errorString());
        QByteArray line = file.readLine();
        // Strips a CR LF ending, so that "abc\r\n" returns "abc".
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromLocal8Bit(line);
    }
    case 3:
    case 4:
        // Mode 3 relies on Append creating a missing file, while mode 4 refuses a missing one
        // first.
        if (mode == 4 && !QFileInfo(path).isFile())
            return failed(dialogs, QStringLiteral("File not found"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return failed(dialogs, file.errorString());
        if (!appendLine(file, text))
            return failed(dialogs, file.errorString());
        return path;
    default: return {};
    }
}

QString LogFileEntry(const QString& text)
{
    QString entry = text;
    // Collapsing CR LF first keeps existing CR LF from doubling: "a\r\nb" becomes "a\nb", then
    // "a\r\nb\r\n".
    entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    entry.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return entry + QStringLiteral("\r\n");
}

QString BatchLogPath(const QString& programFolder, const QString& batchId)
{
    return QDir(programFolder).filePath(QStringLiteral("Batch-") + FileNameSafe(batchId) + QStringLiteral(".txt"));
}

} // namespace vestra
