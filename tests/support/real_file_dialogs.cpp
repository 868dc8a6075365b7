/*
 * Answers a real file dialog from a 10 ms timer that polls the active modal widget, because the
 * dialog's own event loop blocks the test. The timer slot and the queued accept share a
 * DriverState, which moves through three stages: wait for a file dialog, type the path and queue
 * accept, then answer each box that accept raises until accept returns. The timer stops itself
 * once the dialog is gone or hidden, or after it cancels a dialog that is still modal after accept
 * returned.
 */
#include "support/real_file_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace vestra::test {

namespace {

// Held in a shared_ptr so that the queued accept lambda can still set acceptReturned after the
// timer is deleted.
struct DriverState {
    QPointer<QFileDialog> dialog;
    bool started = false;
    QList<QPointer<QMessageBox>> answered;
    bool acceptReturned = false;
};

} // namespace

void answerNextFileDialog(QObject* owner, const QString& path, bool replace, FileDialogAnswer& answer)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    auto state = std::make_shared<DriverState>();
    // `answer` is captured by reference, so it must outlive the timer.
    QObject::connect(timer, &QTimer::timeout, [timer, state, path, replace, &answer] {
        const auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (state->started && (!state->dialog || (state->acceptReturned && !state->dialog->isVisible())))
            return finish(); // the dialog took the name
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && state->dialog) {
            // A box stays modal over several ticks until its queued click runs; recording it keeps
            // it from being answered twice.
            if (state->answered.contains(box))
                return;
            state->answered << box;
            answer.boxes << box->text();
            QAbstractButton* button = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->button(QMessageBox::Ok);
            // Later: the box's own loop must not run inside this slot.
            QTimer::singleShot(0, button, &QAbstractButton::click);
            return;
        }
        auto* shown = qobject_cast<QFileDialog*>(modal);
        if (!state->started) {
            if (!shown)
                return;
            state->started = true;
            state->dialog = shown;
            answer.seen = true;
            answer.openedIn = shown->directory().absolutePath();
            shown->selectFile(path);
            // selectFile leaves a name box that has the focus as it is: type.
            if (auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            QTimer::singleShot(0, shown, [shown, state] {
                static_cast<QDialog*>(shown)->accept(); // returns once any box it raised is answered
                state->acceptReturned = true;
            });
            return;
        }
        // Accept returned but the same dialog is still modal, so it did not take the name.
        if (!state->acceptReturned || shown != state->dialog)
            return;
        answer.refused = true;
        shown->reject();
        finish();
    });
    timer->start();
}

} // namespace vestra::test
