#include "ApplyFixture.h"

#include "platform/lns/Devices.h"
#include "platform/lns/Network.h"

using namespace applytest;
using readingtest::kFixedTypesTwoSwitch;
using readingtest::kFourSwitch;
using ui::MsgAnswer;

namespace {

const QString kHeatXp = QStringLiteral("F:6/C:3:19"); // row 38, written whole
constexpr int kHeatXpRow = 38;
const QString kAlarmTexts = QStringLiteral("N:3/C:3:3"); // row 1, written by elements
constexpr int kAlarmTextsRow = 1;
const QString kOffsetTemp = QStringLiteral("N:21/C:0:70"); // row 32, the one row that is not general
constexpr int kOffsetTempRow = 32;
constexpr int kHvacTypeRow = 34; // nothing written, the device's value read back

// A network whose current device shares its template with two devices of
// another subsystem; the property look-up resolves on the selected device
// while Apply writes to one, as the main window's look-up does.
class Transfer : public ApplyFixture
{
protected:
    void SetUp() override
    {
        ApplyFixture::SetUp();
        context.GetCpByTypeIndex = [this](const QString &path) {
            device::CpLookupTarget target =
                device::LookupTarget(access, applyState.MultiDeviceApply, applyState.MultiDeviceIndex,
                                     applyState.MultiDeviceTarget, applyState.MultiDeviceInterface);
            target.CurrentDevice = currentDevice;
            return device::GetCpByTypeIndex(path, target, boxes);
        };
        floor2 = system->Subsystems()->Add(QStringLiteral("Floor 2"));
    }

    // Opens a device of `programId` with two more of its template in "Floor 2"
    // (template items 1, 2 and 3) and makes its template the current one.
    void openWithTwoMore(const QString &programId)
    {
        const std::shared_ptr<lns::DeviceTemplate> deviceTemplate = devices.at(programId)->Template();
        selectable = {devices.at(programId)};
        for (const QString &name : {QStringLiteral("RMU B"), QStringLiteral("RMU C")}) {
            const auto made = floor2->AppDevices()->Add(name, deviceTemplate);
            made->setCommissioned(true);
            made->setState(lns::kStateConfiguredOnline);
            selectable.push_back(made);
        }
        openShown(programId);
        access.CurrentTemplate = deviceTemplate;
    }

    // Chooses the devices of these template items (from 1) for the transfer.
    void select(std::initializer_list<int> items)
    {
        access.SelectedDevices.clear();
        for (int item : items)
            access.SelectedDevices.append(SelectedDevice{
                item <= int(selectable.size()) ? dev(item)->Name() : QStringLiteral("gone"), std::int16_t(item)});
        access.SelectedCount = int(access.SelectedDevices.size());
    }

    // Selectable device n (from 1).
    const std::shared_ptr<lns::AppDevice> &dev(int n) const { return selectable.at(size_t(n - 1)); }
    QString valueOn(int n, const QString &path) { return propertyOf(dev(n), path)->Value(); }
    // "<subsystem> : <device> :   <CpName>" as the protocol lines of device n start.
    QString rowOf(int n, const QString &cpName) const
    {
        return (n == 1 ? QStringLiteral("Floor 1 : ") : QStringLiteral("Floor 2 : ")) + dev(n)->Name() +
               QStringLiteral(" :   ") + cpName;
    }
    QString lineOf(int n, const QString &cpName, const QString &value) const
    {
        return rowOf(n, cpName) + QStringLiteral("  =  ") + value;
    }
    qsizetype logged(const QString &text) const { return logTexts().count(text); }
    // The property lines logged for device n.
    qsizetype linesOf(int n) const
    {
        qsizetype lines = 0;
        for (const QString &row : logTexts())
            lines += row.startsWith(rowOf(n, QString())) && row.contains(QStringLiteral("  =  ")) ? 1 : 0;
        return lines;
    }
    // The end check's notice of a row that stayed edited.
    bool endCheckLogged() const { return logTexts().contains(texts.MsgText[31]); }

    // An Apply whose message boxes are answered by `answer`.
    void applyAnswering(const std::function<MsgAnswer(const ui::MessageRequest &)> &answer)
    {
        CallbackBoxes callback(answer);
        device::DeviceContext answered = contextWith(callback);
        device::ApplyContext answeredApply{answered, access, applyState, windows, nullptr, {}, {},
                                           [this] { return synchronise; }};
        device::cmdApply_Click(answeredApply);
        shown = callback.shown;
    }

