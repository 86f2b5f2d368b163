#pragma once

namespace corvane::testing
{
/** Under a virtual X server without a window manager, creates the window-manager atoms that
    the framework looks up only if they exist, so that showing a window does not end the
    process with an X error. Does nothing without a display. Call before the framework starts. */
void prepareDisplayWithoutWindowManager();
} // namespace corvane::testing
