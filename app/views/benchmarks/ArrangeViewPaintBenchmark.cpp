// Painting the whole arrangement, as the playhead timer does 30 times a second: 64 tracks of 100
// clips each, half of them dense looping patterns and half audio clips cut from hour-long
// recordings, beside the same project cut from minute-long recordings. The hour-long paint should
// stay under 8 ms and within 1.2 times the minute-long one.
#include "app/engine/callback/Engine.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/MeterMap.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/common/InlineNameEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int trackCount = 64;
constexpr int clipsPerTrack = 100;
constexpr int assetCount = 8;
// Four 4/4 bars at 960 ticks per beat, the same span as clipFrames: 16 beats at 120 bpm last 8
// seconds, or 8 * 48000 = 384000 frames. Change the two together.
constexpr juce::int64 clipTicks = 15360;
constexpr juce::int64 clipFrames = 384000; // four bars at 120 bpm and 48 kHz

/** A pyramid as the builder would leave it for a recording of the given length, filled with a
    slowly swelling tone instead of decoded audio. */
std::shared_ptr<const mirelo::AudioPeakPyramid> syntheticPyramid (juce::int64 frames)
{
    auto pyramid = std::make_shared<mirelo::AudioPeakPyramid>();
    pyramid->frames = frames;
    // Doubles the bin size until at most a million bins are left: an hour, 172,800,000 frames,
    // ends at 256 frames per bin and 675,000 bins; a minute, 2,880,000 frames, at 4 and 720,000.
    // Both finest levels thus hold a similar amount of data.
    juce::int64 step = 1;
    while (frames / step > 1000000)
        step *= 2;
    mirelo::AudioPeakPyramid::Level level;
    level.samplesPerBin = step;
    // Rounds up, so a last partial bin is kept.
    const auto bins = (size_t) ((frames + step - 1) / step);
    level.bins.resize (bins);
    for (size_t i = 0; i < bins; ++i)
    {
        const auto amp = 0.2f + 0.7f * std::abs (std::sin ((float) i * 0.0007f));
        level.bins[i] = { -amp, amp };
    }
    pyramid->levels.push_back (std::move (level));
    // Each coarser level is reduced from the one pushed just before it, so these lines have to
    // stay in this order.
    pyramid->levels.push_back (mirelo::AudioPeakPyramid::reduce (pyramid->levels[0]));
    pyramid->levels.push_back (mirelo::AudioPeakPyramid::reduce (pyramid->levels[1]));
    return pyramid;
}

struct Arrangement
{
    // Members are built in this order and destroyed in reverse: JUCE has to be up before any
    // component exists, and the view refers to the three members declared before it.
    juce::ScopedJuceInitialiser_GUI gui;
    mirelo::ProjectController controller { "bench" };
    mirelo::Engine engine;
    mirelo::InlineNameEditor nameEditor;
    mirelo::ArrangeView view { controller, engine, nameEditor };
    std::shared_ptr<const mirelo::DecodedSample> stand = std::make_shared<mirelo::DecodedSample>();
    juce::Image image { juce::Image::ARGB, 1216, 900, true };

    explicit Arrangement (juce::int64 sourceFrames)
    {
        auto& doc = controller.getDocument();
        auto project = doc.getTree();
        auto pattern = doc.addPattern ("dense", "Dense", 3840, {});
        auto part = doc.findOrAddPart (pattern, "lead");
        // Notes start every 60 ticks and last 90, so neighbours overlap and the 64 starts fill the
        // 3840-tick pattern. Keys run from 48 to 71.
        for (int i = 0; i < 64; ++i)
            doc.addNote (part, i * 60, 90, 48 + (i * 7) % 24, 100);

        auto assets = project.getChildWithName (mirelo::ids::ASSETS);
        for (int a = 0; a < assetCount; ++a)
        {
            juce::ValueTree asset (mirelo::ids::ASSET);
            asset.setProperty (mirelo::ids::id, "take" + juce::String (a), nullptr);
            asset.setProperty (mirelo::ids::kind, "audio", nullptr);
            asset.setProperty (mirelo::ids::sampleRate, 48000.0, nullptr);
            asset.setProperty (mirelo::ids::frames, sourceFrames, nullptr);
            assets.appendChild (asset, nullptr);
        }

        const auto master = doc.findMasterStripId (project);
        for (int t = 0; t < trackCount; ++t)
        {
            auto track = doc.appendArrangeTrack ("Track " + juce::String (t), master);
            for (int c = 0; c < clipsPerTrack; ++c)
            {
                // Leaves a gap of 1920 ticks, half a bar, between clips, so they never overlap on
                // a track.
                const auto start = c * (clipTicks + 1920);
                if (c % 2 == 0)
                    doc.addPatternClip (track, "dense", start, clipTicks, true);
                else
                {
                    // Spreads the cuts over the recording in a repeatable way. The factor is at
                    // most 999 thousandths of the room left after one clip, so a cut always ends
                    // inside the source. In a minute-long one, clip 1 of track 0 gets 919 *
                    // 2496000 / 1000 = 2293824.
                    const auto offset = (juce::int64) ((c * 7919 + t * 104729) % 1000) *
                                        std::max<juce::int64> (0, sourceFrames - clipFrames) / 1000;
                    doc.addAudioClip (track, "take" + juce::String ((t + c) % assetCount), start, offset,
                                      clipFrames, 0.0);
                }
            }
        }
        engine.tempoMap = mirelo::buildTempoMap (project);
        engine.meterMap = mirelo::buildMeterMap (project);

        // Every asset gets the same empty sample. The peak results below carry this pointer too,
        // along with the asset id and the current generation.
        view.decodedSample = [this] (juce::ValueTree) { return stand; };
        view.setSize (image.getWidth(), image.getHeight());
        view.refreshFromProject();
        // One pyramid is shared by all eight assets. It is applied after the refresh, once the
        // view has seen the finished project.
        const auto pyramid = syntheticPyramid (sourceFrames);
        for (int a = 0; a < assetCount; ++a)
            view.applyPeakResult (
                { { "take" + juce::String (a), controller.getGeneration(), stand }, pyramid });
    }

    void paint()
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
};

void paintArrangement (benchmark::State& state)
{
    const bool hourLong = state.range (0) != 0;
    // Built before the timed loop, so project setup and peak synthesis do not count towards the
    // paint time.
    Arrangement arrangement (hourLong ? 3600 * 48000LL : 60 * 48000LL);
    for (auto _ : state)
        arrangement.paint();
    state.SetLabel (hourLong ? "64 tracks x 100 clips, hour-long audio"
                             : "64 tracks x 100 clips, minute-long audio (baseline)");
}
// Argument 0 is the minute-long baseline and 1 the hour-long case; only aggregates of the five
// repetitions are reported.
BENCHMARK (paintArrangement)
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
} // namespace
