#include "host/PlugInLog.h"

#include "host/Identity.h"
#include "platform/OrdinaryFile.h"
#include "platform/PrintableText.h"
#include "platform/SharedOpenFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log that takes the toolkit's messages, and the handler before it.
PlugInLog *g_toolkitLog = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg || !g_toolkitLog) {
        if (g_toolkitLog)
            g_toolkitLog->write(QStringLiteral("toolkit: ") + platform::printable(message, platform::kLongestLine));
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    if (isSizeHintsNote(message))
        return;
    const QLatin1String category(context.category ? context.category : "default");
    QString line = QStringLiteral("toolkit: ");
    if (category != QLatin1String("default"))
        line += category + QStringLiteral(": ");
    g_toolkitLog->write(line + platform::printable(message, platform::kLongestLine));
}

// Writes all of the bytes (a signal may cut a write short).
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += written;
    }
}

// The file an open descriptor refers to.
bool statOf(int fd, struct stat &status)
{
    return fd >= 0 && ::fstat(fd, &status) == 0;
}

// Whether the descriptors are open on one file.
bool sameFile(int a, int b)
{
    const std::optional<platform::FileIdentity> file = platform::identityOf(a);
    return file && file == platform::identityOf(b);
}

// Whether the path names the file open at fd (and not a link to it).
bool pathNames(const QString &path, int fd)
{
    const std::optional<platform::FileIdentity> atPath = platform::entryIdentityOf(path);
    return atPath && atPath == platform::identityOf(fd);
}

QByteArray stampedLine(const QString &text)
{
    return (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
            platform::printable(text, platform::kLongestLine) + QLatin1Char('\n'))
        .toUtf8();
}

// The lock file's descriptor, or -1.
int openLockFile(const QString &path)
{
    const platform::OrdinaryFileAppend opened = platform::openOrdinaryFileToAppend(path);
    return opened.outcome == platform::OrdinaryFileAppend::Outcome::Opened ? opened.descriptor : -1;
}

// How often the lock is taken anew when its file was removed or replaced
// while this log waited for it.
constexpr int kLockTries = 4;

} // namespace

bool isSizeHintsNote(const QString &message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()");
}

// The lock of all writers of the log while a line is written (released when
// this ends); none when the lock file cannot be used.
class PlugInLog::WritersLock
{
public:
    explicit WritersLock(PlugInLog &log) : m_fd(log.lockWriters()) {}
    ~WritersLock()
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }
    WritersLock(const WritersLock &) = delete;
    WritersLock &operator=(const WritersLock &) = delete;

private:
    int m_fd;
};

PlugInLog::PlugInLog(const QString &path, qint64 largestFile) : m_path(path), m_largest(largestFile)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const platform::OrdinaryFileAppend opened = platform::openOrdinaryFileToAppend(path);
    if (opened.outcome == platform::OrdinaryFileAppend::Outcome::Opened) {
        m_fd = opened.descriptor;
        const platform::OrdinaryFileAppend lock = platform::openOrdinaryFileToAppend(lockPath());
        if (lock.outcome == platform::OrdinaryFileAppend::Outcome::Opened)
            m_lockFd = lock.descriptor;
        else
            write(QStringLiteral("cannot use the lock file %1 (%2); another process that writes this log at the same "
                                 "time may lose lines of it when a new file starts")
                      .arg(platform::printable(lockPath()), platform::printable(lock.error)));
        return;
    }
    writeAll(STDERR_FILENO, QStringLiteral("%1: cannot write the log %2 (%3); its lines go to the error output\n")
                                .arg(identity::kName, platform::printable(path, platform::kLongestLine),
                                     platform::printable(opened.error))
                                .toUtf8());
}

