/*
 * Checks where the registry, LonWorks and log folders lie: below the root that an environment
 * variable names, or, once it is unset, in folders of the platform's own name.
 */
#include <gtest/gtest.h>

#include "platform/PlatformRoot.h"
#include "support/TempPlatformRoot.h"

TEST(PlatformRoot, EnvironmentMovesRegistryAndLonWorksFolder)
{
    TempPlatformRoot root;
    EXPECT_EQ(platform::registryFolder(), root.path() + QStringLiteral("/registry"));
    EXPECT_EQ(platform::defaultLonWorksFolder(), root.path() + QStringLiteral("/LonWorks"));
    EXPECT_EQ(platform::logFolder(), root.path());
}

TEST(PlatformRoot, WithoutEnvironmentUsesXdgFolders)
{
    // A non-empty value is put back at the end, so that the tests after this one run below the
    // same root.
    const QByteArray saved = qgetenv(platform::kRootVariable);
    qunsetenv(platform::kRootVariable);
    EXPECT_TRUE(platform::registryFolder().endsWith(QStringLiteral("kalvorine-platform/registry")));
    EXPECT_TRUE(platform::defaultLonWorksFolder().endsWith(QStringLiteral("kalvorine-platform/LonWorks")));
    EXPECT_TRUE(platform::logFolder().endsWith(QStringLiteral("/kalvorine-platform")));
    if (!saved.isEmpty())
        qputenv(platform::kRootVariable, saved);
}
