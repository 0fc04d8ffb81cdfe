// The plug-in's log at its edges: lines that stay printable and bounded
// whatever a director sends, a file that stays bounded and keeps the run
// before, a path that holds something other than an ordinary file, and the
// toolkit's own messages.

#include "host/PlugInLog.h"
#include "platform/PrintableText.h"
#include "platform/ui/MessageBoxes.h"
#include "support/NoOrdinaryFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every byte that may steer a terminal or break a line: C0 but the line
// ends, DEL, and C1 as UTF-8 (0xC2 0x80..0x9F).
std::string controlBytesIn(const QByteArray &bytes)
{
    std::string found;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        const bool c0 = byte < 0x20 && byte != '\n';
        const bool c1 = byte == 0xc2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes.at(i + 1)) >= 0x80 &&
                        static_cast<unsigned char>(bytes.at(i + 1)) < 0xa0;
        if (c0 || byte == 0x7f || c1)
            found += "byte " + std::to_string(byte) + " at " + std::to_string(i) + "; ";
    }
    return found;
}

// What the process writes to its standard error output while this lives.
class CapturedErrorOutput
{
public:
    CapturedErrorOutput() : m_file(m_dir.filePath(QStringLiteral("stderr")))
    {
        ::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedErrorOutput() { restore(); }
    QByteArray text()
    {
        restore();
        return contentOf(m_file);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        ::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryDir m_dir;
    QString m_file;
    int m_saved = -1;
};

const QRegularExpression kStampedLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} [^\\n]*$"));

class LogFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs/plug-in.log"));
};

TEST_F(LogFile, WhatComesFromOutsideStaysOnOnePrintableLineOfBoundedLength)
{
    struct Case
    {
        const char *what;
        QString text;
        QString shown; // what the line must hold
    };
    const Case cases[] = {
        {"terminal control", QStringLiteral("Demo\x1b[1A\x1b[31mFORGED\a"), QStringLiteral("Demo\\x1b[1A\\x1b[31mFORGED\\x07")},
        {"line breaks and tabs", QStringLiteral("one\ntwo\r\nthree\tfour"), QStringLiteral("one\\ntwo\\r\\nthree\\tfour")},
        {"DEL and C1", QStringLiteral("a\x7f") + QChar(0x85) + QChar(0x9b) + QStringLiteral("2J"),
         QStringLiteral("a\\x7f\\x85\\x9b2J")},
        {"Unicode line separators", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029),
         QStringLiteral("a\\u2028b\\u2029")},
        {"ordinary text", QStringLiteral("Geräte – Floor 1/48dsp €"), QStringLiteral("Geräte – Floor 1/48dsp €")},
    };
    {
        PlugInLog log(path);
        for (const Case &c : cases)
            log.write(QStringLiteral("set networkName = \"%1\"").arg(platform::printable(c.text)));
        // A field of 30 million characters, and a whole line that long (the
        // log cuts what its callers did not).
        const QString huge(30'000'000, QLatin1Char('/'));
        log.write(QStringLiteral("call from :1.7 %1 Release()").arg(platform::printable(huge)));
        log.write(huge);
        // An escape is never cut in two, nor a pair of surrogates.
        log.write(platform::printable(QString(platform::kLongestField - 2, QLatin1Char('x')) + QStringLiteral("\x1b")));
        log.write(platform::printable(QString(platform::kLongestField - 2, QLatin1Char('x')) + QStringLiteral("😀")));
        log.write(platform::printable(QString(platform::kLongestField - 1, QLatin1Char('x')) + QStringLiteral("😀")));
    }
    const QByteArray bytes = contentOf(path);
    EXPECT_EQ(controlBytesIn(bytes), std::string());
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(cases)) + 5);
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        EXPECT_TRUE(lines.at(i).endsWith(QStringLiteral("\"%1\"").arg(cases[i].shown)))
            << cases[i].what << ": " << lines.at(i).toStdString();
    for (const QString &line : lines) {
        EXPECT_TRUE(kStampedLine.match(line).hasMatch()) << line.left(80).toStdString();
        EXPECT_LE(line.size(), 24 + platform::kLongestLine + 3);
    }
    EXPECT_TRUE(lines.at(5).endsWith(QStringLiteral("/... Release()"))) << lines.at(5).right(40).toStdString();
    EXPECT_LE(lines.at(5).size(), 24 + platform::kLongestField + 40);
    EXPECT_TRUE(lines.at(6).endsWith(QStringLiteral("/...")));
    EXPECT_TRUE(lines.at(7).endsWith(QStringLiteral("xx..."))) << lines.at(7).right(10).toStdString();
    EXPECT_TRUE(lines.at(8).endsWith(QStringLiteral("x😀"))) << lines.at(8).right(10).toStdString();
    EXPECT_TRUE(lines.at(9).endsWith(QStringLiteral("xx..."))) << lines.at(9).right(10).toStdString();
}

