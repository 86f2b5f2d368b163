// The sibilance map of a fixture that sox makes: noise bursts band-passed around 7 kHz over a
// 200 Hz tone, through the whole processor.
#include "effects/dynamics/deesser/DeEsserProcessor.h"

#include "effects/dynamics/deesser/tests/SibilanceFixture.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvane::deesser
{
namespace
{
// Centre frequency in Hz of row t, with the rows spaced evenly in pitch from 1 kHz up to top. The
// 0.5 picks the middle of a row: halfway up the map with a top of 16 kHz gives 1000 * 16^0.5 =
// 4000 Hz.
double bandCentre (int t, double top)
{
    return 1000.0 * std::pow (top / 1000.0, (t + 0.5) / MapAnalyser::bandCount);
}

TEST (DeEsserMap, SibilantBurstsLightTheSixToEightKiloHertzRowsAndAreReduced)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    auto buffer = sibilanceFixture (folder.getFile());
    // The count fixes the frame arithmetic below: 72000 samples at 2400 per frame make 30 frames.
    ASSERT_EQ (buffer.getNumSamples(), 72000);

    auto processor = std::make_unique<Processor>();
    corvane::testing::setPlain (*processor, "threshold", -40.0f); // the bursts sit near -30 dB
    processor->prepareToPlay (48000.0, 512);
    // Rendering overwrites the buffer, so the original is copied first for the level comparison at
    // the end.
    const auto input = buffer;
    corvane::testing::renderInBlocks (*processor, buffer, 512);
    const auto& map = processor->analyser();
    ASSERT_EQ (map.framesPublished(), 30u) << "one frame per 2400 samples";

    const auto frames = map.snapshot();
    int sibilantFrames = 0, reducedFrames = 0, toneFrames = 0;
    // The newest frames sit at the end of the snapshot, so the last 30 are the ones this render
    // published.
    for (int j = MapAnalyser::frameCount - 30; j < MapAnalyser::frameCount; ++j)
    {
        const auto& frame = frames[(size_t) j];
        // Both maxima start under the -100 dB limit used below, so a frame with nothing in the
        // band counts as tone alone.
        float inBand = -200.0f, below = -200.0f;
        for (int t = 0; t < MapAnalyser::bandCount; ++t)
        {
            const double f = bandCentre (t, map.topFrequency());
            if (f >= 6000.0 && f <= 8000.0)
                inBand = std::max (inBand, frame[(size_t) t]);
            else if (f >= 2000.0 && f <= 4000.0)
                below = std::max (below, frame[(size_t) t]);
        }
        SCOPED_TRACE (j);
        if (inBand < -100.0f)
        {
            // The tone alone leaves nothing above 1 kHz to weigh.
            EXPECT_EQ (frame[MapAnalyser::inputCentroid], 0.0f);
            ++toneFrames;
            continue;
        }
        // A clean burst stands at least 30 dB above the 2 to 4 kHz rows. With -35 dB in the band
        // and -55 dB below it, the gap is 20 and the frame is skipped.
        if (inBand < below + 30.0f)
            continue; // the window holds an edge of a burst
        ++sibilantFrames;
        EXPECT_GT (frame[MapAnalyser::inputCentroid], 5500.0f);
        EXPECT_LT (frame[MapAnalyser::inputCentroid], 8500.0f);
        EXPECT_GT (frame[MapAnalyser::outputCentroid], 1000.0f);
        // Reduction is stored as a positive number of dB. Frames are counted rather than each one
        // being required to pass.
        if (frame[MapAnalyser::reductionDb] > 3.0f)
            ++reducedFrames;
    }
    EXPECT_GE (sibilantFrames, 15) << "the bursts fill half the fixture and most windows overlap one";
    EXPECT_GE (reducedFrames, 10);
    EXPECT_GE (toneFrames, 3);
    EXPECT_LT (buffer.getMagnitude (0, 0, 72000), input.getMagnitude (0, 0, 72000));
}
} // namespace
} // namespace corvane::deesser
