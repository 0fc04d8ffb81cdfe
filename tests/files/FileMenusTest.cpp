// The commands of this subsystem as a person reaches them: through the main
// window's menus, with a device opened by a director, the print choice window
// and the documents shipped next to the program.

#include "../host/HostFixture.h"

#include "catalogue/ModelCatalogue.h"
#include "catalogue/QtPrinters.h"
#include "device/CpLookup.h"
#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "files/FileCommands.h"
#include "files/ModelDocuments.h"
#include "files/ParameterLayout.h"
#include "files/ParameterRecords.h"
#include "files/fDruckmenue.h"
#include "host/CRegistry.h"
#include "host/LNSPlugInAPI.h"
#include "host/fMain.h"
#include "platform/lns/Lns.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/controls/PrinterDialog.h"
#include "support/ScopedEnvironment.h"
#include "support/TestLocales.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace hosttest;

namespace {

// Counts the page objects in the raw bytes of a PDF, without parsing it. Returns -1 when the file
// cannot be opened, which a caller can tell from a file with no page.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so binary streams do not upset the search. The
    // lookahead leaves out the page tree node, whose type is /Pages.
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// The constructor builds only the networks; a test calls openDevice itself, so that it can first
// set the language or the decimal sign the new context is to start with. Scripted dialogs need
// their answers before the menu click, since the click runs the command to its end.
class FileMenus : public ::testing::Test
{
protected:
    FileMenus()
    {
        buildNetworks(CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path")));
    }
    ~FileMenus() override
    {
        // The plug-in object refers to the context and so goes first. Events still queued then run
        // while the scripted services, members of this fixture, are alive.
        object.reset();
        context.reset();
        QCoreApplication::processEvents();
    }

    // A director opens the device and shows the window.
    void openDevice()
    {
        // The context gets pointers to members of the fixture, which must outlive it.
        PlugInContext::Services services;
        services.messageBoxes = &boxes;
        services.fileDialogs = &dialogs;
        services.shell = &shell;
        services.printerDialog = &printer;
        // Ending the process only records the exit code, so a test can check when the end came and
        // with what code.
        services.endProcess = [this](int code) { ends.append(code); };
        context = std::make_unique<PlugInContext>(services);
        object = std::make_unique<LNSPlugInAPI>(*context);
        object->setNetworkName(kNetwork);
        object->setVisible(true);
        object->SendCommand(13, 7, kSubsystem + QLatin1Char('/') + kDevice);
        // Drops whatever boxes the opening showed, so that a later check for no boxes covers only
        // the commands under test.
        boxes.clear();
    }

    fMain &main() { return context->main(); }
    editors::MainForm &form() { return main().editor().form(); }
    files::FileCommands &commands() { return main().fileCommands(); }

    // While the print choice is shown: `act` on it once the window took the
    // texts of its activation.
    void onPrintChoice(std::function<void(files::fDruckmenue &)> act)
    {
        // The print command does not return while its modal window is open, so the action is
        // queued before the click and fires from the window's own event loop. With the context as
        // receiver, the call is dropped if the context is destroyed first.
        QTimer::singleShot(0, context.get(), [this, act] {
            files::fDruckmenue *choice = commands().printChoice();
            ASSERT_NE(choice, nullptr);
            ASSERT_TRUE(choice->form().isModal());
            // Active as a widget: the window has had its activation.
            ASSERT_TRUE(QTest::qWaitFor([choice] { return choice->form().widget()->isActiveWindow(); }, 5000));
            act(*choice);
        });
    }

    // Members are destroyed in reverse order: root, declared first, outlasts all the others, and
    // the scripted services outlast the context that points to them.
    TempPlatformRoot root;
    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    ctl::ScriptedPrinterDialog printer;
    QVector<int> ends;
    QTemporaryDir folder;
    std::unique_ptr<PlugInContext> context;
    std::unique_ptr<LNSPlugInAPI> object;
};

// A round trip through the file: save, change one record on disk, load. The loaded value must
// reach its box and be marked as a change still to be applied.
TEST_F(FileMenus, ParametersAreSavedAndLoadedThroughTheFileMenu)
{
    openDevice();
    ASSERT_EQ(context->catalogue.Tables.NciCount, 52);
    const QString file = folder.filePath(QStringLiteral("Dev 1.par"));
    dialogs.answer(file);
    form().mnuParameter_speichern().click();
    QVector<files::ParameterValue> records;
    {
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        records = files::ParseRecords(saved.readAll()).Values;
    }
    // There are more records than the 52 table rows because a row can take several, so a row
    // number is no index into the records.
    ASSERT_EQ(records.size(), 60);

    // RecordCount(row) gives the number of records before that row, which is the index of its
    // first one. Record RecordCount(9) therefore fills box 9.
    records[files::RecordCount(9)].Text = QStringLiteral("20");
    {
        QFile edited(file);
        // Truncating matters: without it the tail of the old file would stay behind a shorter new
        // text.
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edited.write(*files::EncodeRecords(records));
    }
    dialogs.answer(file);
    form().mnuParameter_laden().click();
    EXPECT_EQ(form().txtNci(9).text(), QStringLiteral("20"));
    EXPECT_EQ(form().txtNci(9).foreColor(), ctl::colors::Red);
    EXPECT_TRUE(form().cmdApply.enabled());
    EXPECT_TRUE(boxes.shown().isEmpty());
    // One dialog for saving and one for loading; the second starts from the file used by the
    // first.
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].request.startFolder, file);