// Whether the text holds a character that reorders or hides the text around
// it, or breaks its line.
bool holdsHidingCharacter(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

TEST_F(LogFile, CharactersThatReorderOrHideTextAreEscapedWhole)
{
    struct Case
    {
        char32_t c;
        const char *shown;
    };
    const Case cases[] = {
        {0x00ad, "\\u00ad"},         {0x061c, "\\u061c"},         {0x200b, "\\u200b"},
        {0x200e, "\\u200e"},         {0x200f, "\\u200f"},         {0x202a, "\\u202a"},
        {0x202b, "\\u202b"},         {0x202c, "\\u202c"},         {0x202d, "\\u202d"},
        {0x202e, "\\u202e"},         {0x2060, "\\u2060"},         {0x2066, "\\u2066"},
        {0x2067, "\\u2067"},         {0x2068, "\\u2068"},         {0x2069, "\\u2069"},
        {0xfeff, "\\ufeff"},         {0xfff9, "\\ufff9"},         {0x110bd, "\\U000110bd"},
        {0x1d173, "\\U0001d173"},    {0xe0001, "\\U000e0001"},    {0xe007f, "\\U000e007f"},
    };
    QString all;
    QString allShown;
    for (const Case &c : cases) {
        const QString character = QStringView(QChar::fromUcs4(c.c)).toString();
        ASSERT_EQ(QChar::category(c.c), QChar::Other_Format) << c.shown;
        EXPECT_EQ(platform::printable(QStringLiteral("a") + character + QStringLiteral("b")).toStdString(),
                  QStringLiteral("a%1b").arg(QLatin1String(c.shown)).toStdString());
        all += character + QLatin1Char('|');
        allShown += QLatin1String(c.shown) + QLatin1Char('|');
    }
    // A line that reads "admin" but holds "nimda" turned round.
    const QString forged = QStringLiteral("user \u202enimda\u202c");
    const QString tagCharacter = QStringView(QChar::fromUcs4(0xe0001)).toString();
    {
        PlugInLog log(path);
        log.write(QStringLiteral("set name = \"%1\"").arg(platform::printable(all, 1000)));
        log.write(forged);
        // The escape of a character outside the basic plane stands whole
        // when it fits, and is cut off whole when it does not.
        log.write(platform::printable(QString(platform::kLongestField - 10, QLatin1Char('x')) + tagCharacter));
        log.write(platform::printable(QString(platform::kLongestField - 9, QLatin1Char('x')) + tagCharacter));
    }
    const QString text = QString::fromUtf8(contentOf(path));
    EXPECT_FALSE(holdsHidingCharacter(text)) << text.toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("\"%1\"").arg(allShown))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("user \\u202enimda\\u202c"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("x\\U000e0001"))) << lines.at(2).right(20).toStdString();
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("xx..."))) << lines.at(3).right(20).toStdString();
}