    std::shared_ptr<lns::Subsystem> floor2;
    std::vector<std::shared_ptr<lns::AppDevice>> selectable;
    QVector<ui::MessageRequest> shown;
};

TEST_F(Transfer, EditedRowsGoToEveryChosenDeviceUnderOneHeader)
{
    openWithTwoMore(kFourSwitch);
    select({1, 2});
    const QString untouched = valueOn(3, kHeatXp);
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    editElement(0, QStringLiteral("Storung"), kAlarmTextsRow);
    form.cmdApply.click();

    EXPECT_TRUE(boxes.shown().isEmpty()); // no question: the selection decides
    for (int n : {1, 2}) {
        EXPECT_DOUBLE_EQ(number(valueOn(n, kHeatXp)), 3.0) << n;
        EXPECT_EQ(propertyOf(dev(n), kAlarmTexts)->ElementValue(0), QStringLiteral("Storung")) << n;
    }
    EXPECT_EQ(valueOn(3, kHeatXp), untouched);

    const QStringList expected = {
        QString(),
        QStringLiteral("schreibe Parameter..."),
        QString(),
        lineOf(1, QStringLiteral("UCPTstring3"), propertyOf(dev(1), kAlarmTexts)->Value()),
        lineOf(1, QStringLiteral("UCPTheatXp"), valueOn(1, kHeatXp)),
        lineOf(2, QStringLiteral("UCPTstring3"), propertyOf(dev(2), kAlarmTexts)->Value()),
        lineOf(2, QStringLiteral("UCPTheatXp"), valueOn(2, kHeatXp)),
    };
    EXPECT_EQ(logTexts(), expected); // no end check: every device took both rows

    // Taken by every device: unmarked, the reference is what came back.
    EXPECT_FALSE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_FALSE(marked(form.txtNci(kAlarmTextsRow)));
    EXPECT_FALSE(marked(form.txtNcielement(0)));
    EXPECT_EQ(catalogue.Tables.NciTable[kHeatXpRow].CpValue, valueOn(2, kHeatXp));
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_FALSE(form.cmdCancel.enabled());

    // The status window counted both devices and every row, and is gone.
    device::fStatus &status = windows.status();
    EXPECT_EQ(windows.loadedStatus(), nullptr);
    EXPECT_DOUBLE_EQ(status.Progr_Devices.max(), 2);
    EXPECT_DOUBLE_EQ(status.Progr_Devices.value(), 2);
    EXPECT_EQ(status.Lbl_Devices.caption(), QStringLiteral("2 / 2"));
    EXPECT_DOUBLE_EQ(status.Progr_Parameter.max(), catalogue.Tables.NciCount);
    EXPECT_EQ(status.Lbl_Parameters.caption(), QStringLiteral("%1 / %1").arg(catalogue.Tables.NciCount));
    EXPECT_FALSE(applyState.MultiDeviceApply);
    EXPECT_FALSE(applyState.Running);
}

TEST_F(Transfer, SynchronisingSendsEveryGeneralRowToEveryDevice)
{
    passTheWaits();
    synchronise = true;
    openWithTwoMore(kFourSwitch);
    select({1, 2, 3});
    const QString offsetBefore = catalogue.Tables.NciTable[kOffsetTempRow].CpValue;
    const QString offsetOnDevice2 = valueOn(2, kOffsetTemp);
    propertyOf(dev(3), QStringLiteral("F:6/C:0:169"))->setValue(QStringLiteral("HVT_FAN_COIL"));
    form.txtNci(kHeatXpRow).setText(QStringLiteral("4"));
    form.txtNci(kOffsetTempRow).setText(QStringLiteral("1"));
    ASSERT_TRUE(marked(form.txtNci(kOffsetTempRow)));
    server->instrumentation().resetCounts();
    form.cmdApply.click();
    // Each chosen device is fetched once, when its rows begin, not again for
    // every row the look-up resolves on it.
    EXPECT_EQ(server->instrumentation().callCount(QStringLiteral("AppDevices.Item")), 3);
    const qint64 interfaces = server->instrumentation().callCount(QStringLiteral("AppDevice.Interface"));
    EXPECT_FALSE(applyState.MultiDeviceTarget) << "let go with the end of Apply";
    EXPECT_FALSE(applyState.MultiDeviceInterface);

    EXPECT_EQ(logged(QStringLiteral("schreibe Parameter...")), 3); // a header per device
    EXPECT_EQ(errorRows(), QStringList(3, QStringLiteral("SCPToffsetTemp kann nicht synchronisiert werden !")));
    // Every general row for every device, edited or not; the type rows of the
    // unbound inputs too, each behind its wait.
    int general = 0;
    for (int row = 0; row < catalogue.Tables.NciCount; ++row)
        general += catalogue.Tables.NciTable[size_t(row)].CpGeneral ? 1 : 0;
    ASSERT_EQ(general, catalogue.Tables.NciCount - 1);
    // Nor is its interface for each row: a device keeps it while it exists.
    EXPECT_LT(interfaces, general) << "the rows' look-ups fetched the interface again";
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(linesOf(n), general) << n;
        EXPECT_EQ(logged(lineOf(n, QStringLiteral("UCPTheatXp"), valueOn(n, kHeatXp))), 1) << n;
        EXPECT_DOUBLE_EQ(number(valueOn(n, kHeatXp)), 4.0) << n;
        EXPECT_EQ(valueOn(n, QStringLiteral("F:6/C:3:20")), catalogue.Tables.NciTable[39].CpValue) << n;
    }
    EXPECT_EQ(waitsShown, 6);
    EXPECT_EQ(valueOn(2, kOffsetTemp), offsetOnDevice2);

