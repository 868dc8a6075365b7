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
        ctx.dialogs.message(m_db.lastError().number + m_db.lastError().text + QStringLiteral("!"), Buttons::Ok,
                            Icon::None);
        m_db.close();
        ctx.connectFailed = true;
    }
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
