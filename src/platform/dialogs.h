#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vestra {

// The program's title, shown by every message box that has no title of its own.
inline const QString kProgramTitle = QStringLiteral("VESTRA 4.4");

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Answer { Ok, Cancel, Yes, No };

// Every box, input box and file or folder dialog of the system goes through
// this service, so that tests can record and answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An empty title shows the program's title.
    virtual Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title = {}) = 0;
    // Returns the entered text; an empty text when the user cancels.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultValue = {}) = 0;
    // filter: description and pattern pairs joined by "|", e.g. "CSV File (*.csv)|*.csv".
    // Returns the chosen file's full path, or an empty text.
    virtual QString openFile(const QString& filter, const QString& title, const QString& defaultExtension) = 0;
    virtual QString saveFile(const QString& filter, const QString& title, const QString& defaultExtension,
                             const QString& suggestedName = {}) = 0;
    // Returns the chosen folder, or an empty text.
    virtual QString chooseFolder(const QString& title) = 0;

    // Shorthands for the common boxes.
    void info(const QString& text, const QString& title = {}) { message(text, Buttons::Ok, Icon::Information, title); }
    void warn(const QString& text, const QString& title = {}) { message(text, Buttons::Ok, Icon::Exclamation, title); }
    void plain(const QString& text, const QString& title = {}) { message(text, Buttons::Ok, Icon::None, title); }
    bool askYesNo(const QString& text, const QString& title = {}, Icon icon = Icon::Question)
    {
        return message(text, Buttons::YesNo, icon, title) == Answer::Yes;
    }
};

// Turns "desc|pattern|desc|pattern" into Qt's "desc (pattern);;desc (pattern)".
QString qtFileFilter(const QString& filter);

// Shows real Qt dialogs, owned by the given parent window (may be null).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title = {}) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultValue = {}) override;
    QString openFile(const QString& filter, const QString& title, const QString& defaultExtension) override;
    QString saveFile(const QString& filter, const QString& title, const QString& defaultExtension,
                     const QString& suggestedName = {}) override;
    QString chooseFolder(const QString& title) override;

private:
    QWidget* m_parent;
};

} // namespace vestra
