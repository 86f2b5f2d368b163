/*
 * Drives a Kit directly: a note is resolved to a pad, the hit is started, audio is rendered, then
 * the sound and the state of the pads are examined. The DrumKit tests cover the built-in voices
 * and single pads, the SampleKit tests packs loaded from disk. Both kinds go through hitAndRender,
 * which picks the start call by isSampleKit. Loading and preparing may come in either order, and
 * both orders are tested.
 */
#include "instruments/qdrums/Kit.h"
#include "instruments/qdrums/tests/KitFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::drums
{
namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

/** Renders n samples of the kit in pieces of block. */
Stereo renderKit (Kit& kit, int n, int block)
{
    Stereo out { std::vector<float> ((std::size_t) n), std::vector<float> ((std::size_t) n) };
    for (int done = 0; done < n; done += block)
        kit.render (out.left.data() + done, out.right.data() + done, std::min (block, n - done));
    return out;
}

// A hit takes two steps: resolveHit finds the pad and the velocity to play, then the start call
// for this kind of kit sounds it. The resolved velocity is passed on, as the pad's gate may have
// changed the one given. The hit's delay is not applied, so the voice starts with the first
// rendered sample.
Stereo hitAndRender (Kit& kit, int note, int n, int block, double velocity = 1.0)
{
    const auto hit = kit.resolveHit (note, velocity);
    if (kit.isSampleKit())
        kit.startSampleHit (hit, hit.velocity);
    else
        kit.triggerPad (hit.pad, hit.velocity);
    return renderKit (kit, n, block);
}

double peakOf (const std::vector<float>& samples)
{
    double peak = 0.0;
    for (const float s : samples)
        peak = std::max (peak, (double) std::abs (s));
    return peak;
}

// Starts as a working built-in kit; tests of sample kits load a pack over it. The block given is
// the longest piece the tests then render at once.
struct PreparedKit
{
    explicit PreparedKit (std::int64_t block = 512)
    {
        kit.buildBuiltIn();
        kit.prepare (rate, block);
    }
    Kit kit;
};
} // namespace

TEST (DrumKit, NotesPlayTheBuiltInPads)
{
    PreparedKit k;
    const char* names[] { "Kick", "Snare",   "Hat Closed", "Hat Pedal", "Hat Open",
                          "Clap", "Tom Low", "Tom Mid",    "Tom High" };
    for (int pad = 0; pad < 16; ++pad)
    {
        SCOPED_TRACE (pad);
        // Stops what the previous pad left sounding; its tail would otherwise count as sound from
        // an empty pad.
        k.kit.reset();
        const auto hit = k.kit.resolveHit (36 + pad, 1.0);
        EXPECT_EQ (hit.pad, (std::uint64_t) pad);
        EXPECT_TRUE (hit.valid);
        EXPECT_EQ (k.kit.padNames[(std::size_t) pad], pad < 9 ? names[pad] : "");
        // Nine voices sit on notes 36 to 44. Notes 45 to 51 still resolve to pads 9 to 15 and are
        // valid, but these have no name, make no sound and report -1 as their note.
        EXPECT_EQ (k.kit.noteForPad (pad), pad < 9 ? 36 + pad : -1);
        const auto out = hitAndRender (k.kit, 36 + pad, 2048, 512);
        EXPECT_EQ (peakOf (out.left) > 0.01, pad < 9);
    }
    // One note below and one above the sixteen pads: padCount, one past the last index, stands for
    // no pad.
    for (const int note : { 35, 52 })
        EXPECT_EQ (k.kit.resolveHit (note, 1.0).pad, (std::uint64_t) padCount) << note;
}

