/*
 * Checks that a path text is cut at "/" into the elements of an ObjectPathState, and that
 * PathElement reads them back by a number counted from 1. A table gives fixed cases, then an
 * exhaustive run over short texts compares the parser with repeated SplitAt cuts. The remaining
 * tests cover a state used twice, the largest count and the stripping of prefixes. A state must be
 * parsed before its elements are read.
 */
#include "host/ObjectPath.h"
#include "host/SplitAt.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *path;
    QStringList elements;
};

TEST(ParseObjectPath, StopsAtTheFirstEmptyElementAndTrimsLikeSplitAt)
{
    // Blanks are not treated alike: in "A /B/ C " the first element keeps its trailing blank,
    // while the last loses the blanks on both sides.
    const ParseCase cases[] = {
        {"Sub 1/Dev 1", {"Sub 1", "Dev 1"}},
        {"Net/Sys/Sub 1/Dev 1", {"Net", "Sys", "Sub 1", "Dev 1"}},
        {"A /B/ C ", {"A ", "B", "C"}},
        {"A//B", {"A"}},
        {"/A/B", {}},
        {"", {}},
        {"Dev 1", {"Dev 1"}},
        {"Sub/", {"Sub"}},
    };
    for (const ParseCase &c : cases) {
        ObjectPathState state;
        const std::int16_t count = ParseObjectPath(state, QString::fromUtf8(c.path));
        EXPECT_EQ(count, c.elements.size()) << c.path;
        EXPECT_EQ(state.PathCount, count) << c.path;
        for (int i = 0; i < c.elements.size(); ++i)
            EXPECT_EQ(PathElement(state, i + 1, false), c.elements.at(i)) << c.path << " element " << i + 1;
    }
}

// The path is defined as repeated cuts with SplitAt at "/"; the parser walks
// the text once. Every text of up to seven characters out of "a", " ", "/"
// must give the same elements both ways.
TEST(ParseObjectPath, GivesTheElementsOfRepeatedSplitAtCuts)
{
    const QString alphabet = QStringLiteral("a /");
    for (int length = 0; length <= 7; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= int(alphabet.size());
        for (int n = 0; n < combinations; ++n) {
            QString path;
            // The digits of n in base 3, lowest first, pick the characters: for length 2, n = 5
            // gives "/" (5 % 3 = 2), then " " (5 / 3 = 1).
            for (int i = 0, k = n; i < length; ++i, k /= int(alphabet.size()))
                path += alphabet.at(k % alphabet.size());

            QStringList expected;
            QString rest;
            // An empty head ends the cuts, as an empty element ends the parse. From the second cut
            // on, rest is both the text to cut and the receiver of what remains.
            for (QString head = SplitAt(path, QStringLiteral("/"), rest); !head.isEmpty();
                 head = SplitAt(rest, QStringLiteral("/"), rest))
                expected.append(head);

            ObjectPathState state;
            ParseObjectPath(state, path);
            ASSERT_EQ(state.PathElements, expected) << '"' << path.toStdString() << '"';
        }
    }
}

TEST(ParseObjectPath, ReplacesTheElementsOfTheLastPath)
{
    ObjectPathState state;
    ParseObjectPath(state, QStringLiteral("a/b/c"));
    ParseObjectPath(state, QStringLiteral("x"));
    EXPECT_EQ(state.PathCount, 1);
    EXPECT_EQ(PathElement(state, 1, false), QStringLiteral("x"));
    EXPECT_EQ(PathElement(state, 2, false), QString());
}

TEST(ParseObjectPath, MoreElementsThanA16BitCountOverflows)
{
    ObjectPathState state;
    QString path = QStringLiteral("a");
    path.reserve(2 * 32768);
    // Counts from 1 because "a" is already the first element: 32767 in all, the most a signed
    // 16-bit count holds.
    for (int i = 1; i < 32767; ++i)
        path += QStringLiteral("/a");
    EXPECT_EQ(ParseObjectPath(state, path), 32767);
    path += QStringLiteral("/a");
    try {
        ParseObjectPath(state, path);
        FAIL() << "no overflow";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), 6);
    }
}

TEST(PathElement, StripsATypePrefixOnlyWhenSomethingFollowsIt)
{
    ObjectPathState state;
    ParseObjectPath(state, QStringLiteral("Type:Name/Type: Name /Name/Type:/a:b:c"));
    ASSERT_EQ(state.PathCount, 5);
    EXPECT_EQ(PathElement(state, 1, true), QStringLiteral("Name"));
    EXPECT_EQ(PathElement(state, 2, true), QStringLiteral("Name"));
    EXPECT_EQ(PathElement(state, 3, true), QStringLiteral("Name"));
    EXPECT_EQ(PathElement(state, 4, true), QStringLiteral("Type:"));
    // Only the first colon ends a prefix, so "a:b:c" loses just "a:".
    EXPECT_EQ(PathElement(state, 5, true), QStringLiteral("b:c"));
    EXPECT_EQ(PathElement(state, 2, false), QStringLiteral("Type: Name ")); // keeps its trailing blank
    // Numbers outside 1 to 5 give an empty string, with or without stripping.
    for (bool strip : {false, true}) {
        EXPECT_EQ(PathElement(state, 0, strip), QString());
        EXPECT_EQ(PathElement(state, -1, strip), QString());
        EXPECT_EQ(PathElement(state, 6, strip), QString());
    }
}

} // namespace