    // While Apply or a director's command runs, the commands stay out of its way.
    {
        // The scope marks the context busy until the block ends. The three commands must then
        // return before asking anything, so the dialog count stays at 2 and the printer dialog is
        // not reached.
        const PlugInContext::BusyScope busy(*context);
        form().mnuParameter_laden().click();
        form().mnuParameter_speichern().click();
        form().mnuDrucken().click();
    }
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(printer.titles().isEmpty());
    EXPECT_EQ(commands().printChoice(), nullptr);
}

// Follows values from the file to the boxes and on to the device, reading the device itself at
// each stage rather than the window.
TEST_F(FileMenus, LoadedValuesReachTheDeviceOnlyWithApply)
{
    openDevice();
    const std::shared_ptr<lns::AppDevice> device = context->device.CurrentDevice;
    const catalogue::DeviceTables &tables = context->catalogue.Tables;
    // Looks the property up afresh through the row's path in the device tables. It has its own
    // message boxes, so that a box raised by the lookup would not be counted among those of the
    // commands.
    const auto property = [&](int row) {
        ui::ScriptedMessageBoxes quiet;
        device::CpLookupTarget target;
        target.CurrentDevice = device;
        return device::GetCpByTypeIndex(tables.NciTable[size_t(row)].CpPath, target, quiet);
    };
    const QString file = folder.filePath(QStringLiteral("site.par"));
    dialogs.answer(file);
    form().mnuParameter_speichern().click();
    QVector<files::ParameterValue> records;
    {
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadWrite));
        records = files::ParseRecords(saved.readAll()).Values;
        records[files::RecordCount(9)].Text = QStringLiteral("20");
        // Row 1 spreads its elements over several records; adding 1 reaches its second element,
        // read back below as ElementValue(1).
        records[files::RecordCount(1) + 1].Text = QStringLiteral("Ruhe");
        // Row 26 keeps six values in a single record: commas separate them and the point is the
        // decimal sign, so element 1 is 45.000.
        records[files::RecordCount(26)].Text = QStringLiteral("10.000,45.000,70.000,10.000,40.000,70.000");
        // Reading left the file position at the end. Shrinking the file to nothing also moves the
        // position back to 0, so the new text starts at the first byte.
        saved.resize(0);
        saved.write(*files::EncodeRecords(records));
    }
    dialogs.answer(file);
    form().mnuParameter_laden().click();
    ASSERT_TRUE(boxes.shown().isEmpty());
    // The box was loaded with 20, yet the device still holds its own 10.
    EXPECT_EQ(property(9)->Value(), QStringLiteral("10"));

    boxes.answer(ui::MsgAnswer::Yes); // send to the current device
    form().cmdApply.click();
    EXPECT_EQ(property(9)->Value(), QStringLiteral("20"));
    EXPECT_EQ(property(1)->ElementValue(1), QStringLiteral("Ruhe"));
    EXPECT_EQ(property(26)->ElementValue(1).replace(u',', u'.').toDouble(), 45.0);
    EXPECT_FALSE(form().cmdApply.enabled());
}

