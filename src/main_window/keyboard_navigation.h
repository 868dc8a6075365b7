#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace vestra {

class MainMenu;

// The main window's keyboard: it sees every key of the window before the
// control that has the focus.
// - Alt+letter, on key-up: the shown page's shortcut (a button's click, or
//   the focus on a list, opened). A letter the page's shortcuts name wins over
//   the menu bar and the captions' access keys; any other letter keeps them.
// - Ctrl+Tab and Ctrl+Shift+Tab show the next and the previous page.
// - Tab on a page's last control shows the next page (Shift+Tab there too);
//   Shift+Tab on a page's first control shows the previous page.
// Made and owned by the window.
class KeyboardNavigation : public QObject {
    Q_OBJECT
public:
    explicit KeyboardNavigation(MainMenu& menu);

    // The shift state of the most recent key-down in the window: the sum of
    // 1 (Shift), 2 (Ctrl) and 4 (Alt) for the keys held, the key pressed
    // included. A shortcut runs when the key-up follows a key-down of Alt alone.
    int AltKey = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyDown(QWidget* focus, const QKeyEvent& key);
    bool keyUp(const QKeyEvent& key);
    // Whether the shown page has a shortcut for this letter with Alt held.
    bool claims(const QKeyEvent& key) const;
    bool wrapTab(QWidget* focus, bool backward);
    void showPage(int index);

    MainMenu& m_menu;
};

} // namespace vestra
