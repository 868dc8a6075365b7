#pragma once

// What the tests see of other processes, read from /proc (Linux).

#include <QList>
#include <QString>

namespace vestra::test {

// Whether the process still runs (a zombie no longer does).
bool running(qint64 pid);
// The processes whose parent is pid.
QList<qint64> childrenOf(qint64 pid);
// The process number a program wrote to a file (its first line); 0 while the
// file holds none.
qint64 pidInFile(const QString& path);
// Writes an executable shell script; false when it could not be written.
bool writeScript(const QString& path, const QByteArray& text);

} // namespace vestra::test
