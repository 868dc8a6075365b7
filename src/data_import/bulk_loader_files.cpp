/*
 * Writes the bulk loader's control file and the batch file that runs it, and finds the loader
 * program. Both files go through writeLines, which writes CRLF-ended UTF-8 lines as one whole
 * file. The batch file names the control file only by name, relative to the folder it changes
 * into, so the control file must sit in that program folder.
 */
#include "data_import/bulk_loader_files.h"

#include "foundation/whole_file.h"
#include "platform/dialogs.h"
#include "platform/event_yield.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vestra {

namespace {

// Writes the lines, each ended by CR LF, as a whole file that replaces the
// one of that name; the failure's text, which leaves the older file as it was
// and no part of the new one.
QString writeLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return writeWholeFile(path, bytes);
}

} // namespace

QString loaderProgram()
{
    // A set VESTRA_LOADER is returned as it is, with no executable check.
    const QString configured = qEnvironmentVariable("VESTRA_LOADER");
    if (!configured.isEmpty())
        return configured;
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {here + QLatin1Char('/') + kLoaderName, here + QStringLiteral("/../tools/") + kLoaderName}) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    const QString onPath = QStandardPaths::findExecutable(kLoaderName);
    // If nothing is found, the bare name is returned for the process start to look up.
    return onPath.isEmpty() ? kLoaderName : onPath;
}

bool CreateSQLLoaderFile(Dialogs& dialogs, const QString& programFolder, const QString& controlFileName,
                         const QString& dataFilePath, const QString& tableName, const QString& columnList,
                         int skipCount)
{
    QString path = dataFilePath;
    // The path is written between apostrophes in the control file, so a'b is written as a''b.
    path.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QStringList lines{
        QStringLiteral("options (SKIP=%1, SILENT=(HEADER, FEEDBACK))").arg(skipCount),
        QStringLiteral("load data"),
        QStringLiteral(" infile '%1'").arg(path),
        QStringLiteral(" into table ") + tableName,
        QStringLiteral(" fields terminated by ','"),
        QStringLiteral(" optionally enclosed by '\"'"),
        QStringLiteral(" trailing nullcols"),
        QStringLiteral(" ") + columnList,
    };
    const QString error = writeLines(programFolder + QLatin1Char('/') + controlFileName, lines);
    if (!error.isEmpty()) {
        dialogs.info(error, QStringLiteral("Error creating SQL Loader file!"));
        return false;
    }
    // Lets pending events run before returning.
    yieldEvents();
    return true;
}

bool CreateBatchLoadFile(Dialogs& dialogs, const QString& programFolder, const QString& controlFileName,
                         const QString& batchFilePath)
{
    const QStringList lines{QStringLiteral("cd \"%1\"").arg(programFolder),
                            kLoaderName + QStringLiteral(" control=") + controlFileName};
    const QString error = writeLines(batchFilePath, lines);
    if (!error.isEmpty()) {
        dialogs.info(error, QStringLiteral("Error creating batch file!"));
        return false;
    }
    yieldEvents();
    return true;
}

} // namespace vestra
