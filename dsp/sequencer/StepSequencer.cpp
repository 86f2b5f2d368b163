/*
 * Each call to process maps one block of samples to a window of step positions and collects the
 * events inside it. Cells with a velocity start notes and store their ends in held; a second pass
 * releases the notes that end within the block and carries the others over. The events are then
 * sorted and the window's end is kept so the next call can resume there. prepare has to run before
 * the first process, because it marks the lanes as silent.
 */
#include "dsp/sequencer/StepSequencer.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
void StepSequencer::Output::add (int lane, int velocity, std::int64_t offset, bool noteOff)
{
    events[count++] = Event { lane, velocity, (std::int32_t) offset, noteOff };
}

void StepSequencer::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    reset();
}

void StepSequencer::reset()
{
    // -1 marks a silent lane; any other value is the number of samples until its note-off, counted
    // from the block's start. Notes still sounding are forgotten here without a note-off.
    held.fill (-1);
    position = 0.0;
    lastEnd = -1.0;
    running = false;
    followedHost = false;
    current.store (-1, std::memory_order_relaxed);
}

int StepSequencer::velocityAt (int lane, int step) const
{
    if (lane < 0 || lane >= lanes || step < 0 || step >= steps)
        return 0;
    return grid[(std::size_t) lane][(std::size_t) step].load (std::memory_order_relaxed);
}

void StepSequencer::setStep (int lane, int step, int velocity)
{
    if (lane < 0 || lane >= lanes || step < 0 || step >= steps)
        return;
    grid[(std::size_t) lane][(std::size_t) step].store (std::clamp (velocity, 0, 127),
                                                        std::memory_order_relaxed);
}

void StepSequencer::releaseAllAtStart (Output& out)
{
    for (int lane = 0; lane < lanes; ++lane)
    {
        auto& end = held[(std::size_t) lane];
        if (end < 0)
            continue;
        if (out.hasRoom (1))
        {
            out.add (lane, 0, 0, true);
            end = -1;
        }
        else
        {
            end = 0;
        }
    }
}

int StepSequencer::process (int blockSize, const Settings& settings, const HostPosition& host, Event* events,
                            int capacity)
{
    Output out { events, events == nullptr ? 0 : std::max (0, capacity) };
    if (!settings.playing)
    {
        // Held lanes include note-offs that did not fit an earlier call, stopped or not.
        releaseAllAtStart (out);
        // Makes the next start on the sequencer's own tempo begin at step 0 instead of the old
        // position.
        running = false;
        current.store (-1, std::memory_order_relaxed);
        return out.count;
    }

    const bool followsHost = settings.syncToHost && host.valid && host.playing &&
                             std::isfinite (host.tempoBpm) && host.tempoBpm > 0.0 &&
                             std::isfinite (host.quarterNotes);
    const double tempo =
        followsHost ? std::clamp (host.tempoBpm, 10.0, 999.0)
                    : (std::isnan (settings.tempoBpm) ? 120.0 : std::clamp (settings.tempoBpm, 20.0, 400.0));
    const int perBeat = std::clamp (settings.stepsPerBeat, 1, 8);
    const double samplesPerStep = rate * 60.0 / (tempo * perBeat);

    double start = 0.0;
    if (followsHost)
    {
        start = perBeat * host.quarterNotes;
        // A gap under 0.02 step, 120 samples when a step lasts 6000, counts as jitter: starting at
        // the previous end keeps a step from playing twice or being missed. A larger gap is taken
        // as a jump.
        if (followedHost && std::abs (start - lastEnd) < 0.02)
            start = lastEnd;
    }
    else if (running && !followedHost)
    {
        start = position;
    }
    const double end = start + std::max (0, blockSize) / samplesPerStep;

    // Starts go first, so a retrigger can replace a pending end and a note that starts and ends in
    // this block is still released by the second pass.
    generateSteps (start, end, samplesPerStep, std::max (0, blockSize), settings, out);
    releaseDueNotes (std::max (0, blockSize), out);
    sortByOffset (events, out.count);

    if (followsHost)
    {
        lastEnd = end;
    }
    else
    {
        // 16384 is a multiple of 16, so wrapping keeps both the grid column and the odd steps that
        // swing, while the position stays small enough to be precise.
        position = std::fmod (end, 16384.0);
        lastEnd = -1.0;
    }
    double wrapped = std::fmod (end, (double) steps);
    // A host position before zero leaves a negative remainder: -0.5 becomes 15.5, which is step
    // 15.
    if (wrapped < 0.0)
        wrapped += steps;
    current.store ((int) std::floor (wrapped) % steps, std::memory_order_relaxed);
    followedHost = followsHost;
    running = true;
    return out.count;
}

