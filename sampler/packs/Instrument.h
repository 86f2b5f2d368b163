#pragma once

#include "sampler/samples/Sample.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::sampler
{
/** A sound made in code for one voice, in place of a sample. */
class Generator
{
public:
    virtual ~Generator() = default;
    virtual void start (double sampleRate, double keySemitones, float velocity) = 0;
    /** Adds frames into buffers the voice has cleared. */
    virtual void render (float* left, float* right, int frames) = 0;
    virtual void release (std::size_t source) = 0;
    virtual bool finished() const = 0;
};

/** What the loading product offers a pack. */
struct ProductProfile
{
    std::vector<std::string> views;
    std::vector<std::string> controls;
    std::vector<std::string> destinations;
    std::int32_t gridRows = 0;
    std::int32_t gridColumns = 0;
    std::vector<std::string> slotNames;
    std::uint64_t slotCount = 0; ///< 0 means 16
    std::vector<std::string> articulations;
    bool allowSlotGaps = false;
    std::string productName;
    bool streaming = false;
    std::uint64_t memoryBudget = 268435456; ///< bytes
    std::int32_t defaultRootKey = -1;       ///< -1 for none
};

/** One playable sound: a sample per round-robin take, or a generator. */
struct Source
{
    std::string id;
    std::int32_t slot = -1;           ///< -1 = none
    std::vector<std::size_t> samples; ///< indices into Instrument::samples, one per take
    /** Makes one generator per voice from the instrument's sources; empty for sample sources. */
    std::function<std::unique_ptr<Generator> (const std::vector<Source>&)> generator;
    std::int32_t repeat = 0;        ///< 0 cycle, 1 random without repeating the last take
    double resetAfterSilence = 1.0; ///< seconds
    std::int32_t loopMode = 0;      ///< 0 none, 1 continuous, 2 sustain
    std::uint64_t loopStart = 0;    ///< frames
    std::uint64_t loopEnd = 0;
    std::uint64_t loopCrossfade = 0;
    std::int32_t loopCurve = 0; ///< 0 equal power, 1 linear
};

/** Where and how a source answers notes. */
struct Region
{
    std::uint64_t source = 0;
    std::int32_t keyLow = 0, keyHigh = 127;
    std::int32_t velLow = 1, velHigh = 127;
    std::int32_t keyFadeIn = 0, keyFadeOut = 0; ///< in keys, 0 = no fade
    std::int32_t velFadeIn = 0, velFadeOut = 0; ///< in velocity steps
    std::int32_t trigger = 0;                   ///< 0 attack, 1 release, 2 legato
    bool oneShot = false;
    bool keyTracking = true;
    std::int32_t rootKey = 60;
    std::int32_t group = -1;        ///< index into Instrument::groups, -1 = none
    std::int32_t slot = 0;          ///< output pair 0..63
    std::int32_t articulation = -1; ///< -1 = any
    double tune = 0.0;              ///< semitones
    double gainDb = 0.0;
    double pan = 0.0;                                          ///< -1 left .. 1 right
    double lowpassHz = 0.0;                                    ///< 0 = off
    double delay = 0.0, attack = 0.0, hold = 0.0, decay = 0.0; ///< seconds
    double sustain = 1.0;                                      ///< level 0..1
    double release = 0.05;                                     ///< seconds
    std::string positionKind;                                  ///< "grid", "keyboard" or empty
    std::int32_t row = 0, column = 0;
    std::int32_t keyboardKey = -1;
    std::string piece;

    /** Audio thread safe: no allocation. */
    bool matches (int note, int velocity, int requestedTrigger, bool legato, int requestedArticulation) const;
    float gainFor (int note, int velocity) const;
};

struct Group
{
    std::string id;
    bool exclusive = false;
};

/** Sources, regions and groups with their samples, as a pack or code builds them. */
struct Instrument
{
    std::string id, name, category;
    std::vector<std::unique_ptr<Sample>> samples; ///< one per distinct sample file
    std::vector<Source> sources;
    std::vector<Region> regions;
    std::vector<Group> groups;
    bool allowSlotGaps = false;

    // What the pack required, kept for the caller; playback does not read these.
    std::vector<std::string> requiredViews, requiredControls, requiredDestinations;
    std::int32_t gridRows = 0, gridColumns = 0;
    std::vector<std::string> products;
};

/** A read-only view of prepared regions. */
struct RegionTable
{
    const Region* first = nullptr;
    std::size_t count = 0;

    /** Writes the indices of the first matches that fit into out, in region order, and returns how
        many regions match in all. Audio thread safe. */
    std::size_t match (int note, int velocity, std::uint64_t* out, std::size_t capacity, int trigger,
                       bool legato, int articulation) const;
};

/** Linear fade from 0 at a range edge to 1 at the fade width inside it. */
float fadeGain (int value, int low, int high, int fadeIn, int fadeOut);

/** Throws std::invalid_argument naming the first broken invariant; changes nothing. */
void validateInstrument (const Instrument& instrument);
} // namespace corvane::sampler
