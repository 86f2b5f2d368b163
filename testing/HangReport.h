#pragma once

namespace corvane::testing
{
/** Watches every test of the executable: one still running after CORVANE_HANG_REPORT_SECONDS
    (200 unless set; 0 turns the watch off) has gdb print every thread's stack to stderr, once, so
    a hang that CTest's timeout later kills leaves in the log where it stood. Call after
    InitGoogleTest; the listener lives to the end of the process. */
void watchForHangs();
} // namespace corvane::testing
