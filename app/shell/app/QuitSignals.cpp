#include "app/shell/app/QuitSignals.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <csignal>
#define CORVANE_QUIT_SIGNALS 1
#else
#define CORVANE_QUIT_SIGNALS 0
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

extern "C" void noteQuitSignal (int)
{
    quitSignalled.store (true, std::memory_order_relaxed);
}
#endif
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    quitSignalled.store (false);
#if CORVANE_QUIT_SIGNALS
    struct sigaction action
    {
    };
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
    startTimer (50);
#endif
}

QuitSignals::~QuitSignals()
{
    stopTimer();
#if CORVANE_QUIT_SIGNALS
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);
#endif
}

void QuitSignals::timerCallback()
{
    if (!quitSignalled.exchange (false))
        return;
    stopTimer(); // one request is enough: quitting takes it from here
    if (onQuit != nullptr)
        onQuit();
}
} // namespace mirelo
