#pragma once

// The control layer: the windows of the program talk to these classes only.
#include "platform/ui/controls/Buttons.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ControlArray.h"
#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/Form.h"
#include "platform/ui/controls/KeyCodes.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/OleColor.h"
#include "platform/ui/controls/Screen.h"
#include "platform/ui/controls/TextBox.h"
