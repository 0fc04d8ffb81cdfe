/*
 * Runs the whole Apply command on a form filled from a simulated server and then compares the
 * device's values, the log, the reference tables and the marks on the controls. A test opens a
 * device, edits controls, queues the box answers in the order they will be asked for, and clicks.
 * Edited inputs are written first; the question that follows covers the properties only. A written
 * row gets a new reference and loses its mark, while a failed one keeps its edit and leaves Apply
 * enabled. Tests that must act while the question is open hand a callback box to a second context
 * and call cmdApply_Click directly.
 */
#include "ApplyFixture.h"

#include "editors/SnvtTypeDescriptors.h"

using namespace applytest;
using readingtest::kFixedTypesTwoSwitch;
using readingtest::kFourSwitch;
using ui::MsgAnswer;

namespace {

const QString kHeatXp = QStringLiteral("F:6/C:3:19"); // row 38, 0 to 25.5, one decimal
constexpr int kHeatXpRow = 38;
// The row on the form and the item on the device are separate numbers with no fixed offset: row 7
// is item 13 here, while row 0 is item 1 and row 10 is item 10 in the time stamp test.
constexpr int kSetpointRow = 7;   // nviSetpoint, item 13
constexpr int kSetpointItem = 13;
constexpr int kAlarmTextsRow = 1; // UCPTstring3, element boxes 0 and 1
const QString kAlarmTexts = QStringLiteral("N:3/C:3:3");
const QString kFixedTypesFourSwitch = QStringLiteral("9F7C315500060406");

// The edits in editThree cover the three ways of writing: an input, a property sent whole and one
// element of a structured property. It needs a device that is already open, because the marks come
// from comparing the boxes with the loaded references.
class Apply : public ApplyFixture
{
protected:
    // Edits an input, a whole property and an element of a structured property.
    void editThree()
    {
        form.txtNvi(kSetpointRow).setText(QStringLiteral("22"));
        form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
        editElement(0, QStringLiteral("Storung"), kAlarmTextsRow);
        // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. Later
        // failures in that test can therefore be a result of this one.
        ASSERT_TRUE(marked(form.txtNvi(kSetpointRow)));
        ASSERT_TRUE(marked(form.txtNci(kHeatXpRow)));
        // The edit was made to element box 0, but the mark must also reach the box of the row, row
        // 1.
        ASSERT_TRUE(marked(form.txtNci(kAlarmTextsRow)));
        ASSERT_TRUE(form.cmdApply.enabled());
    }
    // Reads the device anew on each call, so a test that needs the earlier value has to store it
    // before Apply runs.
    QString heatXpOnDevice() { return propertyOf(devices.at(kFourSwitch), kHeatXp)->Value(); }
};

TEST_F(Apply, WritesWhatWasEditedLogsItAndUnmarksIt)
{
    openShown(kFourSwitch);
    editThree();
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    // The device's store holds the new values.
    EXPECT_DOUBLE_EQ(number(variableOf(kFourSwitch, kSetpointItem)->Value()), 22.0);
    // Compared as a number, because the device may return the typed 3 in another notation, such as
    // 3.0.
    EXPECT_DOUBLE_EQ(number(heatXpOnDevice()), 3.0);
    EXPECT_EQ(propertyOf(devices.at(kFourSwitch), kAlarmTexts)->ElementValue(0), QStringLiteral("Storung"));

    // The question, and nothing else.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Parameter zu dem aktuellen Gerät übertragen?"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral(" ! kein Gerät ausgewählt !"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::YesNo);

    // The expected log lines are built from what the device holds after the write, so they fail if
    // the log shows merely the typed text in another notation.
    const QString nvValue = variableOf(kFourSwitch, kSetpointItem)->Value();
    // The order matters: the inputs come first, then the properties by row number, so row 1 stands
    // before row 38. Each pass has one header of three rows, the outer two empty.
    const QStringList expected = {
        QString(),
        QStringLiteral("schreibe Netzwerkvariablen.."),
        QString(),
        lineStart(kFourSwitch) + QStringLiteral(":  nviSetpoint = ") + nvValue,
        QString(),
        QStringLiteral("schreibe Parameter..."),
        QString(),
        lineStart(kFourSwitch) + QStringLiteral(" :   UCPTstring3  =  ") +
            propertyOf(devices.at(kFourSwitch), kAlarmTexts)->Value(),
        lineStart(kFourSwitch) + QStringLiteral(" :   UCPTheatXp  =  ") + heatXpOnDevice(),
    };
    EXPECT_EQ(logTexts(), expected);

    // References follow what was written; nothing is marked; both buttons off.
    EXPECT_EQ(catalogue.Tables.NviTable[kSetpointRow].NviValue, QStringLiteral("22"));
    // A property takes the device's own text as its reference, whereas the input above keeps the
    // text as typed, 22.
    EXPECT_EQ(catalogue.Tables.NciTable[kHeatXpRow].CpValue, heatXpOnDevice());
    EXPECT_FALSE(marked(form.txtNvi(kSetpointRow)));
    EXPECT_FALSE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_FALSE(marked(form.txtNci(kAlarmTextsRow)));
    EXPECT_FALSE(marked(form.txtNcielement(0)));
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_FALSE(form.cmdCancel.enabled());
    EXPECT_FALSE(applyState.Running);
    EXPECT_EQ(busy, 0);
    // Together with the zero above this shows that the busy state was entered once for the whole
    // command and was left again.
    EXPECT_EQ(busyCalls, 1);
}

// The set point has already been written when the question appears, so No cannot hold it back. The
// property edits remain marked, which keeps both buttons enabled and lets the user apply or cancel
// them later.
TEST_F(Apply, NoToTheQuestionWritesOnlyTheInputs)
{
    openShown(kFourSwitch);
    const QString before = heatXpOnDevice();
    editThree();
    boxes.answer(MsgAnswer::No);
    form.cmdApply.click();

    EXPECT_DOUBLE_EQ(number(variableOf(kFourSwitch, kSetpointItem)->Value()), 22.0);
    EXPECT_EQ(heatXpOnDevice(), before);
    EXPECT_FALSE(marked(form.txtNvi(kSetpointRow)));
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_TRUE(form.cmdApply.enabled());
    EXPECT_TRUE(form.cmdCancel.enabled());
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST_F(Apply, TheTimeStampAndTheListInputsAreUnmarkedWithTheirBoxes)
{
    openShown(kFourSwitch);
    // The time stamp is also shown in separate date and time boxes, so changing this one text
    // marks them as well.
    form.txtNvi(0).setText(QStringLiteral("2011/03/14 08:05:09"));
    form.txtNvi(10).setText(QStringLiteral("HVAC_COOL"));
    ASSERT_TRUE(marked(form.txtdate(1)));
    ASSERT_TRUE(marked(form.cmb_nvi(10)));
    form.cmdApply.click();

    EXPECT_TRUE(boxes.shown().isEmpty()); // only inputs: no question
    EXPECT_EQ(variableOf(kFourSwitch, 10)->Value(), QStringLiteral("HVAC_COOL"));
    EXPECT_TRUE(variableOf(kFourSwitch, 1)->Value().startsWith(QStringLiteral("2011/03/14")));
    // The element type is written out because the list mixes pointers to text boxes and combo
    // boxes, from which no common type could be deduced.
    for (const ctl::Control *c : std::initializer_list<const ctl::Control *>{
             &form.txtNvi(0), &form.txtdate(1), &form.txtdate(3), &form.txttime(1), &form.txttime(3),
             &form.txtNvi(10), &form.cmb_nvi(10)})
        EXPECT_FALSE(marked(*c)) << c->name().toStdString() << c->index();
    EXPECT_FALSE(form.cmdApply.enabled());
}

TEST_F(Apply, NothingEditedAsksNothingAndLogsNothing)
{
    openShown(kFourSwitch);
    form.cmdApply.click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Not even a pass header may appear when there is no row to write.
    EXPECT_EQ(log.count(), 0);
    EXPECT_FALSE(form.cmdApply.enabled());
}

TEST_F(Apply, BeforeADeviceIsOpenItDoesNothing)
{
    ASSERT_EQ(context.CurrentDevice, nullptr);
    // A selected device and an edited box are supplied on purpose: the missing current device
    // alone must stop the command, before a question, a log row or a status window.
    access.SelectedCount = 1;
    access.SelectedDevices.append(SelectedDevice{QStringLiteral("somewhere"), 1});
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    device::cmdApply_Click(apply);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(windows.loadedStatus(), nullptr);
    EXPECT_FALSE(applyState.Running);
}

TEST_F(Apply, ARefusedValueIsRepeatedFiveTimesThenAskedAndStaysEdited)
{
    openShown(kFourSwitch);
    const QString before = heatXpOnDevice();
    const QString reference = catalogue.Tables.NciTable[kHeatXpRow].CpValue;
    // The device refuses this value on each run, so Retry cannot help and merely uses up a second
    // set of five repeats.
    form.txtNci(kHeatXpRow).setText(QStringLiteral("30")); // above 25.5
    // The answers are used in order: Yes for the question about the properties, Retry for the
    // first error box, Ignore for the second.
    boxes.answer(MsgAnswer::Yes).answer(MsgAnswer::Retry).answer(MsgAnswer::Ignore);
    form.cmdApply.click();

    const QStringList errors = errorRows();
    // 5 repeats, the box; Retry: 5 more, the box; Ignore: the row's notice.
    ASSERT_EQ(errors.size(), 13) << errors.join(u'\n').toStdString();
    // Rows 5 and 11 are left out: they are the failures that led to the two boxes and carry no
    // repeat text. Row 12 is the notice that the property was not written.
    for (int i : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10})
        EXPECT_TRUE(errors[i].endsWith(QStringLiteral("  wiederhole..."))) << i;
    EXPECT_FALSE(errors[5].endsWith(QStringLiteral("  wiederhole...")));
    EXPECT_TRUE(errors[5].contains(QStringLiteral("30")));
    EXPECT_EQ(errors[12], lineStart(kFourSwitch) + QStringLiteral(" :   UCPTheatXp nicht geschrieben"));
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("Error updating \r\n")));
    EXPECT_TRUE(boxes.shown()[1].text.endsWith(QStringLiteral(" in cmdApply(fMain)")));
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("fMain cmdApply_Click"));

    // Never shown as applied.
    EXPECT_EQ(heatXpOnDevice(), before);
    // The old reference must survive. If it took over 30, the box would match it, the mark would
    // disappear and the value would look applied.
    EXPECT_EQ(catalogue.Tables.NciTable[kHeatXpRow].CpValue, reference);
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_TRUE(form.cmdApply.enabled());
    EXPECT_TRUE(form.cmdCancel.enabled());
    // Its own notice says it; the end check's synchronisation notice does not apply.
    EXPECT_FALSE(logTexts().contains(texts.MsgText[31]));
}

