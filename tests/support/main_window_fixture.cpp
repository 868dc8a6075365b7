#include "support/main_window_fixture.h"

#include "app/main_window_factory.h"

#include <QApplication>
#include <QTimer>

namespace vestra::test {

bool MainWindowFixture::open(Engine engine)
{
    if (!openFixture(db, engine, *dir))
        return false;
    ctx.sharedConnection = &db;
    menu = createMainMenu(ctx);
    return true;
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
        step(dialog);
    });
    timer->start();
}

} // namespace vestra::test
