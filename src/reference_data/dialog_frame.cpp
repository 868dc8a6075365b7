/*
 * Builds the layouts the library dialogs share: entry forms, launchers and their fixed borders.
 * layOutEntries and layOutLauncher each put a vertical layout on the dialog and finish by
 * attaching a show-time centring filter. addHeading relies on that vertical layout, and
 * makeFixedDialog only fixes the size once a layout exists.
 */
#include "reference_data/dialog_frame.h"

#include "foundation/utilities.h"

#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vestra {

void makeFixedDialog(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // With no layout there is nothing to size from, so only the flags change; layOutLauncher calls
    // this after adding its buttons for that reason.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

namespace {

class CentreOnShow : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the Show event reach the dialog as usual, so the filter only adds
        // centring on each show.
        if (event->type() == QEvent::Show)
            CenterForm(*static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void centreOnScreen(QDialog* dialog)
{
    // The filter is parented to the dialog, so it is deleted with it.
    dialog->installEventFilter(new CentreOnShow(dialog));
}

QLineEdit* entryBox(QWidget* parent, const QString& objectName, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setMaxLength(maxLength);
    return box;
}

void upperCaseOnLeave(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] { box->setText(box->text().toUpper()); });
}

QLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

void layOutEntries(QDialog* dialog, std::initializer_list<std::pair<QString, QWidget*>> rows,
                   std::initializer_list<QPushButton*> buttons, std::initializer_list<QWidget*> notes)
{
    auto* outer = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    for (const auto& [label, control] : rows) {
        if (control)
            form->addRow(label, control);
        else
            form->addRow(new QLabel(label, dialog));
    }
    outer->addLayout(form);
    for (QWidget* note : notes)
        outer->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) {
        // With auto-default off, pressing Return in an entry box does not press one of these
        // buttons.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    outer->addLayout(row);
    centreOnScreen(dialog);
}

void addHeading(QDialog* dialog, const QString& text)
{
    auto* heading = new QLabel(text, dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // This assumes the vertical layout set by layOutEntries; index 0 puts the heading above the
    // form.
    static_cast<QBoxLayout*>(dialog->layout())->insertWidget(0, heading);
}

void layOutLauncher(QDialog* dialog, std::initializer_list<QPushButton*> buttons)
{
    auto* column = new QVBoxLayout(dialog);
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setMinimumWidth(260);
        column->addWidget(button);
    }
    makeFixedDialog(dialog);
    centreOnScreen(dialog);
}

void coverLauncher(QDialog* window, const QDialog* launcher)
{
    // The minimum only grows: a window with a minimum of 300x200 and a launcher of 280x240 give a
    // minimum of 300x240.
    window->setMinimumSize(window->minimumSize().expandedTo(launcher->size()));
}

} // namespace vestra
