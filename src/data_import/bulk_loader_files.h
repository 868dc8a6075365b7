#pragma once

#include <QString>

namespace vestra {

class Dialogs;

// The bulk loader's control and batch files in the program folder. The loader
// is the program's own (tools/vestra_loader); the program starts it itself,
// with no shell and no account or password on its command line. Both files
// are written whole (WholeFile): after a failure the older file of that name
// stays as it was.

// The loader's program name, and the path the program starts: $VESTRA_LOADER
// when set, else the one beside the program (or in the build tree's tools/),
// else the name alone, looked up on the command path.
inline const QString kLoaderName = QStringLiteral("vestra_loader");
QString loaderProgram();

// Writes <program folder>/<controlFileName>: eight CRLF-ended lines naming the
// data file (an apostrophe in its path written doubled), the table, the comma
// and quote rules and the column list. False after the box titled "Error
// creating SQL Loader file!".
bool CreateSQLLoaderFile(Dialogs& dialogs, const QString& programFolder, const QString& controlFileName,
                         const QString& dataFilePath, const QString& tableName, const QString& columnList,
                         int skipCount);

// Writes the batch file: the change into the program folder and the loader's
// command with the control file. It holds no account and no password (the
// loader finds the database itself). False after the box titled "Error
// creating batch file!".
bool CreateBatchLoadFile(Dialogs& dialogs, const QString& programFolder, const QString& controlFileName,
                         const QString& batchFilePath);

} // namespace vestra
