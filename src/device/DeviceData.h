#pragma once

#include "catalogue/TsvRows.h"

namespace device {

// The data rows of the device access's table `file` (a tab-separated file
// compiled into the program below ":/device/"), read as catalogue::ReadTsvRows
// reads them; a malformed table throws platform::Error(errorNumber).
QVector<catalogue::TsvRow> ReadDeviceData(const QString &file, int columns, long errorNumber, const QString &source);

// The resource path of the table `file`.
QString DeviceDataPath(const QString &file);

} // namespace device