TEST (DrumKit, AnEmptyPadStillTakesAGateDecisionAndRestartsItsShaper)
{
    PreparedKit k;
    auto& pad = k.kit.pads[9];
    pad.gate.setHumanise (20.0);
    // Humanise draws a new offset for each decision, so two different delays show that the gate
    // was asked although pad 9 has no voice.
    const auto first = k.kit.resolveHit (45, 1.0), second = k.kit.resolveHit (45, 1.0);
    EXPECT_NE (first.delay, second.delay);

    PadShape shape;
    shape.attackMs = 10.0;
    pad.shaper.setShape (shape);
    std::vector<float> ones (480, 1.0f);
    pad.shaper.process (ones.data(), nullptr, 480); // long after the last hit: no fade
    EXPECT_FLOAT_EQ (ones[0], 1.0f);
    // The trigger restarts the 10 ms attack, so the first sample that follows is multiplied by
    // zero.
    k.kit.triggerPad (9, 1.0);
    std::fill (ones.begin(), ones.end(), 1.0f);
    pad.shaper.process (ones.data(), nullptr, 480);
    EXPECT_FLOAT_EQ (ones[0], 0.0f);
}

TEST (DrumKit, PanIsEqualPowerWithUnityInTheCentre)
{
    PreparedKit centre, left;
    left.kit.pads[0].setPan (-1.0);
    const auto c = hitAndRender (centre.kit, 36, 2048, 512);
    const auto l = hitAndRender (left.kit, 36, 2048, 512);
    EXPECT_EQ (c.left, c.right);
    // Equal power keeps the sum of the squared gains at 2: the centre has 1 and 1, hard left has
    // √2 and 0.
    for (std::size_t i = 0; i < c.left.size(); ++i)
    {
        ASSERT_NEAR (l.left[i], c.left[i] * std::sqrt (2.0f), 1e-6f) << i;
        ASSERT_NEAR (l.right[i], 0.0f, 1e-6f) << i;
    }
    EXPECT_GT (peakOf (c.left), 0.1);
}

TEST (DrumKit, TheClipFlagLatchesUntilResetOrPrepare)
{
    PreparedKit k;
    PadShape loud;
    // A full transient triples the start of a hit, which is enough to push the snare into
    // clipping.
    loud.transient = 1.0;
    k.kit.pads[1].shaper.setShape (loud);
    hitAndRender (k.kit, 37, 512, 512);
    EXPECT_TRUE (k.kit.pads[1].clipped);
    renderKit (k.kit, 48000, 512); // long silent again
    EXPECT_TRUE (k.kit.pads[1].clipped);
    k.kit.reset();
    EXPECT_FALSE (k.kit.pads[1].clipped);
    hitAndRender (k.kit, 37, 512, 512);
    EXPECT_TRUE (k.kit.pads[1].clipped);
    k.kit.prepare (rate, 512);
    EXPECT_FALSE (k.kit.pads[1].clipped);
}

// The 64-sample render is the reference. Exact equality means that voice, shaper and pan carry
// their state over block borders without depending on where these fall.
TEST (DrumKit, AClosedHatRendersTheSameInAnyBlockSize)
{
    std::vector<Stereo> outputs;
    for (const int block : { 64, 512, 4096 })
    {
        PreparedKit k (block);
        outputs.push_back (hitAndRender (k.kit, 38, 8192, block));
    }
    EXPECT_GT (peakOf (outputs[0].left), 0.01);
    EXPECT_EQ (outputs[1].left, outputs[0].left);
    EXPECT_EQ (outputs[2].left, outputs[0].left);
    EXPECT_EQ (outputs[2].right, outputs[0].right);
}

TEST (DrumKit, TheTuneOfAPadReachesItsVoice)
{
    PreparedKit plain, tuned;
    tuned.kit.setPadTune (6, 12.0);
    EXPECT_NE (hitAndRender (tuned.kit, 42, 4096, 512).left, hitAndRender (plain.kit, 42, 4096, 512).left);
    // An index beyond the pads must leave the kit as it was instead of writing past the array.
    tuned.kit.setPadTune (99, 3.0); // ignored
    EXPECT_EQ (tuned.kit.noteForPad (99), -1);
}

