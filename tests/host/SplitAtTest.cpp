/*
 * Checks how SplitAt divides a string: the part before the separator is the return value, and the
 * remainder comes back through the third argument. A table of cases drives one parameterised test,
 * while a separate test passes one variable as both input and output.
 */
#include "host/SplitAt.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *text;
    const char *separator;
    const char *head;
    const char *rest;
};

class SplitAtTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitAtTest, CutsAtTheFirstSeparatorAndTrimsOnlyTheRest)
{
    const SplitCase c = GetParam();
    // The old content shows whether rest is overwritten: for "abc" without a "/" it must end up
    // empty, not stay "old".
    QString rest = QStringLiteral("old");
    EXPECT_EQ(SplitAt(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), rest), QString::fromUtf8(c.head));
    EXPECT_EQ(rest, QString::fromUtf8(c.rest));
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitAtTest,
                         ::testing::Values(SplitCase{"abc/ def /g", "/", "abc", "def /g"},
                                           SplitCase{"abc", "/", "abc", ""},
                                           SplitCase{"/abc", "/", "", "abc"},
                                           SplitCase{"abc/", "/", "abc", ""},
                                           SplitCase{"", "/", "", ""},
                                           SplitCase{"a.b.c", ".", "a", "b.c"},
                                           SplitCase{" a ", ".", " a ", ""},
                                           SplitCase{" a /b", "/", " a ", "b"},
                                           // only blanks are trimmed, tabs stay
                                           SplitCase{"a:\tb\t", ":", "a", "\tb\t"},
                                           // letter case counts
                                           SplitCase{"aXbxc", "x", "aXb", "c"},
                                           SplitCase{"N:1/C:3:45", ":", "N", "1/C:3:45"}));

TEST(SplitAtAliasing, TextAndRestMayBeTheSameVariable)
{
    // Both calls overwrite their own input. The first must still return "F" while path becomes
    // "6/C:0:60"; the second then cuts that at "/" into "6" and "C:0:60".
    QString path = QStringLiteral("F:6/C:0:60");
    const QString head = SplitAt(path, QStringLiteral(":"), path);
    EXPECT_EQ(head, QStringLiteral("F"));
    EXPECT_EQ(path, QStringLiteral("6/C:0:60"));
    EXPECT_EQ(SplitAt(path, QStringLiteral("/"), path), QStringLiteral("6"));
    EXPECT_EQ(path, QStringLiteral("C:0:60"));
}

} // namespace
