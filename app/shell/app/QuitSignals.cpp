/*
 * Carries SIGTERM or SIGINT from a signal handler to the message thread, where onQuit runs at most
 * once per object. The handler sets quitSignalled and, when the pipe is open, writes a byte that
 * wakes the loop's callback; without a pipe a timer polls the flag. Both routes take the flag with
 * exchange and end in quitOnce. The flag, the pipe and the saved actions belong to the whole
 * process, so two objects at a time would overwrite each other's state.
 */
#include "app/shell/app/QuitSignals.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#define CORVANE_QUIT_SIGNALS 1
#else
#define CORVANE_QUIT_SIGNALS 0
#endif

#if JUCE_LINUX || JUCE_BSD
#define CORVANE_QUIT_PIPE 1
#else
#define CORVANE_QUIT_PIPE 0
#endif

namespace mirelo
{
namespace
{
std::atomic<bool> quitSignalled { false };
static_assert (std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

#if CORVANE_QUIT_SIGNALS
constexpr int quitSignals[] = { SIGTERM, SIGINT };
struct sigaction previousActions[2];
int wakePipe[2] = { -1, -1 };

extern "C" void noteQuitSignal (int)
{
    quitSignalled.store (true, std::memory_order_relaxed);
    if (wakePipe[1] >= 0)
    {
        // The interrupted code may be about to read errno, so it is put back after the write.
        const auto saved = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
        errno = saved;
    }
}

bool openWakePipe()
{
#if CORVANE_QUIT_PIPE
    if (::pipe (wakePipe) != 0)
        return false;
    // Non-blocking, so that a full pipe cannot stall the handler and an empty one ends the drain
    // loop; close-on-exec keeps child programs from inheriting the ends.
    for (const auto fd : wakePipe)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
#else
    return false;
#endif
}

void closeWakePipe()
{
    for (auto& fd : wakePipe)
        if (fd >= 0)
        {
            ::close (fd);
            fd = -1;
        }
}
#endif
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    quitSignalled.store (false);
#if CORVANE_QUIT_SIGNALS
    if (openWakePipe())
    {
#if CORVANE_QUIT_PIPE
        juce::LinuxEventLoop::registerFdCallback (wakePipe[0],
                                                  [this] (int fd)
                                                  {
                                                      char drained[16];
                                                      // Drain before taking the flag: a signal that lands
                                                      // in between then leaves a new byte and wakes the
                                                      // loop again.
                                                      while (::read (fd, drained, sizeof (drained)) > 0)
                                                      {
                                                      }
                                                      if (quitSignalled.exchange (false))
                                                          quitOnce();
                                                  });
#endif
    }
    else
    {
        startTimer (50);
    }
    struct sigaction action
    {
    };
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
#endif
}

QuitSignals::~QuitSignals()
{
    stopTimer();
#if CORVANE_QUIT_SIGNALS
    // The handlers go first, so that no signal writes to a closed descriptor.
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);
#if CORVANE_QUIT_PIPE
    if (wakePipe[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
#endif
    closeWakePipe();
#endif
}

void QuitSignals::timerCallback()
{
    if (quitSignalled.exchange (false))
        quitOnce();
}

void QuitSignals::quitOnce()
{
    if (asked)
        return;
    asked = true; // one request is enough: quitting takes it from here
    stopTimer();
    if (onQuit != nullptr)
        onQuit();
}
} // namespace mirelo