void StepSequencer::generateSteps (double start, double end, double samplesPerStep, int blockSize,
                                   const Settings& settings, Output& out)
{
    // Past 2^53 steps no two steps can be told apart, and the step numbers must fit an integer.
    const double base = std::floor (start);
    if (!(std::abs (base) < 9007199254740992.0))
        return;
    const auto first = (std::int64_t) base - 1;
    const auto last = (std::int64_t) std::min (base + 4095.0, std::floor (end) + 1.0);
    // Settings that are not numbers take their lower bounds rather than poisoning the offsets.
    const double swing =
        std::isnan (settings.swingPercent) ? 0.0 : std::clamp (settings.swingPercent, 0.0, 100.0);
    const int playing = std::clamp (settings.laneCount, 0, lanes);
    const double gate = std::isnan (settings.gate) ? 0.05 : std::clamp (settings.gate, 0.05, 1.0);
    const std::int64_t gateSamples = std::llround (samplesPerStep * gate);
    for (auto i = std::max<std::int64_t> (0, first); i <= last; ++i)
    {
        const double t = (double) i + (i % 2 == 1 ? swing * 0.005 : 0.0);
        if (t < start || t >= end)
            continue;
        // A step just before the block's end can round onto it; it still belongs to this block.
        const std::int64_t offset =
            std::min<std::int64_t> (std::llround ((t - start) * samplesPerStep), blockSize - 1);
        for (int lane = 0; lane < playing; ++lane)
        {
            const int velocity =
                grid[(std::size_t) lane][(std::size_t) (i % steps)].load (std::memory_order_relaxed);
            if (velocity <= 0)
                continue;
            auto& heldEnd = held[(std::size_t) lane];
            // Both events of a retrigger must fit or neither is written; the old note then keeps
            // its own end.
            if (!out.hasRoom (heldEnd >= 0 ? 2 : 1))
                continue;
            // An end due before the new start keeps its time: due at 3000 and restarted at 6000
            // within one block, the note-off goes to 3000.
            if (heldEnd >= 0)
                out.add (lane, 0, std::min (offset, heldEnd), true);
            out.add (lane, velocity, offset, false);
            heldEnd = offset + gateSamples;
        }
    }
}

void StepSequencer::releaseDueNotes (int blockSize, Output& out)
{
    for (int lane = 0; lane < lanes; ++lane)
    {
        auto& end = held[(std::size_t) lane];
        if (end < 0)
            continue;
        // An end equal to blockSize belongs to the next block's first sample. With blocks of 512,
        // an end at 3000 counts down to 440 over five blocks and is released in the sixth.
        if (end >= blockSize)
        {
            end -= blockSize;
        }
        else if (out.hasRoom (1))
        {
            out.add (lane, 0, end, true);
            end = -1;
        }
        else
        {
            // Still sounding: it ends at the start of the next call.
            end = 0;
        }
    }
}

void StepSequencer::sortByOffset (Event* events, int count)
{
    // The strict comparison makes this insertion sort stable, so a note-off written before a
    // note-on at the same offset stays in front of it.
    for (int i = 1; i < count; ++i)
    {
        const Event moving = events[i];
        int j = i - 1;
        for (; j >= 0 && events[j].offset > moving.offset; --j)
            events[j + 1] = events[j];
        events[j + 1] = moving;
    }
}
} // namespace corvane::dsp
