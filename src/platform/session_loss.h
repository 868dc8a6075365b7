#pragma once

#include "platform/database.h"

#include <QString>
#include <optional>

struct pg_conn;
struct pg_result;

namespace vestra {

// How a PostgreSQL session came to an end, when the server or the network
// ended it. What the server says when it ends a session reaches the client in
// one of three ways: as the failure of the statement it was running (the
// program's, or one the driver sends itself: the clean-up of a prepared
// statement, a rollback), as a notice while no statement runs, or as a
// warning just before it closes the connection (a crash of another server
// process, an immediate shutdown). Each is read from the message's fields
// (severity and code), never from its words, which follow the server's
// language. The first statement that meets the end fails with that reason;
// the later ones with kConnectionLostText.
class SessionLoss {
public:
    // Listens on the driver's connection, which must stay open as long as
    // this object lives (it is closed before this object goes).
    explicit SessionLoss(::pg_conn* connection);
    ~SessionLoss();
    SessionLoss(const SessionLoss&) = delete;
    SessionLoss& operator=(const SessionLoss&) = delete;

    // Reads what the server has sent meanwhile and tells whether the session
    // ended: the failure a statement meeting the end reports (its cause the
    // first time, kConnectionLostText after that), or nothing while the
    // session lives. `said`: the text with which the statement that just
    // failed was told of the end, if any (the driver's account of a break).
    // `forTheUser` false: for a statement of the driver's own, which tells no
    // one; the cause stays for the program's next statement.
    std::optional<DbError> check(const QString& said = {}, bool forTheUser = true);

    // Whether the session is known to have ended; reads nothing.
    bool isLost() const;
    // The text the first statement that met the end failed with; empty while
    // none did.
    const QString& cause() const { return m_cause; }

private:
    friend struct SessionLossHooks;
    void heard(const ::pg_result* message, bool isNotice);

    ::pg_conn* m_connection;
    void (*m_otherNoticeReceiver)(void*, const ::pg_result*) = nullptr;
    bool m_ended = false; // the server said that it ends the session
    // The server's reason: of a fatal message, or of a warning that the
    // session ends (kept until a statement completes after it).
    DbError m_reason;
    bool m_reasonIsWarning = false;
    QString m_cause;
};

} // namespace vestra