// Reaching FAIL means that nothing was thrown. The text is compared too, so another
// invalid_argument would not pass.
TEST (DrumKit, PadPrepareRefusesABlockOfZero)
{
    Pad pad;
    try
    {
        pad.prepare (rate, 0, 1);
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ (error.what(), "Pad::prepare: block size must be positive");
    }
}

// Sample kits --------------------------------------------------------------------------------------

TEST (SampleKit, AFourByFourPackLoadsWithPadNamesFromItsSources)
{
    const auto folder = fixtures::fourByFourKit();
    PreparedKit k;
    ASSERT_EQ (k.kit.loadKit (folder), std::nullopt);
    EXPECT_TRUE (k.kit.isSampleKit());
    EXPECT_EQ (k.kit.padNames[0], "padr0c0");
    EXPECT_EQ (k.kit.padNames[7], "padr1c3");
    // Pad 5 is row 1, column 1: 36 + 1 × 4 + 1 = 41.
    EXPECT_EQ (k.kit.noteForPad (5), 41);
    k.kit.prepare (rate, 512);
    const auto hit = k.kit.resolveHit (41, 1.0);
    EXPECT_EQ (hit.pad, 5u);
    EXPECT_EQ (hit.channel, 6);
    const auto out = hitAndRender (k.kit, 41, 2048, 512);
    EXPECT_GT (peakOf (out.left), 0.1);
    EXPECT_GT (k.kit.pads[5].peak, 0.0);
    EXPECT_EQ (k.kit.pads[4].peak, 0.0);
}

TEST (SampleKit, RefusalsGiveTheirSentencesAndKeepTheKit)
{
    const auto root = sampler::fixtures::freshFolder ("qdrums-refused");
    const auto wide = fixtures::writePack (root / "wide", fixtures::gridManifest ("wide", 5, 4));
    PreparedKit k;
    const auto error = k.kit.loadKit (wide);
    ASSERT_TRUE (error.has_value());
    // Searching back from position 0 can only match at the start, so this tests the prefix; what
    // follows it depends on the folder.
    EXPECT_EQ (error->rfind ("This kit could not be loaded: Cannot load ", 0), 0u) << *error;
    EXPECT_NE (error->find ("pack requires 5 rows by 4 columns; product provides 4 rows by 4 columns"),
               std::string::npos)
        << *error;
    // A refused load must leave the kit that was there playable, here the built-in one with its
    // names.
    EXPECT_FALSE (k.kit.isSampleKit());
    EXPECT_EQ (k.kit.padNames[0], "Kick");

    const auto missing = k.kit.loadKit (root / "missing");
    ASSERT_TRUE (missing.has_value());
    EXPECT_EQ (missing->rfind ("This kit could not be loaded: Cannot load ", 0), 0u) << *missing;

    SampleKit into;
    sampler::Instrument instrument;
    // With no rows there is no grid at all, and this answer comes before any complaint about the
    // size of the pack.
    EXPECT_EQ (loadOntoGrid (wide, 0, 4, into, instrument), "This face has no grid to load a kit onto.");
}

TEST (SampleKit, ANoteWhoseFirstMatchIsOffTheGridGivesNoPad)
{
    auto manifest = fixtures::gridManifest ("offgrid", 4, 4);
    // A keyboard region on note 36 ahead of the grid one.
    auto region = manifest["regions"][0];
    // The copy keeps source and note range, so two regions now match note 36 and the keyboard one
    // is met first.
    region["position"] = { { "kind", "keyboard" }, { "key", 36 } };
    manifest["requires"]["views"] = { "grid", "keyboard" };
    manifest["regions"].insert (manifest["regions"].begin(), region);
    const auto folder =
        fixtures::writePack (sampler::fixtures::freshFolder ("qdrums-offgrid") / "offgrid", manifest);
    PreparedKit k;
    const auto error = k.kit.loadKit (folder);
    if (error)
    {
        // A kit that offers only the grid refuses the keyboard region outright.
        EXPECT_NE (error->find ("This kit could not be loaded: "), std::string::npos);
        return;
    }
    // The first match alone decides: note 36 gets no pad although its grid region comes later in
    // the list. Note 37 has only its grid region and is unaffected.
    EXPECT_EQ (k.kit.resolveHit (36, 1.0).pad, (std::uint64_t) padCount);
    EXPECT_EQ (k.kit.resolveHit (37, 1.0).pad, 1u);
}