    // The row that is not general shows its last read value again.
    EXPECT_EQ(form.txtNci(kOffsetTempRow).text(), offsetBefore);
    EXPECT_FALSE(marked(form.txtNci(kOffsetTempRow)));
    EXPECT_FALSE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_FALSE(endCheckLogged());
    EXPECT_FALSE(form.cmdApply.enabled());
    // A row read back from each device holds the last device's value.
    EXPECT_EQ(catalogue.Tables.NciTable[kHvacTypeRow].CpValue, QStringLiteral("HVT_FAN_COIL"));
}

TEST_F(Transfer, PlaceholderRowsAreNeverSynchronised)
{
    synchronise = true;
    openWithTwoMore(kFixedTypesTwoSwitch);
    select({2, 3});
    ASSERT_TRUE(catalogue.Tables.NciTable[15].IsPlaceholder);
    ASSERT_TRUE(catalogue.Tables.NciTable[2].IsPlaceholder);
    // A placeholder box that says something else than the row it repeats.
    form.txtNci(15).setText(QStringLiteral("77"));
    const QString maxOut = valueOn(2, QStringLiteral("F:1/C:0:93"));
    form.cmdApply.click();

    for (int n : {2, 3}) {
        EXPECT_EQ(logTexts().filter(rowOf(n, QStringLiteral("SCPTmaxOut  ="))).size(), 2) << n;
        EXPECT_EQ(logTexts().filter(rowOf(n, QStringLiteral("SCPTnvType"))).size(), 0) << n;
    }
    EXPECT_EQ(valueOn(2, QStringLiteral("F:1/C:0:93")), maxOut);
    EXPECT_FALSE(marked(form.txtNci(15)));
}

TEST_F(Transfer, ClosingTheStatusWindowDuringTheSecondDeviceStopsTheTransfer)
{
    openWithTwoMore(kFourSwitch);
    select({1, 2, 3});
    const QString before = valueOn(2, kHeatXp);
    device::fStatus &status = windows.status();
    // The user closes the window while device 2 is written: the close box
    // is served with the pending window messages.
    status.Lbl_Devices.onChange = [&status, change = status.Lbl_Devices.onChange] {
        change();
        if (status.Lbl_Devices.caption() == QStringLiteral("2 / 3"))
            QTimer::singleShot(0, status.form().widget(),
                               [&status] { status.form().unload(ctl::UnloadMode::FormControlMenu); });
    };
    form.txtNci(kHeatXpRow).setText(QStringLiteral("5"));
    form.cmdApply.click();

    EXPECT_DOUBLE_EQ(number(valueOn(1, kHeatXp)), 5.0);
    EXPECT_EQ(valueOn(2, kHeatXp), before);
    EXPECT_EQ(valueOn(3, kHeatXp), before);
    EXPECT_EQ(linesOf(2) + linesOf(3), 0);
    EXPECT_FALSE(endCheckLogged());
    // Stopped, not finished: the row stays edited and Apply and Cancel as they were.
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_TRUE(form.cmdApply.enabled());
    EXPECT_TRUE(form.cmdCancel.enabled());
    EXPECT_FALSE(access.TransferAborted);
    EXPECT_FALSE(applyState.MultiDeviceApply);
    EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[24]); // monitoring stays paused
}