TEST_F(Apply, ARepeatedWriteCarriesTheUsersValue)
{
    openShown(kFourSwitch);
    // The first call and the one after it fail, so the third run is the one that writes. Two
    // failures stay within the five repeats, and no box is needed.
    server->instrumentation().failCall(QStringLiteral("NetworkVariable.Value.set"), 1, 30512,
                                       QStringLiteral("Device does not answer"), 2);
    form.txtNvi(kSetpointRow).setText(QStringLiteral("23"));
    form.cmdApply.click();

    EXPECT_EQ(errorRows(), (QStringList{QStringLiteral("Device does not answer  wiederhole..."),
                                        QStringLiteral("Device does not answer  wiederhole...")}));
    EXPECT_DOUBLE_EQ(number(variableOf(kFourSwitch, kSetpointItem)->Value()), 23.0);
    // The typed text must still be there after the failed runs: if a repeat read the old value
    // back into the box, the next run would write that instead of 23.
    EXPECT_EQ(form.txtNvi(kSetpointRow).text(), QStringLiteral("23"));
    EXPECT_EQ(catalogue.Tables.NviTable[kSetpointRow].NviValue, QStringLiteral("23"));
    EXPECT_FALSE(marked(form.txtNvi(kSetpointRow)));
    EXPECT_TRUE(logTexts().last().startsWith(lineStart(kFourSwitch) + QStringLiteral(":  nviSetpoint = ")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Apply, AnUnreachableDeviceWalksTheRepeatPathAndAbortEndsApply)
{
    openShown(kFourSwitch);
    const QString reference = catalogue.Tables.NviTable[kSetpointRow].NviValue;
    form.txtNvi(kSetpointRow).setText(QStringLiteral("24"));
    form.txtNci(kHeatXpRow).setText(QStringLiteral("4"));
    // Set after opening and editing, so that the failures come from the write and not from loading
    // the form.
    devices.at(kFourSwitch)->setUnreachable(true);
    boxes.answer(MsgAnswer::Abort);
    form.cmdApply.click();

    const QStringList errors = errorRows();
    // Five repeats and the failure before the box. Abort adds no notice for the row, unlike
    // Ignore, which makes it seven in the look-up test below.
    ASSERT_EQ(errors.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(errors[i].endsWith(QStringLiteral("  wiederhole...")));
    ASSERT_EQ(boxes.shown().size(), 1); // Abort: no question about the properties follows
    EXPECT_EQ(catalogue.Tables.NviTable[kSetpointRow].NviValue, reference);
    EXPECT_EQ(form.txtNvi(kSetpointRow).text(), QStringLiteral("24"));
    EXPECT_TRUE(marked(form.txtNvi(kSetpointRow)));
    // Abort came during the inputs, so the property was neither asked about nor tried, and its
    // edit must still be there.
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_FALSE(applyState.MultiDeviceApply);
    EXPECT_FALSE(applyState.Running);
}

TEST_F(Apply, OnADeviceInAnotherStateAFailureIsLoggedOnceAndApplyGoesOn)
{
    // Set before opening, so that the form already knows the state; the status panel below
    // confirms it.
    devices.at(kFourSwitch)->setState(lns::kStateConfiguredOffline);
    openShown(kFourSwitch);
    ASSERT_EQ(form.PlugInStatus.panel(4).text(), QStringLiteral("Cnfg Offline"));
    // Hits only the first property written, which is row 38. Row 39 comes after it and has to
    // succeed, which shows that Apply went on.
    server->instrumentation().failCall(QStringLiteral("ConfigProperty.Value.set"), 1, 4711,
                                       QStringLiteral("Disk full"));
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    form.txtNci(kHeatXpRow + 1).setText(QStringLiteral("7"));
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    // One failure row without the repeat text and one notice: in this state the step is not run
    // again.
    EXPECT_EQ(errorRows(), (QStringList{QStringLiteral("Disk full"),
                                        lineStart(kFourSwitch) + QStringLiteral(" :   UCPTheatXp nicht geschrieben")}));
    EXPECT_EQ(boxes.shown().size(), 1); // the question only
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    EXPECT_FALSE(marked(form.txtNci(kHeatXpRow + 1)));
    EXPECT_DOUBLE_EQ(number(propertyOf(devices.at(kFourSwitch), QStringLiteral("F:6/C:3:20"))->Value()), 7.0);
}

TEST_F(Apply, ALookUpThatFindsNothingFailsVisibly)
{
    openShown(kFourSwitch);
    // The path is changed after loading, so the form looks normal and the look-up fails only when
    // Apply writes the row.
    catalogue.Tables.NciTable[kHeatXpRow].CpPath = QStringLiteral("F:6/C:3:250");
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    boxes.answer(MsgAnswer::Yes).answer(MsgAnswer::Ignore);
    form.cmdApply.click();

    const QStringList errors = errorRows();
    // A missing property takes the same way as a refused value: five repeats, the row before the
    // box, and the notice after Ignore.
    ASSERT_EQ(errors.size(), 7);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("F:6/C:3:250")));
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
}

TEST_F(Apply, TypeChangeOfAnUnboundInputWaitsAndCommitsTheType)
{
    passTheWaits();
    openShown(kFourSwitch);
    // The same position, 10, is used for the descriptor and for the list entry below, so both must
    // be in the same order. The check on the name catches a change in that order.
    const editors::SnvtTypeDescriptor &temp = editors::SnvtTypeDescriptors()[10];
    ASSERT_EQ(temp.SnvtName, QStringLiteral("SNVT_temp"));
    form.txtNci(2).setText(temp.Descriptor);
    // The text box holds the descriptor to be written, while the type itself is chosen in the
    // list; the next test shows that a descriptor without a list entry is not enough.
    form.cmb_display(5).setListIndex(10);
    ASSERT_TRUE(marked(form.txtNci(2)));
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    EXPECT_EQ(waitsShown, 1);
    // Row 2 belongs to variable 4, which is also the N:4 in the path of its type property.
    const auto input = variableOf(kFourSwitch, 4);
    EXPECT_EQ(input->TypeName(), QStringLiteral("SNVT_temp"));
    // The same number that check_SNVT gives for SNVT_temp, so the variable's type was changed
    // along with the descriptor.
    EXPECT_EQ(input->SnvtIndex(), 39);
    EXPECT_EQ(propertyOf(devices.at(kFourSwitch), QStringLiteral("N:4/C:0:254"))->Value(), temp.Descriptor);
    EXPECT_EQ(logTexts().last(), lineStart(kFourSwitch) + QStringLiteral(" :   SCPTnvType  =  ") + temp.Descriptor);
    EXPECT_EQ(catalogue.Tables.NciTable[2].CpValue, temp.Descriptor);
    EXPECT_FALSE(marked(form.txtNci(2)));
    EXPECT_FALSE(marked(form.cmb_display(5)));
}

// Two type rows fail for different reasons in one run. They are treated differently afterwards:
// the bound one counts as settled, the one without a chosen type stays open.
TEST_F(Apply, TypeChangeOfABoundInputOrWithoutATypeIsNotMade)
{
    passTheWaits();
    openShown(kFourSwitch);
    const editors::SnvtTypeDescriptor &lux = editors::SnvtTypeDescriptors()[6];
    const QString before = propertyOf(devices.at(kFourSwitch), QStringLiteral("N:4/C:0:254"))->Value();
    // One connection is enough to make the input count as bound.
    variableOf(kFourSwitch, 4)->setConnectionCount(1);
    form.txtNci(2).setText(lux.Descriptor);
    form.cmb_display(5).setListIndex(6);
    form.txtNci(4).setText(lux.Descriptor);
    form.cmb_display(6).setListIndex(-1); // no type chosen
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    // Neither row gets as far as changing a type, so the wait must not be shown.
    EXPECT_EQ(waitsShown, 0);
    EXPECT_EQ(propertyOf(devices.at(kFourSwitch), QStringLiteral("N:4/C:0:254"))->Value(), before);
    EXPECT_EQ(variableOf(kFourSwitch, 4)->TypeName(), QStringLiteral("SNVT_temp_p"));
    EXPECT_EQ(variableOf(kFourSwitch, 5)->TypeName(), QStringLiteral("SNVT_temp_p"));
    const QString boundLine =
        lineStart(kFourSwitch) + QStringLiteral(" :   SCPTnvType Kann SNVT-Typ nicht ändern, NV ist gebindet.");
    EXPECT_EQ(logTexts().count(boundLine), 1);
    EXPECT_TRUE(errorRows().contains(lineStart(kFourSwitch) +
                                     QStringLiteral(" :   SCPTnvType nicht geändert: kein SNVT-Typ gewählt")));
    // The bound input's row is settled once it was logged; the row without a
    // type keeps its mark, and Apply with it.
    EXPECT_FALSE(marked(form.txtNci(2)));
    EXPECT_FALSE(marked(form.cmb_display(5)));
    EXPECT_TRUE(marked(form.txtNci(4)));
    EXPECT_TRUE(form.cmdApply.enabled());

    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();
    // Still one line after a second Apply: the bound row lost its mark and is not tried again,
    // although its type was never changed.
    EXPECT_EQ(logTexts().count(boundLine), 1);
}

// With the bound row as the only edit, the refusal must leave the form as a successful write does:
// no marks and both buttons off. Otherwise each further click would log the same line again.
TEST_F(Apply, ATypeRowRefusedByABoundInputEndsApplyLikeAWrittenOne)
{
    openShown(kFourSwitch);
    variableOf(kFourSwitch, 4)->setConnectionCount(1);
    form.txtNci(2).setText(editors::SnvtTypeDescriptors()[6].Descriptor);
    ASSERT_TRUE(marked(form.txtNci(2)));
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    EXPECT_FALSE(anyMarked());
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_FALSE(form.cmdCancel.enabled());
    EXPECT_TRUE(errorRows().isEmpty()); // no notice of rows left untransmitted
    form.cmdApply.click();
    EXPECT_EQ(logTexts().count(lineStart(kFourSwitch) +
                               QStringLiteral(" :   SCPTnvType Kann SNVT-Typ nicht ändern, NV ist gebindet.")),
              1);
}

// Adds a parameter to the existing fixture. WithParamInterface is used because TestWithParam would
// bring in a second Test base class beside the one from Apply.
class ApplyNormalises : public Apply, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ApplyNormalises, TheMultiValuePropertiesOfEveryModel)
{
    const QString programId = QString::fromLatin1(GetParam());
    // Set before the device is opened, because the element texts are split and shown with this
    // sign while loading; the check below makes sure it was taken over.
    setDecimalSign(QStringLiteral(","));
    openShown(programId);
    ASSERT_EQ(catalogue.Settings.DecimalSign, QStringLiteral(","));
    // Box 70 holds the first element of row 35, and element box 12 the first of row 25. Editing an
    // element must mark the row it belongs to, since Apply works by rows.
    form.txtNci(70).setText(QStringLiteral("21,5"));
    editElement(12, QStringLiteral("100"), 25);
    ASSERT_TRUE(marked(form.txtNci(35)));
    ASSERT_TRUE(marked(form.txtNci(25)));
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    const catalogue::DeviceTables &tables = catalogue.Tables;
    // The same element appears in two forms: 21.50 with a point in the value for the device, and
    // 21,50 in the element box and the settings.
    EXPECT_TRUE(tables.NciTable[35].CpValue.startsWith(QStringLiteral("21.50,"))) << tables.NciTable[35].CpValue.toStdString();
    EXPECT_EQ(form.txtNci(35).text(), tables.NciTable[35].CpValue);
    EXPECT_EQ(form.txtNci(70).text(), QStringLiteral("21,50"));
    EXPECT_EQ(catalogue.Settings.SetpointElements[0], QStringLiteral("21,50"));
    EXPECT_TRUE(tables.NciTable[25].CpValue.startsWith(QStringLiteral("100.0,")));
    EXPECT_EQ(form.txtNcielement(12).text(), QStringLiteral("100,0"));
    EXPECT_EQ(catalogue.Settings.FanTimingElements[0], QStringLiteral("100,0"));
    // All element boxes of a row are checked, not just the edited one: normalising can change the
    // text of the others, and they would stay marked if their references did not follow.
    for (int box : {70, 71, 72, 73, 74, 75})
        EXPECT_FALSE(marked(form.txtNci(box))) << box;
    for (int box = 12; box <= 21; ++box)
        EXPECT_FALSE(marked(form.txtNcielement(box))) << box;
    EXPECT_FALSE(form.cmdApply.enabled());
}

