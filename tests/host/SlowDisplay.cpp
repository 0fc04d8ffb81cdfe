/*
 * Runs an X server as a child process and relays programs to it from one background thread that
 * delays the bytes in both directions. The constructor starts the server, opens the listening
 * socket and a stop pipe, and starts the thread last; a step that fails stores an error and the
 * later ones are skipped. The thread alone owns the connections: it reads chunks, stamps them with
 * a due time, queues them and sends them on once due. Other threads share only the atomic counters
 * with it while it runs. The destructor stops the thread before it closes the descriptors that
 * thread uses.
 */
#include "SlowDisplay.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// In ms; limits each wait for the server's output at the start and the wait for its exit at the
// end.
constexpr int kServerStart = 20000;

using Clock = std::chrono::steady_clock;

using Held = std::deque<std::pair<Clock::time_point, QByteArray>>;

// One program's connection: what the server said and what the program sent,
// each held until it is due. A null chunk from the program is its end.
struct Link
{
    // Plain descriptors without a closing destructor: forward() closes both when it drops the
    // link.
    int client = -1;
    int server = -1;
    Held held;
    Held sent;
    // An ended side is no longer polled, though chunks already queued can still go out; `ended`
    // marks the link for removal.
    bool clientEnded = false;
    bool serverEnded = false;
    bool ended = false;
};

// The time until the first chunk of `held` is due, in ms; `timeout` when
// that is sooner or nothing is held (-1: none).
int dueWithin(const Held &held, int timeout)
{
    if (held.empty())
        return timeout;
    // Rounded up, so that poll does not wake just before the chunk is due and spin: 2.3 ms left
    // gives 3. An overdue chunk gives 0.
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(held.front().first - Clock::now());
    const int ms = int(std::max<std::chrono::milliseconds::rep>(due.count(), 0));
    // The -1 for "no limit" needs its own case, as the minimum of -1 and 40 would keep -1 and
    // sleep past the chunk.
    return timeout < 0 ? ms : std::min(timeout, ms);
}

bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the whole process. A send may take only part of the data, hence the loop.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// A connection to the local socket `path`; in Linux's abstract names when
// `abstract`, where no one can remove it as a file.
int connectTo(const QString &path, bool abstract)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = (abstract ? QByteArray(1, '\0') : QByteArray()) + QFile::encodeName(path);
    // A name that fills sun_path is refused too, which leaves room for the closing null of a file
    // path.
    if (fd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
        return fd < 0 ? -1 : (::close(fd), -1);
    std::copy(name.begin(), name.end(), address.sun_path);
    // In an abstract name every byte within the length counts, so no closing null is included. For
    // "/tmp/.X11-unix/X5", 17 characters, both forms add 18: a leading null or a closing one.
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (abstract ? 0 : 1));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

SlowDisplay::SlowDisplay(std::chrono::milliseconds delay, std::chrono::milliseconds programDelay)
    : m_delay(delay)
    , m_programDelay(programDelay)
{
    startServer();
    if (m_error.isEmpty())
        listen();
    if (m_error.isEmpty() && ::pipe2(m_stop, O_CLOEXEC) != 0)
        m_error = QStringLiteral("no pipe");
    if (m_error.isEmpty())
        m_proxy = std::thread([this] { forward(); });
}

SlowDisplay::~SlowDisplay()
{
    // The byte makes the pipe readable, which ends the loop in forward().
    if (m_proxy.joinable()) {
        (void)!::write(m_stop[1], "x", 1);
        m_proxy.join();
    }
    for (const int fd : {m_stop[0], m_stop[1], m_listener})
        if (fd >= 0)
            ::close(fd);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(kServerStart)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

void SlowDisplay::startServer()
{
    // The server picks a free display number and writes it when it takes
    // connections; it listens on its local socket only. It shares no memory
    // with its programs, as one far away cannot: on its local socket it would
    // send the descriptors of shared memory along, which the proxy, passing
    // bytes as a network does, could not deliver.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-extension"), QStringLiteral("MIT-SHM"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    QByteArray number;
    // The number may come in pieces, so only the newline completes it. A timeout or an exit of the
    // server ends the loop as well, and empty output then fails the conversion below.
    while (!number.endsWith('\n') && m_server.waitForReadyRead(kServerStart))
        number += m_server.readAllStandardOutput();
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return;
    }
    m_serverSocket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
}