TEST_F(Transfer, AWriteThatKeepsFailingOnAChosenDeviceIsRepeatedThenAsked)
{
    openWithTwoMore(kFourSwitch);
    select({1, 2});
    const QString before = valueOn(2, kHeatXp);
    form.txtNci(kHeatXpRow).setText(QStringLiteral("6"));
    // The first device takes the value, the second refuses it from then on.
    server->instrumentation().failCall(QStringLiteral("ConfigProperty.Value.set"), 2, 4711,
                                       QStringLiteral("Value refused"), -1);
    bool statusShownModeless = false;
    int writingTo = 0;
    applyAnswering([&](const ui::MessageRequest &) {
        statusShownModeless = windows.loadedStatus() && windows.loadedStatus()->form().visible() &&
                              !windows.loadedStatus()->form().isModal();
        writingTo = applyState.MultiDeviceApply ? applyState.MultiDeviceIndex : 0;
        return MsgAnswer::Ignore;
    });

    QStringList expected(5, QStringLiteral("Value refused  wiederhole..."));
    expected << QStringLiteral("Value refused") << rowOf(2, QStringLiteral("UCPTheatXp nicht geschrieben"));
    EXPECT_EQ(errorRows(), expected);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Error updating \r\nValue refused")));
    EXPECT_EQ(writingTo, 2); // the repeats stayed on the device being written
    EXPECT_TRUE(statusShownModeless);

    EXPECT_DOUBLE_EQ(number(valueOn(1, kHeatXp)), 6.0);
    EXPECT_EQ(valueOn(2, kHeatXp), before);
    // Not on every device: still edited, with its own notice and not the end check's.
    EXPECT_EQ(catalogue.Tables.NciTable[kHeatXpRow].CpValue, valueOn(1, kHeatXp));
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_TRUE(form.cmdApply.enabled());
    EXPECT_FALSE(endCheckLogged());
}

TEST_F(Transfer, ClicksServedWhileItTransfersStartNoSecondApplyOrCancel)
{
    openWithTwoMore(kFourSwitch);
    select({1, 2});
    form.txtNci(kHeatXpRow).setText(QStringLiteral("8"));
    bool served = false;
    QTimer::singleShot(0, form.cmdApply.widget(), [this, &served] {
        served = applyState.Running;
        form.cmdApply.click();
        form.cmdCancel.click();
    });
    form.cmdApply.click();

    EXPECT_TRUE(served);
    EXPECT_EQ(logged(QStringLiteral("schreibe Parameter...")), 1);
    for (int n : {1, 2})
        EXPECT_DOUBLE_EQ(number(valueOn(n, kHeatXp)), 8.0) << n;
    EXPECT_EQ(form.txtNci(kHeatXpRow).text(), QStringLiteral("8")); // Cancel took nothing back
    EXPECT_FALSE(applyState.Running);
}

TEST_F(Transfer, OnADeviceInAnotherStateAnEntryThatNamesNoDeviceIsLoggedOnce)
{
    devices.at(kFourSwitch)->setState(lns::kStateConfiguredOffline);
    openWithTwoMore(kFourSwitch);
    select({9, 2});
    form.txtNci(kHeatXpRow).setText(QStringLiteral("9"));
    form.cmdApply.click();

    ASSERT_EQ(errorRows().size(), 1);
    EXPECT_FALSE(errorRows()[0].endsWith(QStringLiteral("  wiederhole...")));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_DOUBLE_EQ(number(valueOn(2, kHeatXp)), 9.0); // the next device still gets it
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));        // not every chosen device has it
    EXPECT_FALSE(endCheckLogged());
}

class TransferToUnreachable : public Transfer, public ::testing::WithParamInterface<int>
{
};

TEST_P(TransferToUnreachable, GoesToTheErrorHandlerAndWritesNothing)
{
    openWithTwoMore(kFourSwitch);
    int untouched = 2;
    if (GetParam() == 0) {
        select({9}); // the template has three devices
    } else if (GetParam() == 1) {
        select({2});
        access.CurrentTemplate.reset(); // no device search ran
    } else {
        // Another tool removed a device after the choice: item 2 is now the
        // device that was item 3, which nobody chose.
        select({2});
        floor2->AppDevices()->Remove(dev(2)->Name());
        untouched = 3;
    }
    const QString before = valueOn(untouched, kHeatXp);
    form.txtNci(kHeatXpRow).setText(QStringLiteral("7"));
    applyAnswering([](const ui::MessageRequest &) { return MsgAnswer::Ignore; });

    const QStringList errors = errorRows();
    ASSERT_EQ(errors.size(), 6) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("  wiederhole...")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Error updating \r\n")));
    EXPECT_EQ(valueOn(untouched, kHeatXp), before);
    EXPECT_EQ(logged(QStringLiteral("schreibe Parameter...")), 0);
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_FALSE(endCheckLogged());
    EXPECT_EQ(windows.loadedStatus(), nullptr);
    EXPECT_FALSE(applyState.MultiDeviceApply);
}

std::string unreachableEntryName(const ::testing::TestParamInfo<int> &entry)
{
    const char *names[] = {"StaleDeviceIndex", "NoTemplate", "DevicesChangedSinceTheChoice"};
    return names[entry.param];
}

INSTANTIATE_TEST_SUITE_P(Entries, TransferToUnreachable, ::testing::Values(0, 1, 2), unreachableEntryName);

} // namespace