// The window a director opens, and the parameter file saved from it, write
// decimals with the user's decimal sign: the one set in the registry, else
// that of the user's locale, which is "," or ".", the two signs a file can
// hold and be read back with. Such a file loads back into the same boxes.
TEST_F(FileMenus, BoxesAndSavedFilesUseTheDecimalSignOfTheUserOrOfTheLocale)
{
    // A locale whose decimal point is U+066B, the Persian and Arabic one.
    TestLocales locales;
    // An empty result means the locale was built; otherwise the text says why it was not, and
    // serves as the skip message at the end.
    const QString unbuilt = locales.build(QStringLiteral("fa_IR.UTF-8"), "<U066B>");
    bool skipped = false;
    struct Case
    {
        const char *stored; // "sDecimal" in the registry; nullptr: none
        const char *lcAll;
        bool ownLocales;      // LOCPATH names the locale built here
        const char *setPoint; // the first set point's box
        const char *step;     // the set point's editing step (row 23): its box and its record in the file
    };
    // A stored sign wins over the locale: "," under the C locale gives 24,00. With nothing stored
    // the locale decides, and the sign U+066B, being neither comma nor point, gives way to the
    // point: 24.00.
    const Case cases[] = {
        {nullptr, "C", false, "24.00", "0.5"},
        {nullptr, "de_DE.UTF-8", false, "24,00", "0,5"},
        {".", "de_DE.UTF-8", false, "24.00", "0.5"},
        {",", "C", false, "24,00", "0,5"},
        {nullptr, "fa_IR.UTF-8", true, "24.00", "0.5"},
        {",", "fa_IR.UTF-8", true, "24,00", "0,5"},
    };
    const QString file = folder.filePath(QStringLiteral("Dev 1.par"));
    // The value boxes a person sees (not the hidden staging boxes).
    const auto boxTexts = [this] {
        // Each text carries the name of its box, so a failed comparison shows which box differs.
        QStringList texts;
        for (const ctl::ControlArray<ctl::TextBox> *array : {&form().txtNci, &form().txtNcielement}) {
            for (const ctl::TextBox &box : *array) {
                if (box.visible())
                    texts << box.name() + QLatin1Char(' ') + box.text();
            }
        }
        return texts;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sDecimal " << (c.stored ? c.stored : "(none)") << ", LC_ALL " << c.lcAll
                                        << (c.ownLocales ? " (built here)" : ""));
        if (c.ownLocales && !unbuilt.isEmpty()) {
            // Only the cases that need the built locale are passed over; the others still run, and
            // the skip is reported after the loop.
            skipped = true;
            continue;
        }
        // Has to be in force before openDevice builds the context, and lasts until the end of this
        // pass.
        const ScopedEnvironment locale{{"LC_ALL", c.lcAll},
                                       {"LOCPATH", c.ownLocales ? locales.path().constData() : nullptr}};
        {
            reg::Store registry;
            reg::Key key;
            ASSERT_EQ(registry.openKey(registry.root(reg::Hive::CurrentUser), QStringLiteral("Control Panel\\International"), key),
                      reg::Status::Success);
            if (c.stored) {
                ASSERT_EQ(registry.setValue(key, QStringLiteral("sDecimal"), reg::Value::string(QString::fromLatin1(c.stored))),
                          reg::Status::Success);
            } else {
                // The registry is kept from case to case. Without this the "," stored by the
                // fourth case would still win in the fifth, which expects 24.00 from the locale.
                registry.deleteValue(key, QStringLiteral("sDecimal"));
            }
        }
        // openDevice replaces the context before the object, so the old object must be gone by
        // then or it would refer to a destroyed context. A new context is needed for the changed
        // sign to count.
        object.reset();
        context.reset();
        openDevice();
        EXPECT_EQ(form().txtNci(70).text(), QString::fromLatin1(c.setPoint));
        EXPECT_EQ(form().txtNci(23).text(), QString::fromLatin1(c.step));
        const QStringList shown = boxTexts();

        dialogs.answer(file);
        form().mnuParameter_speichern().click();
        QVector<files::ParameterValue> records;
        {
            QFile saved(file);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            records = files::ParseRecords(saved.readAll()).Values;
        }
        ASSERT_GT(records.size(), files::RecordCount(23));
        EXPECT_EQ(records[files::RecordCount(23)].Text, QString::fromLatin1(c.step));
        // "?" stands where the file's code page lacks a character.
        for (const files::ParameterValue &record : records)
            EXPECT_FALSE(record.Text.contains(QLatin1Char('?'))) << record.Text.toStdString();

        // Read back into boxes that were changed in between.
        form().txtNci(23).setText(QStringLiteral("7"));
        // 7 is the expected text of neither box, so a load that skipped them would show up in the
        // comparison below.
        form().txtNci(70).setText(QStringLiteral("7"));
        dialogs.answer(file);
        form().mnuParameter_laden().click();
        // Compares every visible value box, not just the two that were changed, with what was
        // shown before the save.
        EXPECT_EQ(boxTexts(), shown);
        EXPECT_TRUE(boxes.shown().isEmpty());
        boxes.clear();
    }
    if (skipped)
        GTEST_SKIP() << unbuilt.toStdString();
}

