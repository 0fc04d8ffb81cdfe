/*
 * Tests what the form and the catalogue tables hold after a device is opened. The parameterised
 * tests open the fixture's devices under both decimal signs and compare the boxes with values
 * asked directly from the object server. The others cover device states, a change of model,
 * questions answered No and failing server calls: they arrange the state, queue the answers, open
 * the device and look at the boxes. Properties are read in every device state, inputs and outputs
 * from an online device alone, and a refused device leaves the previous one in place.
 */
#include "ReadingFixture.h"

#include "catalogue/QtPrinters.h"
#include "catalogue/FieldHelpers.h"
#include "editors/CodeLists.h"
#include "host/SplitAt.h"

using namespace readingtest;
using ui::MsgAnswer;

namespace {

// The values of a device as the object server shows them with "." as decimal
// point, the form in which multi-value rows end up in their row boxes.
class ServerSign
{
public:
    // Keeps the sign in force before changing it, so that the destructor can put exactly that one
    // back, also when the scope is left early.
    ServerSign(lns::ObjectServer &server, QChar sign) : m_server(server), m_previous(server.decimalSign())
    {
        m_server.setDecimalSign(sign);
    }
    ~ServerSign() { m_server.setDecimalSign(m_previous); }

private:
    // Held by reference, so the server has to outlive the guard.
    lns::ObjectServer &m_server;
    QChar m_previous;
};

// The parameter is the user's decimal sign as a one-character text; each test of this suite runs
// once per sign.
class DeviceReading : public ReadingFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    QString userSign() const { return QString::fromLatin1(GetParam()); }

