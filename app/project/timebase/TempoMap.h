#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
/** A tempo change as stored in the tree: from this tick on, bpm quarter notes per minute. */
struct TempoPoint
{
    juce::int64 tick = 0;
    double bpm = 120.0;

    bool operator== (const TempoPoint& other) const noexcept
    {
        return tick == other.tick && bpm == other.bpm;
    }
};

/** Converts between ticks, seconds and samples through every tempo change of a project.

    Immutable once built: build on the message thread, then copy freely. The conversions only
    read, take no lock and allocate nothing, so the audio thread calls them per block; lookups
    bisect the segments. Every constructed map takes a new version from a process-wide counter
    (a copy keeps its version), so consumers can tell maps apart. */
class TempoMap
{
public:
    /** One stretch of constant tempo, starting at tick with the elapsed time secondsAtStart. */
    struct Segment
    {
        juce::int64 tick = 0;
        double bpm = 120.0;
        double secondsAtStart = 0.0;
    };

    /** 960 ppq at a constant 120 bpm. */
    TempoMap();

    /** Keeps the points at tick 0 or later with a finite, positive bpm, the first of each tick,
        and starts the map at tick 0 with the first tempo. A ppq below 1 becomes 960. */
    TempoMap (int ppq, std::vector<TempoPoint> points);

    int getPpq() const noexcept { return ppq; }
    juce::uint64 getVersion() const noexcept { return version; }
    const std::vector<Segment>& getSegments() const noexcept { return segments; }

    /** Index of the segment in force at the tick (0 before the first). Any thread. */
    int segmentIndexAt (juce::int64 tick) const noexcept;

    /** Tempo in force at the tick. Any thread. */
    double bpmAtTick (juce::int64 tick) const noexcept;

    /** Any thread. Negative ticks and seconds extrapolate from the first segment. */
    double ticksToSeconds (juce::int64 tick) const noexcept;
    double secondsToTicks (double seconds) const noexcept;

    /** Sample position of a tick; 0 for a sample rate that is not finite and positive. Audio
        thread, allocates nothing. */
    juce::int64 ticksToSamples (juce::int64 tick, double sampleRate) const noexcept;

    /** Sample position of a fractional tick (the engine's playhead); 0 for a bad rate or a
        position that is not finite. Audio thread, allocates nothing. */
    juce::int64 fractionalTicksToSamples (double ticks, double sampleRate) const noexcept;

    /** Tick position of a sample position; 0 for a bad rate. Audio thread, allocates nothing. */
    double samplesToTicks (juce::int64 samples, double sampleRate) const noexcept;

    /** One point per segment, the first at tick 0, for exports. */
    std::vector<TempoPoint> changes() const;

private:
    double samplesPerTickOfFirstSegment (double sampleRate) const noexcept;

    int ppq = 960;
    juce::uint64 version = 0;
    std::vector<Segment> segments;
};

/** Every TEMPO child of TIMEBASE in child order, tick (absent 0) and bpm (absent 120), unfiltered.
    Message thread. */
std::vector<TempoPoint> readTempoPoints (const juce::ValueTree& project);

/** The tempo map of a project: TIMEBASE ppq (absent 960) and its tempo points. Message thread. */
TempoMap buildTempoMap (const juce::ValueTree& project);
} // namespace mirelo
