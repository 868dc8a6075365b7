#include "platform/session_loss.h"

#include <cstring>
#include <libpq-events.h>
#include <libpq-fe.h>

namespace vestra {

namespace {

// SQLSTATEs of a connection that broke (connection_failure) and of a statement
// on one that is gone (connection_does_not_exist).
const QString kPostgresConnectionBroke = QStringLiteral("08006");
const QString kPostgresNoConnection = QStringLiteral("08003");

// Codes with which the server ends sessions: an administrator's or a
// shutdown's (admin_shutdown, crash_shutdown, cannot_connect_now). As a fatal
// message they end the session they reach; as a warning they announce the
// end (a crash of another server process, an immediate shutdown) just before
// the server closes the connection. A function may raise them on a live
// session too, as an error or a warning.
bool endsSessions(const char* code)
{
    return code
        && (std::strcmp(code, "57P01") == 0 || std::strcmp(code, "57P02") == 0 || std::strcmp(code, "57P03") == 0);
}

QString field(const PGresult* message, int code)
{
    const char* value = PQresultErrorField(message, code);
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

struct SessionLossHooks {
    // Notices: what the server says while no statement runs (its reason when
    // it ends the session then) and its warnings. Every notice but the
    // server's fatal one goes on where it went before.
    static void notice(void* self, const PGresult* notice)
    {
        auto* loss = static_cast<SessionLoss*>(self);
        loss->heard(notice, true);
        const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
        const bool fatal = severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
        if (!fatal && loss->m_otherNoticeReceiver)
            loss->m_otherNoticeReceiver(nullptr, notice);
    }

    // Results of every statement on the connection, the driver's own among
    // them: a failure may be the server's reason for ending the session, and
    // a statement that completes shows that an earlier warning ended nothing.
    static int event(PGEventId id, void* info, void* self)
    {
        if (id != PGEVT_RESULTCREATE)
            return 1;
        auto* loss = static_cast<SessionLoss*>(self);
        const PGresult* result = static_cast<PGEventResultCreate*>(info)->result;
        switch (PQresultStatus(result)) {
        case PGRES_FATAL_ERROR:
            loss->heard(result, false);
            break;
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
            if (loss->m_reasonIsWarning)
                loss->m_reason = {};
            loss->m_reasonIsWarning = false;
            break;
        default:
            break;
        }
        return 1;
    }
};

SessionLoss::SessionLoss(PGconn* connection) : m_connection(connection)
{
    m_otherNoticeReceiver = PQsetNoticeReceiver(m_connection, &SessionLossHooks::notice, this);
    PQregisterEventProc(m_connection, &SessionLossHooks::event, "session loss", this);
}

// The connection is closed by now; the event procedure stays registered on
// it until it is freed, and gets no more results.
SessionLoss::~SessionLoss() = default;

void SessionLoss::heard(const PGresult* message, bool isNotice)
{
    const char* severity = PQresultErrorField(message, PG_DIAG_SEVERITY_NONLOCALIZED);
    const char* code = PQresultErrorField(message, PG_DIAG_SQLSTATE);
    const bool fatal = severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
    const DbError said{field(message, PG_DIAG_SQLSTATE), field(message, PG_DIAG_MESSAGE_PRIMARY).simplified()};
    if (fatal) {
        if (!m_ended || m_reasonIsWarning)
            m_reason = said;
        m_reasonIsWarning = false;
        m_ended = true;
    } else if (isNotice && endsSessions(code) && !m_ended) {
        m_reason = said;
        m_reasonIsWarning = true;
    }
}

bool SessionLoss::isLost() const
{
    return m_ended || PQstatus(m_connection) != CONNECTION_OK;
}

std::optional<DbError> SessionLoss::check(const QString& said, bool forTheUser)
{
    if (!m_cause.isEmpty())
        return DbError{kPostgresNoConnection, kConnectionLostText};
    // Not while a result is being read: its rows are the driver's to take.
    // Read, then parse: what came while no statement ran goes to the notices.
    if (PQstatus(m_connection) == CONNECTION_OK && PQtransactionStatus(m_connection) != PQTRANS_ACTIVE) {
        PQconsumeInput(m_connection);
        PQisBusy(m_connection);
    }
    if (!isLost())
        return std::nullopt;
    DbError cause;
    if (m_reason.isError())
        cause = m_reason;
    else if (const QString text = postgresMessageText(said).simplified(); !text.isEmpty())
        cause = {kPostgresConnectionBroke, text};
    else if (const QString text = postgresMessageText(QString::fromUtf8(PQerrorMessage(m_connection))).simplified();
             !text.isEmpty() && !text.startsWith(QLatin1String("no connection to the server")))
        cause = {kPostgresConnectionBroke, text};
    else
        cause = {kPostgresNoConnection, kConnectionLostText};
    if (cause.number.isEmpty())
        cause.number = kPostgresConnectionBroke;
    if (forTheUser)
        m_cause = cause.text;
    return cause;
}

} // namespace vestra