// The same row and box numbers must work for each of these program IDs.
INSTANTIATE_TEST_SUITE_P(Models, ApplyNormalises,
                         ::testing::Values("9F7C315500860401", "9F7C315500060406", "9F7C315500060408",
                                           "9F7C315500ED0401"));

TEST_F(Apply, AFractionLongerThanItsFieldIsRoundedAsTheDeviceKeepsIt)
{
    setDecimalSign(QStringLiteral(","));
    openShown(kFixedTypesFourSwitch);
    // Fan stage levels keep three decimals; the editors take at most six characters.
    form.txtNcielement(16).setText(QStringLiteral("1,2346"));
    // The row's text is built from the loaded value with only the first level replaced, so the
    // other levels go back to the device as they were.
    QStringList levels = catalogue.Tables.NciTable[26].CpValue.split(u',');
    levels[0] = QStringLiteral("1.2346");
    form.txtNci(26).setText(levels.join(u','));
    ASSERT_TRUE(marked(form.txtNci(26)));
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();

    // Three decimals turn 1.2346 into 1.235. Reference, element box and device must agree on the
    // rounded value, or the row would show as edited again right after Apply.
    EXPECT_TRUE(catalogue.Tables.NciTable[26].CpValue.startsWith(QStringLiteral("1.235,")))
        << catalogue.Tables.NciTable[26].CpValue.toStdString();
    EXPECT_EQ(form.txtNcielement(16).text(), QStringLiteral("1,235"));
    EXPECT_DOUBLE_EQ(number(propertyOf(devices.at(kFixedTypesFourSwitch), QStringLiteral("N:32/C:3:36"))->ElementValue(0)),
                     1.235);
}

