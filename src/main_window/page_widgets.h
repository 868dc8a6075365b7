#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include <functional>
#include <span>

class QTreeWidget;

namespace vestra {

// The fixed-pitch font of the list lines that carry padded columns: the first
// installed fixed-pitch family of a preference order, "Courier New" first.
QFont fixedPitchFont();

// How far right of an item view's left edge the text of its items starts.
int itemTextOffset(const QAbstractItemView* view);

// The heading over a list of fixed-width lines: the titles of `heading` (the
// parts two blanks or more apart) set at the character columns of the lines
// they name (the first title at columns[0]), in the list's font and starting
// where the lines' text starts.
QLabel* makeColumnHeading(const QString& heading, const QList<int>& columns, const QListWidget* list,
                          QWidget* parent);

// A borderless, read-only box in the window's colour: looks like a label but
// can take the focus (each page's heading).
QLineEdit* makeHeadingBox(const QString& text, QWidget* parent);

// A combo box with editable text and a drop-down list (editable = true), or a
// drop-down list only.
QComboBox* makeCombo(bool editable, QWidget* parent, const QString& objectName);

// A list box in the fixed-pitch font with extended multi-selection.
QListWidget* makeFixedPitchList(QWidget* parent, const QString& objectName, bool multiSelect = true);

// Refills the lists of combo boxes with `reload`, keeping the text typed into
// each (a batch half entered on the Batch Manager page stays as it was).
void reloadKeepingText(std::span<QComboBox* const> boxes, const std::function<void()>& reload);

// A batch tree without a header that shows its node texts whole, with a
// horizontal scroll bar when they are wider than the tree.
QTreeWidget* makeBatchTree(QWidget* parent, const QString& objectName);

// Keeps a widget's room in its layout while it is hidden, so that showing it
// moves nothing else.
void keepRoomWhenHidden(QWidget* widget);

QLineEdit* makeTextBox(QWidget* parent, const QString& objectName, const QString& text = {});
QPushButton* makeButton(const QString& caption, QWidget* parent, const QString& objectName);

} // namespace vestra
