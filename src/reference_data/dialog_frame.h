#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vestra {

// Pieces the library dialogs are built from.

// A fixed border without minimise and maximise buttons.
void makeFixedDialog(QDialog* dialog);

// Centres the dialog on the screen each time it is shown.
void centreOnScreen(QDialog* dialog);

// A text box that takes at most maxLength characters.
QLineEdit* entryBox(QWidget* parent, const QString& objectName, int maxLength = 32767);

// Leaving the box turns its text to upper case.
void upperCaseOnLeave(QLineEdit* box);

// A note under the entries, wrapped.
QLabel* noteLabel(const QString& text, QWidget* parent);

// Lays the dialog out: one row per label and control (a label alone when the
// control is null), optional notes, then the buttons side by side; the
// dialog is centred on the screen.
void layOutEntries(QDialog* dialog, std::initializer_list<std::pair<QString, QWidget*>> rows,
                   std::initializer_list<QPushButton*> buttons, std::initializer_list<QWidget*> notes = {});

// Puts a bold heading above the entries of a dialog laid out by layOutEntries.
void addHeading(QDialog* dialog, const QString& text);

// Lays a launcher out: its buttons from top to bottom, in a fixed border,
// centred on the screen.
void layOutLauncher(QDialog* dialog, std::initializer_list<QPushButton*> buttons);

// A window that a launcher opens, both centred on the screen, is made at
// least as large as the launcher, which stays open beneath it: no edge of the
// launcher's buttons shows around the window.
void coverLauncher(QDialog* window, const QDialog* launcher);

} // namespace vestra
