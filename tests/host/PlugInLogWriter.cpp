// One of several processes that write one plug-in log at the same time:
//
//     plug_in_log_writer <log> <largest file> <writer> <lines>
//
// Waits for a byte on its input (so that all writers start together), then
// writes the numbered lines "writer <writer> line <number> ----...", all of
// one length, through the log.

#include "host/PlugInLog.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <log> <largest file> <writer> <lines>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qint64 largest = QByteArray(argv[2]).toLongLong();
    const QString writer = QString::fromLocal8Bit(argv[3]);
    const int lines = QByteArray(argv[4]).toInt();
    PlugInLog log(path, largest);
    if (std::fgetc(stdin) == EOF)
        return 2;
    const QString padding(40, QLatin1Char('-'));
    for (int i = 0; i < lines; ++i)
        log.write(QStringLiteral("writer %1 line %2 %3").arg(writer).arg(i, 6, 10, QLatin1Char('0')).arg(padding));
    return 0;
}
