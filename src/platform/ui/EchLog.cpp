#include "platform/ui/EchLog.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QListView>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Gathered rows reach the view at most this often, and, while a long list
// takes a while to lay out, no sooner than kFlushCostShare times that while
// (but at least once in kLongestFlushIntervalMs).
constexpr int kFlushIntervalMs = 50;
constexpr qint64 kFlushCostShare = 40;
constexpr qint64 kLongestFlushIntervalMs = 2000;
constexpr qsizetype kWriteChunk = 1 << 20;

const QColor kErrorColour(160, 0, 0);

QString kindName(LogKind kind)
{
    return kind == LogKind::Error ? QStringLiteral("Error") : QStringLiteral("Command");
}

// One row is one line, on screen and in the file.
QString oneLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Time stamps of one second are formatted once: a transfer logs many rows a
// second, and formatting a date is far slower than copying a string.
class StampFormatter
{
public:
    const QString &operator()(qint64 msecs)
    {
        const qint64 second = msecs / 1000;
        if (m_text.isEmpty() || second != m_second) {
            m_second = second;
            m_text = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return m_text;
    }

private:
    qint64 m_second = 0;
    QString m_text;
};

QString lineOf(const LogRow &row, StampFormatter &stamp)
{
    return stamp(row.msecsSinceEpoch) + QLatin1Char('\t') + kindName(row.kind) + QLatin1Char('\t')
        + oneLine(row.text);
}

} // namespace

int EchLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant EchLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return QVariant();
    const LogRow &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QDateTime::fromMSecsSinceEpoch(r.msecsSinceEpoch).toString(QStringLiteral("HH:mm:ss"))
            + QStringLiteral("  ") + oneLine(r.text);
    case Qt::ToolTipRole:
        return QDateTime::fromMSecsSinceEpoch(r.msecsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QLatin1Char(' ') + kindName(r.kind);
    case Qt::ForegroundRole:
        return r.kind == LogKind::Error ? QVariant(kErrorColour) : QVariant();
    default:
        return QVariant();
    }
}

void EchLogModel::append(LogRow row)
{
    m_rows.push_back(std::move(row));
}

bool EchLogModel::flush()
{
    const qsizetype total = qsizetype(m_rows.size());
    if (total == m_shown)
        return false;
    // The views address rows by int; what lies beyond stays saved, not shown.
    const qsizetype last = std::min<qsizetype>(total, std::numeric_limits<int>::max());
    if (last == m_shown)
        return false;
    beginInsertRows(QModelIndex(), int(m_shown), int(last - 1));
    m_shown = last;
    endInsertRows();
    return true;
}

void EchLogModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_shown = 0;
    endResetModel();
}

EchLog::EchLog(QWidget *parent)
    : QWidget(parent), m_model(new EchLogModel(this)), m_view(new QListView(this)), m_flushTimer(new QTimer(this)),
      m_ownDialogs(std::make_unique<QtFileDialogs>(this)),
      m_ownBoxes(std::make_unique<QtMessageBoxes>(this)), m_dialogs(m_ownDialogs.get()), m_boxes(m_ownBoxes.get())
{
    m_view->setModel(m_model);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    auto *copy = new QAction(tr("Copy"), m_view);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(copy);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this] {
        QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        QStringList lines;
        for (const QModelIndex &index : selected)
            lines << lineOf(index.row());
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });

    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFlushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &EchLog::showPending);
}

EchLog::~EchLog() = default;

void EchLog::setFileDialogs(FileDialogs &dialogs)
{
    m_dialogs = &dialogs;
}

void EchLog::setMessageBoxes(MessageBoxes &boxes)
{
    m_boxes = &boxes;
}

void EchLog::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void EchLog::LogCommand(const QString &text)
{
    append(LogKind::Command, text);
}

void EchLog::LogError(const QString &text)
{
    append(LogKind::Error, text);
}

void EchLog::append(LogKind kind, const QString &text)
{
    // The system clock in milliseconds costs far less than the local date and
    // time; the stamp becomes local time when it is shown or saved.
    const qint64 stamp = m_clock ? m_clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    m_model->append(LogRow{stamp, kind, text});
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void EchLog::showPending()
{
    m_flushTimer->stop();
    QElapsedTimer spent;
    spent.start();
    QScrollBar *bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    if (!m_model->flush())
        return;
    // The view lays out all its rows again after an insertion: done here, at
    // once, so that its cost is known. A list of many rows then takes the
    // next rows less often, and the log never takes more than a small share
    // of a long transfer's time, however many rows it holds.
    if (m_view->isVisible())
        m_view->doItemsLayout();
    if (atEnd)
        m_view->scrollToBottom();
    m_flushTimer->setInterval(int(std::clamp<qint64>(spent.elapsed() * kFlushCostShare, kFlushIntervalMs, kLongestFlushIntervalMs)));
}

void EchLog::Clear()
{
    m_flushTimer->stop();
    m_flushTimer->setInterval(kFlushIntervalMs);
    m_model->clear();
}

void EchLog::SaveLog()
{
    if (m_currentFile.isEmpty()) {
        SaveAsLog();
        return;
    }
    QString errorText;
    if (!saveTo(m_currentFile, &errorText))
        reportSaveFailure(m_currentFile, errorText);
}

void EchLog::SaveAsLog()
{
    const QString path = m_dialogs->saveFileName(FileDialogRequest{
        tr("Save Log As"), m_currentFile, tr("Log files (*.log);;Text files (*.txt);;All files (*)"),
        QStringLiteral("log")});
    if (path.isEmpty())
        return;
    QString errorText;
    if (!saveTo(path, &errorText))
        reportSaveFailure(path, errorText);
}

bool EchLog::saveTo(const QString &path, QString *errorText)
{
    QSaveFile file(path);
    auto fail = [&](const QString &why) {
        file.cancelWriting();
        if (errorText)
            *errorText = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    StampFormatter stamp;
    QByteArray chunk;
    chunk.reserve(kWriteChunk + 4096);
    for (qsizetype i = 0; i < m_model->totalCount(); ++i) {
        chunk += ui::lineOf(m_model->row(i), stamp).toUtf8();
        chunk += '\n';
        if (chunk.size() >= kWriteChunk) {
            if (file.write(chunk) != chunk.size())
                return fail(file.errorString());
            chunk.clear();
        }
    }
    if (!chunk.isEmpty() && file.write(chunk) != chunk.size())
        return fail(file.errorString());
    if (!file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    m_currentFile = path;
    return true;
}

QString EchLog::lineOf(qsizetype index) const
{
    StampFormatter stamp;
    return ui::lineOf(m_model->row(index), stamp);
}

void EchLog::reportSaveFailure(const QString &path, const QString &errorText)
{
    m_boxes->ask(tr("The log could not be saved to %1.\n%2").arg(path, errorText), MsgButtons::Ok,
                 MsgIcon::Critical);
}

} // namespace ui
