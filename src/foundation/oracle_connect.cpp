/*
 * The database connection dialog and the routine it runs. The dialog opens filled from the
 * settings in memory. "&Connect" hands its three boxes to ConnectOracle and closes the dialog only
 * on success, so a failed try leaves the entries for another attempt. ConnectOracle refuses while
 * a job runs or when the server is blank. Otherwise it stores the entries and the built connect
 * string in the settings, then replaces the shared connection. Only a successful connection saves
 * the settings to the store. ShowOracleConnect runs the dialog and reloads the main window after a
 * success.
 */
#include "foundation/oracle_connect.h"

#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "platform/mouse_pointer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vestra {

namespace {

const QString kDatabaseConnectTitle = QStringLiteral("Database Connect");

} // namespace

// Customising the window with only a title hint leaves the title bar without close, minimise or
// maximise buttons, so "Cl&ose" or Escape close the dialog.
OracleConnect::OracleConnect(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    // The hourglass stays up while the dialog is built; it is reset at the end of the constructor.
    SetMousePointer(MousePointer::Hourglass);
    setObjectName(QStringLiteral("OracleConnect"));
    setWindowTitle(QStringLiteral("Database Selection"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtServer = new QLineEdit(this);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    txtServer->setMinimumWidth(320);
    const QString tip = QStringLiteral("Save Setting as the Default for the next Startup");
    cbOK = new QPushButton(QStringLiteral("&Connect"), this);
    cbOK->setObjectName(QStringLiteral("cbOK"));
    cbOK->setToolTip(tip);
    cbOK->setDefault(true);
    cbClose = new QPushButton(QStringLiteral("Cl&ose"), this);
    cbClose->setObjectName(QStringLiteral("cbClose"));
    cbClose->setToolTip(tip);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User Account"), txtUserID);
    form->addRow(QStringLiteral("Password"), txtPassword);
    form->addRow(QStringLiteral("Oracle Instance Name"), txtServer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cbOK);
    buttons->addWidget(cbClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The layout fixes the dialog at its size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbOK, &QPushButton::clicked, this, [this] {
        if (ConnectOracle(m_ctx, txtServer->text(), txtUserID->text(), txtPassword->text()))
            accept();
    });
    connect(cbClose, &QPushButton::clicked, this, &QDialog::reject);

    // The size is settled before centring so that CenterForm places the final size.
    adjustSize();
    CenterForm(*this);
    txtUserID->setText(ctx.settings.Username);
    txtPassword->setText(ctx.settings.Password);
    txtServer->setText(ctx.settings.Server);
    ResetMousePointer();
}

bool ConnectOracle(AppContext& ctx, const QString& server, const QString& user, const QString& password)
{
    // The job check comes first, so nothing in the settings changes while a job holds the
    // connection.
    if (const QString job = ctx.runningJob(); !job.isEmpty()) {
        ctx.dialogs.info(job + QStringLiteral(" is running.  Wait until it has finished before connecting to a database."),
                         kDatabaseConnectTitle);
        return false;
    }
    if (server.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Server name required."), kDatabaseConnectTitle);
        return false;
    }
    Settings& s = ctx.settings;
    // These entries stay in the settings in memory even when the connection then fails; they are
    // only saved after a success.
    s.Server = server;
    s.OracleConnectString = connectStringFor(server);
    s.Username = user;
    s.Password = password;

    bool connected = false;
    if (s.OracleConnectString.isEmpty()) {
        // A name that would carry further attributes into the connection
        // string is refused like a connection that does not open.
        if (ctx.sharedConnection)
            ctx.sharedConnection->close();
        // The flag is set just as a failed open in connectShared would set it.
        ctx.connectFailed = true;
        ctx.dialogs.message(QStringLiteral("The database name may not contain the characters ; { or }, control characters or a password."),
                            Buttons::Ok, Icon::Exclamation, kDatabaseConnectTitle);
    } else {
        // connectShared closes the old connection first. On failure the shared connection points
        // at the new, closed one.
        connected = connectShared(ctx);
    }

    // Both failure paths end here, so a refused name shows its own box and then this one.
    if (!connected) {
        ctx.dialogs.message(QStringLiteral("Connection to Oracle Server failed.\n\n"), Buttons::Ok, Icon::Exclamation);
        return false;
    }
    SaveSettings(ctx.settings, ctx.settingsStore);
    ctx.dialogs.info(QStringLiteral("Database Connection Completed!"), kDatabaseConnectTitle);
    return true;
}

void ShowOracleConnect(AppContext& ctx, QWidget* parent)
{
    OracleConnect dialog(ctx, parent);
    // reloadMainWindow is an optional callback and runs only when it is set.
    if (dialog.exec() == QDialog::Accepted && ctx.reloadMainWindow)
        ctx.reloadMainWindow();
}

} // namespace vestra
