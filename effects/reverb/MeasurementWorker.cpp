/*
 * Keeps a published decay measurement in step with a processor by polling its settings on a
 * background thread. Each pass takes a snapshot and renders only if it differs from the last one
 * measured; a change during the render abandons it and leaves the earlier result standing. A
 * result and its generation are written together under one mutex, which the readers take too.
 */
#include "effects/reverb/MeasurementWorker.h"

#include "effects/reverb/ReverbProcessor.h"

namespace corvane::reverb
{
MeasurementWorker::MeasurementWorker (const Processor& measured)
    : juce::Thread ("Reverb decay measurement")
    , processor (measured)
{
}

MeasurementWorker::~MeasurementWorker()
{
    // The thread has to end while the members that run() uses still exist.
    stop();
}

bool MeasurementWorker::stop()
{
    signalThreadShouldExit();
    notify();
    return stopThread (2000);
}

MeasurementWorker::Snapshot MeasurementWorker::takeSnapshot() const
{
    Snapshot snapshot { processor.readCoreSettings(), processor.readEngineSettings(),
                        processor.publishedSampleRate.load() };
    // Neutral values here keep mix, output and duck amount from starting a render or making a
    // result out of date.
    snapshot.core.mix = 1.0;
    snapshot.core.dryOnly = false;
    snapshot.engine.output = 0.0;
    snapshot.engine.outputPre = false;
    snapshot.engine.duck = 0.0;
    return snapshot;
}

bool MeasurementWorker::same (const Snapshot& a, const Snapshot& b)
{
    return a.core == b.core && a.engine == b.engine && a.sampleRate == b.sampleRate;
}

MeasurementWorker::Result MeasurementWorker::result() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return published;
}

std::uint64_t MeasurementWorker::generation() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return published.generation;
}

bool MeasurementWorker::isCurrent (const Result& r) const
{
    // A default Result has generation 0 and is refused before any settings are compared.
    return r.generation > 0 && same ({ r.core, r.engine, r.sampleRate }, takeSnapshot());
}

void MeasurementWorker::run()
{
    Snapshot measured;
    bool hasMeasured = false;
    while (!threadShouldExit())
    {
        ++loops;
        const auto snapshot = takeSnapshot();
        if (hasMeasured && same (snapshot, measured))
        {
            // The wait sets the polling interval; notify() in stop() cuts it short.
            wait (100);
            continue;
        }

        ++started;
        Engine engine;
        bool enginePrepared = false;
        const DecayRender render = [&] (dsp::FdnReverb& core, float* const* channels, int count)
        {
            // The engine needs the core's rate, which is settled only once measureDecay has
            // prepared the core, hence the set-up in the first block.
            if (!enginePrepared)
            {
                engine.setParameters (snapshot.engine);
                engine.prepare (core.sampleRate());
                enginePrepared = true;
            }
            engine.process (core, channels, 2, count);
        };
        const DecayAbortCheck abortCheck = [&]
        { return threadShouldExit() || !same (takeSnapshot(), snapshot); };
        auto estimate = measureDecay (snapshot.core, snapshot.sampleRate, abortCheck, render);
        if (estimate.aborted)
        {
            ++abandoned;
        }
        else
        {
            {
                const std::lock_guard<std::mutex> lock (resultLock);
                const auto generation = published.generation + 1;
                // Assigns the base part alone; the settings and generation follow under the same
                // lock, so no reader sees them mixed.
                static_cast<DecayEstimate&> (published) = std::move (estimate);
                published.core = snapshot.core;
                published.engine = snapshot.engine;
                published.sampleRate = snapshot.sampleRate;
                published.generation = generation;
            }
            // Reached only after a finished render, so an abandoned one is tried again on the next
            // pass unless the settings have returned to those already measured.
            measured = snapshot;
            hasMeasured = true;
        }
        if (threadShouldExit())
            break;
        wait (100);
    }
}
} // namespace corvane::reverb
