/*
 * Turns a refused installation into a fatal gtest failure of the running test.
 */
#include "support/InstalledResources.h"

#include "platform/resources/ResourceCatalog.h"

#include <gtest/gtest.h>

void installResources(const QString &lonWorksFolder)
{
    ASSERT_EQ(resources::installAndListResourceSet(lonWorksFolder), resources::kOk);
}
