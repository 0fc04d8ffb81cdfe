#include "host/DisplayStart.h"

#include "host/Identity.h"
#include "platform/PrintableText.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The toolkit's last words when no platform could be started.
constexpr QLatin1StringView kNoPlatform("no Qt platform plugin could be initialized");
// The longest reason quoted from the toolkit.
constexpr qsizetype kLongestReason = 160;
// The longest wait for the X display's first answer: a display that takes the
// connection and never answers would hold the start for ever. One that
// answers, however late, is given all the time the toolkit needs.
constexpr std::chrono::seconds kLongestDisplayWait(5);

// The toolkit's options that take a value while it chooses and starts its
// platform, as it reads them: anywhere on the command line, also with "--",
// each taking the next argument whatever it reads. "-geometry", "-title" and
// "-icon" are its options only while the platforms it would try begin with
// xcb. The options it reads after the platform has started (-style, -session,
// -plugin, ...) take nothing from these.
enum class Named { Nothing, Platforms, PluginPath };
struct OptionWithValue
{
    QByteArrayView name;
    bool onlyWhereXcbComesFirst;
    Named names;
};
constexpr OptionWithValue kPlatformOptions[] = {
    {"-platform", false, Named::Platforms},
    {"-platformpluginpath", false, Named::PluginPath},
    {"-platformtheme", false, Named::Nothing},
    {"-qwindowgeometry", false, Named::Nothing},
    {"-qwindowtitle", false, Named::Nothing},
    {"-qwindowicon", false, Named::Nothing},
    {"-geometry", true, Named::Nothing},
    {"-title", true, Named::Nothing},
    {"-icon", true, Named::Nothing},
};
// The options of the xcb platform itself, read from what the above left,
// that take the next argument when there is one.
constexpr QByteArrayView kXcbOptions[] = {"-display", "-name", "-visual"};

// An option as the toolkit compares it: "--x" reads as "-x".
QByteArrayView asOption(const char *argument)
{
    const QByteArrayView option(argument);
    return option.startsWith("--") ? option.sliced(1) : option;
}

// The toolkit's options that name the platform and the display, as they were
// given ("-platform xcb"), and what the toolkit makes of them: the platforms
// it tries in order, the folder it looks in first, the X display xcb uses
// (empty: DISPLAY).
struct DisplayOptions
{
    QStringList given;
    QByteArray platforms;
    QString pluginPath;
    QByteArray display;
};

DisplayOptions displayOptions(int argc, char **argv)
{
    DisplayOptions options;
    // The toolkit's own choice: xcb, after Wayland where a session names it.
    options.platforms = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"
                            ? QByteArray("wayland;xcb")
                            : QByteArray("xcb");
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        options.platforms = qgetenv("QT_QPA_PLATFORM");
    options.pluginPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    const auto take = [&options](const char *option, const char *value) {
        options.given << QString::fromLocal8Bit(option) + QLatin1Char(' ') + QString::fromLocal8Bit(value);
    };
    std::vector<const char *> left;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView option = asOption(argv[i]);
        const auto *known = std::find_if(std::begin(kPlatformOptions), std::end(kPlatformOptions),
                                         [&](const OptionWithValue &o) {
                                             return o.name == option &&
                                                    (!o.onlyWhereXcbComesFirst || options.platforms.startsWith("xcb"));
                                         });
        if (!option.startsWith('-') || known == std::end(kPlatformOptions)) {
            left.push_back(argv[i]);
        } else if (++i < argc) {
            if (known->names == Named::Platforms) {
                take(argv[i - 1], argv[i]);
                options.platforms = argv[i];
            } else if (known->names == Named::PluginPath) {
                options.pluginPath = QFile::decodeName(argv[i]);
            }
        }
    }
    for (size_t i = 0; i + 1 < left.size(); ++i) {
        const QByteArrayView option = asOption(left[i]);
        if (std::find(std::begin(kXcbOptions), std::end(kXcbOptions), option) == std::end(kXcbOptions))
            continue;
        if (option == "-display") {
            take(left[i], left[i + 1]);
            options.display = left[i + 1];
        }
        ++i;
    }
    return options;
}

