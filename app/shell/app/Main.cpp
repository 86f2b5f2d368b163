// The executable's entry: the framework's main loop runs the application object in either of
// its roles, the workstation or the plug-in scan worker.

#include "app/shell/app/CorvaneApplication.h"

START_JUCE_APPLICATION (mirelo::CorvaneApplication)
