#include "foundation/db_oracle.h"

#include "foundation/app_context.h"
#include "platform/schema.h"

namespace vestra {

dbOracle::dbOracle(AppContext& ctx)
{
    const Settings& s = ctx.settings;
    // A database the program has not used before gets its tables here, before
    // anything reads them.
    m_connected = m_db.open(s.OracleConnectString, s.Username, s.Password) && ensureSchema(m_db);
    if (m_connected) {
        ctx.connectFailed = false;
    } else {
        ctx.dialogs.message(connectFailureText(m_db.lastError()), Buttons::Ok,
                            Icon::None);
        m_db.close();
        ctx.connectFailed = true;
    }
}

QString connectFailureText(const DbError& error)
{
    // -1 is the program's own number for a failure the driver did not report.
    const QString text = error.text.trimmed();
    if (error.number.isEmpty() || error.number == QLatin1String("-1"))
        return text + QLatin1Char('!');
    return QStringLiteral("Error %1: %2!").arg(error.number, text);
}

bool connectShared(AppContext& ctx)
{
    if (ctx.currentDbOracle)
        ctx.currentDbOracle->dbInstance().close();
    ctx.sharedConnection = nullptr;
    ctx.currentDbOracle.reset();
    ctx.currentDbOracle = std::make_unique<dbOracle>(ctx);
    ctx.sharedConnection = &ctx.currentDbOracle->dbInstance();
    return ctx.currentDbOracle->Connected();
}

bool requireConnection(AppContext& ctx, const QString& title)
{
    if (ctx.hasConnection())
        return true;
    ctx.dialogs.info(kConnectionClosedText, title);
    return false;
}

} // namespace vestra