// The settings that name the display, as they were given ("DISPLAY=:77",
// "-platform xcb").
QString namedDisplay(const DisplayOptions &options)
{
    QStringList named;
    for (const char *variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            named << QLatin1String(variable) + QLatin1Char('=') + qEnvironmentVariable(variable);
    named << options.given;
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

// How a platform reaches an X display, if at all.
enum class XUse {
    None,           // it draws without one
    Display,        // the one given with -display, else DISPLAY (xcb)
    ThroughEgl,     // DISPLAY, through EGL's default display, unless EGL_PLATFORM names another
    ThroughEglfsX11 // DISPLAY, when QT_QPA_EGLFS_INTEGRATION chooses eglfs_x11
};
struct PlatformUse
{
    QLatin1StringView name;
    XUse use;
};
constexpr PlatformUse kPlatformUses[] = {
    {QLatin1StringView("xcb"), XUse::Display},
    {QLatin1StringView("minimalegl"), XUse::ThroughEgl},
    {QLatin1StringView("eglfs"), XUse::ThroughEglfsX11},
    {QLatin1StringView("offscreen"), XUse::None},
    {QLatin1StringView("minimal"), XUse::None},
    {QLatin1StringView("vnc"), XUse::None},
    {QLatin1StringView("linuxfb"), XUse::None},
    {QLatin1StringView("vkkhrdisplay"), XUse::None},
};

// The interface every platform plugin of the toolkit implements.
constexpr QLatin1StringView kPlatformInterface("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3");

// The platforms the toolkit can load: the keys of the platform plugins in the
// folder it is given (-platformpluginpath, QT_QPA_PLATFORM_PLUGIN_PATH) and in
// "platforms" under its plug-in folders and the program's own. Their
// descriptions are read; nothing is loaded.
QSet<QString> loadablePlatforms(const QString &pluginPath)
{
    QStringList folders;
    if (!pluginPath.isEmpty())
        folders << pluginPath;
    QStringList roots = QCoreApplication::libraryPaths();
    roots << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString &root : std::as_const(roots))
        folders << root + QStringLiteral("/platforms");
    QSet<QString> keys;
    for (const QString &folder : std::as_const(folders))
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            if (!QLibrary::isLibrary(file.fileName()))
                continue;
            const QJsonObject description = QPluginLoader(file.absoluteFilePath()).metaData();
            if (description.value(QLatin1StringView("IID")).toString() != kPlatformInterface)
                continue;
            const QJsonArray names =
                description.value(QLatin1StringView("MetaData")).toObject().value(QLatin1StringView("Keys")).toArray();
            for (const QJsonValue &name : names)
                keys.insert(name.toString().toLower());
        }
    return keys;
}

