#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;

// The database connection dialog: the database name (a SQLite file path or a
// PostgreSQL URL) in the instance box, the account and the password.
class OracleConnect : public QDialog {
    Q_OBJECT
public:
    explicit OracleConnect(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* txtUserID;
    QLineEdit* txtPassword;
    QLineEdit* txtServer;
    QPushButton* cbOK;    // "&Connect"
    QPushButton* cbClose; // "Cl&ose"

private:
    AppContext& m_ctx;
};

// Replaces the shared connection by one to the named database with the given
// account and password, keeping them in the settings in memory. On success the
// settings are saved and "Database Connection Completed!" is shown; on failure
// the driver's box and "Connection to Oracle Server failed." are shown. While
// a job holds the shared connection nothing changes: a box names the job.
bool ConnectOracle(AppContext& ctx, const QString& server, const QString& user, const QString& password);

// Opens the dialog modally; after a successful connection the main window is
// reloaded (ctx.reloadMainWindow).
void ShowOracleConnect(AppContext& ctx, QWidget* parent);

} // namespace vestra
