#pragma once

// The object server stand-in: include this for the whole object model.
#include "platform/lns/Collection.h"
#include "platform/lns/ComponentApps.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Errors.h"
#include "platform/lns/Instrumentation.h"
#include "platform/lns/Interface.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Network.h"
#include "platform/lns/ObjectServer.h"
