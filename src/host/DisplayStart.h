#pragma once

#include <QApplication>

#include <memory>

// Makes the application with windows on the display that the environment
// (QT_QPA_PLATFORM, WAYLAND_DISPLAY, DISPLAY) or the toolkit's options
// (-platform, -display) name. When none is named, the toolkit cannot use the
// one named, or the X display it would connect to gives no answer at all
// within a few seconds, the program says so in one line on its error output,
// with how to run without a display, and ends with exit code 1: null comes
// back when none is named or the X display does not answer (nothing was
// made), and the process ends at once when the toolkit gives up on the
// display named, before it aborts. A display that answers, however slowly,
// is given all the time the toolkit takes to make the application; the look
// at it keeps its connection until the toolkit holds its own, so that a
// server left by its last program (which resets) is not what the toolkit
// meets. The platform and the display are taken as the toolkit takes them
// from the environment and from its options on the command line.
//
// The toolkit's platform messages (qt.qpa.*) of the start are held back
// until the application is made; then they, and every later message, go to
// the message handler that was installed before.
std::unique_ptr<QApplication> startOnDisplay(int &argc, char **argv);
