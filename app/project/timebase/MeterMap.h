#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
/** A time-signature change as stored in the tree. */
struct MeterPoint
{
    juce::int64 tick = 0;
    int num = 4;
    int den = 4;

    bool operator== (const MeterPoint& other) const noexcept
    {
        return tick == other.tick && num == other.num && den == other.den;
    }
};

/** The bar containing a position: 0-based index, start, length (cut short where the next
    signature begins) and signature. */
struct BarInfo
{
    juce::int64 bar = 0;
    juce::int64 barStartTick = 0;
    juce::int64 barLengthTicks = 0;
    int num = 4;
    int den = 4;
};

/** A beat line of the grid. */
struct BeatLine
{
    juce::int64 tick = 0;
    bool isBarStart = false;
};

/** A position for display: bar and beat count from 1, tick is the offset into the beat. */
struct BarBeatTick
{
    int bar = 1;
    int beat = 1;
    int tick = 0;

    bool operator== (const BarBeatTick& other) const noexcept
    {
        return bar == other.bar && beat == other.beat && tick == other.tick;
    }
};

/** Bars and beats from the time-signature changes of a project.

    Immutable once built; the queries only read and allocate nothing, on any thread. A change
    that falls inside a bar starts a new bar, and the shortened bar counts as one. Every
    constructed map takes a new version from its own process-wide counter. */
class MeterMap
{
public:
    /** One time signature in force from tick, whose first bar has the index firstBar. */
    struct Entry
    {
        juce::int64 tick = 0;
        int num = 4;
        int den = 4;
        juce::int64 ticksPerBar = 3840;
        juce::int64 ticksPerBeat = 960;
        int firstBar = 0;
    };

    /** 960 ppq in 4/4 throughout. */
    MeterMap();

    /** Keeps the points at tick 0 or later with a positive num and den (any den: the map does
        not enforce the document's list), the first of each tick, and starts the map at tick 0
        with the first signature. A ppq of 0 or less becomes 960. */
    MeterMap (int ppq, std::vector<MeterPoint> points);

    int getPpq() const noexcept { return ppq; }
    juce::uint64 getVersion() const noexcept { return version; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** Index of the entry in force at the tick (0 before the first). */
    int entryIndexAt (juce::int64 tick) const noexcept;

    /** The bar containing the tick (negative ticks count as 0). */
    BarInfo positionAt (juce::int64 tick) const noexcept;

    /** The bar with this 0-based index (negative counts as 0); bars past the last change
        continue at its length. */
    BarInfo barStart (int bar) const noexcept;

    /** The tick, num and den of the entry in force at the tick. */
    MeterPoint signatureAt (juce::int64 tick) const noexcept;

    /** First beat line at or after the tick; a signature change is always a bar start. */
    BeatLine beatAtOrAfter (juce::int64 tick) const noexcept;

    /** First beat line after the tick. */
    BeatLine beatAfter (juce::int64 tick) const noexcept;

    /** Bar, beat and tick of a position for display; {1, 1, 0} for a negative or NaN position.
        The last beat of a shortened bar absorbs the remainder. */
    BarBeatTick barBeatTickAt (double tick) const noexcept;

    /** One point per entry, the first at tick 0, for exports. */
    std::vector<MeterPoint> changes() const;

private:
    BarInfo barAt (size_t entryIndex, juce::int64 barsIntoEntry) const noexcept;

    int ppq = 960;
    juce::uint64 version = 0;
    std::vector<Entry> entries;
};

/** Bar, beat and tick of a position under one fixed time signature; {1, 1, 0} unless num, den
    and ppq are positive and the position is 0 or more. */
BarBeatTick barBeatTickForSignature (double tick, int num, int den, int ppq) noexcept;

/** Every TIMESIG child of TIMEBASE in child order, tick (absent 0), num and den (absent 4),
    unfiltered. Message thread. */
std::vector<MeterPoint> readMeterPoints (const juce::ValueTree& project);

/** The meter map of a project: TIMEBASE ppq (absent 960) and its metre points. Message thread. */
MeterMap buildMeterMap (const juce::ValueTree& project);
} // namespace mirelo
