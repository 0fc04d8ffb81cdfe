/*
 * Takes the print command from its first checks to paper. PrintDeviceReport asks for the sections,
 * then for the printer, gathers the device data and box texts, and hands them to BuildReport and
 * PrintReport. The section choice travels through context.state.Print, which the choice window
 * fills before BuildReport reads it.
 */
#include "files/PrintCommand.h"

#include "device/DeviceContext.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "files/FileMessages.h"
#include "files/Report.h"
#include "platform/lns/Lns.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/controls/PrinterDialog.h"
#include "texts/TextTables.h"

#include <QPrinter>

#include <exception>

namespace files {

namespace {
constexpr int kMsgPrint = 25;
} // namespace

void PrintDeviceReport(PrintContext &context)
{
    device::DeviceContext &device = context.device;
    const auto tell = [&](const QString &text, ui::MsgIcon icon) { device.boxes.ask(text, ui::MsgButtons::Ok, icon); };
    // An empty property table counts as no device, even if only network variables would be wanted,
    // because the sections are not chosen yet.
    if (!device.CurrentDevice || device.editors.tables.NciCount == 0) {
        tell(FileMessageText(device.texts, FileMessage::NoDevice), ui::MsgIcon::Information);
        return;
    }
    if (context.chooseSections)
        context.chooseSections();
    // Has to follow the modal window directly: the lines below use references held by the context.
    if (context.stillRunning && !context.stillRunning())
        return;

    QPrinter printer(QPrinter::HighResolution);
    if (!context.printerDialog.choosePrinter(printer, texts::TextAt(device.texts.MsgText, kMsgPrint),
                                             context.parent))
        return;

    std::array<QString, 24> elementTexts;
    ReportDevice header;
    // One try covers device and boxes, so a failure in either leaves before anything is built or
    // drawn.
    try {
        header = ReadReportDevice(*device.CurrentDevice);
        editors::MainForm &form = device.editors.form;
        for (int box = 0; box < int(elementTexts.size()); ++box)
            elementTexts[size_t(box)] = form.txtNcielement(box).text();
    } catch (const std::exception &error) {
        tell(FileMessageText(device.texts, FileMessage::PrintDeviceFailed).arg(ErrorText(error)),
             ui::MsgIcon::Exclamation);
        return;
    }
    const Report report = BuildReport(
        ReportSources{header, device.editors.tables, elementTexts, device.texts, context.now()}, context.state.Print);
    // False can also come after some pages were drawn, when a further page could not be started.
    if (!PrintReport(report, printer)) {
        tell(FileMessageText(device.texts, FileMessage::PrintFailed)
                 .arg(FileMessageText(device.texts, FileMessage::PrinterNotReady)),
             ui::MsgIcon::Exclamation);
    }
}

} // namespace files
