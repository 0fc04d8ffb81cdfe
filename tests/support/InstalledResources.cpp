#include "support/InstalledResources.h"

#include "platform/resources/ResourceCatalog.h"

#include <gtest/gtest.h>

void installResources(const QString &lonWorksFolder)
{
    resources::installResourceSet(lonWorksFolder);
    resources::ResourceCatalog catalog;
    long handle = 0;
    ASSERT_EQ(catalog.Open(resources::typesFolder(lonWorksFolder), resources::kModeChange, handle), 0);
    ASSERT_EQ(catalog.Add(handle, resources::resourceSetFolder(lonWorksFolder)), 0);
    ASSERT_EQ(catalog.Refresh(handle), 0);
    ASSERT_EQ(catalog.Close(handle), 0);
}