TEST_F(LogFile, AFullFileBecomesTheEarlierOneAndANewFileStarts)
{
    constexpr qint64 largest = 4096;
    const QString earlier = path + QStringLiteral(".1");
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile older(earlier);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("a run long ago\n");
    }
    const QString line = QStringLiteral("line %1 ") + QString(60, QLatin1Char('-'));
    int written = 0;
    {
        PlugInLog log(path, largest);
        // A second writer of the same log (a registration beside the server).
        PlugInLog other(path, largest);
        for (; written < 200; ++written)
            (written % 2 ? other : log).write(line.arg(written));
    }
    const QByteArray current = contentOf(path);
    const QByteArray before = contentOf(earlier);
    EXPECT_LE(current.size(), largest);
    EXPECT_LE(before.size(), largest);
    EXPECT_GT(before.size(), largest - 200) << "the earlier file was started before it was full";
    EXPECT_FALSE(before.contains("a run long ago")) << "the older file stays";
    // Nothing between the two files is lost, nothing is written twice, and
    // the order holds: the earlier file ends where the current one begins.
    const QStringList lines =
        (QString::fromUtf8(before) + QString::fromUtf8(current)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const int first = lines.first().section(QLatin1Char(' '), 3, 3).toInt();
    ASSERT_EQ(lines.size(), written - first);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i).section(QLatin1Char(' '), 3, 3).toInt(), first + i) << lines.at(i).toStdString();
}

// The lines of several processes that write one log at once, read back from
// the log and the earlier file.
struct WrittenLines
{
    qsizetype length = 0;             // of every line, line end included
    QHash<QString, QList<int>> lines; // the numbers of each writer's lines, in order
    QStringList doubled;
    QStringList malformed;
};

WrittenLines readWrittenLines(const QByteArray &bytes)
{
    static const QRegularExpression numbered(QStringLiteral("^.{24}writer (\\d) line (\\d{6}) -{40}$"));
    WrittenLines found;
    QSet<QString> seen;
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = numbered.match(line);
        if (!match.hasMatch()) {
            found.malformed << line;
            continue;
        }
        found.length = line.size() + 1;
        if (seen.contains(line.mid(24)))
            found.doubled << line.mid(24);
        seen.insert(line.mid(24));
        found.lines[match.captured(1)] << match.captured(2).toInt();
    }
    return found;
}

