#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace corvane::dynamics
{
/** Hands a changed lookahead from the audio thread to the host: the block publishes the engine's
    target as the wanted lookahead, the processor's 30 Hz timer reports it as latency and only then
    makes it the applied lookahead, which the block's delay follows with a crossfade. So the host
    hears of a new latency before the audio moves. */
class LatencyHandOver
{
public:
    /** Audio thread, after every block: the engine's target lookahead in samples. */
    void setWanted (int samples) noexcept { wanted.store (samples, std::memory_order_relaxed); }

    /** Audio thread: the lookahead in samples the delay should run at. */
    int applied() const noexcept { return appliedSamples.load (std::memory_order_relaxed); }
    int wantedSamples() const noexcept { return wanted.load (std::memory_order_relaxed); }

    /** The body of the processor's 30 Hz timer. Message thread. */
    void timerTick (juce::AudioProcessor& processor)
    {
        const juce::ScopedLock hold (lock);
        const int target = wanted.load (std::memory_order_relaxed);
        if (target != processor.getLatencySamples())
            processor.setLatencySamples (target);
        appliedSamples.store (target, std::memory_order_relaxed);
    }

    /** The prepareToPlay step: reports target at once, stores it as wanted and applied, then calls
        setAtOnce (target), which marks the engine's lookahead as set from outside and sets its
        delay without crossfade; all under the lock the timer takes. */
    template <typename SetAtOnce>
    void prepare (juce::AudioProcessor& processor, int target, SetAtOnce&& setAtOnce)
    {
        const juce::ScopedLock hold (lock);
        processor.setLatencySamples (target);
        wanted.store (target, std::memory_order_relaxed);
        appliedSamples.store (target, std::memory_order_relaxed);
        setAtOnce (target);
    }

    /** prepare for an engine that offers lookaheadSamples (its target), setExternalLatency and
        setActiveDelay, as the compressor engine does: from now on only the hand-over moves its
        delay. */
    template <typename Engine>
    void prepareEngine (juce::AudioProcessor& processor, Engine& engine)
    {
        prepare (processor, engine.lookaheadSamples(),
                 [&engine] (int target)
                 {
                     engine.setExternalLatency (true);
                     engine.setActiveDelay (target, false);
                 });
    }

    /** The block's step, after the engine's settings were applied: the delay crossfades to the
        applied lookahead, then the engine's target is published. Audio thread. */
    template <typename Engine>
    void followInBlock (Engine& engine) noexcept
    {
        engine.setActiveDelay (applied(), true);
        setWanted (engine.lookaheadSamples());
    }

private:
    // A stale read only delays the change by one block or one timer period.
    std::atomic<int> wanted { 0 }, appliedSamples { 0 };
    juce::CriticalSection lock;
};
} // namespace corvane::dynamics
