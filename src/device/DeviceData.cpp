#include "device/DeviceData.h"

// The tables are compiled into the library; a static library needs its
// resources registered explicitly.
static void initDeviceData()
{
    Q_INIT_RESOURCE(device);
}

namespace device {

QString DeviceDataPath(const QString &file)
{
    return QStringLiteral(":/device/") + file;
}

QVector<catalogue::TsvRow> ReadDeviceData(const QString &file, int columns, long errorNumber, const QString &source)
{
    initDeviceData();
    return catalogue::ReadTsvRows(DeviceDataPath(file), columns, errorNumber, source);
}

} // namespace device
