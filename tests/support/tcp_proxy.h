#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QThread>

namespace vestra::test {

// A TCP proxy on 127.0.0.1 that forwards every connection made to it to a
// server, in a thread of its own (the connection's statements block the test's
// thread). cut() breaks every connection at once, as a network cut or a
// vanished server does: no word reaches either side.
class TcpProxy {
public:
    TcpProxy(const QString& host, quint16 port);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    // The port it listens on; 0 when it could not listen.
    quint16 port() const { return m_port; }
    // Closes every forwarded connection on both sides; returns when they are closed.
    void cut();
    // Ends every forwarded connection as a server process that goes away
    // does: `farewell` (protocol messages) reaches the client, then the
    // connection closes. With `atNextRequest`, that happens once the client
    // next sends something (a statement, which the server never sees);
    // otherwise at once. Returns when it is done, or armed.
    void end(const QByteArray& farewell, bool atNextRequest = false);
    // A notice of the server's wire protocol with its fields, e.g.
    // {{'S', "WARNING"}, {'C', "57P02"}, {'M', "..."}}.
    static QByteArray notice(const QList<QPair<char, QByteArray>>& fields);

private:
    class Relay;
    QThread m_thread;
    Relay* m_relay = nullptr;
    quint16 m_port = 0;
};

} // namespace vestra::test
