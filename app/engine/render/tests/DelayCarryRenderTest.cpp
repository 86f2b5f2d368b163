/*
 * Checks that audio waiting in a delay line survives when the snapshot is replaced by a new build
 * of the same project. One render keeps a single snapshot, the other changes it every few blocks,
 * and both must match each other exactly and the delayed tone closely.
 */
#include "app/engine/render/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::ProjectBuilder;

// Depends only on the sample position, so the expected output at i is simply tone (i - latency).
float tone (juce::int64 sample)
{
    return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) sample / 48000.0);
}

/** A tone on one strip, compensated for a late neighbour by a delay on its route to the master. */
struct CompensatedTone
{
    ProjectBuilder builder;
    testing::RenderFactory factory;

    explicit CompensatedTone (int latency)
    {
        // This strip has no channel, so it is silent and contributes nothing but its latency.
        builder.insert (builder.strip ("mix-track-late", "track", "mix-master"),
                        "latency:" + juce::String (latency));
        builder.strip ("mix-track-tone", "track", "mix-master");
        builder.channel ("ch-tone", "mix-track-tone");
        factory.instruments["ch-tone"] = std::make_shared<testing::SignalInstrument> (tone);
    }

    std::shared_ptr<PlaybackSnapshot> build() { return testing::buildSnapshot (builder.project, factory); }
};

TEST (DelayCarryRender, RepublishingTheSameLayoutSoundsLikeOneSnapshot)
{
    for (const int latency : { 700, 4000 })
        for (const int blockSize : { 320, 512 })
        {
            CompensatedTone once (latency);
            const auto single = once.build();
            ASSERT_EQ (single->strips[2].outputDelay.length, latency);
            SnapshotRenderer first;
            testing::TimelineOptions options;
            options.blockSize = blockSize;
            const auto reference = testing::renderTimeline (first, *single, 12000, options);

            CompensatedTone republished (latency);
            std::vector<std::shared_ptr<PlaybackSnapshot>> published { republished.build() };
            juce::int64 nextChange = 1600;
            // Set only after the reference render, which must stay on one snapshot. With blocks of
            // 512 the first change falls at 2048, the first block start not below 1600. At a
            // latency of 4000 a sample lives through at least two changes.
            options.snapshotFor = [&] (juce::int64 start)
            {
                if (start >= nextChange)
                {
                    auto next = republished.build();
                    // The delay state has to be taken over before the new snapshot is rendered, or
                    // the waiting samples would be missing from the output.
                    EXPECT_TRUE (next->continueDelayStateFrom (*published.back()));
                    // Keeps every snapshot alive, since the callback hands out a raw pointer.
                    published.push_back (next);
                    nextChange += 1600;
                }
                return published.back().get();
            };
            SnapshotRenderer second;
            const auto carried = testing::renderTimeline (second, *published.front(), 12000, options);
            ASSERT_GT (published.size(), 5u);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 12000; ++i)
                {
                    const float expected = i < latency ? 0.0f : tone (i - latency);
                    ASSERT_EQ (carried.getSample (c, i), reference.getSample (c, i))
                        << "latency " << latency << ", blocks of " << blockSize << ", sample " << i;
                    ASSERT_NEAR (reference.getSample (c, i), expected, 1.0e-6f) << "sample " << i;
                }
        }
}
} // namespace
} // namespace mirelo
