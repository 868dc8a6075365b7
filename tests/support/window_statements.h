#pragma once

#include "platform/database.h"
#include "platform/event_yield.h"

namespace vestra::test {

// What a window may do while long work lets its events run: at every yield, a
// statement that writes (a new location) and one that reads (every location,
// to the end) on the work's own connection. On PostgreSQL either one makes the
// driver drop the rest of any result the work has left open.
class WindowStatements {
public:
    explicit WindowStatements(Database& db)
        : m_previous(setYieldHook([this, &db] {
              ++yields;
              db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, 'window')"),
                      {QStringLiteral("W%1").arg(yields)});
              Query q(db);
              if (q.exec(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS")))
                  while (q.next()) {
                  }
          }))
    {
    }
    ~WindowStatements() { setYieldHook(std::move(m_previous)); }
    WindowStatements(const WindowStatements&) = delete;
    WindowStatements& operator=(const WindowStatements&) = delete;

    int yields = 0;

private:
    YieldHook m_previous;
};

} // namespace vestra::test
