#include "platform/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace vestra {

QString qtFileFilter(const QString& filter)
{
    // Qt reads the patterns from the last parentheses of each entry, blank
    // separated; "*.*" means every file, which here is "*" (names need no dot).
    const auto patternsOf = [](const QString& text) {
        QStringList patterns = text.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        return patterns.join(QLatin1Char(' '));
    };
    static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\(([^()]*)\\)\\s*$"));

    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString patterns = patternsOf(parts[i + 1]);
        // A description that already shows its patterns is not given them twice.
        const auto m = trailingGroup.match(desc);
        if (m.hasMatch() && patternsOf(m.captured(1)) == patterns)
            desc.truncate(m.capturedStart());
        out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        out << parts.last().trimmed();
    return out.join(QStringLiteral(";;"));
}

Answer QtDialogs::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title.isEmpty() ? kProgramTitle : title);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultValue)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title.isEmpty() ? kProgramTitle : title, prompt,
                                               QLineEdit::Normal, defaultValue, &ok);
    return ok ? text : QString();
}

namespace {

// Where the file and folder dialogs open: the folder of the last choice, for
// the program's whole run; empty until a first choice.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString remembered(const QString& file)
{
    lastFolder() = QFileInfo(file).absolutePath();
    return file;
}

} // namespace

// A file to read must exist: the dialog refuses a name that does not. A file
// to write may be new, and the dialog asks before an existing one is replaced.
QString QtDialogs::openFile(const QString& filter, const QString& title, const QString& defaultExtension)
{
    QFileDialog dialog(m_parent, title, lastFolder(), qtFileFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return remembered(dialog.selectedFiles().first());
}

QString QtDialogs::saveFile(const QString& filter, const QString& title, const QString& defaultExtension,
                            const QString& suggestedName)
{
    // A suggested bare name lies in the folder last used.
    const QString start = lastFolder().isEmpty() || QDir::isAbsolutePath(suggestedName)
        ? suggestedName
        : QDir(lastFolder()).filePath(suggestedName);
    QFileDialog dialog(m_parent, title, start, qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return remembered(dialog.selectedFiles().first());
}

QString QtDialogs::chooseFolder(const QString& title)
{
    const QString folder = QFileDialog::getExistingDirectory(m_parent, title, lastFolder());
    if (!folder.isEmpty())
        lastFolder() = folder;
    return folder;
}

} // namespace vestra
