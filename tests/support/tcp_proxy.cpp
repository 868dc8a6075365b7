/*
 * Relays each TCP connection made to a local port on to a fixed host and port, on a worker thread.
 * Each public call of TcpProxy runs the matching Relay method on that thread as a blocking queued
 * invocation, so the call returns only when the work is done, and only that thread touches the
 * sockets. Each accepted client gets a paired outgoing socket, and data and disconnects are piped
 * both ways. m_sockets holds these pairs in order, and cut and end walk that list.
 */
#include "support/tcp_proxy.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

namespace vestra::test {

class TcpProxy::Relay : public QObject {
public:
    Relay(const QString& host, quint16 port) : m_host(host), m_port(port) {}

    quint16 listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server->nextPendingConnection())
                forward(client);
        });
        return m_server->serverPort();
    }

    void cut()
    {
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
            if (socket)
                socket->abort();
        m_sockets.clear();
    }

    void end(const QByteArray& farewell, bool atNextRequest)
    {
        if (atNextRequest) {
            m_farewell = farewell;
            return;
        }
        // Walks the list two entries at a time, since forward appends each client together with
        // its server.
        for (int i = 0; i + 1 < m_sockets.size(); i += 2)
            endLink(m_sockets[i], m_sockets[i + 1], farewell);
        m_sockets.clear();
    }

private:
    static void endLink(QTcpSocket* client, QTcpSocket* server, const QByteArray& farewell)
    {
        if (server) {
            // Dropping the server's signals first keeps its abort from being piped to the client
            // as a disconnect before the farewell is written.
            server->disconnect();
            server->abort();
        }
        if (client) {
            client->disconnect();
            client->write(farewell);
            client->disconnectFromHost(); // after what was written has gone out
        }
    }

    void forward(QTcpSocket* client)
    {
        client->setParent(this);
        auto* server = new QTcpSocket(this);
        m_sockets << client << server;
        const auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
            connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
            connect(from, &QTcpSocket::disconnected, to, &QTcpSocket::disconnectFromHost);
        };
        // An armed end waits for the client's next request, which goes no further.
        connect(client, &QTcpSocket::readyRead, this, [this, client, server] {
            if (m_farewell.isEmpty())
                return;
            client->readAll();
            // std::exchange empties m_farewell, so only the first client to send after arming is
            // ended, and the others keep forwarding.
            endLink(client, server, std::exchange(m_farewell, {}));
        });
        pipe(client, server);
        pipe(server, client);
        server->connectToHost(m_host, m_port); // what the client sends meanwhile waits in the socket
        // Data buffered before the pipe was connected would otherwise wait for the next readyRead.
        if (client->bytesAvailable() > 0)
            server->write(client->readAll());
    }

    const QString m_host;
    const quint16 m_port;
    QTcpServer* m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets; // client, server, client, server, ...
    QByteArray m_farewell;
};

TcpProxy::TcpProxy(const QString& host, quint16 port) : m_relay(new Relay(host, port))
{
    m_relay->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until listen has run on the worker thread, so port() is set once the constructor
    // returns.
    QMetaObject::invokeMethod(m_relay, [this] { m_port = m_relay->listen(); }, Qt::BlockingQueuedConnection);
}

TcpProxy::~TcpProxy()
{
    // The Relay lives on the worker thread, so it is deleted there, together with its child server
    // and sockets, before the thread stops.
    QMetaObject::invokeMethod(m_relay, [this] { delete m_relay; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TcpProxy::cut()
{
    QMetaObject::invokeMethod(m_relay, [this] { m_relay->cut(); }, Qt::BlockingQueuedConnection);
}

void TcpProxy::end(const QByteArray& farewell, bool atNextRequest)
{
    QMetaObject::invokeMethod(
        m_relay, [this, farewell, atNextRequest] { m_relay->end(farewell, atNextRequest); },
        Qt::BlockingQueuedConnection);
}

QByteArray TcpProxy::notice(const QList<QPair<char, QByteArray>>& fields)
{
    QByteArray body;
    for (const auto& [type, value] : fields)
        body += type + value + '\0';
    body += '\0';
    // The length counts its own 4 bytes but not the 'N' type byte. For {{'S', "WARNING"}} the body
    // is 'S', 7 bytes and '\0', plus the final '\0', which is 10 bytes, so the length is 14.
    const quint32 length = quint32(body.size() + 4);
    QByteArray message(1, 'N');
    for (int shift = 24; shift >= 0; shift -= 8)
        message += char((length >> shift) & 0xff);
    return message + body;
}

} // namespace vestra::test
