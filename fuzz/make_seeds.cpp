// Saves a parameter file of a device of each of the nine models with the
// program's own save code, into <folder>/parameter_records/<program ID>.par
// and, behind the byte that picks the model, into
// <folder>/parameter_load/<program ID>.par.

#include "FuzzSupport.h"

#include "device/ReadingFixture.h"
#include "files/ParameterFile.h"
#include "files/ParameterRecords.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

class Devices final : public readingtest::ReadingFixture
{
public:
    // The seeds are saved where "," is the decimal sign, whatever the locale
    // of the machine.
    Devices()
    {
        SetUp();
        setDecimalSign(QStringLiteral(","));
    }
    void TestBody() override {}

    void write(const QString &folder)
    {
        const QVector<catalogue::ModelInfo> &models = catalogue.Models.Models();
        for (qsizetype i = 0; i < models.size(); ++i) {
            open(models[i].ProgramId);
            const std::optional<QByteArray> bytes = files::EncodeRecords(files::CollectParameterRecords(context));
            if (!bytes)
                fuzz::Fail("a saved file cannot be written", models[i].ProgramId);
            save(folder + QStringLiteral("/parameter_records/"), models[i].ProgramId, *bytes);
            save(folder + QStringLiteral("/parameter_load/"), models[i].ProgramId, char(i) + *bytes);
        }
    }

private:
    static void save(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder);
        QFile file(folder + name + QStringLiteral(".par"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fuzz::Fail("cannot write", file.fileName());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    fuzz::StartQt(&argc, &argv, true);
    Devices().write(QString::fromLocal8Bit(argv[1]));
    return 0;
}