TEST (SampleKit, ARateChangeReloadsAndADeletedFolderFallsBackToTheBuiltInVoices)
{
    const auto folder = fixtures::fourByFourKit();
    PreparedKit k;
    ASSERT_EQ (k.kit.loadKit (folder), std::nullopt);
    // PreparedKit used 48 kHz, so this is a change of rate, and the pack has to be read from its
    // folder again.
    k.kit.prepare (44100.0, 512);
    EXPECT_TRUE (k.kit.isSampleKit());
    EXPECT_GT (peakOf (hitAndRender (k.kit, 36, 1024, 512).left), 0.1);

    std::filesystem::remove_all (folder);
    k.kit.prepare (44100.0, 512); // nothing changed: nothing reloaded
    EXPECT_TRUE (k.kit.isSampleKit());
    // Another change of rate needs the folder, which is gone. The kit drops its path and returns
    // to the built-in voices instead of falling silent.
    k.kit.prepare (rate, 512);
    EXPECT_FALSE (k.kit.isSampleKit());
    EXPECT_TRUE (k.kit.kitPath().empty());
    EXPECT_EQ (k.kit.padNames[0], "Kick");
    EXPECT_GT (peakOf (hitAndRender (k.kit, 36, 1024, 512).left), 0.1);
}

// No rate is known yet at the load, so the prepare that follows has to make the samples playable.
TEST (SampleKit, AKitLoadsBeforeThePrepare)
{
    Kit kit;
    kit.buildBuiltIn();
    ASSERT_EQ (kit.loadKit (fixtures::fourByFourKit()), std::nullopt);
    kit.prepare (rate, 256);
    EXPECT_TRUE (kit.isSampleKit());
    EXPECT_GT (peakOf (hitAndRender (kit, 40, 1024, 256).left), 0.1);
}

TEST (SampleKit, TwentyLayeredRegionsSoundTheFirstSixteen)
{
    auto manifest = fixtures::gridManifest ("layers", 1, 1);
    const auto layer = manifest["regions"][0];
    // Counting from 1 because gridManifest already made one region; the total is 20.
    for (int i = 1; i < 20; ++i)
        manifest["regions"].push_back (layer);
    const auto folder =
        fixtures::writePack (sampler::fixtures::freshFolder ("qdrums-layers") / "layers", manifest);
    PreparedKit k;
    ASSERT_EQ (k.kit.loadKit (folder), std::nullopt);
    k.kit.prepare (rate, 512);
    const auto hit = k.kit.resolveHit (36, 1.0);
    EXPECT_EQ (hit.pad, 0u);
    // A hit holds at most 16 regions; the overflow flag reports that the other four were left out.
    EXPECT_EQ (hit.regionCount, 16u);
    EXPECT_TRUE (hit.overflow);

    // Sixteen voices of one tone: sixteen times one voice.
    auto single = fixtures::gridManifest ("single", 1, 1);
    PreparedKit one;
    ASSERT_EQ (one.kit.loadKit (
                   fixtures::writePack (sampler::fixtures::freshFolder ("qdrums-single") / "single", single)),
               std::nullopt);
    one.kit.prepare (rate, 512);
    const auto layered = hitAndRender (k.kit, 36, 512, 512);
    const auto alone = hitAndRender (one.kit, 36, 512, 512);
    // All layers start together with the same samples, so they add in phase and the peak grows by
    // exactly their number, within 0.1% for rounding.
    EXPECT_NEAR (peakOf (layered.left), 16.0 * peakOf (alone.left), 1e-3 * peakOf (layered.left));
}
} // namespace corvane::drums
