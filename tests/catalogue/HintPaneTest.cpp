#include "catalogue/HintPane.h"

#include "platform/ui/controls/RichTextBox.h"
#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Whether every character of [start, start + length) carries both emphasis
// attributes (on) or neither (off).
bool emphasised(ctl::RichTextBox &pane, int start, int length)
{
    pane.setSelStart(start);
    pane.setSelLength(length);
    return pane.selBold() && pane.selUnderline();
}

// Line breaks carry no attribute of their own and are passed over.
bool plain(ctl::RichTextBox &pane, int start, int length)
{
    const QString text = pane.text();
    for (int i = start; i < start + length && i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            continue;
        pane.setSelStart(i);
        pane.setSelLength(1);
        if (pane.selBold() || pane.selUnderline())
            return false;
    }
    return true;
}

class HintPaneTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        texts::LoadLanguageTextsAs(QString::fromLatin1(GetParam()), texts::kFormMain, tables, nullptr);
        pane.setText(u"greeting"_s);
    }

    texts::TextTables tables;
    ctl::RichTextBox pane;
};

// A row's hint: the text of its table, the head as long as the title and the
// first label emphasised, the rest plain, the caret at 130.
TEST_P(HintPaneTest, RowHintsAreShownWithTheirEmphasis)
{
    const struct
    {
        const char *section;
        int row;
        const QString &text;
        int title;
    } cases[] = {
        {"Nvi", 0, tables.NviHint[0], 36},  {"Nvi", 14, tables.NviHint[14], 36},
        {"Nvo", 2, tables.NvoHint[2], 36},  {"Nci", 24, tables.NciHint[24], 37},
        {"Nci", 36, tables.NciHint[36], 37},
    };
    const QString label = tables.MsgText[8];
    for (const auto &c : cases) {
        const std::string who = std::string(c.section) + " " + std::to_string(c.row);
        ASSERT_FALSE(c.text.isEmpty()) << who;
        catalogue::ShowHintInPane(pane, tables, QString::fromLatin1(c.section), c.row);
        EXPECT_EQ(pane.text(), c.text) << who;
        const int titleLength = static_cast<int>(tables.MsgText[c.title].size());
        const int labelAt = static_cast<int>(c.text.indexOf(label, 0, Qt::CaseInsensitive));
        ASSERT_GT(labelAt, titleLength) << who;
        EXPECT_EQ(pane.selStart(), std::min(130, static_cast<int>(c.text.size()))) << who;
        EXPECT_EQ(pane.selLength(), 0) << who;
        EXPECT_TRUE(emphasised(pane, 0, titleLength)) << who;
        EXPECT_TRUE(plain(pane, titleLength, labelAt - titleLength)) << who;
        EXPECT_TRUE(emphasised(pane, labelAt, static_cast<int>(label.size()))) << who;
        EXPECT_TRUE(plain(pane, labelAt + static_cast<int>(label.size()), 40)) << who;
    }
}

// Asked twice, a row looks the same; another row in between leaves no
// emphasis of its own behind.
TEST_P(HintPaneTest, SameRowTwiceLooksTheSame)
{
    catalogue::ShowHintInPane(pane, tables, u"Nci"_s, 24);
    const QString first = pane.text();
    catalogue::ShowHintInPane(pane, tables, u"Nvi"_s, 3);
    catalogue::ShowHintInPane(pane, tables, u"Nci"_s, 24);
    EXPECT_EQ(pane.text(), first);
    const int titleLength = static_cast<int>(tables.MsgText[37].size());
    EXPECT_TRUE(plain(pane, titleLength, 5));
}

// The tab hint has no title and no label: nothing is emphasised (the label
// that is not found does not emphasise the whole text or its end), and the
// caret stays inside the text.
TEST_P(HintPaneTest, TabHintWithoutTitleOrLabel)
{
    catalogue::ShowHintInPane(pane, tables, u"Tab"_s, 0);
    ASSERT_EQ(pane.text(), tables.TabHint[0]);
    ASSERT_FALSE(pane.text().contains(tables.MsgText[8], Qt::CaseInsensitive));
    EXPECT_EQ(pane.selStart(), std::min(130, static_cast<int>(pane.text().size())));
    EXPECT_TRUE(plain(pane, 0, static_cast<int>(pane.text().size())));
}

// A short text (here an empty row) puts the caret at its end, not past it.
TEST_P(HintPaneTest, CaretStaysInsideAShortText)
{
    catalogue::ShowHintInPane(pane, tables, u"Nvi"_s, 30);
    EXPECT_EQ(pane.text(), QString());
    EXPECT_EQ(pane.selStart(), 0);
    tables.NviHint[29] = u"SNVT Typ: short"_s;
    catalogue::ShowHintInPane(pane, tables, u"Nvi"_s, 29);
    EXPECT_EQ(pane.selStart(), 15);
}

// No section, another section or a row outside its table leaves the text.
TEST_P(HintPaneTest, RequestsThatChangeNoText)
{
    catalogue::ShowHintInPane(pane, tables, u"Nvi"_s, 1);
    const QString shown = pane.text();
    const struct
    {
        const char *section;
        int row;
    } cases[] = {{"", 2}, {"nvi", 2}, {"Foo", 2}, {"Nvi", 31}, {"Nci", 71}, {"Tab", -1}, {"Nvo", 1000}};
    for (const auto &c : cases) {
        catalogue::ShowHintInPane(pane, tables, QString::fromLatin1(c.section), c.row);
        EXPECT_EQ(pane.text(), shown) << c.section << " " << c.row;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HintPaneTest, ::testing::Values("german", "english"));

} // namespace
