#pragma once

#include "effects/reverb/DecayEstimate.h"
#include "effects/reverb/ReverbEngine.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvane::reverb
{
class Processor;

/** The editor's background thread "Reverb decay measurement": whenever the settings that shape
    the tail or the sample rate change, it measures the decay of a private copy of the reverb and
    publishes the result under its mutex. The audio thread is never involved. */
class MeasurementWorker : public juce::Thread
{
public:
    struct Result : DecayEstimate
    {
        dsp::FdnReverb::Settings core; ///< mix 1, bypass off
        Settings engine;               ///< output 0 dB, outputPre off, duck 0
        double sampleRate = 0.0;
        std::uint64_t generation = 0; ///< 0 until the first result, then one more per result
    };

    /** The processor outlives the worker. Not started: the editor starts it. */
    explicit MeasurementWorker (const Processor& processor);
    /** Stops the thread, waiting up to 2000 ms. */
    ~MeasurementWorker() override;

    void run() override;

    /** The latest published result, copied under the mutex. Any thread. */
    Result result() const;
    /** The published result's generation, without copying it. Any thread. */
    std::uint64_t generation() const;
    /** The result belongs to the processor's present settings and published rate. */
    bool isCurrent (const Result& result) const;

    /** Asks the thread to exit, wakes it and waits up to 2000 ms; true when it stopped. */
    bool stop();

    /** Renders begun, renders abandoned and passes of the loop, for those who watch the worker. */
    std::uint64_t rendersStarted() const noexcept { return started.load(); }
    std::uint64_t rendersAborted() const noexcept { return abandoned.load(); }
    std::uint64_t passes() const noexcept { return loops.load(); }

private:
    struct Snapshot
    {
        dsp::FdnReverb::Settings core;
        Settings engine;
        double sampleRate = 0.0;
    };

    Snapshot takeSnapshot() const;
    static bool same (const Snapshot& a, const Snapshot& b);

    const Processor& processor;
    mutable std::mutex resultLock;
    Result published;
    std::atomic<std::uint64_t> started { 0 }, abandoned { 0 }, loops { 0 };
};
} // namespace corvane::reverb