DisplayPort listenOnFreeDisplayPort(int first, int backlog)
{
    for (int n = first; n < 1000; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A port that is taken moves the search on to the next number; from 200 the first port
        // tried is 6200. The caller owns the returned descriptor.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, backlog) == 0)
            return {fd, n};
        ::close(fd);
    }
    return {};
}

void SlowDisplay::listen()
{
    const DisplayPort port = listenOnFreeDisplayPort(200, 16);
    m_listener = port.fd;
    m_proxyNumber = port.number;
    if (m_listener < 0)
        m_error = QStringLiteral("no free port for the proxy");
}

void SlowDisplay::forward()
{
    std::vector<Link> links;
    for (;;) {
        // Rebuilt each round, as links come and go: the stop pipe is entry 0, the listener 1, and
        // link i has its client at 2 + 2i and its server at 3 + 2i.
        std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link &link : links) {
            // poll skips negative descriptors. A side at its end would otherwise stay readable and
            // wake the loop without pause.
            watched.push_back({link.clientEnded ? -1 : link.client, POLLIN, 0});
            watched.push_back({link.serverEnded ? -1 : link.server, POLLIN, 0});
        }
        // Wake when the next held chunk is due.
        int timeout = -1;
        for (const Link &link : links)
            timeout = dueWithin(link.sent, dueWithin(link.held, timeout));
        // After an interrupting signal the revents are still 0, so the round only passes on what
        // is due.
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
            break;
        if (watched[0].revents)
            break;
        char buffer[65536];
        for (size_t i = 0; i < links.size(); ++i) {
            Link &link = links[i];
            if (watched[2 + 2 * i].revents) {
                const ssize_t got = ::read(link.client, buffer, sizeof buffer);
                link.clientEnded = got <= 0;
                // The end is queued as a null chunk, so it reaches the server behind the bytes
                // sent before it and after the same delay.
                link.sent.emplace_back(Clock::now() + m_programDelay, got > 0 ? QByteArray(buffer, got) : QByteArray());
            }
            if (watched[3 + 2 * i].revents) {
                const ssize_t got = ::read(link.server, buffer, sizeof buffer);
                if (got > 0)
                    link.held.emplace_back(Clock::now() + m_delay, QByteArray(buffer, got));
                else
                    link.serverEnded = true;
            }
        }
        for (Link &link : links) {
            while (!link.ended && !link.sent.empty() && link.sent.front().first <= Clock::now()) {
                const QByteArray &chunk = link.sent.front().second;
                // The program's end closes the link in both directions, dropping answers still
                // held for it.
                link.ended = chunk.isNull() || !sendAll(link.server, chunk.constData(), chunk.size());
                if (!chunk.isNull() && m_programDelay.count() > 0)
                    ++m_delayedSends;
                link.sent.pop_front();
            }
            while (!link.ended && !link.held.empty() && link.held.front().first <= Clock::now()) {
                const QByteArray &chunk = link.held.front().second;
                link.ended = !sendAll(link.client, chunk.constData(), chunk.size());
                link.held.pop_front();
                ++m_delayedChunks;
            }
            // When the server ends first, its last answers are still delivered on time before the
            // link closes.
            if (link.serverEnded && link.held.empty())
                link.ended = true;
        }
        // The predicate runs once for each link, so each descriptor is closed once.
        std::erase_if(links, [](const Link &link) {
            if (link.ended) {
                ::close(link.client);
                ::close(link.server);
            }
            return link.ended;
        });
        // New links are taken last, because the entries in `watched` match only the links present
        // when the round began.
        if (watched[1].revents) {
            Link link;
            link.client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            link.server = link.client < 0 ? -1 : connectTo(m_serverSocket, true);
            // The abstract name was refused, so the socket file is tried.
            if (link.client >= 0 && link.server < 0)
                link.server = connectTo(m_serverSocket, false);
            if (link.server >= 0) {
                links.push_back(std::move(link));
                ++m_connections;
            } else if (link.client >= 0) {
                ::close(link.client);
            }
        }
    }
    for (const Link &link : links) {
        ::close(link.client);
        ::close(link.server);
    }
}
