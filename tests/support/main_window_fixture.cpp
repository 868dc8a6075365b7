#include "support/main_window_fixture.h"

#include "app/main_window_factory.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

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

void onNextModal(QObject* owner, std::function<void(QDialog*)> step)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        const QPointer<QDialog> shown(dialog);
        step(dialog);
        // A step that returned early (a failed check) would leave the test
        // waiting in the dialog's exec() for good.
        if (shown && shown->isVisible())
            shown->reject();
    });
    timer->start();
}

} // namespace vestra::test
