/*
 * Notices a test that runs past a time limit and has gdb print the stacks of the process. A
 * googletest listener reports each start and end to a shared watch, whose detached thread sleeps
 * on a condition variable until a test runs, and then until that test ends or the limit passes.
 * The test's name and a serial number, both guarded by one mutex, are all the two threads share.
 */
#include "testing/HangReport.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

extern char** environ;

namespace corvane::testing
{
namespace
{
std::chrono::seconds reportAfter()
{
    // An empty value counts as unset. Text that does not start with a number reads as 0, which
    // turns the watch off.
    if (const char* text = std::getenv ("CORVANE_HANG_REPORT_SECONDS"); text != nullptr && *text != 0)
        return std::chrono::seconds (std::strtol (text, nullptr, 10));
    return std::chrono::seconds (200);
}

void printStacks (const std::string& test)
{
    std::fprintf (stderr, "\n%s has run for too long; the stacks of its threads:\n", test.c_str());
    std::fflush (stderr);
    const auto pid = std::to_string (::getpid());
    const char* const arguments[] = { "gdb", "-p",  pid.c_str(),           "-batch",
                                      "-nx", "-ex", "thread apply all bt", nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // gdb's own output goes to stderr too, beside the test's.
    posix_spawn_file_actions_adddup2 (&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    if (posix_spawnp (&child, "gdb", &actions, nullptr, const_cast<char* const*> (arguments), environ) == 0)
    {
        // Waiting here keeps the report whole, and reaps the child, before the watch goes on.
        int status = 0;
        ::waitpid (child, &status, 0);
    }
    else
        std::fprintf (stderr, "(gdb could not be started)\n");
    posix_spawn_file_actions_destroy (&actions);
    std::fflush (stderr);
}

/** The running test and a thread that waits on it. Never freed: the thread may still wait on it
    while the process exits. */
class Watch
{
public:
    // The thread starts in the body, when every member it uses has been constructed.
    explicit Watch (std::chrono::seconds after)
        : limit (after)
    {
        std::thread ([this] { watch(); }).detach();
    }

    void started (std::string test)
    {
        const std::scoped_lock guard (mutex);
        running = std::move (test);
        // Goes up at each start and each end, so a test repeated under the same name still counts
        // as a change.
        ++serial;
        changed.notify_all();
    }

    // An empty name stands for no running test and sends the thread back to its first wait.
    void ended() { started ({}); }

private:
    [[noreturn]] void watch()
    {
        std::unique_lock guard (mutex);
        for (;;)
        {
            changed.wait (guard, [this] { return !running.empty(); });
            const auto watched = serial;
            // True means the serial moved within the limit, so the test ended in time and the next
            // round begins.
            if (changed.wait_for (guard, limit, [this, watched] { return serial != watched; }))
                continue;
            const auto test = running;
            // Without the unlock, a test ending while gdb works would block in the listener. The
            // name was copied first because it may change from here on.
            guard.unlock();
            printStacks (test);
            guard.lock();
            // Holds back a second report on the same test; if it ended during the printing, this
            // returns at once.
            changed.wait (guard, [this, watched] { return serial != watched; });
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string running;
    unsigned long serial = 0;
};

class HangListener : public ::testing::EmptyTestEventListener
{
public:
    explicit HangListener (Watch& watched)
        : watch (watched)
    {
    }

    void OnTestStart (const ::testing::TestInfo& info) override
    {
        watch.started (std::string (info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd (const ::testing::TestInfo&) override { watch.ended(); }

private:
    Watch& watch;
};
} // namespace

void watchForHangs()
{
    const auto limit = reportAfter();
    if (limit.count() <= 0)
        return;
    ::testing::UnitTest::GetInstance()->listeners().Append (new HangListener (*new Watch (limit)));
}
} // namespace corvane::testing