TEST_F(LogFile, ProcessesThatWriteAtOnceLoseNoLineAndKeepTheWholeEarlierFile)
{
    // Four processes write a small log at once, so that new files start
    // often; all lines have one length, so that whatever the order of the
    // writers, each file holds the same number of lines and the last two
    // files hold the last lines written. Two writers that start a new file
    // at the same moment without a lock rename the other's brand-new file
    // onto the earlier one, and the earlier lines are gone.
    constexpr qint64 largest = 4096;
    constexpr int writers = 4;
    constexpr int linesEach = 1500;
    constexpr int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString log = dir.filePath(QStringLiteral("round%1/plug-in.log").arg(round));
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 0; w < writers; ++w) {
            auto &process = processes.emplace_back(std::make_unique<QProcess>());
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QStringLiteral(PLUG_IN_LOG_WRITER), {log, QString::number(largest), QString::number(w),
                                                                 QString::number(linesEach)});
            ASSERT_TRUE(process->waitForStarted(30000)) << process->errorString().toStdString();
        }
        // All start together.
        for (auto &process : processes) {
            process->write("go");
            ASSERT_TRUE(process->waitForBytesWritten(30000)) << process->errorString().toStdString();
            process->closeWriteChannel();
        }
        for (auto &process : processes) {
            ASSERT_TRUE(process->waitForFinished(120000)) << process->errorString().toStdString();
            ASSERT_EQ(process->exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(process->exitCode(), 0);
        }
        const WrittenLines before = readWrittenLines(contentOf(log + QStringLiteral(".1")));
        const WrittenLines current = readWrittenLines(contentOf(log));
        EXPECT_EQ((before.malformed + current.malformed).join(QLatin1Char('\n')).toStdString(), "");
        ASSERT_GT(current.length, 0);
        ASSERT_EQ(before.length, current.length);

        const qsizetype perFile = largest / current.length;
        const qsizetype written = qsizetype(writers) * linesEach;
        const qsizetype newFiles = (written + perFile - 1) / perFile - 1;
        ASSERT_GT(newFiles, 50) << "new files started too seldom to meet writers that start one at once";
        qsizetype inBefore = 0;
        qsizetype inCurrent = 0;
        for (const QList<int> &numbers : before.lines)
            inBefore += numbers.size();
        for (const QList<int> &numbers : current.lines)
            inCurrent += numbers.size();
        // The earlier file is whole, and no line after it is lost.
        const qsizetype kept = perFile + written - newFiles * perFile;
        EXPECT_EQ(inBefore, perFile) << "lines in the earlier file";
        EXPECT_EQ(inBefore + inCurrent, kept) << "lines in the earlier file and the log";
        // No line twice; each writer's lines there are the last it wrote, in
        // order, without a gap.
        EXPECT_EQ((before.doubled + current.doubled).join(QLatin1Char('\n')).toStdString(), "") << "lines written twice";
        for (int w = 0; w < writers; ++w) {
            const QList<int> numbers = before.lines.value(QString::number(w)) + current.lines.value(QString::number(w));
            if (numbers.isEmpty())
                continue;
            for (qsizetype i = 0; i < numbers.size(); ++i)
                ASSERT_EQ(numbers.at(i), linesEach - numbers.size() + i) << "writer " << w;
        }
    }
}

