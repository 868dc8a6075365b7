/*
 * Builds the About dialog and the credit lines for its list: the constructor lays out the icon, an
 * empty list, the disclaimer and OK, and AboutLines gives the texts the opener puts in the list.
 */
#include "foundation/about.h"

#include "foundation/splash.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QtGlobal>

namespace vestra {

// A tool window showing only its title bar, without the default title buttons.
About::About(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About") + QLatin1Char(' ') + QStringLiteral("VESTRA"));

    lstOthers = new QListWidget(this);
    lstOthers->setObjectName(QStringLiteral("lstOthers"));
    Label1 = new QLabel(
        QStringLiteral("This software is distributed free of charge. Its makers accept no liability for any "
                       "damages, direct or indirect, that may arise from its use."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The current style's information icon at 48 by 48.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    // OK is the default button, so Enter also accepts and closes the dialog.
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // Icon top left, list beside it, disclaimer across both columns, OK right-aligned below.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, Qt::AlignTop);
    grid->addWidget(lstOthers, 0, 1);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->addWidget(Command1, 2, 1, Qt::AlignRight);
    resize(420, 300);
}

QStringList AboutLines()
{
    // The Qt version is read at run time through qVersion.
    return {
        QStringLiteral("VESTRA-WB ") + programVersion(),
        QString(),
        QStringLiteral("Qt ") + QString::fromLatin1(qVersion()) + QStringLiteral(" (LGPL v3)"),
        QStringLiteral("SQLite (public domain)"),
        QStringLiteral("PostgreSQL client library (PostgreSQL Licence)"),
    };
}

} // namespace vestra