    // Every row box, element box and value box of the device shows what the
    // device holds, and nothing is marked.
    void expectEveryValueShown(const std::shared_ptr<lns::AppDevice> &device)
    {
        // Opening a device fills these tables, so a test has to open the device before it calls
        // this check.
        const catalogue::DeviceTables &tables = catalogue.Tables;
        const catalogue::ModelInfo *model = catalogue.Models.FindModel(device->ProgramId());
        ASSERT_NE(model, nullptr);
        // Rows are addressed by number from here on. A table of another length than the model's
        // would make the numbers mean other properties.
        ASSERT_EQ(tables.NciCount, model->PropertyRows.size());

        for (int r = 0; r < tables.NciCount; ++r) {
            if (r == 34)
                continue;
            const catalogue::DataPointRecord &row = tables.NciTable[size_t(r)];
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r).arg(row.CpPath).toStdString());
            const auto property = propertyOf(device, row.CpPath);
            ASSERT_NE(property, nullptr);
            // Rows 25, 26 and 35 hold several numbers in one text: the fan timing, the fan stages
            // and the set points.
            const bool multiValue = r == 25 || r == 26 || r == 35;
            // The lambda limits the life of the guard. The value is fetched while the chosen sign
            // is set, and the previous sign is back before the comparisons and the next row.
            const QString expected = [&] {
                // Multi-value rows keep "." as decimal point in every case.
                const ServerSign sign(*server, multiValue ? u'.' : userSign().at(0));
                return property->Value();
            }();
            // The table record and the box are separate copies of the value, so both are compared
            // with the device.
            EXPECT_EQ(row.CpValue, expected);
            EXPECT_EQ(form.txtNci(r).text(), expected);
            EXPECT_TRUE(form.txtNci(r).enabled());
        }

        struct Group
        {
            // The property is named by its path and not by its row, because the group added below
            // is not taken from the row table.
            QString path;
            int first;
            int count;
        };
        QVector<Group> groups;
        for (const catalogue::ElementGroup &group : catalogue::kRowElementGroups)
            groups.append({tables.NciTable[size_t(group.Row)].CpPath, group.FirstBox, group.Count});
        // The VAV model lacks this property. On the other models its two elements go into boxes 22
        // and 23.
        if (device->ProgramId() != kVav)
            groups.append({QStringLiteral("F:0/C:3:4"), 22, 2});
        for (const Group &group : groups) {
            const auto property = propertyOf(device, group.path);
            // Elements count from 0, so box first + i shows element i.
            for (int i = 0; i < group.count; ++i)
                EXPECT_EQ(form.txtNcielement(group.first + i).text(), property->ElementValue(i)) << group.path.toStdString();
        }

        // Elements are read under the user's sign, unlike the whole value of the same rows: with a
        // comma set, an element shows 20,50 where the row text has 20.50.
        const auto elementsOf = [&](int row) {
            const auto property = propertyOf(device, tables.NciTable[size_t(row)].CpPath);
            QStringList elements;
            for (int i = 0; i < property->ElementCount(); ++i)
                elements.append(property->ElementValue(i));
            return elements;
        };
        const QStringList setpoints = elementsOf(35);
        ASSERT_EQ(setpoints.size(), 6);
        // Boxes 70 to 75 lie beyond the property rows, which end at 60 on the longest model. They
        // show the six elements of row 35 one by one.
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(catalogue.Settings.SetpointElements[size_t(k)], setpoints[k]);
            EXPECT_EQ(form.txtNci(70 + k).text(), setpoints[k]);
        }
        const QStringList stages = elementsOf(26);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(form.txtNcielement(16 + k).text(), stages.value(k));
        const QStringList timing = elementsOf(25);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(form.txtNcielement(12 + k).text(), timing.value(k));

        const auto variables = device->Interface()->NetworkVariables();
        for (int r = 0; r < tables.NviCount; ++r) {
            // The table translates the row on the form into the position of the variable in the
            // device's collection; the two numbers are not interchangeable.
            const QString value = variables->Item(tables.NviTable[size_t(r)].NviIndex)->Value();
            EXPECT_EQ(form.txtNvi(r).text(), value) << "input row " << r;
            EXPECT_TRUE(form.txtNvi(r).enabled()) << "input row " << r;
        }
        for (int r = 0; r < tables.NvoCount; ++r) {
            QString rest;
            const QString value = variables->Item(tables.NvoTable[size_t(r)].NvoIndex)->Value();
            // Output row 2 shows just the piece that SplitAt returns for the comma; the other rows
            // show the whole value.
            EXPECT_EQ(form.txtNvo(r).text(), r == 2 ? SplitAt(value, QStringLiteral(","), rest) : value)
                << "output row " << r;
        }
        // The stamp is a date and a time with one blank between: 2011/03/14 08:05:09 puts 2011, 03
        // and 14 into the date boxes 1 to 3 and 08, 05 and 09 into the time boxes.
        const QStringList stamp = form.txtNvi(0).text().split(u' ');
        ASSERT_EQ(stamp.size(), 2);
        EXPECT_EQ(form.txtdate(1).text() + u'/' + form.txtdate(2).text() + u'/' + form.txtdate(3).text(), stamp[0]);
        EXPECT_EQ(form.txttime(1).text() + u':' + form.txttime(2).text() + u':' + form.txttime(3).text(), stamp[1]);

        const QString flags = form.txtNci(7).text();
        // Sixteen digits with a blank between neighbours: bit n is character 2n, so bit 15 is
        // character 30.
        for (int bit = 0; bit < 16; ++bit)
            EXPECT_EQ(form.UCPTdisplConfig(bit).value(), flags.at(2 * bit) == u'1' ? 1 : 0) << "bit " << bit;
        // Character 16 is the digit of bit 8. It also decides between the two unit buttons, so
        // exactly one of them is set.
        EXPECT_EQ(form.Unit(0).value(), flags.at(16) == u'1');
        EXPECT_EQ(form.Unit(1).value(), flags.at(16) != u'1');
        EXPECT_EQ(form.cmb_nci(28).text(), tables.NciTable[28].CpValue);
        EXPECT_EQ(form.cmb_nci(36).text(), tables.NciTable[36].CpValue);
        EXPECT_EQ(form.cmb_nci(24).text(), form.txtNci(24).text());
        // Display list 5 belongs to input row 3 and is meaningful just on models whose inputs can
        // change their type.
        if (model->HasInputTypes) {
            EXPECT_EQ(form.cmb_display(5).text(), tables.NviTable[3].NviTypeName);
            EXPECT_TRUE(form.cmb_display(5).enabled());
        }
        // The time-display and function lists show the codes of their boxes.
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(form.cmb_display(f).listIndex(), catalogue::ReadHexListField(form.txtNcielement(2).text(), f));
        // Boxes 10 and 11 hold four function codes each. Box 10 feeds lists 7 to 10 and box 11
        // lists 11 to 14; field 2 of box 11 gives 7 + 4 + 2 = 13.
        for (int f = 0; f < 4; ++f) {
            for (const int box : {10, 11}) {
                const int code = int(catalogue::ReadHexListField(form.txtNcielement(box).text(), f));
                // A code without a position in the function list has no entry to compare, so it is
                // passed over.
                if (const std::optional<int> position = editors::FunctionCodePosition(code)) {
                    EXPECT_EQ(form.cmb_display(7 + 4 * (box - 10) + f).listIndex(), *position) << box << " " << f;
                }
            }
        }
        EXPECT_EQ(form.cmb_nvi(2).listCount(), 2);
        EXPECT_EQ(form.cmb_nvi(13).listCount(), 3);
        // The fixed entries of the list follow the user's sign too: 100,0 1 with a comma and 100.0
        // 1 with a point.
        EXPECT_EQ(form.cmb_nvi(13).list(1), QStringLiteral("100") + userSign() + QStringLiteral("0 1"));
        EXPECT_EQ(form.cmb_nvi(10).text(), form.txtNvi(10).text());

        // Filling the boxes must not look like editing: no mark is set, and both buttons stay off.
        EXPECT_FALSE(anyMarked());
        EXPECT_FALSE(form.cmdApply.enabled());
        EXPECT_FALSE(form.cmdCancel.enabled());
    }
};