PlugInLog::~PlugInLog()
{
    if (m_toolkit && g_toolkitLog == this) {
        qInstallMessageHandler(g_previousHandler);
        g_toolkitLog = nullptr;
        g_previousHandler = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void PlugInLog::takeToolkitMessages()
{
    if (m_toolkit)
        return;
    m_toolkit = true;
    g_toolkitLog = this;
    g_previousHandler = qInstallMessageHandler(toolkitMessage);
}

void PlugInLog::write(const QString &text)
{
    const QByteArray line = stampedLine(text);
    const std::lock_guard<std::mutex> writing(m_writing);
    if (m_fd < 0) {
        writeAll(STDERR_FILENO, line);
        return;
    }
    // Which file the path names, the start of a new one and the line itself
    // are one step for all processes that write this log: none renames the
    // file another has just started, nor writes into a file that is gone.
    const WritersLock locked(*this);
    followRenamedFile();
    startNewFileIfFull(line.size());
    writeAll(m_fd, line);
}

QString PlugInLog::lockPath() const
{
    return m_path + QStringLiteral(".lock");
}

int PlugInLog::lockWriters()
{
    for (int tries = 0; tries < kLockTries && m_lockFd >= 0; ++tries) {
        int locked = 0;
        do
            locked = ::flock(m_lockFd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return -1;
        // The lock counts only on the file the other writers find at the path.
        if (pathNames(lockPath(), m_lockFd))
            return m_lockFd;
        ::close(m_lockFd);
        m_lockFd = openLockFile(lockPath());
    }
    return -1;
}

void PlugInLog::tell(const QString &text)
{
    write(text);
    toErrorOutput(text);
}

void PlugInLog::toErrorOutput(const QString &text)
{
    if (!errorOutputIsLog())
        writeAll(STDERR_FILENO, QStringLiteral("%1: %2\n")
                                    .arg(identity::kName, platform::printable(text, platform::kLongestLine))
                                    .toUtf8());
}

bool PlugInLog::errorOutputIsLog() const
{
    if (m_fd < 0)
        return true;
    return sameFile(m_fd, STDERR_FILENO);
}

void PlugInLog::open()
{
    const platform::OrdinaryFileAppend opened = platform::openOrdinaryFileToAppend(m_path);
    if (opened.outcome != platform::OrdinaryFileAppend::Outcome::Opened)
        return; // the file open so far takes the lines
    // The standard output and error of a plug-in the director started are
    // the log: they follow it into the new file.
    for (const int stdio : {STDOUT_FILENO, STDERR_FILENO})
        if (sameFile(stdio, m_fd))
            ::dup2(opened.descriptor, stdio);
    ::close(m_fd);
    m_fd = opened.descriptor;
}

bool PlugInLog::pathNamesOpenFile() const
{
    return pathNames(m_path, m_fd);
}

void PlugInLog::followRenamedFile()
{
    // Another process that writes this log may have started a new file.
    if (!pathNamesOpenFile())
        open();
}

void PlugInLog::startNewFileIfFull(qint64 lineBytes)
{
    struct stat status = {};
    if (!statOf(m_fd, status) || status.st_size == 0 || status.st_size + lineBytes <= m_largest)
        return;
    // Only the file this log writes is renamed, never what another put there.
    if (!pathNamesOpenFile())
        return;
    const QString earlier = m_path + QStringLiteral(".1");
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(earlier).constData()) == 0) {
        open();
        return;
    }
    // The earlier lines cannot be kept (a folder at that path): the file
    // starts over, so that it stays bounded, and says why in its first line.
    const int renameError = errno;
    if (::ftruncate(m_fd, 0) == 0)
        writeAll(m_fd, stampedLine(QStringLiteral("the log started over: its earlier lines cannot be kept as %1 (%2)")
                                       .arg(platform::printable(earlier),
                                            QString::fromLocal8Bit(std::strerror(renameError)))));
}

ui::MsgAnswer LoggedMessageBoxes::show(const ui::MessageRequest &request)
{
    m_log(QStringLiteral("message box %1").arg(ui::describe(request)));
    const ui::MsgAnswer answer = m_boxes.show(request);
    const QString title = request.title.isEmpty() ? ui::kProgramTitle : request.title;
    m_log(QStringLiteral("message box \"%1\" answered %2").arg(platform::printable(title), ui::answerName(answer)));
    return answer;
}