// The X display the toolkit will connect to while it starts: empty for
// DISPLAY; none when the platform it starts draws without one. It tries the
// platforms of its list in order, each "name:arguments", passes over a name
// it cannot load and starts the first it loads; of those installed here only
// xcb gives up (when it cannot connect) and lets the next one try. A platform
// whose use of X is not known here is taken as drawing without one.
std::optional<QByteArray> xDisplayToBeUsed(const DisplayOptions &options)
{
    QStringList names;
    for (const QString &platform : QString::fromLocal8Bit(options.platforms).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = platform.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        names << (parts.isEmpty() ? QString() : parts.constFirst().toLower());
    }
    const auto useOf = [](const QString &name) {
        const auto *known = std::find_if(std::begin(kPlatformUses), std::end(kPlatformUses),
                                         [&name](const PlatformUse &p) { return p.name == name; });
        return known == std::end(kPlatformUses) ? XUse::None : known->use;
    };
    // A list without a platform that may reach X (offscreen alone, as the
    // tests and the picture tool start) needs no look at what is installed.
    if (std::none_of(names.cbegin(), names.cend(), [&](const QString &name) { return useOf(name) != XUse::None; }))
        return std::nullopt;
    const QSet<QString> loadable = loadablePlatforms(options.pluginPath);
    for (const QString &name : std::as_const(names)) {
        if (!loadable.contains(name))
            continue;
        switch (useOf(name)) {
        case XUse::Display:
            return options.display;
        case XUse::ThroughEgl:
            if (qEnvironmentVariableIsEmpty("EGL_PLATFORM") || qgetenv("EGL_PLATFORM") == "x11")
                return QByteArray();
            return std::nullopt;
        case XUse::ThroughEglfsX11:
            if (qgetenv("QT_QPA_EGLFS_INTEGRATION") == "eglfs_x11")
                return QByteArray();
            return std::nullopt;
        case XUse::None:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The check's own connection to an X display. An X server that has no other
// program resets when the last one leaves, and ends the connections it took
// meanwhile: the check's connection stays open until the toolkit holds its
// own, so that the toolkit never meets a server the check left.
class XConnectionCheck
{
public:
    XConnectionCheck() = default;
    ~XConnectionCheck() { release(); }
    XConnectionCheck(const XConnectionCheck &) = delete;
    XConnectionCheck &operator=(const XConnectionCheck &) = delete;

    // Whether the X display `name` (empty: DISPLAY) answers the connection
    // within the longest wait, with any answer: a setup accepted or refused,
    // or a connection that fails at once (the toolkit then says why). The
    // connection is made in a process of its own, so that one without an
    // answer can be ended and the reason of a refused setup, which libxcb
    // writes on the error output, is not said twice (the toolkit's own
    // connection says it). An accepted connection is held until release().
    bool answers(const QByteArray &name);

    // Lets the connection go and the process end. It also ends, with its
    // connection, when the start ends (as the toolkit gives up) or its
    // holder closes.
    void release();

private:
    pid_t m_process = -1;
    int m_release = -1;
};

bool XConnectionCheck::answers(const QByteArray &name)
{
    int answered[2];
    int released[2];
    if (::pipe2(answered, O_CLOEXEC) != 0)
        return true; // nothing to wait with: the toolkit connects unbounded
    if (::pipe2(released, O_CLOEXEC) != 0) {
        ::close(answered[0]);
        ::close(answered[1]);
        return true;
    }
    const pid_t waiting = ::getpid();
    const pid_t connecting = ::fork();
    if (connecting == 0) {
        // It ends with the start that waits for it, were that ended before.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != waiting)
            ::_exit(0);
        ::close(answered[0]);
        ::close(released[1]);
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
        // Its answer: a byte while it holds the connection, else the end of
        // the pipe as it ends.
        if (!xcb_connection_has_error(connection) && ::write(answered[1], "", 1) == 1) {
            char none;
            while (::read(released[0], &none, 1) < 0 && errno == EINTR) {
            }
        }
        xcb_disconnect(connection);
        ::_exit(0);
    }
    ::close(answered[1]);
    ::close(released[0]);
    if (connecting < 0) {
        ::close(answered[0]);
        ::close(released[1]);
        return true;
    }
    m_process = connecting;
    m_release = released[1];
    const auto deadline = std::chrono::steady_clock::now() + kLongestDisplayWait;
    pollfd answer{answered[0], POLLIN, 0};
    int ready = 0;
    do {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = ::poll(&answer, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    ::close(answered[0]);
    if (ready <= 0) {
        // No answer (or nothing more to wait with): the connection is not
        // held.
        ::kill(connecting, SIGKILL);
        release();
    }
    return ready != 0;
}

void XConnectionCheck::release()
{
    if (m_process < 0)
        return;
    ::close(m_release);
    // Where the caller has the system reap its children (SIGCHLD ignored),
    // the wait ends when the process has gone, with ECHILD.
    while (::waitpid(m_process, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_process = -1;
    m_release = -1;
}

} // namespace

std::unique_ptr<QApplication> startOnDisplay(int &argc, char **argv)
{
    Start &s = start();
    const DisplayOptions options = displayOptions(argc, argv);
    const QString named = namedDisplay(options);
    if (named.isEmpty()) {
        sayUnusable(named, QString());
        return nullptr;
    }
    XConnectionCheck check;
    if (const std::optional<QByteArray> display = xDisplayToBeUsed(options); display && !check.answers(*display)) {
        sayUnusable(named, QStringLiteral("it does not answer within %1 seconds").arg(kLongestDisplayWait.count()));
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.making = true;
        s.named = named;
        s.previous = qInstallMessageHandler(whileMaking);
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    check.release();
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.making = false;
        qInstallMessageHandler(s.previous);
        previous = s.previous;
        held.swap(s.held);
    }
    for (const HeldMessage &m : held) {
        const QMessageLogContext context(orNull(m.file), m.line, orNull(m.function), orNull(m.category));
        previous(m.type, context, m.text);
    }
    return app;
}
