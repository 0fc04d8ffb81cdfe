#include "host/DisplayStart.h"

#include "host/Identity.h"
#include "platform/PrintableText.h"

#include <QByteArrayView>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

// The toolkit's last words when no platform could be started.
constexpr QLatin1StringView kNoPlatform("no Qt platform plugin could be initialized");
// The longest reason quoted from the toolkit.
constexpr qsizetype kLongestReason = 160;
// The longest wait for the display while the application is made: a display
// that takes the connection and never answers would hold the start for ever.
constexpr std::chrono::seconds kLongestDisplayWait(5);

// The settings that name the display, as they were given ("DISPLAY=:77",
// "-platform xcb").
QString namedDisplay(int argc, char **argv)
{
    QStringList named;
    for (const char *variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            named << QLatin1String(variable) + QLatin1Char('=') + qEnvironmentVariable(variable);
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArrayView option(argv[i]);
        if (option == "-platform" || option == "--platform" || option == "-display" || option == "--display") {
            named << QString::fromLocal8Bit(argv[i]) + QLatin1Char(' ') + QString::fromLocal8Bit(argv[i + 1]);
            ++i;
        }
    }
    return platform::printable(named.join(QLatin1Char(' ')));
}

// The one line of a start without a usable display; what names the display
// ends up on it, or that nothing does.
void sayUnusable(const QString &named, const QString &reason)
{
    const QString what = named.isEmpty()
                             ? QStringLiteral("a display (none is named by DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)")
                             : QStringLiteral("the display named by %1 (%2)").arg(named, reason);
    std::fprintf(stderr,
                 "%s: cannot use %s; without one, set QT_QPA_PLATFORM=offscreen (the registration dialog needs one)\n",
                 qPrintable(identity::kName), qPrintable(what));
    std::fflush(nullptr);
}

// A message of the toolkit held back while the application is made.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// The start under way: what names the display, the handler installed before
// and the platform messages held back.
struct Start
{
    std::mutex mutex;
    bool making = false;
    QString named;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};

// A text of a message's context as it came: null stays null.
const char *orNull(const QByteArray &text)
{
    return text.isNull() ? nullptr : text.constData();
}

Start &start()
{
    static Start s;
    return s;
}

void whileMaking(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Start &s = start();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.making) {
        if (type == QtFatalMsg && message.contains(kNoPlatform)) {
            // What the toolkit said first is why: the display it could not
            // connect to, the platform it could not find.
            const QString reason =
                s.held.empty() ? QString(kNoPlatform) : platform::printable(s.held.front().text, kLongestReason);
            sayUnusable(s.named, reason);
            std::_Exit(1);
        }
        const QByteArrayView category(context.category ? context.category : "");
        if (type != QtFatalMsg && (category == "qt.qpa" || category.startsWith("qt.qpa."))) {
            s.held.push_back({type, context.file, context.line, context.function, context.category, message});
            return;
        }
    }
    const QtMessageHandler previous = s.previous;
    lock.unlock();
    previous(type, context, message);
}

// Ends the process with the one line when the application is still being made
// after the longest wait, unless stopped before.
void watchTheMaking(const std::stop_token &stop)
{
    std::mutex waiting;
    std::condition_variable_any wakes;
    std::unique_lock<std::mutex> lock(waiting);
    wakes.wait_for(lock, stop, kLongestDisplayWait, [] { return false; });
    Start &s = start();
    const std::lock_guard<std::mutex> making(s.mutex);
    if (s.making) {
        sayUnusable(s.named, QStringLiteral("it does not answer within %1 seconds").arg(kLongestDisplayWait.count()));
        std::_Exit(1);
    }
}

} // namespace

std::unique_ptr<QApplication> startOnDisplay(int &argc, char **argv)
{
    Start &s = start();
    const QString named = namedDisplay(argc, argv);
    if (named.isEmpty()) {
        sayUnusable(named, QString());
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.making = true;
        s.named = named;
        s.previous = qInstallMessageHandler(whileMaking);
    }
    std::jthread watch(watchTheMaking);
    auto app = std::make_unique<QApplication>(argc, argv);
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.making = false;
        qInstallMessageHandler(s.previous);
        previous = s.previous;
        held.swap(s.held);
    }
    watch.request_stop();
    watch.join();
    for (const HeldMessage &m : held) {
        const QMessageLogContext context(orNull(m.file), m.line, orNull(m.function), orNull(m.category));
        previous(m.type, context, m.text);
    }
    return app;
}
