#pragma once

#include <QProcess>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// A socket that listens on the loopback at the X port (6000 + n) of the
// first display number n from `first` on whose port is free; -1 and -1 when
// none below 1000 is.
struct DisplayPort
{
    int fd = -1;
    int number = -1;
};
DisplayPort listenOnFreeDisplayPort(int first, int backlog);

// An X display far away: Xvfb on a display number it picks itself, reached
// over TCP on the loopback through a proxy that holds every chunk the server
// sends for `delay` before passing it on, as a slow link would. What the
// programs send, and the end of their connections, reach the server after
// `programDelay` (at once by default), while the proxy connects each program
// to the server at once: as a server short of time takes a connection and
// reads it late. The server runs with no other program and resets when its
// last one leaves, ending the connections it took meanwhile.
class SlowDisplay
{
public:
    explicit SlowDisplay(std::chrono::milliseconds delay,
                         std::chrono::milliseconds programDelay = std::chrono::milliseconds(0));
    ~SlowDisplay();
    SlowDisplay(const SlowDisplay &) = delete;
    SlowDisplay &operator=(const SlowDisplay &) = delete;

    // Whether the server and the proxy run; why not in error().
    bool running() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // "127.0.0.1:<number>": the display through the proxy.
    QString name() const { return QStringLiteral("127.0.0.1:%1").arg(m_proxyNumber); }

    // The connections the proxy took, the chunks of the server's answers it
    // passed on after holding them, and those of what the programs sent
    // that it held.
    int connections() const { return m_connections; }
    int delayedChunks() const { return m_delayedChunks; }
    int delayedSends() const { return m_delayedSends; }

private:
    void startServer();
    void listen();
    // The proxy's loop, until `m_stop` is readable.
    void forward();

    std::chrono::milliseconds m_delay;
    std::chrono::milliseconds m_programDelay;
    QProcess m_server;
    QString m_serverSocket;
    QString m_error;
    int m_listener = -1;
    int m_proxyNumber = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_delayedChunks{0};
    std::atomic<int> m_delayedSends{0};
    std::thread m_proxy;
};
