#include "platform/ui/controls/Picture.h"

#include "platform/ui/controls/Errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

namespace ctl {

namespace {

constexpr long kFileNotFound = 53;
constexpr long kInvalidPicture = 481;

// A little-endian 16-bit number at `at` (the caller checked the size).
int le16(const QByteArray &bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes.at(at)) | (static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

// An icon or pointer file: ICONDIR (reserved 0, type 1 icon or 2 pointer,
// count) followed by 16-byte entries. In a pointer file the entry's fields 4
// to 7 hold the hot spot where an icon file has planes and bit count.
struct IconFile
{
    QByteArray data;
    bool pointer = false;

    static IconFile of(const QByteArray &bytes)
    {
        IconFile file;
        if (bytes.size() < 6 || le16(bytes, 0) != 0)
            return file;
        const int type = le16(bytes, 2);
        const int count = le16(bytes, 4);
        if ((type != 1 && type != 2) || count == 0 || bytes.size() < 6 + 16 * count)
            return file;
        file.data = bytes;
        file.pointer = type == 2;
        return file;
    }

    bool valid() const { return !data.isEmpty(); }

    QPoint hotSpot() const
    {
        if (!pointer)
            return {-1, -1};
        return {le16(data, 10), le16(data, 12)};
    }

    // The same images as an icon file whose entries leave the colour depth to
    // the images themselves, which Qt's icon reader takes.
    QByteArray asIcon() const
    {
        QByteArray icon = data;
        icon[2] = 1;
        const int count = le16(data, 4);
        for (int i = 0; i < count; ++i)
            for (int field = 4; field < 8; ++field)
                icon[6 + 16 * i + field] = 0;
        return icon;
    }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throwError(kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    return file.readAll();
}

QImage readImage(const QString &path, const QByteArray &bytes)
{
    const IconFile icon = IconFile::of(bytes);
    QByteArray data = icon.valid() ? icon.asIcon() : bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, icon.valid() ? QByteArray("ico") : QByteArray());
    QImage image = reader.read();
    if (image.isNull())
        throwError(kInvalidPicture, QStringLiteral("Invalid picture: %1 (%2)").arg(path, reader.errorString()));
    return image;
}

} // namespace

QPixmap loadPicture(const QString &path)
{
    return QPixmap::fromImage(readImage(path, readFile(path)));
}

QCursor loadCursor(const QString &path)
{
    const QByteArray bytes = readFile(path);
    const QPixmap pixmap = QPixmap::fromImage(readImage(path, bytes));
    const QPoint hot = IconFile::of(bytes).hotSpot();
    return QCursor(pixmap, hot.x(), hot.y());
}

PictureBox::PictureBox(QWidget *parent)
    : Control(new QLabel(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::WindowText, QPalette::Window, false})
{
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLabel *PictureBox::label() const
{
    return static_cast<QLabel *>(widget());
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    if (label())
        label()->setPixmap(picture);
}

bool PictureBox::stretch() const
{
    return label() && label()->hasScaledContents();
}

void PictureBox::setStretch(bool stretch)
{
    if (label())
        label()->setScaledContents(stretch);
}

bool PictureBox::filterEvent(QObject *watched, QEvent *event)
{
    if (watched == widget() && completesClick(event))
        detail::guarded("Click", [this] { raise(onClick); });
    return Control::filterEvent(watched, event);
}

} // namespace ctl
