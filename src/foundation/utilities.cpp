#include "foundation/utilities.h"

#include "platform/dialogs.h"
#include "platform/event_yield.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vestra {

namespace {
const QChar kSep = QLatin1Char('/');
const QChar kNul = QChar(0);
} // namespace

void CenterForm(QWidget& form)
{
    if (form.isMinimized() || form.isMaximized())
        return;
    if (!form.isVisible()) {
        // A window not shown yet still has its first, made-up size: give it
        // now the size showing would give it, so that this size is centred.
        // The size stays the window's own choice, as if it had not been set.
        if (form.layout())
            form.layout()->activate();
        if (!form.testAttribute(Qt::WA_Resized)) {
            form.adjustSize();
            form.setAttribute(Qt::WA_Resized, false);
        }
    }
    // A window with an owner opens on its owner's screen, the one the user
    // looks at; until it is shown it is on none of its own.
    const QWidget* owner = form.parentWidget();
    const QScreen* screen = owner ? owner->window()->screen() : form.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = form.frameGeometry().size();
    // The area's own offset is added so that the window stays on its screen.
    if (area.width() >= size.width() && area.height() >= size.height())
        form.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    else
        form.move(area.topLeft());
}

void Pause(int seconds)
{
    if (seconds <= 0)
        return;
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!deadline.hasExpired()) {
        yieldEvents();
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, 20)));
    }
}

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(kSep) || folder.endsWith(QLatin1Char(':')))
        return folder + name;
    return folder + kSep + name;
}

QString FileNameSafe(const QString& text)
{
    QString safe = text;
    bool changed = false;
    for (QChar& c : safe)
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_')
            && c != QLatin1Char('.')) {
            c = QLatin1Char('_');
            changed = true;
        }
    // "1/2" and "1_2" would share one file. A changed id carries a mark of the
    // id itself, the same on every machine; "~" is never kept, so no id that
    // needed no change can end up with the name of one that did.
    if (changed)
        safe += QLatin1Char('~')
            + QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return safe;
}

bool FolderHasFiles(const QString& folder)
{
    // QDir of an empty text is the current folder, as a listing of "*.*" alone would be.
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    return !dir.entryList(QDir::Files).isEmpty();
}

bool MakeDirectory(Dialogs& dialogs, const QString& path)
{
    QString failure;
    if (MakeDirectory(path, failure))
        return true;
    if (!failure.isEmpty())
        dialogs.message(failure, Buttons::Ok, Icon::Exclamation, kMakeDirectoryTitle);
    return false;
}

bool MakeDirectory(const QString& path, QString& failure)
{
    QString prefix;
    QString rest = path;
    if (path.startsWith(QStringLiteral("//"))) {
        // A network path: the server and share are taken as present.
        const qsizetype afterServer = path.indexOf(kSep, 2);
        const qsizetype afterShare = afterServer < 0 ? -1 : path.indexOf(kSep, afterServer + 1);
        if (afterShare < 0)
            return QFileInfo::exists(path);
        prefix = path.left(afterShare + 1);
        rest = path.mid(afterShare + 1);
    } else if (path.trimmed().startsWith(kSep)) {
        // Splitting drops the leading separator; an absolute path keeps its root.
        prefix = kSep;
    }

    StrTok levels;
    levels.start(rest, kSep);
    for (QString level = levels.next(); !level.isEmpty(); level = levels.next()) {
        prefix += level;
        if (!prefix.endsWith(QLatin1Char('.')) && !prefix.endsWith(QLatin1Char(':'))) {
            const QByteArray native = QFile::encodeName(prefix);
            struct stat st;
            if (::lstat(native.constData(), &st) != 0 && ::mkdir(native.constData(), 0777) != 0) {
                failure = QStringLiteral("Could not create \"%1\": %2. Error creating directory.")
                              .arg(prefix, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        prefix += kSep;
    }
    return QFileInfo::exists(path);
}

QString OpenFileDialog(Dialogs& dialogs, const QString& filter, const QString& title,
                       const QString& defaultExtension)
{
    const QString chosen = dialogs.openFile(filter, title, defaultExtension);
    return FileNamePart(chosen).isEmpty() ? QString() : chosen;
}

QString SaveFileDialog(Dialogs& dialogs, const QString& filter, const QString& title,
                       const QString& defaultExtension)
{
    const QString chosen = dialogs.saveFile(filter, title, defaultExtension);
    return FileNamePart(chosen).isEmpty() ? QString() : chosen;
}

QString FolderFromFileDialog(Dialogs& dialogs, const QString& title)
{
    return dialogs.chooseFolder(title);
}

QString BrowseForFolder(Dialogs& dialogs, const QString& title)
{
    return dialogs.chooseFolder(title);
}

QString FileNamePart(const QString& path)
{
    const qsizetype last = path.lastIndexOf(kSep);
    return last < 0 ? path : path.mid(last + 1);
}

QString FolderPart(const QString& path)
{
    const qsizetype last = path.lastIndexOf(kSep);
    return last <= 0 ? QString() : path.left(last);
}

// ---- StrTok -------------------------------------------------------------------

QString StrTok::defaultDelimiters()
{
    return QStringLiteral(",   .'\"/\\()-");
}

QString StrTok::start(const QString& source, const QString& delimiters)
{
    m_delimiters = delimiters;
    if (source.isNull())
        return {};
    m_source = source.trimmed();
    if (m_source.isEmpty())
        return {};
    m_position = -1;
    prepare();
    return {};
}

QString StrTok::restart(const QString& delimiters)
{
    m_delimiters = delimiters;
    m_position = -1;
    prepare();
    return {};
}

void StrTok::prepare()
{
    // Each run of non-delimiters is followed by one NUL; no NUL twice in a row.
    QString out;
    out.reserve(m_source.size() + 1);
    const auto endRun = [&out] {
        if (!out.isEmpty() && out.back() != kNul)
            out += kNul;
    };
    for (const QChar c : std::as_const(m_source)) {
        if (m_delimiters.contains(c) || c == kNul)
            endRun();
        else
            out += c;
    }
    endRun();
    m_source = out;
}

QString StrTok::next()
{
    const qsizetype nul = m_source.indexOf(kNul, m_position + 1);
    if (nul < 0) {
        m_position = -1;
        return {};
    }
    const QString token = m_source.mid(m_position + 1, nul - m_position - 1);
    m_position = nul;
    return token;
}

// ---- processes and text --------------------------------------------------------

ProcessResult ShellAndWait(const QString& program, const QStringList& arguments, int timeoutSeconds)
{
    return runAndWait(program, arguments, timeoutSeconds);
}

ProcessResult ShellAndWait(const QString& commandLine, int timeoutSeconds)
{
    QStringList parts = splitCommandLine(commandLine);
    if (parts.isEmpty())
        return {ProcessOutcome::FailedToStart, -1};
    const QString program = parts.takeFirst();
    return runAndWait(program, parts, timeoutSeconds);
}

int CountOccurrences(const QString& text, const QString& searched, Qt::CaseSensitivity compare)
{
    if (text.isEmpty() || searched.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(searched, 0, compare); at >= 0;
         at = text.indexOf(searched, at + searched.size(), compare))
        ++count;
    return count;
}

} // namespace vestra