TEST_F(Apply, MonitoringIsPausedWhileItWritesAndResumedWhenTicked)
{
    openShown(kFourSwitch);
    ASSERT_EQ(form.chkMonitor.value(), 1);
    form.tabData.setTab(8); // a tab that monitors the set point
    device::Monitor_An(context, true);
    ASSERT_GT(server->pollingCount(), 0);
    // Starts at -1, so the check for 0 also fails if the question never came up.
    int pollingDuringApply = -1;
    form.txtNvi(kSetpointRow).setText(QStringLiteral("22"));
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    // Runs while the question is open, in the middle of Apply, which is the only point where the
    // pause can be seen from outside.
    CallbackBoxes probe([&](const ui::MessageRequest &) {
        pollingDuringApply = server->pollingCount();
        return MsgAnswer::Yes;
    });
    device::DeviceContext probed = contextWith(probe);
    device::ApplyContext probedApply{probed, access, applyState, windows, nullptr, {}, {}, {}};
    device::cmdApply_Click(probedApply);
    EXPECT_EQ(pollingDuringApply, 0);
    EXPECT_GT(server->pollingCount(), 0);
    // Panel 5 shows text 23 while monitoring is on; text 24 is the one for off.
    EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[23]);

    // Unticked before Apply: it stays off.
    form.chkMonitor.setValue(0);
    // Unticking stops the polling at once, so the zero after Apply shows that the resume followed
    // the tick and did not simply start again.
    ASSERT_EQ(server->pollingCount(), 0);
    form.txtNci(kHeatXpRow).setText(QStringLiteral("4"));
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();
    EXPECT_EQ(server->pollingCount(), 0);
    EXPECT_EQ(form.chkMonitor.value(), 0);
}

