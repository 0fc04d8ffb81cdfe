#include "host/PlugInLog.h"

#include "host/Identity.h"
#include "platform/OrdinaryFile.h"
#include "platform/PrintableText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The offscreen platform says this of every window it shows; it tells nothing.
const QString kSizeHintsNote = QStringLiteral("This plugin does not support propagateSizeHints()");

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
    if (message == kSizeHintsNote)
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

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file an open descriptor refers to.
bool statOf(int fd, struct stat &status)
{
    return fd >= 0 && ::fstat(fd, &status) == 0;
}

QByteArray stampedLine(const QString &text)
{
    return (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
            platform::printable(text, platform::kLongestLine) + QLatin1Char('\n'))
        .toUtf8();
}

} // namespace

PlugInLog::PlugInLog(const QString &path, qint64 largestFile) : m_path(path), m_largest(largestFile)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const platform::OrdinaryFileAppend opened = platform::openOrdinaryFileToAppend(path);
    if (opened.outcome == platform::OrdinaryFileAppend::Outcome::Opened) {
        m_fd = opened.descriptor;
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
    followRenamedFile();
    startNewFileIfFull(line.size());
    writeAll(m_fd, line);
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
    struct stat log = {};
    struct stat errorOutput = {};
    return statOf(m_fd, log) && statOf(STDERR_FILENO, errorOutput) && sameFile(log, errorOutput);
}

void PlugInLog::open()
{
    struct stat old = {};
    const bool hadFile = statOf(m_fd, old);
    const platform::OrdinaryFileAppend opened = platform::openOrdinaryFileToAppend(m_path);
    if (opened.outcome != platform::OrdinaryFileAppend::Outcome::Opened)
        return; // the file open so far takes the lines
    // The standard output and error of a plug-in the director started are
    // the log: they follow it into the new file.
    for (const int stdio : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status = {};
        if (hadFile && statOf(stdio, status) && sameFile(status, old))
            ::dup2(opened.descriptor, stdio);
    }
    ::close(m_fd);
    m_fd = opened.descriptor;
}

bool PlugInLog::pathNamesOpenFile() const
{
    struct stat atPath = {};
    struct stat written = {};
    return ::lstat(QFile::encodeName(m_path).constData(), &atPath) == 0 && statOf(m_fd, written) &&
           sameFile(atPath, written);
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