// Prints twice in one context: first with sections chosen in the window, then with the window
// merely closed. The page counts show that the second print uses the same sections.
TEST_F(FileMenus, PrintAsksForTheSectionsInTheRegisteredLanguageThenForThePrinter)
{
    // The language is registered before the context exists, as its texts are to be in that
    // language from the start.
    setLanguage(QStringLiteral("english"));
    openDevice();
    EXPECT_FALSE(context->files.Print.PrintNci);

    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    printer.printTo(pdf);
    onPrintChoice([](files::fDruckmenue &choice) {
        EXPECT_EQ(choice.form().caption(), QStringLiteral("Print properties"));
        EXPECT_EQ(choice.lblDruckauswahl.caption(), QStringLiteral("Print properties"));
        EXPECT_EQ(choice.cmdDruck.caption(), QStringLiteral("Printmenu"));
        EXPECT_EQ(choice.chknci.caption(), QStringLiteral("SCPTs / UCPTs"));
        EXPECT_EQ(choice.texts().unknownTexts(), QStringList());
        for (ctl::CheckBox *box : {&choice.chknvi, &choice.chknvo, &choice.chknci})
            EXPECT_EQ(box->value(), ctl::CheckBox::Unchecked);
        choice.chknci.setValue(ctl::CheckBox::Checked);
        // A grayed box counts as chosen just as a checked one does: PrintNvi is true afterwards,
        // while the untouched chknvo leaves PrintNvo false.
        choice.chknvi.setValue(ctl::CheckBox::Grayed);
        choice.cmdDruck.click();
    });
    form().mnuDrucken().click();
    // The choice window lives only as long as the command.
    EXPECT_EQ(commands().printChoice(), nullptr);
    EXPECT_TRUE(context->files.Print.PrintNci);
    EXPECT_TRUE(context->files.Print.PrintNvi);
    EXPECT_FALSE(context->files.Print.PrintNvo);
    EXPECT_EQ(printer.titles(), QStringList{QStringLiteral("Print")});
    EXPECT_EQ(pdfPages(pdf), 3);

    // Closed with its close box, the choice keeps the sections of the last print.
    const QString again = folder.filePath(QStringLiteral("again.pdf"));
    printer.printTo(again);
    onPrintChoice([](files::fDruckmenue &choice) {
        // A new window starts with empty boxes even though PrintNci is still true, so the boxes do
        // not show the kept choice.
        EXPECT_EQ(choice.chknci.value(), ctl::CheckBox::Unchecked);
        // Closing is not cancelling: the command goes on to the printer with the kept sections and
        // again makes 3 pages.
        choice.form().widget()->close();
    });
    form().mnuDrucken().click();
    EXPECT_TRUE(context->files.Print.PrintNci);
    EXPECT_EQ(pdfPages(again), 3);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Two matters in one run: the German texts of the window, and an end requested while the command
// is still running. The request must be held back until the command returns, and is carried out
// even though the printer dialog was cancelled.
TEST_F(FileMenus, GermanPrintChoiceKeepsItsDesignTextsAndAnEndWaitsForThePrint)
{
    setLanguage(QStringLiteral("german"));
    openDevice();
    printer.cancel();
    onPrintChoice([this](files::fDruckmenue &choice) {
        EXPECT_EQ(choice.form().caption(), QStringLiteral("Druckinhalt"));
        EXPECT_EQ(choice.cmdDruck.caption(), QStringLiteral("&Druckmenü"));
        EXPECT_EQ(choice.lblDruckauswahl.caption(), QStringLiteral("Auswahl des Druckinhaltes"));
        EXPECT_EQ(choice.texts().unknownTexts(), QStringList());
        // The user ends the plug-in meanwhile (from another window): it ends
        // once the command has returned.
        context->requestEnd(PlugInContext::EndRequest::Exit);
        EXPECT_TRUE(ends.isEmpty());
        choice.cmdDruck.click();
    });
    form().mnuDrucken().click();
    EXPECT_EQ(printer.titles(), QStringList{QStringLiteral("Drucken")});
    // Exactly one end, with exit code 0, and only after the click has returned.
    EXPECT_EQ(ends, QVector<int>{0});
}

TEST_F(FileMenus, DocumentsOfTheModelOpenFromTheProgramFolder)
{
    setLanguage(QStringLiteral("english"));
    openDevice();
    // Points the document commands at an empty temporary folder, so the test decides which
    // documents exist. Only the description is created; the readme stays absent for the second
    // part.
    commands().programFolder = folder.path();
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Dokumentation")));
    const QString description = folder.filePath(QStringLiteral("Dokumentation/48dsp_scc_4di_01_eng.pdf"));
    // The temporary QFile closes at the end of the statement and leaves an empty file. That is
    // enough, since the recording shell only notes the request.
    QFile(description).open(QIODevice::WriteOnly);

    ui::EchLog &log = main().EchLog();
    // Opening the device may already have logged rows, so later checks count from here.
    const qsizetype rows = log.count();
    form().mnuBeschreibung().click();
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests()[0].kind, ui::RecordingShell::Kind::Document);
    EXPECT_EQ(shell.requests()[0].target, description);
    EXPECT_EQ(log.count(), rows);

    // The readme is missing: the log list says so; no box, no request.
    form().mnuReadme().click();
    EXPECT_EQ(shell.requests().size(), 1);
    // A failure adds two rows: first the general message, then the detail, here the full path with
    // the platform's separators.
    ASSERT_EQ(log.count(), rows + 2);
    EXPECT_EQ(log.row(rows).text, files::kReadmeFailed);
    EXPECT_TRUE(log.row(rows + 1).text.contains(QDir::toNativeSeparators(folder.filePath(QStringLiteral("readme_eng.txt")))));

    // A desktop that cannot open the document.
    shell.failNext(QStringLiteral("No program could open it."));
    form().mnuBeschreibung().click();
    // The failed readme took two rows and this failure takes two more, hence rows + 4. The detail
    // row repeats the shell's own reason.
    ASSERT_EQ(log.count(), rows + 4);
    EXPECT_EQ(log.row(rows + 2).text, files::kDescriptionFailed);
    EXPECT_EQ(log.row(rows + 2).kind, ui::LogKind::Error);
    EXPECT_EQ(log.row(rows + 3).text, QStringLiteral("No program could open it."));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(ModelDocuments, BeforeAnyDeviceTheProgramFolderItselfOpens)
{
    // Without a document the path is the folder, with its closing slash removed. A document path
    // may use backslashes and start with one; the parts are still joined by single slashes.
    EXPECT_EQ(files::DocumentPath(QStringLiteral("/opt/plugin/"), QString()), QStringLiteral("/opt/plugin"));
    EXPECT_EQ(files::DocumentPath(QStringLiteral("/opt/plugin"), QStringLiteral("\\Dokumentation\\a.pdf")),
              QStringLiteral("/opt/plugin/Dokumentation/a.pdf"));

    ui::RecordingShell shell;
    ui::EchLog log;
    files::OpenModelDocument(shell, log, QDir::tempPath(), QString(), files::kDescriptionFailed, QStringLiteral("%1"));
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests()[0].target, QDir::cleanPath(QDir::tempPath()));
    // The failure text was passed in, but is logged only when opening fails.
    EXPECT_EQ(log.count(), 0);
}