TEST_F(LogFile, WhenTheEarlierFileCannotBeKeptTheFileStartsOverAndSaysWhyOnce)
{
    constexpr qint64 largest = 2048;
    const QString earlier = path + QStringLiteral(".1");
    ASSERT_TRUE(QDir().mkpath(earlier));
    {
        QFile kept(earlier + QStringLiteral("/kept"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept\n");
    }
    constexpr int written = 200;
    qint64 largestSeen = 0;
    {
        PlugInLog log(path, largest);
        for (int i = 0; i < written; ++i) {
            log.write(QStringLiteral("line %1 ").arg(i) + QString(40, QLatin1Char('-')));
            largestSeen = qMax(largestSeen, QFileInfo(path).size());
        }
    }
    EXPECT_LE(largestSeen, largest);
    EXPECT_TRUE(QFileInfo(earlier).isDir());
    EXPECT_EQ(contentOf(earlier + QStringLiteral("/kept")), QByteArray("kept\n"));
    const QStringList lines = QString::fromUtf8(contentOf(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    // One line says why, the first; the lines after it are the last ones
    // written, without a gap.
    const QString why = QStringLiteral("the log started over: its earlier lines cannot be kept as %1 (%2)")
                            .arg(earlier, QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_TRUE(kStampedLine.match(lines.first()).hasMatch());
    EXPECT_EQ(lines.first().mid(24).toStdString(), why.toStdString());
    EXPECT_EQ(lines.filter(QStringLiteral("started over")).size(), 1);
    const int first = lines.at(1).section(QLatin1Char(' '), 3, 3).toInt();
    EXPECT_GT(first, 0) << "the file did not start over";
    ASSERT_EQ(lines.size() - 1, written - first);
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i).section(QLatin1Char(' '), 3, 3).toInt(), first + i - 1) << lines.at(i).toStdString();
}

TEST_F(LogFile, TheWritersLockIsTakenOnTheFileTheOtherWritersFind)
{
    const QString lock = path + QStringLiteral(".lock");
    PlugInLog log(path);
    log.write(QStringLiteral("first"));
    ASSERT_TRUE(QFileInfo(lock).isFile());
    // Removed while the log runs (as by "rm <log>*"): the next line takes
    // the lock on the file a writer started now makes there.
    ASSERT_TRUE(QFile::remove(lock));
    log.write(QStringLiteral("second"));
    EXPECT_TRUE(QFileInfo(lock).isFile());
    EXPECT_EQ(QString::fromUtf8(contentOf(path)).count(QLatin1Char('\n')), 2);
}

TEST_F(LogFile, WithoutAUsableLockFileTheLogSaysSoOnceAndGoesOn)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString lock = path + QStringLiteral(".lock");
    const QString target = dir.filePath(QStringLiteral("someone else's file"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched\n");
    }
    for (const NoOrdinaryFile &c : noOrdinaryFiles(target)) {
        ASSERT_TRUE(c.make(lock)) << c.what;
        {
            PlugInLog log(path);
            EXPECT_TRUE(log.inFile()) << c.what;
            log.write(QStringLiteral("a line"));
            log.write(QStringLiteral("another line"));
        }
        const QStringList lines = QString::fromUtf8(contentOf(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << c.what;
        EXPECT_EQ(lines.at(0).mid(24).toStdString(),
                  QStringLiteral("cannot use the lock file %1 (no ordinary file); another process that writes this log "
                                 "at the same time may lose lines of it when a new file starts")
                      .arg(lock)
                      .toStdString())
            << c.what;
        EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("another line"))) << c.what;
        EXPECT_EQ(contentOf(target), QByteArray("untouched\n")) << c.what;
        ASSERT_TRUE(removeAtPath(lock)) << c.what;
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(LogFile, TheErrorOutputThatIsTheLogFollowsItIntoTheNewFile)
{
    // A plug-in the director started writes its output and errors into the
    // log; what the toolkit's libraries write there goes on with the new file.
    constexpr qint64 largest = 1024;
    QDir().mkpath(QFileInfo(path).absolutePath());
    CapturedErrorOutput captured;
    const int asStarted = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(asStarted, 0);
    ::dup2(asStarted, STDERR_FILENO);
    ::close(asStarted);
    {
        PlugInLog log(path, largest);
        // Not twice in the file: the error output is the log.
        log.tell(QStringLiteral("told once"));
        // Some 1200 bytes: one new file.
        for (int i = 0; i < 16; ++i)
            log.write(QStringLiteral("line %1 ").arg(i) + QString(40, QLatin1Char('-')));
        ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".1")));
        ASSERT_EQ(::write(STDERR_FILENO, "written by a library\n", 21), 21);
    }
    EXPECT_EQ(contentOf(path + QStringLiteral(".1")).count("told once"), 1);
    EXPECT_TRUE(contentOf(path).contains("written by a library")) << contentOf(path).toStdString();
    EXPECT_EQ(captured.text(), QByteArray()) << "the captured output was no longer the log";
}

TEST_F(LogFile, WhatIsNoOrdinaryFileAtItsPathIsNeitherWaitedOnNorWrittenThrough)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString target = dir.filePath(QStringLiteral("someone else's file"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched\n");
    }
    // A log written into a pipe whose reader left would end the test.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    const auto restore = qScopeGuard([previous] { ::signal(SIGPIPE, previous); });
    for (const NoOrdinaryFile &c : noOrdinaryFiles(target)) {
        ASSERT_TRUE(c.make(path)) << c.what;
        // A pipe must not stop the log: should the open wait for a reader,
        // the watchdog releases it after a while and says so.
        std::atomic<bool> done = false;
        std::atomic<bool> released = false;
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                released = true;
                const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
                if (reader >= 0)
                    ::close(reader);
            }
        });
        QByteArray errorOutput;
        {
            CapturedErrorOutput captured;
            {
                PlugInLog log(path);
                done = true;
                EXPECT_FALSE(log.inFile()) << c.what;
                log.write(QStringLiteral("a line \x1b[2J"));
            }
            errorOutput = captured.text();
        }
        watchdog.join();
        EXPECT_FALSE(released) << c.what << ": the log waited on its path";
        // The lines reach the error output, after one line that says why.
        const QStringList lines = QString::fromUtf8(errorOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << c.what << ": " << errorOutput.toStdString();
        EXPECT_EQ(lines.at(0), QStringLiteral("Kalvorine_RMU48DSP: cannot write the log %1 (no ordinary file); its lines go "
                                              "to the error output")
                                   .arg(path))
            << c.what;
        EXPECT_TRUE(kStampedLine.match(lines.at(1)).hasMatch()) << lines.at(1).toStdString();
        EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("a line \\x1b[2J"))) << c.what;
        EXPECT_EQ(contentOf(target), QByteArray("untouched\n")) << c.what;
        ASSERT_TRUE(removeAtPath(path)) << c.what;
    }
}

