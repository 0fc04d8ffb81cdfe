// Loading a parameter file into an open device: the main window of each of
// the nine models with its editors wired, a device of the model opened as a
// director opens it and shown, and the input loaded as the file the user
// chose. The first byte picks the model (its value modulo 9) and whether the
// two changeable inputs are bound (bits 4 and 5); the rest is the file.

#include "FuzzSupport.h"

#include "device/ReadingFixture.h"
#include "files/FilesState.h"
#include "files/ParameterFile.h"
#include "platform/ui/FileDialogs.h"

#include <memory>
#include <utility>

namespace {

class OpenDevice final : public readingtest::ReadingFixture
{
public:
    // The seeds were saved where "," is the decimal sign: so is the user here,
    // whatever the locale of the machine.
    OpenDevice()
    {
        SetUp();
        setDecimalSign(QStringLiteral(","));
    }
    void TestBody() override {}

    // Opens the device of `model` (in catalogue order) unless it is open.
    void show(int model)
    {
        const QString programId = catalogue.Models.Models().at(model).ProgramId;
        if (programId != m_open) {
            windowShown = false;
            open(programId);
            windowShown = true;
            m_open = programId;
        }
        boxes.clear();
    }

    void bind(bool input1, bool input2)
    {
        const auto variables = devices.at(m_open)->Interface()->NetworkVariables();
        for (const auto &[row, bound] : {std::pair{3, input1}, std::pair{4, input2}})
            if (const auto variable = variables->Item(catalogue.Tables.NviTable[size_t(row)].NviIndex))
                variable->setConnectionCount(bound ? 1 : 0);
    }

    void load(const QString &path)
    {
        files::LoadParameterFileFrom(m_files, path);
        fuzz::Expect(boxes.shown().size() <= 1, "a load showed more than one message");
    }

    int modelCount() const { return int(catalogue.Models.Models().size()); }

private:
    QString m_open;
    ui::ScriptedFileDialogs m_dialogs;
    files::FilesState m_state;
    files::ParameterFileContext m_files{context, m_dialogs, m_state};
};

OpenDevice *shown = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv, true);
    shown = new OpenDevice;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    shown->show(data[0] % shown->modelCount());
    shown->bind(data[0] & 0x10, data[0] & 0x20);
    shown->load(fuzz::WriteTempFile(QStringLiteral("input.par"), fuzz::Bytes(data + 1, size - 1)));
    return 0;
}
