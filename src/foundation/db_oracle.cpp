#include "foundation/db_oracle.h"

#include "foundation/app_context.h"

namespace vestra {

dbOracle::dbOracle(AppContext& ctx)
{
    const Settings& s = ctx.settings;
    m_connected = m_db.open(s.OracleConnectString, s.Username, s.Password);
    if (m_connected) {
        ctx.connectFailed = false;
    } else {
        ctx.dialogs.message(m_db.lastError().number + m_db.lastError().text + QStringLiteral("!"), Buttons::Ok,
                            Icon::None);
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

} // namespace vestra
