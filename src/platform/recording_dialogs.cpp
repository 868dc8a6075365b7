/*
 * Records each dialog call as an Entry, in order, and answers from two first-in, first-out queues:
 * message boxes from the scripted answers, text and file dialogs from the scripted replies.
 */
#include "platform/recording_dialogs.h"

namespace vestra {

static QString shownTitle(const QString& title)
{
    // Used only for message and input boxes; file and folder dialogs record their title as given,
    // even when it is empty.
    return title.isEmpty() ? kProgramTitle : title;
}

Answer RecordingDialogs::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    m_entries.append({Kind::Message, shownTitle(title), text, buttons, icon, {}});
    // The watcher runs after the entry is appended, so entries() already holds it.
    if (m_watcher)
        m_watcher(m_entries.last());
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    // An unscripted Yes/No box answers Yes; every other box answers Ok.
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    default: return Answer::Ok;
    }
}

QString RecordingDialogs::nextReply()
{
    // With no scripted reply the empty text is returned, which the callers treat as a cancelled
    // dialog.
    return m_replies.isEmpty() ? QString() : m_replies.dequeue();
}

QString RecordingDialogs::input(const QString& prompt, const QString& title, const QString&)
{
    m_entries.append({Kind::Input, shownTitle(title), prompt, Buttons::OkCancel, Icon::None, {}});
    return nextReply();
}

QString RecordingDialogs::openFile(const QString& filter, const QString& title, const QString&)
{
    m_entries.append({Kind::OpenFile, title, {}, Buttons::OkCancel, Icon::None, filter});
    return nextReply();
}

QString RecordingDialogs::saveFile(const QString& filter, const QString& title, const QString&, const QString&)
{
    m_entries.append({Kind::SaveFile, title, {}, Buttons::OkCancel, Icon::None, filter});
    return nextReply();
}

QString RecordingDialogs::chooseFolder(const QString& title)
{
    m_entries.append({Kind::Folder, title, {}, Buttons::OkCancel, Icon::None, {}});
    return nextReply();
}

QStringList RecordingDialogs::messages() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        if (e.kind == Kind::Message)
            out << e.text;
    return out;
}

} // namespace vestra
