/*
 * Checks validateInstrument through a table of changes. Each case starts from a fresh valid
 * instrument, applies one change and expects either no exception or a std::invalid_argument with
 * exactly the given text. Because the base is valid, the message can be traced to that change. The
 * helpers loop, slots and withRegion build the changes that differ only in their numbers.
 */
#include "sampler/packs/Instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace corvane::sampler
{
namespace
{
/** A sample of a given length that is never played. */
class FixedSample final : public Sample
{
public:
    // Takes the values unchecked, which lets the table build samples with three channels or a rate
    // of 1 MHz.
    explicit FixedSample (std::uint64_t frames, double rate = 48000.0, int channels = 1)
        : sampleInfo { frames, rate, channels }
    {
    }
    SampleInfo info() const override { return sampleInfo; }
    FrameRead frame (std::uint64_t) override { return {}; }

private:
    SampleInfo sampleInfo;
};

// Gives a source something to create in place of samples; it renders nothing and reports itself
// finished from the start.
class SilentGenerator final : public Generator
{
public:
    void start (double, double, float) override {}
    void render (float*, float*, int) override {}
    void release (std::size_t) override {}
    bool finished() const override { return true; }
};

/** One 100-frame sample, one source and one full-range region. */
Instrument basicInstrument()
{
    Instrument instrument;
    instrument.samples.push_back (std::make_unique<FixedSample> (100));
    Source source;
    source.id = "a";
    // An index into the instrument's samples. With one sample, 0 is the only valid value, and the
    // table uses 1 as the first invalid one.
    source.samples = { 0 };
    instrument.sources.push_back (source);
    // The defaults of Region must be valid for a single source: the first table case checks that,
    // and the region cases change them from there.
    instrument.regions.push_back (Region {});
    return instrument;
}

// Every such source plays sample 0, so the source is valid in itself and only its slot number can
// be at fault.
Source sourceInSlot (int slot)
{
    Source source;
    source.samples = { 0 };
    source.slot = slot;
    return source;
}

struct ValidationCase
{
    const char* name;
    std::function<void (Instrument&)> change;
    const char* error; // nullptr: valid
};

TEST (InstrumentValidation, FirstBrokenInvariantIsNamed)
{
    const auto loop = [] (std::uint64_t start, std::uint64_t end, std::uint64_t crossfade)
    {
        // Captured by value, because the change runs long after the call that made it has returned
        // and its parameters are gone.
        return [=] (Instrument& i)
        {
            auto& s = i.sources[0];
            s.loopMode = 1;
            s.loopStart = start;
            s.loopEnd = end;
            s.loopCrossfade = crossfade;
        };
    };
    const auto slots = [] (std::vector<int> numbers, bool gaps = false)
    {
        return [=] (Instrument& i)
        {
            // The basic source names no slot list of its own and is replaced. The region still
            // refers to source 0, so the list of numbers must not be empty.
            i.sources.clear();
            for (int n : numbers)
                i.sources.push_back (sourceInSlot (n));
            i.allowSlotGaps = gaps;
        };
    };
    const auto withRegion = [] (std::function<void (Region&)> change)
    { return [=] (Instrument& i) { change (i.regions[0]); }; };
    // A factory rather than a generator: the source stores the function, and the sources handed to
    // it are ignored here.
    const auto generator = [] (const std::vector<Source>&) { return std::make_unique<SilentGenerator>(); };

    // Many cases sit right at a limit. A 100-frame loop takes a crossfade of 50, half its length,
    // but not 51. A loop may end at 100 in a 100-frame sample but not at 101, so loopEnd is
    // exclusive. An attack of 3600 seconds passes and a release of 3600.5 does not. Slots 2 and 1
    // are reported as lacking slot 0, whatever order they are listed in, and allowing gaps does
    // not lift the upper limit of 15. NaN needs a case because it compares false with any bound.
    const std::vector<ValidationCase> cases {
        { "the basic instrument", [] (Instrument&) {}, nullptr },
        { "no regions", [] (Instrument& i) { i.regions.clear(); }, "Instrument needs sources and regions" },
        { "no sources", [] (Instrument& i) { i.sources.clear(); }, "Instrument needs sources and regions" },
        { "an empty sample", [] (Instrument& i) { i.samples.push_back (nullptr); }, "Null sample source" },
        { "samples and a generator", [=] (Instrument& i) { i.sources[0].generator = generator; },
          "Source needs a sample set or a generator" },
        { "neither samples nor a generator", [] (Instrument& i) { i.sources[0].samples.clear(); },
          "Source needs a sample set or a generator" },
        { "a generator alone",
          [=] (Instrument& i)
          {
              // The samples have to go, since a source with both samples and a generator is
              // refused as well.
              i.sources[0].samples.clear();
              i.sources[0].generator = generator;
          },
          nullptr },
        { "a looping generator",
          [=] (Instrument& i)
          {
              i.sources[0].samples.clear();
              i.sources[0].generator = generator;
              // Mode 2 is within the accepted range, as 3 is the first invalid mode, so the
              // refusal comes from combining it with a generator.
              i.sources[0].loopMode = 2;
          },
          "Generator cannot have a sample loop" },
        { "a reset of a day and a second", [] (Instrument& i) { i.sources[0].resetAfterSilence = 86401; },
          "Invalid round-robin reset interval" },
        { "a reset that is not a number",
          [] (Instrument& i) { i.sources[0].resetAfterSilence = std::nan (""); },
          "Invalid round-robin reset interval" },
        { "too many takes", [] (Instrument& i) { i.sources[0].samples.assign (65537, 0); },
          "Too many sample variants" },
        { "repeat rule 2", [] (Instrument& i) { i.sources[0].repeat = 2; }, "Invalid repeat rule" },
        { "loop mode 3", [] (Instrument& i) { i.sources[0].loopMode = 3; }, "Invalid loop mode" },
        { "a take past the samples", [] (Instrument& i) { i.sources[0].samples = { 1 }; },
          "Invalid sample index" },
        { "a sample of three channels",
          [] (Instrument& i) { i.samples[0] = std::make_unique<FixedSample> (100, 48000.0, 3); },
          "Invalid sample metadata" },
        { "a sample at 1 MHz",
          [] (Instrument& i) { i.samples[0] = std::make_unique<FixedSample> (100, 1e6); },
          "Invalid sample metadata" },
        { "a 100-frame loop with crossfade 50", loop (0, 100, 50), nullptr },
        { "a 100-frame loop with crossfade 51", loop (0, 100, 51), "Invalid sample loop" },
        { "a loop past the sample", loop (0, 101, 0), "Invalid sample loop" },
        { "a loop that ends where it starts", loop (40, 40, 0), "Invalid sample loop" },
        { "slots 0 and 2", slots ({ 0, 2 }), "Slots must be contiguous from 0: slot 1 has no source" },
        { "slots 0 and 2 with gaps allowed", slots ({ 0, 2 }, true), nullptr },
        { "slots 1 and 2", slots ({ 2, 1 }), "Slots must be contiguous from 0: slot 0 has no source" },
        { "slots 0 and 0", slots ({ 0, 0 }), nullptr },
        { "a slot and no slot", slots ({ 0, -1 }), "Either every source names a slot or none does" },
        { "slot 16", slots ({ 0, 16 }, true), "Slot numbers run from 0 to 15" },
        { "trigger 3", withRegion ([] (Region& r) { r.trigger = 3; }), "Invalid trigger" },
        { "a region past the sources", withRegion ([] (Region& r) { r.source = 1; }),
          "Invalid region source" },
        { "keys the wrong way round",
          withRegion (
              [] (Region& r)
              {
                  // Each key is in range alone; only their order is wrong.
                  r.keyLow = 70;
                  r.keyHigh = 60;
              }),
          "Invalid key or velocity range" },
        { "velocity 0", withRegion ([] (Region& r) { r.velLow = 0; }), "Invalid key or velocity range" },
        { "articulation 64", withRegion ([] (Region& r) { r.articulation = 64; }),
          "Invalid region articulation" },
        { "a group that does not exist", withRegion ([] (Region& r) { r.group = 0; }),
          "Invalid region mapping" },
        { "output pair 64", withRegion ([] (Region& r) { r.slot = 64; }), "Invalid region mapping" },
        { "root key 128", withRegion ([] (Region& r) { r.rootKey = 128; }), "Invalid region mapping" },
        { "a negative fade", withRegion ([] (Region& r) { r.velFadeOut = -1; }), "Invalid region fades" },
        { "tune past 96", withRegion ([] (Region& r) { r.tune = 96.5; }), "Invalid region processing" },
        { "pan past the right", withRegion ([] (Region& r) { r.pan = 1.01; }), "Invalid region processing" },
        { "a negative low-pass", withRegion ([] (Region& r) { r.lowpassHz = -1; }),
          "Invalid region processing" },
        { "an hour-long attack", withRegion ([] (Region& r) { r.attack = 3600; }), nullptr },
        { "a release past an hour", withRegion ([] (Region& r) { r.release = 3600.5; }),
          "Invalid envelope duration" },
        { "sustain 1.5", withRegion ([] (Region& r) { r.sustain = 1.5; }), "Invalid envelope sustain" },
        { "a one-shot on a loop",
          [=] (Instrument& i)
          {
              // Builds the loop change and applies it at once. Looping all 100 frames without a
              // crossfade is valid, which leaves the one-shot flag as the only conflict.
              loop (0, 100, 0) (i);
              i.regions[0].oneShot = true;
          },
          "One-shot regions cannot loop indefinitely" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built anew for each case, because changes are made in place and are not undone.
        auto instrument = basicInstrument();
        c.change (instrument);
        if (c.error == nullptr)
        {
            EXPECT_NO_THROW (validateInstrument (instrument));
            continue;
        }
        try
        {
            validateInstrument (instrument);
            // Records a failure without throwing, so a missing exception does not end the
            // remaining cases.
            ADD_FAILURE() << "valid";
        }
        catch (const std::invalid_argument& e)
        {
            // Only std::invalid_argument is caught; another exception type would leave the loop
            // and fail the whole test.
            EXPECT_STREQ (e.what(), c.error);
        }
    }
}
} // namespace
} // namespace corvane::sampler
