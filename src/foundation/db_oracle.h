#pragma once

#include "platform/database.h"

namespace vestra {

struct AppContext;

// Opens the shared connection from the settings in memory when created, and
// makes sure the program's tables exist (ensureSchema). On failure of either
// it shows connectFailureText(), leaves the connection closed and sets the
// connect-failed flag.
class dbOracle {
public:
    explicit dbOracle(AppContext& ctx);

    Database& dbInstance() { return m_db; }
    bool Connected() const { return m_connected; }

private:
    Database m_db;
    bool m_connected = false;
};

// A failure to connect as the box shows it: "Error <number>: <description>!",
// or "<description>!" for a failure the driver gave no number for.
QString connectFailureText(const DbError& error);

// Replaces the context's current dbOracle by a new one (closing the old
// connection) and points the shared connection at it. Returns Connected.
bool connectShared(AppContext& ctx);

// Whether the shared connection is open; when it is not, shows the text a
// statement on a closed connection reports, in an information box titled
// `title`, as every database routine's error trap would.
bool requireConnection(AppContext& ctx, const QString& title);

} // namespace vestra
