#pragma once

namespace corvane::testing
{
/** A test that moves the keyboard focus needs an X server to itself. Under CTest's resource
    allocation (tools/ctest-with-displays.sh) the test was given one of several servers and
    points DISPLAY at it; otherwise, when CORVANE_NEEDS_DISPLAY is set, it waits for a lock
    on the ambient server that such tests share. Call before anything opens the display. */
void claimDisplay();

/** Under a virtual X server without a window manager, creates the window-manager atoms that
    the framework looks up only if they exist, so that showing a window does not end the
    process with an X error. Does nothing without a display. Call before the framework starts. */
void prepareDisplayWithoutWindowManager();
} // namespace corvane::testing
