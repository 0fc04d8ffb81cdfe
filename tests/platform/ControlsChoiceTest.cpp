/*
 * Exercises the wrappers for combo boxes, check boxes, option buttons, command buttons, labels and
 * control arrays, mainly for when a write from code runs a handler. The usual pattern is to attach
 * a lambda that counts or logs, write values, and compare the log with the expected sequence.
 * Errors are read as numbers through errorNumber, which gives 0 when the call succeeds. Several
 * tests also act on the underlying Qt widget, so that user input and code are seen to arrive at
 * the same handler.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using namespace ctl;

namespace {

// Appends in the given order, so the first text gets position 0. Nothing is selected afterwards,
// and tests that count clicks start from position -1 unless they select an item themselves.
void fill(ComboBox &combo, std::initializer_list<const char *> items)
{
    for (const char *item : items)
        combo.addItem(QString::fromUtf8(item));
}

} // namespace

TEST(ComboBoxList, SetItemReplacesBelowCountAppendsAtCountFailsBeyond)
{
    struct Case
    {
        int index;
        QStringList expected; // empty: error 381
    };
    const std::vector<Case> cases = {
        {0, {QStringLiteral("new"), QStringLiteral("2")}},
        {1, {QStringLiteral("1"), QStringLiteral("new")}},
        {2, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("new")}},
        {3, {}},
        {-1, {}},
    };
    for (const Case &c : cases) {
        ComboBox combo;
        fill(combo, {"1", "2"});
        int clicks = 0;
        combo.onClick = [&] { ++clicks; };
        const long error = errorNumber([&] { combo.setList(c.index, QStringLiteral("new")); });
        // An empty list can mark a refused index because a successful write leaves at least two
        // items. With two items, index 2 equals the count and appends, while 3 and -1 must leave
        // the list as it was.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(error, err::InvalidPropertyIndex) << c.index;
            EXPECT_EQ(combo.listCount(), 2);
        } else {
            EXPECT_EQ(error, 0) << c.index;
            QStringList items;
            for (int i = 0; i < combo.listCount(); ++i)
                items << combo.list(i);
            EXPECT_EQ(items, c.expected) << c.index;
        }
        EXPECT_EQ(clicks, 0) << "filling the list runs no handler";
        EXPECT_EQ(combo.listIndex(), -1) << "filling selects nothing";
    }
}

TEST(ComboBoxList, ReplacingTheSelectedItemKeepsThePositionAndRunsNothing)
{
    ComboBox combo;
    fill(combo, {"1", "2"});
    // Selected before the handler is attached, so this move does not enter the click count.
    combo.setListIndex(1);
    int clicks = 0;
    combo.onClick = [&] { ++clicks; };
    combo.setList(1, QStringLiteral("HVAC_HEAT"));
    EXPECT_EQ(combo.listIndex(), 1);
    EXPECT_EQ(combo.text(), QStringLiteral("HVAC_HEAT"));
    // Clearing moves the position from 1 to -1 without a click, unlike setListIndex(-1), which
    // does run the handler when it changes the position.
    combo.clear();
    EXPECT_EQ(combo.listIndex(), -1);
    EXPECT_EQ(combo.listCount(), 0);
    EXPECT_EQ(combo.text(), QString());
    EXPECT_EQ(clicks, 0);
}

TEST(ComboBoxPosition, CodeRunsClickOnlyForADifferentPosition)
{
    ComboBox combo;
    fill(combo, {"HVAC_AUTO", "HVAC_HEAT", "HVAC_COOL", "HVAC_OFF"});
    std::vector<int> seen;
    combo.onClick = [&] { seen.push_back(combo.listIndex()); };
    combo.setListIndex(2);
    combo.setListIndex(2);
    combo.setListIndex(-1);
    combo.setListIndex(-1);
    combo.setText(QStringLiteral("HVAC_OFF"));
    combo.setText(QStringLiteral("hvac_heat"));
    // Of six writes four are recorded: the repeated 2 and the repeated -1 are silent. Selecting by
    // text goes through the same check, giving 3 for HVAC_OFF, and "hvac_heat" finds position 1
    // because the match ignores letter case.
    EXPECT_EQ(seen, (std::vector<int>{2, -1, 3, 1}));
    // Four items make 3 the last valid position. Neither this refused write nor the unknown text
    // below may move the selection away from 1.
    EXPECT_EQ(errorNumber([&] { combo.setListIndex(4); }), err::InvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { combo.setText(QStringLiteral("HVAC_NUL")); }), err::TextReadOnly);
    EXPECT_EQ(combo.listIndex(), 1);
}

TEST(ComboBoxPosition, ClickHandlerMayWriteThePositionAgain)
{
    ComboBox combo;
    fill(combo, {"1", "2", "3"});
    int clicks = 0;
    // The new position must be in place before the handler runs. Otherwise the nested write of 0
    // would look like a change each time and the recursion would not end.
    combo.onClick = [&] {
        ++clicks;
        combo.setListIndex(0); // settles at 0: the nested write to 0 runs once more, then nothing
    };
    combo.setListIndex(2);
    EXPECT_EQ(combo.listIndex(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST(ComboBoxPosition, UserPickRunsClick)
{
    Form form;
    ComboBox combo;
    form.layout()->addWidget(combo.widget());
    fill(combo, {"a", "b", "c"});
    form.show();
    std::vector<int> seen;
    combo.onClick = [&] { seen.push_back(combo.listIndex()); };
    combo.comboBox()->setFocus();
    // With nothing selected, the first Down goes from -1 to 0 and the second from 0 to 1, with one
    // click for each step.
    QTest::keyClick(combo.widget(), Qt::Key_Down);
    QTest::keyClick(combo.widget(), Qt::Key_Down);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(ComboBoxList, RemovingTheSelectedItemSelectsNothing)
{
    ComboBox combo;
    fill(combo, {"a", "b", "c"});
    combo.setListIndex(1);
    combo.removeItem(1);
    EXPECT_EQ(combo.listIndex(), -1);
    combo.setListIndex(1);
    // The list is now a, c with c selected at 1. Removing a shifts the selection to 0, so it
    // follows the item and not the number.
    combo.removeItem(0);
    EXPECT_EQ(combo.listIndex(), 0);
    EXPECT_EQ(combo.text(), QStringLiteral("c"));
    combo.addItem(QStringLiteral("first"), 0);
    EXPECT_EQ(combo.list(0), QStringLiteral("first"));
    // Reading past the end gives an empty string, whereas setList beyond the count raises an
    // error.
    EXPECT_EQ(combo.list(9), QString());
}

TEST(CheckBoxValue, CodeRunsClickOnlyForADifferentValue)
{
    CheckBox box;
    std::vector<int> seen;
    box.onClick = [&] { seen.push_back(box.value()); };
    for (int v : {1, 1, 0, 2, 2, 0, 0})
        box.setValue(v);
    // The box starts at 0, so the writes 1, 1, 0, 2, 2, 0, 0 leave four changes once the repeats
    // are dropped.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 0}));
    EXPECT_EQ(errorNumber([&] { box.setValue(3); }), err::InvalidPropertyValue);
    box.setCaption(QStringLiteral("Datum anzeigen:"));
    EXPECT_EQ(seen.size(), 4u) << "a caption runs nothing";
    box.setValue(2);
    EXPECT_EQ(box.checkBox()->checkState(), Qt::PartiallyChecked);
}

TEST(CheckBoxValue, UserClickTicksUntickedOrGreyedAndUnticksTicked)
{
    Form form;
    CheckBox box;
    form.layout()->addWidget(box.widget());
    form.show();
    std::vector<int> seen;
    box.onClick = [&] { seen.push_back(box.value()); };
    box.checkBox()->click();
    box.checkBox()->click();
    // This write from code accounts for the third log entry. The user click after it leads from
    // greyed to ticked, not to unticked.
    box.setValue(2);
    box.checkBox()->click();
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 1}));
    EXPECT_EQ(box.checkBox()->checkState(), Qt::Checked);
}

TEST(CheckBoxValue, ClickHandlerWritingAnotherBoxRunsItsHandlerNested)
{
    // The bit-8 box and the unit option pair keep each other in step.
    Form form;
    // The option buttons need a common parent to exclude each other, so they sit together in this
    // widget.
    QWidget group;
    form.layout()->addWidget(&group);
    auto *layout = new QVBoxLayout(&group);
    CheckBox bit8;
    OptionButton celsius, fahrenheit;
    layout->addWidget(bit8.widget());
    layout->addWidget(celsius.widget());
    layout->addWidget(fahrenheit.widget());
    std::vector<std::string> log;
    bit8.onClick = [&] {
        log.push_back("bit8=" + std::to_string(bit8.value()));
        if (bit8.value() == 1)
            celsius.setValue(true);
        else
            fahrenheit.setValue(true);
    };
    celsius.onClick = [&] {
        log.push_back("celsius");
        bit8.setValue(1);
    };
    fahrenheit.onClick = [&] {
        log.push_back("fahrenheit");
        bit8.setValue(0);
    };
    // The chain ends by itself: bit8 runs its handler, which sets celsius, whose handler writes 1
    // to bit8 again. That value is already there, so no further handler runs.
    bit8.setValue(1);
    EXPECT_EQ(log, (std::vector<std::string>{"bit8=1", "celsius"}));
    log.clear();
    // The same from the other side: fahrenheit sets bit8 to 0, and the bit8 handler writes true to
    // fahrenheit, which already has it. Celsius is cleared without its handler running, so it is
    // missing from the log.
    fahrenheit.setValue(true);
    EXPECT_EQ(log, (std::vector<std::string>{"fahrenheit", "bit8=0"}));
    EXPECT_FALSE(celsius.value());
    EXPECT_TRUE(fahrenheit.value());
    group.setParent(nullptr); // the test owns it
}

TEST(OptionButtonValue, SelectingOneClearsTheOthersOfItsContainer)
{
    Form form;
    OptionButton a, b;
    OptionButton elsewhere;
    QWidget otherContainer;
    form.layout()->addWidget(a.widget());
    form.layout()->addWidget(b.widget());
    form.layout()->addWidget(&otherContainer);
    // Moved before anything is selected, so that this button never shares a group with a and b.
    elsewhere.widget()->setParent(&otherContainer);
    form.show();
    std::vector<std::string> log;
    a.onClick = [&] { log.push_back("a"); };
    b.onClick = [&] { log.push_back("b"); };
    elsewhere.onClick = [&] { log.push_back("elsewhere"); };

    a.setValue(true);
    elsewhere.setValue(true);
    b.setValue(true);
    b.setValue(true);
    // Selecting b clears a silently, and the second write of true to b adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "elsewhere", "b"}));
    EXPECT_FALSE(a.value());
    EXPECT_TRUE(b.value());
    EXPECT_TRUE(elsewhere.value()) << "another container is another group";

    b.setValue(false);
    EXPECT_FALSE(b.value()) << "code may clear the selected button";
    EXPECT_EQ(log.size(), 3u) << "clearing runs nothing";

    a.radioButton()->click();
    EXPECT_EQ(log.back(), "a");
    EXPECT_TRUE(a.value());
    // Taken apart before the locals are destroyed. otherContainer was declared after elsewhere and
    // goes first; as the Qt parent it would delete the button's widget while elsewhere still
    // exists.
    elsewhere.widget()->setParent(nullptr);
    otherContainer.setParent(nullptr);
}

TEST(CommandButton, ClickRunsHandlerCaptionDoesNot)
{
    CommandButton button;
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.setCaption(QStringLiteral("&Geräteauswahl"));
    // The wrapper's own click and a click on the Qt button both arrive at onClick, once each.
    button.click();
    button.button()->click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button.caption(), QStringLiteral("&Geräteauswahl"));
}

TEST(ControlArrayIndex, GapsOrderAndMissingElements)
{
    ControlArray<TextBox> txtNci(QStringLiteral("txtNci"));
    // Added from the top down and before the lower block, so insertion order differs from index
    // order. Six elements here and 61 below make 67, with a gap from 61 to 69.
    for (int i = 75; i >= 70; --i)
        txtNci.add(i);
    for (int i = 0; i <= 60; ++i)
        txtNci.add(i);
    EXPECT_EQ(txtNci.count(), 67);
    EXPECT_EQ(txtNci.lBound(), 0);
    EXPECT_EQ(txtNci.uBound(), 75);
    EXPECT_TRUE(txtNci.contains(60));
    EXPECT_FALSE(txtNci.contains(61));
    EXPECT_EQ(txtNci(70).index(), 70);
    EXPECT_EQ(txtNci[5].name(), QStringLiteral("txtNci_5"));

    std::vector<int> order;
    for (TextBox &box : txtNci)
        order.push_back(box.index());
    // Iteration goes by index, although 75 was added first.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), 67u);

    // Both ends of the gap, one index above the upper bound and one below the lower bound. The
    // lookup itself must throw, and the description has to name the index asked for.
    for (int missing : {61, 69, 76, -1}) {
        try {
            txtNci(missing).setText(QStringLiteral("x"));
            FAIL() << missing;
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), err::ArrayElementMissing);
            EXPECT_TRUE(e.description().contains(QString::number(missing)));
        }
    }
    EXPECT_EQ(errorNumber([&] { txtNci.add(3); }), err::ObjectAlreadyLoaded);
    // An array without elements has no bounds, so asking for one is an error and not some default
    // number.
    ControlArray<Label> empty;
    EXPECT_EQ(errorNumber([&] { (void)empty.uBound(); }), err::ArrayElementMissing);
}

TEST(ControlArrayIndex, OneHandlerServesAllMembersWithTheirIndex)
{
    ControlArray<TextBox> boxes;
    boxes.add(0);
    std::vector<std::pair<int, QString>> changes;
    std::vector<int> keys;
    // connect puts the element's index in front of the event's own arguments, so one handler can
    // tell the boxes apart.
    boxes.connect(&TextBox::onChange, [&](int index) { changes.emplace_back(index, boxes(index).text()); });
    boxes.connect(&TextBox::onKeyPress, [&](int index, int &keyAscii) {
        keys.push_back(index);
        keyAscii = 0;
    });
    boxes.add(70); // added after connecting: wired too
    boxes(70).setText(QStringLiteral("21"));
    boxes(0).setText(QStringLiteral("x"));
    EXPECT_EQ(changes, (std::vector<std::pair<int, QString>>{{70, QStringLiteral("21")}, {0, QStringLiteral("x")}}));

    int code = 50;
    // Calls the handler directly, without a key event, to show that the array's wrapper passes the
    // reference on and not a copy.
    boxes(70).onKeyPress(code);
    EXPECT_EQ(code, 0) << "the array handler can cancel through the reference";
    EXPECT_EQ(keys, std::vector<int>{70});
}

TEST(LabelCaption, ChangeRunsOnlyForADifferentCaptionAndAccessKeysAreHidden)
{
    Label label;
    int changes = 0;
    label.onChange = [&] { ++changes; };
    label.setCaption(QStringLiteral("1 / 3"));
    label.setCaption(QStringLiteral("1 / 3"));
    label.setCaption(QStringLiteral("Auswahl &beendet && mehr"));
    // Three writes, but the second equals the first and runs nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(label.caption(), QStringLiteral("Auswahl &beendet && mehr"));
    // A single & is dropped and && becomes one &, while caption() keeps returning the text as it
    // was written.
    EXPECT_EQ(withoutAccessKeys(label.caption()), QStringLiteral("Auswahl beendet & mehr"));
    const QString blanks = QStringLiteral("Unit temperature                      \u00B0C          \u00B0F       ");
    label.setCaption(blanks);
    EXPECT_EQ(label.caption(), blanks);
    EXPECT_EQ(label.label()->text(), blanks) << "runs of blanks are kept";
}
