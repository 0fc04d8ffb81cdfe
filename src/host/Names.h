#pragma once

#include <QString>

#include <cstdint>

struct SupportedCommand;

// English display names of LNS object types and command IDs, the same in both
// languages; the network registration uses them in its captions and questions.

// The name of an LNS object type; numbers without a name give
// "Custom ID = " and the number, a non-negative number with a blank before it
// ("Custom ID =  49").
QString ObjectTypeName(std::int16_t objectType);

// The name of a command; only CmdId is read. IDs without a name give
// "Custom command " and the ID ("Custom command 10000").
QString CommandName(const SupportedCommand &command);
QString CommandName(std::int32_t commandId);
