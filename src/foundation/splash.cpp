/*
 * Builds a small tool window, kept on top, that shows the program version, the logon user and the
 * computer name taken from the context. It sizes itself to its labels, goes to CenterForm and
 * starts a single-shot timer that closes it after two seconds. WA_DeleteOnClose makes that close
 * also delete the window, so a pointer to it is not usable after the timeout.
 */
#include "foundation/splash.h"

#include "foundation/app_context.h"
#include "foundation/utilities.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace vestra {

// Joins the three build-time numbers with points; for example, major 4, minor 4 and patch 22 give
// "4.4.22".
QString programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VESTRA_VERSION_MAJOR).arg(VESTRA_VERSION_MINOR).arg(VESTRA_VERSION_PATCH);
}

Splash::Splash(const AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    // With this attribute, close() frees the window, and with it the labels and timer it parents.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0xFF));
    setPalette(p);

    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("VESTRA 4.4"));
    QFont big = Label6->font();
    big.setPointSize(12);
    Label6->setFont(big);
    lblVersion = label(QStringLiteral("lblVersion"), QStringLiteral("Version: ") + programVersion());
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("for Windows/NT/2000/XP"));
    lblUser = label(QStringLiteral("lblUser"), QStringLiteral("User: ") + ctx.logonUserName);
    lblCPU = label(QStringLiteral("lblCPU"), QStringLiteral("System: ") + ctx.computerName);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    for (QLabel* l : {Label6, lblVersion, Label5, lblUser, lblCPU})
        layout->addWidget(l);
    // Sizes the window to its five labels and the 40/24 margins before it is passed to CenterForm.
    adjustSize();
    CenterForm(*this);

    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("timer"));
    timer->setSingleShot(true);
    timer->setInterval(2000);
    // The timer is single-shot, so one timeout after 2000 ms calls close() exactly once.
    connect(timer, &QTimer::timeout, this, &QWidget::close);
    timer->start();
}

} // namespace vestra
