#pragma once

class PlugInContext;

// The registration of the plug-in's commands in the open network (command 50)
// and its removal (command 51), as SendCommand calls them.
//
// The registration in networks is not part of this program yet: until it is,
// RegisterInNetwork registers nothing and reports failure (SendCommand raises
// 20000), and DeregisterInNetwork removes nothing.
bool RegisterInNetwork(PlugInContext &context);
void DeregisterInNetwork(PlugInContext &context, bool removeTemplates, bool firstNetwork);
