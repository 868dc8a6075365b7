#include "support/main_window_fixture.h"

#include "app/main_window_factory.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace vestra::test {

bool MainWindowFixture::open(Engine engine)
{
    m_postgresMissing = engine == Engine::PostgreSQL && !postgresConfigured();
    if (m_postgresMissing || !openFixture(db, engine, *dir))
        return false;
    buildWindow();
    return true;
}

bool MainWindowFixture::open(const QString& name)
{
    if (!openNamed(db, name))
        return false;
    buildWindow();
    return true;
}

void MainWindowFixture::buildWindow()
{
    ctx.sharedConnection = &db;
    menu = createMainMenu(ctx);
}

QString MainWindowFixture::failure() const
{
    return m_postgresMissing ? QStringLiteral("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server")
                             : db.lastError().text;
}

QStringList comboEntries(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList listTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

namespace {

// Calls its handler on each modal dialog as it is shown, while the handler
// returns true; it goes once the handler returned false, or with its owner.
class ModalWatch : public QObject {
public:
    ModalWatch(QObject* owner, std::function<bool(QDialog*)> shown) : QObject(owner), m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
        if (dialog && dialog->isWindow() && dialog->isModal() && m_shown && !m_shown(dialog)) {
            qApp->removeEventFilter(this);
            m_shown = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    std::function<bool(QDialog*)> m_shown;
};

} // namespace

void onNextModal(QObject* owner, std::function<void(QDialog*)> step)
{
    new ModalWatch(owner, [step](QDialog* dialog) {
        // Run from the dialog's own event loop, which exec() enters once the
        // dialog is shown.
        QMetaObject::invokeMethod(
            dialog,
            [dialog, step] {
                const QPointer<QDialog> shown(dialog);
                step(dialog);
                // A step that returned early (a failed check) would leave the
                // test waiting in the dialog's exec() for good.
                if (shown && shown->isVisible())
                    shown->reject();
            },
            Qt::QueuedConnection);
        return false;
    });
}

void onEveryModal(QObject* owner, std::function<void(QDialog*)> shown)
{
    new ModalWatch(owner, [shown](QDialog* dialog) {
        shown(dialog);
        return true;
    });
}

} // namespace vestra::test
