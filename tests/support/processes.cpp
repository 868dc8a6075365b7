/*
 * Reads /proc/<pid>/stat for a process's state letter and parent; running and childrenOf rest on
 * this. childrenOf scans every numeric /proc entry. pidInFile and writeScript are small file
 * helpers for tests that start scripts and track their processes.
 */
#include "support/processes.h"

#include <QDir>
#include <QFile>

namespace vestra::test {

namespace {

// A process's parent and state letter from /proc; state 0 when it is gone.
struct ProcessState {
    qint64 parent = 0;
    char state = 0;
};

ProcessState processState(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // "pid (name) state parent ...", the name possibly holding blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return {};
    return {fields.at(1).toLongLong(), fields.at(0).at(0)};
}

} // namespace

bool running(qint64 pid)
{
    const char state = processState(pid).state;
    // An unreadable stat file gives state 0. A zombie ('Z') or dead ('X') process counts as not
    // running, and a pid of zero or less never runs.
    return pid > 0 && state != 0 && state != 'Z' && state != 'X';
}

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        // Non-numeric entries such as "self" are skipped. A process that vanishes between listing
        // and reading gets parent 0 and drops out.
        if (number && processState(child).parent == pid)
            children << child;
    }
    return children;
}

qint64 pidInFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // An empty or non-numeric first line converts to 0, the same as an unreadable file.
    return f.readLine().trimmed().toLongLong();
}

bool writeScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    // Adds only the owner's execute bit to the permissions the file already has.
    return f.setPermissions(f.permissions() | QFile::ExeOwner);
}

} // namespace vestra::test