TEST_P(DeviceReading, EveryModelShowsEveryValueInItsBox)
{
    setDecimalSign(userSign());
    for (const auto &[programId, device] : devices) {
        SCOPED_TRACE(programId.toStdString());
        open(programId);
        EXPECT_EQ(currentDevice, device);
        EXPECT_EQ(form.PlugInStatus.panel(1).text(), device->Name());
        EXPECT_EQ(form.PlugInStatus.panel(2).text(), QStringLiteral("RMU48DSP"));
        EXPECT_EQ(form.PlugInStatus.panel(3).text(), QStringLiteral("NeuronID:  ") + device->NeuronId());
        EXPECT_EQ(form.PlugInStatus.panel(4).text(), QStringLiteral("Cnfg Online"));
        EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[23]);
        EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Checked);
        EXPECT_EQ(form.tabData.tab(), 0);
        expectEveryValueShown(device);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// The same reading with the window shown: the change handlers then run on
// every value written and must find each one equal to its reference.
TEST_P(DeviceReading, ReadingIntoAShownWindowMarksNothing)
{
    setDecimalSign(userSign());
    // Has to be set before the first open, because the handlers run while the boxes are being
    // filled.
    windowShown = true;
    // Models of different size follow one another, so a reading always meets boxes filled by
    // another model, except for the first.
    for (const QString &programId : {kTwoSwitch, kVav, kFourSwitch}) {
        SCOPED_TRACE(programId.toStdString());
        open(programId);
        expectEveryValueShown(devices.at(programId));
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// Runs both tests with a decimal comma and with a decimal point.
INSTANTIATE_TEST_SUITE_P(DecimalSigns, DeviceReading, ::testing::Values(",", "."));

// Has no parameter, so its tests run once and not per decimal sign.
class DeviceCommand : public ReadingFixture
{
};

TEST_F(DeviceCommand, DeviceStateDecidesWhatIsRead)
{
    struct Case
    {
        const char *name;
        // Called after the device has been put back to configured online, so a case changes just
        // the one thing it is about. The off-net case changes the system and leaves the device
        // alone.
        std::function<void(lns::AppDevice &)> arrange;
        // The text expected in status panel 4. Cnfg Online also tells the checks below to expect
        // filled inputs.
        const char *state;
    };
    // The question mark appears for two reasons: a test result other than 0, and a state number
    // without a text of its own.
    const Case cases[] = {
        {"online", [](lns::AppDevice &) {}, "Cnfg Online"},
        {"off-net", [this](lns::AppDevice &) { system->setNetworkMode(1); }, "Offnet"},
        {"not commissioned", [](lns::AppDevice &d) { d.setCommissioned(false); }, "Not Commissioned yet"},
        {"test fails", [](lns::AppDevice &d) { d.setTestResult(1); }, "?"},
        {"unconfigured", [](lns::AppDevice &d) { d.setState(2); }, "Unconfigured"},
        {"applicationless", [](lns::AppDevice &d) { d.setState(3); }, "App'less"},
        {"offline", [](lns::AppDevice &d) { d.setState(6); }, "Cnfg Offline"},
        {"soft offline", [](lns::AppDevice &d) { d.setState(12); }, "Soft Offline"},
        {"bypass", [](lns::AppDevice &d) { d.setState(140); }, "Cnfg Bypass"},
        {"other", [](lns::AppDevice &d) { d.setState(5); }, "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case follows an online device whose inputs were shown.
        system->setNetworkMode(0);
        const auto device = devices.at(kFourSwitch);
        device->setCommissioned(true);
        device->setTestResult(0);
        device->setState(lns::kStateConfiguredOnline);
        open(kTwoSwitch);
        // Without a filled input here, an empty one after the second open would not show that it
        // had been cleared.
        ASSERT_FALSE(form.txtNvi(6).text().isEmpty());

        c.arrange(*device);
        open(kFourSwitch);
        const bool online = QString::fromLatin1(c.state) == QStringLiteral("Cnfg Online");
        EXPECT_EQ(form.PlugInStatus.panel(4).text(), QString::fromLatin1(c.state));
        for (int r = 0; r < catalogue.Tables.NviCount; ++r) {
            EXPECT_EQ(form.txtNvi(r).enabled(), online) << r;
            // Compares both ways: an online device must fill each input, and any other state must
            // empty it.
            EXPECT_EQ(form.txtNvi(r).text().isEmpty(), !online) << r;
        }
        for (int r = 0; r < catalogue.Tables.NvoCount; ++r)
            EXPECT_EQ(form.txtNvo(r).text().isEmpty(), !online) << r;
        // These boxes show the stamp of input 0, so they go off and empty together with the
        // inputs.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(form.txtdate(i).enabled(), online);
            EXPECT_EQ(form.txttime(i).text().isEmpty(), !online);
        }
        // The input rows that have a list beside their box. A list position of -1 means that
        // nothing is chosen.
        for (const int r : {2, 10, 11, 12, 13, 14}) {
            EXPECT_EQ(form.cmb_nvi(r).enabled(), online) << r;
            EXPECT_EQ(form.cmb_nvi(r).listIndex() == -1, !online) << r;
        }
        for (int r = 6; r <= 9; ++r)
            EXPECT_EQ(form.cmd_Nvi_Reset(r).enabled(), online);
        // Properties are read in every state.
        EXPECT_FALSE(form.txtNci(9).text().isEmpty());
        // Ticked by the online device before, the box stays ticked.
        EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Checked);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

TEST_F(DeviceCommand, ModelsOneAfterAnotherLeaveNothingBehind)
{
    windowShown = true;
    open(kTwoSwitch);
    // An edit of the first device, left unsent.
    form.txtNci(9).setText(QStringLiteral("77"));
    // Both must hold before the next open; otherwise the missing mark afterwards would say nothing
    // about the discarded edit.
    ASSERT_TRUE(anyMarked());
    ASSERT_TRUE(form.cmdApply.enabled());

    // A VAV device with its own element texts missing, then four switches.
    open(kVav);
    // The unsent edit is dropped without a question, as the empty box list at the end of the test
    // confirms.
    EXPECT_FALSE(anyMarked());
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_EQ(catalogue.Tables.NciCount, 61);
    EXPECT_TRUE(form.txtNcielement(22).text().isEmpty());
    EXPECT_FALSE(form.txtNcielement(22).enabled());
    // Input 21 exists on the VAV device but not on the four-switch model, whose last input is 20.
    // It must be filled now for the emptiness checked later to mean something.
    EXPECT_FALSE(form.txtNvi(21).text().isEmpty());

    open(kFourSwitch);
    // With 52 rows the last one is 51, so rows 52 to 60 still held VAV values and have to be
    // cleared.
    EXPECT_EQ(catalogue.Tables.NciCount, 52);
    EXPECT_TRUE(form.txtNcielement(22).enabled());
    EXPECT_FALSE(form.txtNcielement(22).text().isEmpty());
    // Rows the model lacks show nothing of the VAV device.
    for (int r = catalogue.Tables.NciCount; r <= 60; ++r)
        EXPECT_TRUE(form.txtNci(r).text().isEmpty()) << r;
    // Inputs 21 to 23 are the ones the VAV device had in addition.
    for (int r = catalogue.Tables.NviCount; r <= 23; ++r) {
        EXPECT_TRUE(form.txtNvi(r).text().isEmpty()) << r;
        EXPECT_FALSE(form.txtNvi(r).enabled()) << r;
    }
    EXPECT_FALSE(anyMarked());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DeviceCommand, ATypeListFollowsTheBindingOfItsInput)
{
    const auto bound = devices.at(kFourSwitch);
    // The input is found through the model's row 3, the row that display list 5 serves. The
    // connection is made before the device is opened, since the list is switched on or off during
    // the reading.
    bound->Interface()->NetworkVariables()->Item(catalogue.Models.FindModel(kFourSwitch)->InputRows[3].Item)
        ->setConnectionCount(1);
    open(kFourSwitch);
    EXPECT_FALSE(form.cmb_display(5).enabled());
    // The neighbouring list belongs to an input without a connection and stays usable.
    EXPECT_TRUE(form.cmb_display(6).enabled());
    // The other device has no connection there, so opening it must switch the list on again.
    open(kTwoSwitch);
    EXPECT_TRUE(form.cmb_display(5).enabled());
}

TEST_F(DeviceCommand, NoToAQuestionKeepsTheCurrentDevice)
{
    struct Case
    {
        const char *name;
        bool resourcesPresent;
        bool modesSet;
        // The index of the question in the message texts.
        int message;
    };
    // Each case lets one of the two conditions fail, so just one question appears and its text
    // tells which.
    const Case cases[] = {{"resources missing", false, true, 0}, {"object modes failed", true, false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both conditions hold for the first open, which must pass without a question and leave
        // the two-switch device as the current one.
        host.resourcesPresent = true;
        host.modesSet = true;
        open(kTwoSwitch);
        const QString shown = form.txtNci(9).text();
        // Kept for comparison, because earlier opens may have closed the host as well.
        const int closes = host.closes;

        host.resourcesPresent = c.resourcesPresent;
        host.modesSet = c.modesSet;
        boxes.clear();
        boxes.answer(MsgAnswer::No);
        open(kVav);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, texts.MsgText[size_t(c.message)]);
        EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::YesNo);
        EXPECT_EQ(currentDevice, devices.at(kTwoSwitch));
        EXPECT_EQ(form.PlugInStatus.panel(1).text(), devices.at(kTwoSwitch)->Name());
        EXPECT_EQ(form.txtNci(9).text(), shown);
        // The table still has the 53 rows of the two-switch model, so the refusal came before it
        // was rebuilt for the VAV device, which has 61.
        EXPECT_EQ(catalogue.Tables.NciCount, 53);
        // The host is closed on the No path too, not just after a complete reading.
        EXPECT_GT(host.closes, closes);

        // Yes goes on.
        boxes.clear();
        // The failing condition is still in force, so the same question returns; this time the
        // answer lets the reading continue.
        boxes.answer(MsgAnswer::Yes);
        open(kVav);
        EXPECT_EQ(currentDevice, devices.at(kVav));
        EXPECT_EQ(boxes.unexpected(), 0);
    }
}

TEST_F(DeviceCommand, ARemoteClientSetsNoObjectModes)
{
    host.remote = true;
    // On a local client this would bring up the question about the object modes. No box may appear
    // here, because the step is not even tried.
    host.modesSet = false;
    open(kFourSwitch);
    EXPECT_EQ(host.modeSettings, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(currentDevice, devices.at(kFourSwitch));
}

TEST_F(DeviceCommand, ADeviceOfAnUnknownModelIsRefused)
{
    open(kTwoSwitch);
    const auto otherTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(QStringLiteral("Other"));
    // The stranger gets the interface of a known model with nothing changed but the program ID, so
    // the ID alone is the reason for the refusal.
    lns::InterfaceDefinition definition = lns::readInterfaceFile(
        lns::importedFilePath(lonWorks(), catalogue.Models.FindModel(kFourSwitch)->TemplateXif));
    definition.programId = QStringLiteral("9F7C3155008604FF");
    otherTemplate->ImportDefinition(definition);
    const auto stranger = subsystem->AppDevices()->Add(QStringLiteral("Stranger"), otherTemplate);

    // The stranger is not among the fixture's devices by program ID, so the command is called
    // directly.
    device::ProcessDeviceCommand(context, stranger, 13);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Das Gerät \"Stranger\" hat die Programm-ID 9F7C3155008604FF, die zu keinem Modell "
                             "dieses Plug-ins gehört. Es wird nicht geöffnet."));
    // The refusal comes before anything is replaced: device, status panel and table still belong
    // to the two-switch model.
    EXPECT_EQ(currentDevice, devices.at(kTwoSwitch));
    EXPECT_EQ(form.PlugInStatus.panel(1).text(), devices.at(kTwoSwitch)->Name());
    EXPECT_EQ(catalogue.Tables.NciCount, 53);

    // The message follows the language in the texts: the box above was German, and this name
    // selects the English wording.
    texts.LanguageName = QStringLiteral("english");
    EXPECT_EQ(device::UnknownModelText(texts, QStringLiteral("Stranger"), QStringLiteral("9F7C3155008604FF")),
              QStringLiteral("The device \"Stranger\" has the program ID 9F7C3155008604FF, which belongs to none of "
                             "the models of this plug-in. It is not opened."));
}

TEST_F(DeviceCommand, TheProgramIdIsReadOnceAndAFailedReadChangesNothing)
{
    open(kTwoSwitch);
    lns::Instrumentation &faults = server->instrumentation();
    // Every read after the command's first fails: the device is read all the same.
    faults.failCall(QStringLiteral("AppDevice.ProgramId"), 2, 4711, QStringLiteral("No answer"), -1);
    open(kFourSwitch);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(catalogue.Tables.NciCount, 52);
    EXPECT_EQ(form.PlugInStatus.panel(4).text(), QStringLiteral("Cnfg Online"));
    EXPECT_EQ(form.PlugInStatus.panel(1).text(), devices.at(kFourSwitch)->Name());
    EXPECT_FALSE(form.txtNci(9).text().isEmpty());
    EXPECT_FALSE(form.txtNvi(6).text().isEmpty());
    EXPECT_EQ(faults.firedCount(), 0) << "the program ID was read more than once";
    // The standing fault waits for the second read counted. The next open would make exactly that
    // read, so the fault has to go first.
    faults.clearFaults();

    // The first read fails: the command ends with its box; the device before stays.
    faults.failCall(QStringLiteral("AppDevice.ProgramId"), 1, 4711, QStringLiteral("No answer"));
    boxes.answer(MsgAnswer::Ok);
    open(kVav);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Error: ProcessDeviceCommand in fMain\r\nDevice not online? Press Ok to Resume..."));
    // The ID is read before anything is touched, so a failure there leaves device, table, panel
    // and boxes as they were.
    EXPECT_EQ(currentDevice, devices.at(kFourSwitch));
    EXPECT_EQ(catalogue.Tables.NciCount, 52);
    EXPECT_EQ(form.PlugInStatus.panel(1).text(), devices.at(kFourSwitch)->Name());
    EXPECT_FALSE(form.txtNci(9).text().isEmpty());
    EXPECT_EQ(faults.firedCount(), 1);
}

TEST_F(DeviceCommand, AValueThatCannotBeReadLeavesItsBoxEmptyAndOff)
{
    // Fills the boxes first, so that the empty ones below were cleared and not merely never
    // written.
    open(kTwoSwitch);
    // Rows 0 and 1 read their elements first, then their whole value: the
    // whole value of row 0 fails, and element 0 of row 1 both when the rows
    // are read (the third element read of twelve) and when the read mode
    // reads it again (the fifteenth).
    lns::Instrumentation &faults = server->instrumentation();
    faults.failCall(QStringLiteral("ConfigProperty.Value.get"), 1, 4711, QStringLiteral("No answer"));
    // Row 0 takes element reads 1 and 2, so read 3 is element 0 of row 1. The rows need twelve
    // reads in all, and the read mode starts over after them: 12 + 3 = 15.
    faults.failCall(QStringLiteral("ConfigProperty.ElementValue.get"), 3, 4711, QStringLiteral("No answer"));
    faults.failCall(QStringLiteral("ConfigProperty.ElementValue.get"), 15, 4711, QStringLiteral("No answer"));
    boxes.answerRepeatedly(MsgAnswer::Ignore, 2);
    open(kFourSwitch);
    // Three faults fire but two boxes come up, so one of the failed reads passes without a
    // question.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("No answer ReadInit"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("fMain in ReadInitValues(fMain)"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::AbortRetryIgnore);
    EXPECT_TRUE(form.txtNci(0).text().isEmpty());
    EXPECT_FALSE(form.txtNci(0).enabled());
    // The table record is emptied together with the box, so no value of the previous device stays
    // behind it.
    EXPECT_TRUE(catalogue.Tables.NciTable[0].CpValue.isEmpty());
    EXPECT_TRUE(form.txtNcielement(0).text().isEmpty());
    EXPECT_FALSE(form.txtNcielement(0).enabled());
    // A failed element affects its own box alone: its neighbour is filled, and the box of the
    // whole row stays usable.
    EXPECT_FALSE(form.txtNcielement(1).text().isEmpty());
    EXPECT_TRUE(form.txtNci(1).enabled());
    EXPECT_EQ(form.PlugInStatus.panel(4).text(), QStringLiteral("Cnfg Online"));
    EXPECT_EQ(faults.firedCount(), 3);
}

// A step of InitDevice that fails and is ignored: its error becomes the
// state text, whichever step it was, so the device is not taken for online.
struct IgnoredStep
{
    const char *member;
    int call; // the call of the member, counted from the command's start, that fails
};

// Each step is a test of its own with a fresh fixture, so the call numbers do not depend on the
// other steps.
class IgnoredStateStep : public ReadingFixture, public ::testing::WithParamInterface<IgnoredStep>
{
};

TEST_P(IgnoredStateStep, ShowsItsErrorAsTheStateAndLeavesTheInputsOff)
{
    server->instrumentation().failCall(QString::fromLatin1(GetParam().member), GetParam().call, 4711,
                                       QStringLiteral("No answer"));
    boxes.answer(MsgAnswer::Ignore);
    open(kFourSwitch);

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("No answer in InitDevice"));
    // The error text and initDevice are joined without a blank. Since this differs from Cnfg
    // Online, the inputs are treated as those of a device that is not online.
    EXPECT_EQ(form.PlugInStatus.panel(4).text(), QStringLiteral("No answerinitDevice"));
    for (int r = 0; r < catalogue.Tables.NviCount; ++r) {
        EXPECT_FALSE(form.txtNvi(r).enabled()) << r;
        EXPECT_TRUE(form.txtNvi(r).text().isEmpty()) << r;
    }
    // A device that is not online cannot be monitored.
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
    // The properties are read all the same.
    EXPECT_FALSE(form.txtNci(9).text().isEmpty());
    EXPECT_EQ(form.PlugInStatus.panel(1).text(), devices.at(kFourSwitch)->Name());
}

