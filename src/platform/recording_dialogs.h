#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>

namespace vestra {

// Test stand-in for the dialogs: records every box in order and answers from a
// script. Unscripted boxes take their first button; unscripted text and file
// dialogs are cancelled.
class RecordingDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder };
    struct Entry {
        Kind kind;
        QString title; // as shown: the program's title when none was given
        QString text;  // the message or prompt
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString filter;
    };

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title = {}) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultValue = {}) override;
    QString openFile(const QString& filter, const QString& title, const QString& defaultExtension) override;
    QString saveFile(const QString& filter, const QString& title, const QString& defaultExtension,
                     const QString& suggestedName = {}) override;
    QString chooseFolder(const QString& title) override;

    // Script: the next message boxes get these answers, the next text and file
    // dialogs these texts.
    void answer(Answer a) { m_answers.enqueue(a); }
    void reply(const QString& text) { m_replies.enqueue(text); }

    // Runs `watcher` on each message box as it is shown, so that a test can
    // note what else the user saw at that moment.
    void watchMessages(std::function<void(const Entry&)> watcher) { m_watcher = std::move(watcher); }

    const QList<Entry>& entries() const { return m_entries; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    void clear() { m_entries.clear(); m_answers.clear(); m_replies.clear(); }

private:
    QString nextReply();

    QList<Entry> m_entries;
    QQueue<Answer> m_answers;
    QQueue<QString> m_replies;
    std::function<void(const Entry&)> m_watcher;
};

} // namespace vestra