// Monitoring whose collection fetch fails and is passed over (Ignore, or
// Retry then Ignore): every row fails through the box instead of using the
// collection it has not got. Reached from the box's tick at the end of a
// device command and from Apply's pause and resume.
TEST_F(Apply, MonitoringWithoutTheCollectionItWasNotGivenFailsRowByRow)
{
    openShown(kFourSwitch);
    enum class Route { Command, Pause, Resume };
    // One way into monitoring together with the answers given there. The same fault has to end the
    // same way on each route.
    struct Case
    {
        const char *name;
        Route route;
        QVector<MsgAnswer> answers; // the last one, Abort, answers the first row
    };
    const Case cases[] = {
        {"command, Ignore", Route::Command, {MsgAnswer::Ignore, MsgAnswer::Abort}},
        {"command, Retry then Ignore", Route::Command, {MsgAnswer::Retry, MsgAnswer::Ignore, MsgAnswer::Abort}},
        {"pause, Ignore", Route::Pause, {MsgAnswer::Ignore, MsgAnswer::Abort}},
        {"pause, Retry then Ignore", Route::Pause, {MsgAnswer::Retry, MsgAnswer::Ignore, MsgAnswer::Abort}},
        {"resume, Ignore", Route::Resume, {MsgAnswer::Ignore, MsgAnswer::Abort}},
        {"resume, Retry then Ignore", Route::Resume, {MsgAnswer::Retry, MsgAnswer::Ignore, MsgAnswer::Abort}},
    };
    // Kept so that the command route can replace the click handler for one call and put it back.
    const std::function<void()> click = form.chkMonitor.onClick;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts unticked and with an empty box script, because the cases share one form
        // and would otherwise inherit answers and polling.
        form.chkMonitor.setValue(ctl::CheckBox::Unchecked);
        boxes.clear();
        for (const MsgAnswer answer : c.answers)
            boxes.answer(answer);
        // The collection fails once, or twice with a Retry between.
        const int failures = int(c.answers.size()) - 1;
        const auto failCollection = [&](int call) {
            server->instrumentation().failCall(QStringLiteral("AppDevice.Interface"), call, 4711,
                                               QStringLiteral("No collection"), failures);
        };
        if (c.route == Route::Command) {
            // The command ticks the unticked box; its click fetches the collection first.
            form.chkMonitor.onClick = [&] {
                // Put back before the click goes on, so that a later click runs the normal handler
                // and the fault is not armed a second time.
                form.chkMonitor.onClick = click;
                failCollection(1);
                click();
            };
            open(kFourSwitch);
        } else {
            // Ticked while no fault is armed, so monitoring starts normally and Apply has
            // something to pause and resume.
            form.chkMonitor.setValue(ctl::CheckBox::Checked);
            ASSERT_TRUE(boxes.shown().isEmpty());
            // Nothing edited: the pause fetches first, the resume next.
            failCollection(c.route == Route::Pause ? 1 : 2);
            device::cmdApply_Click(apply);
        }
        // Removed before the next case, which needs a working fetch when it ticks the box.
        server->instrumentation().clearFaults();

        const QVector<ui::MessageRequest> shown = boxes.shown();
        // One box for each answer: monitoring asks at each failure and has no automatic repeats
        // like those for writing. The first box reports the fetch, the last one the row that found
        // no collection.
        ASSERT_EQ(shown.size(), c.answers.size());
        EXPECT_EQ(shown.first().text, QStringLiteral("No collection Monitor_An(fmain)"));
        EXPECT_EQ(shown.last().text, QStringLiteral("Object variable not set Monitor_An(fmain)"));
        // Abort also takes the tick away, so the box does not claim monitoring that is not
        // running.
        EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
        EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[24]);
    }
}

