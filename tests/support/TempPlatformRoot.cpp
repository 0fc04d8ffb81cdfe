/*
 * Points the platform's root variable at a temporary folder until destruction.
 */
#include "support/TempPlatformRoot.h"

#include "platform/PlatformRoot.h"

TempPlatformRoot::TempPlatformRoot()
{
    // An unset variable reads as empty, so whether it was set is kept separately.
    m_hadPrevious = qEnvironmentVariableIsSet(platform::kRootVariable);
    m_previous = qgetenv(platform::kRootVariable);
    qputenv(platform::kRootVariable, m_dir.path().toLocal8Bit());
}

TempPlatformRoot::~TempPlatformRoot()
{
    if (m_hadPrevious)
        qputenv(platform::kRootVariable, m_previous);
    else
        qunsetenv(platform::kRootVariable);
}
