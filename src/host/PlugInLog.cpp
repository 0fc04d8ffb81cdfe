#include "host/PlugInLog.h"

#include "host/Identity.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <iterator>

namespace {

// The longest text a line of the log carries.
constexpr qsizetype kLongestText = 240;

// The buttons by their answers' numbers (1 OK ... 7 No).
const char *const kAnswerNames[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

QString answerName(ui::MsgAnswer answer)
{
    const int index = int(answer) - 1;
    if (index < 0 || index >= int(std::size(kAnswerNames)))
        return QString::number(int(answer));
    return QLatin1String(kAnswerNames[index]);
}

} // namespace

PlugInLog::PlugInLog(const QString &path) : m_file(path)
{
    // Unbuffered: every line is one write of its own.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && m_file.open(mode))
        return;
    std::fprintf(stderr, "%s: cannot write the log %s: %s\n", qPrintable(identity::kName), qPrintable(path),
                 qPrintable(m_file.errorString()));
    m_file.open(stderr, mode);
}

void PlugInLog::write(const QString &text)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
                         text + QLatin1Char('\n');
    m_file.write(line.toUtf8());
}

QString PlugInLog::brief(const QString &text)
{
    QString line = text.simplified();
    if (line.size() > kLongestText)
        line = line.left(kLongestText) + QStringLiteral("...");
    return line;
}

ui::MsgAnswer LoggedMessageBoxes::show(const ui::MessageRequest &request)
{
    const QString title = request.title.isEmpty() ? ui::kProgramTitle : request.title;
    QStringList buttons;
    for (const ui::MsgAnswer button : ui::buttonsOf(request.buttons))
        buttons << answerName(button);
    m_log(QStringLiteral("message box \"%1\" [%2]: %3")
              .arg(PlugInLog::brief(title), buttons.join(QLatin1Char('/')), PlugInLog::brief(request.text)));
    const ui::MsgAnswer answer = m_boxes.show(request);
    m_log(QStringLiteral("message box \"%1\" answered %2").arg(PlugInLog::brief(title), answerName(answer)));
    return answer;
}