TEST(ModelDocuments, EveryModelsDocumentsAreShippedNextToTheProgram)
{
    // The test run must set this variable to the folder of the built program; without it the test
    // fails rather than passing over the documents.
    const QString programFolder = qEnvironmentVariable("KAL_BINARY_DIR");
    ASSERT_FALSE(programFolder.isEmpty());
    const catalogue::ModelCatalogue models = catalogue::ModelCatalogue::load();
    for (const catalogue::ModelInfo &model : models.Models()) {
        for (const QString &language : {QStringLiteral("german"), QStringLiteral("english")}) {
            const std::optional<catalogue::ModelDocuments> documents = models.Documents(model, language);
            ASSERT_TRUE(documents.has_value());
            const QString pdf = files::DocumentPath(programFolder, documents->DescriptionDoc);
            QFile description(pdf);
            ASSERT_TRUE(description.open(QIODevice::ReadOnly)) << pdf.toStdString();
            // The first five bytes are the PDF signature, so a file that merely has the right name
            // does not pass.
            EXPECT_TRUE(description.read(5) == "%PDF-") << pdf.toStdString();
            EXPECT_GE(pdfPages(pdf), 1);
            const QString readme = files::DocumentPath(programFolder, documents->ReadmeDoc);
            // QFileInfo gives size 0 for a missing file, so this fails for an absent readme as
            // well as for an empty one.
            EXPECT_GT(QFileInfo(readme).size(), 0) << readme.toStdString();
        }
    }
}

} // namespace