TEST_F(Apply, WhileItRunsApplyAndCancelClicksAreDroppedAndThePlugInIsBusy)
{
    openShown(kFourSwitch);
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    int busyInside = -1;
    CallbackBoxes clicking([&](const ui::MessageRequest &) {
        // Read inside the callback, because the busy state is over again by the time
        // cmdApply_Click returns.
        busyInside = busy;
        // The click goes through the form's own handler, which uses another context but the same
        // applyState. The running flag there is what makes it drop the click.
        form.cmdApply.click();
        form.cmdCancel.click();
        return MsgAnswer::Yes;
    });
    device::DeviceContext clicked = contextWith(clicking);
    // The fixture's beginBusy is passed on here, since busyInside would otherwise stay at 0.
    device::ApplyContext clickedApply{clicked, access, applyState, windows, nullptr, apply.beginBusy, {}, {}};
    device::cmdApply_Click(clickedApply);

    EXPECT_EQ(busyInside, 1);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(clicking.shown.size(), 1);       // no nested Apply asked again
    EXPECT_TRUE(boxes.shown().isEmpty());      // nor through the form's handlers
    EXPECT_DOUBLE_EQ(number(heatXpOnDevice()), 3.0); // Cancel did not take the edit back
    EXPECT_EQ(logTexts().count(QStringLiteral("schreibe Parameter...")), 1);
}