INSTANTIATE_TEST_SUITE_P(InitDevice, IgnoredStateStep,
                         ::testing::Values(IgnoredStep{"System.NetworkMode", 1}, IgnoredStep{"AppDevice.Commissioned", 1},
                                           IgnoredStep{"AppDevice.Test", 1}, IgnoredStep{"AppDevice.State", 1},
                                           // The network-variable collection (the table build asks first).
                                           IgnoredStep{"AppDevice.Interface", 2}));

TEST_F(DeviceCommand, AbortEndsTheReading)
{
    // The fifth whole value fails, so the reading is already under way when the user aborts.
    server->instrumentation().failCall(QStringLiteral("ConfigProperty.Value.get"), 5, 4711, QStringLiteral("No answer"));
    boxes.answer(MsgAnswer::Abort);
    open(kFourSwitch);
    EXPECT_EQ(server->instrumentation().firedCount(), 1);
    // After Abort no further question may follow, neither for the remaining rows nor from the
    // command itself.
    EXPECT_EQ(boxes.shown().size(), 1);
    // The panels 1 to 3 come after the reading; the monitor box is not ticked.
    EXPECT_TRUE(form.PlugInStatus.panel(1).text().isEmpty());
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
    // The host is closed on this path as well, although the reading did not finish.
    EXPECT_GE(host.closes, 1);
}

} // namespace
