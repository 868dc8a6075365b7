#include "support/tcp_proxy.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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

private:
    void forward(QTcpSocket* client)
    {
        client->setParent(this);
        auto* server = new QTcpSocket(this);
        m_sockets << client << server;
        const auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
            connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
            connect(from, &QTcpSocket::disconnected, to, &QTcpSocket::disconnectFromHost);
        };
        pipe(client, server);
        pipe(server, client);
        server->connectToHost(m_host, m_port); // what the client sends meanwhile waits in the socket
        if (client->bytesAvailable() > 0)
            server->write(client->readAll());
    }

    const QString m_host;
    const quint16 m_port;
    QTcpServer* m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
};

TcpProxy::TcpProxy(const QString& host, quint16 port) : m_relay(new Relay(host, port))
{
    m_relay->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_relay, [this] { m_port = m_relay->listen(); }, Qt::BlockingQueuedConnection);
}

TcpProxy::~TcpProxy()
{
    QMetaObject::invokeMethod(m_relay, [this] { delete m_relay; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TcpProxy::cut()
{
    QMetaObject::invokeMethod(m_relay, [this] { m_relay->cut(); }, Qt::BlockingQueuedConnection);
}

} // namespace vestra::test
