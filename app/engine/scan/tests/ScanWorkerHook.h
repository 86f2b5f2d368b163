#pragma once

namespace corvane::testing
{
/** Makes the test executable, started as a scan worker, wait before it connects, as on a loaded
    machine: "<first>,<later>,<marker file>" in milliseconds. The worker that creates the marker
    file waits <first>, every other one <later>. */
inline constexpr const char* workerStartDelayVariable = "CORVANE_TEST_SCAN_WORKER_START_DELAY";
} // namespace corvane::testing