// The toolkit's own messages while a log takes them.
Q_LOGGING_CATEGORY(kTestCategory, "kal.test")

TEST_F(LogFile, TheToolkitsMessagesAreLinesOfTheLogButTheSizeHintsNote)
{
    {
        PlugInLog log(path);
        log.takeToolkitMessages();
        qWarning("a warning\nwith two lines");
        qCWarning(kTestCategory) << "from a category";
        qWarning("This plugin does not support propagateSizeHints()");
        // From another thread, as the bus library's thread writes them.
        std::async(std::launch::async, [] { qWarning("from the bus thread"); }).wait();
    }
    // Once the log is gone, its handler is too.
    CapturedErrorOutput captured;
    qWarning("after the log");
    const QByteArray afterwards = captured.text();
    EXPECT_TRUE(afterwards.contains("after the log")) << afterwards.toStdString();

    const QStringList lines = QString::fromUtf8(contentOf(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList texts;
    for (const QString &line : lines) {
        EXPECT_TRUE(kStampedLine.match(line).hasMatch()) << line.toStdString();
        texts << line.mid(24);
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("toolkit: a warning\\nwith two lines"),
                                  QStringLiteral("toolkit: kal.test: from a category"),
                                  QStringLiteral("toolkit: from the bus thread")}));
}

TEST(UnseenMessageBoxes, EachBoxIsToldInOneLineAndAnsweredAsClosingItWould)
{
    struct Case
    {
        ui::MsgButtons buttons;
        ui::MsgAnswer answer;
        const char *shown;
    };
    const Case cases[] = {
        {ui::MsgButtons::Ok, ui::MsgAnswer::Ok, "[OK]"},
        {ui::MsgButtons::OkCancel, ui::MsgAnswer::Cancel, "[OK/Cancel]"},
        {ui::MsgButtons::AbortRetryIgnore, ui::MsgAnswer::Abort, "[Abort/Retry/Ignore]"},
        {ui::MsgButtons::YesNoCancel, ui::MsgAnswer::Cancel, "[Yes/No/Cancel]"},
        {ui::MsgButtons::YesNo, ui::MsgAnswer::No, "[Yes/No]"},
        {ui::MsgButtons::RetryCancel, ui::MsgAnswer::Cancel, "[Retry/Cancel]"},
    };
    QStringList told;
    ui::UnseenMessageBoxes boxes([&told](const QString &line) { told << line; });
    for (const Case &c : cases) {
        // The default button is another one: closing is what counts.
        EXPECT_EQ(boxes.ask(QStringLiteral("Device\r\n\x1b[31mgone"), c.buttons, ui::MsgIcon::Critical,
                            QStringLiteral("fMain"), 2),
                  c.answer)
            << c.shown;
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), QStringLiteral("message box nobody can see \"fMain\" %1: Device\\r\\n\\x1b[31mgone - "
                                              "answered %2, as closing it would")
                                   .arg(QLatin1String(c.shown), ui::answerName(c.answer)));
    }
    EXPECT_EQ(told.size(), qsizetype(std::size(cases)));
}

} // namespace