TEST_F(Apply, ClosingTheStatusWindowStopsBeforeTheNextRow)
{
    openShown(kFourSwitch);
    form.txtNci(kHeatXpRow).setText(QStringLiteral("3"));
    const QString before = heatXpOnDevice();
    access.TransferAborted = true; // left from an earlier transfer: cleared at the start
    CallbackBoxes stopping([&](const ui::MessageRequest &) {
        windows.status().form().show();
        // Closes the window the way the user does, with the control menu mode, since a plain
        // unload by the program need not mean that the transfer is to stop.
        windows.status().form().unload(ctl::UnloadMode::FormControlMenu); // the user closes it
        // Yes is still answered, so only the closed window can be the reason that the property is
        // not written.
        return MsgAnswer::Yes;
    });
    device::DeviceContext stopped = contextWith(stopping);
    device::ApplyContext stoppedApply{stopped, access, applyState, windows, nullptr, {}, {}, {}};
    device::cmdApply_Click(stoppedApply);

    EXPECT_EQ(heatXpOnDevice(), before);
    EXPECT_TRUE(marked(form.txtNci(kHeatXpRow)));
    // Reset at the end as well, so that the stop does not carry over into the next transfer.
    EXPECT_FALSE(access.TransferAborted);
    EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[24]); // monitoring stays paused
    EXPECT_FALSE(applyState.MultiDeviceApply);
}

} // namespace
