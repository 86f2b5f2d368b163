#pragma once

#include "app/engine/playback/tests/SnapshotTestSupport.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>

// The heaviest mixer a snapshot may carry: 64 strips (the master, a bus whose insert is two
// seconds late, four buses with a low-pass, 58 tracks with a gain and a low-pass insert, each
// routed to one bus and sending to another), 128 synth channels playing dense looping patterns,
// and an audio clip on every tenth track.

namespace mirelo::testing
{
/** The device pool for the built-in devices, with the late inserts no built-in device has and
    assets made in memory. */
class WorstCaseFactory final : public DeviceFactory
{
public:
    WorstCaseFactory (const juce::ValueTree& project, int blockSize)
    {
        pool.prepare (48000.0, blockSize);
        pool.syncWithProject (1, project, {});
        auto noise = std::make_shared<DecodedSample>();
        noise->audio.setSize (2, 48000 * 4);
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise->audio.getNumSamples(); ++i)
                noise->audio.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
        noise->sampleRate = 44100.0;
        noise->numChannels = 2;
        noise->numFrames = noise->audio.getNumSamples();
        asset = noise;
    }

    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override
    {
        return pool.makeInstrument (channel);
    }
    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override
    {
        return insert[ids::uid].toString().startsWith ("latency:") ? late.makeInsert (insert)
                                                                   : pool.makeInsert (insert);
    }
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree&) override { return asset; }

    DevicePool pool;
    TestFactory late;
    std::shared_ptr<const DecodedSample> asset;
};

inline juce::ValueTree makeWorstCaseProject()
{
    ProjectBuilder b;
    b.insert (b.master(), "builtin:gain", "master-gain");
    b.insert (b.strip ("bus-late", "bus", "mix-master"), "latency:96000", "late");
    for (int k = 0; k < 4; ++k)
        b.insert (b.strip ("bus-" + juce::String (k), "bus", "mix-master"), "builtin:lopass",
                  "bus-lp-" + juce::String (k));
    for (int s = 0; s < 58; ++s)
    {
        const auto id = "trk-" + juce::String (s);
        auto strip = b.strip (id, "track", "bus-" + juce::String (s % 4));
        strip.setProperty ("pan", (s % 9 - 4) / 4.0, nullptr);
        b.insert (strip, "builtin:gain", id + "-gain");
        b.insert (strip, "builtin:lopass", id + "-lp");
        b.send (strip, "bus-" + juce::String ((s + 1) % 4), -6.0);
    }
    for (int c = 0; c < 128; ++c)
        b.channel ("ch-" + juce::String (c), "trk-" + juce::String (c % 58));

    // Sixteenth notes of varied pitch, each channel offset a little, in four patterns of a bar.
    for (int p = 0; p < 4; ++p)
    {
        auto pattern = b.pattern ("pat-" + juce::String (p), 3840);
        for (int c = 0; c < 128; ++c)
            for (int n = 0; n < 16; ++n)
                b.note (pattern, "ch-" + juce::String (c), n * 240 + c % 5, 180)
                    .setProperty ("n", 36 + (c * 7 + n * 5 + p) % 60, nullptr);
    }
    auto track = b.track ("trk-0");
    for (int i = 0; i < 8; ++i)
    {
        auto item = b.item (track, "pattern", "pat-" + juce::String (i % 4), (juce::int64) i * 3840 * 4);
        item.setProperty ("length", 3840 * 4, nullptr);
        item.setProperty ("loop", true, nullptr);
    }
    b.asset ("asset-noise");
    for (int s = 0; s < 58; s += 10)
        b.item (b.track ("trk-" + juce::String (s)), "audio", "asset-noise", s * 480);
    for (int s = 0; s < 58; s += 3)
        b.lane ("mixer/trk-" + juce::String (s) + "/gain",
                { { 0, -12.0 }, { 3840 * 8, 0.0 }, { 3840 * 16, -6.0 } });
    b.lane ("mixer/trk-1/insert/1/param/0", { { 0, 0.2 }, { 3840 * 32, 0.9 } });
    b.lane ("channel/ch-3/param/0", { { 0, 0.5 }, { 3840 * 32, 0.1 } });
    return b.project;
}
} // namespace mirelo::testing
