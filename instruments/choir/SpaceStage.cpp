/*
 * Blends hall, room and echo into a stereo block. Settings become stage parameters and a mix
 * target at once, while the mix itself glides there sample by sample in process. Each open stage
 * works on its own copy of the input, and only what it added is summed back. prepare must run
 * first, because process does nothing while the scratch buffers are empty.
 */
#include "instruments/choir/SpaceStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::choir
{
dsp::RoomStage::Settings SpaceStage::hallSettings (const Settings& s)
{
    // An amount of 50 gives 50 * 0.3 - 30 = -15 dB.
    return { reverbDb (s.hall), -60.0, 100.0, std::clamp (s.spaceType, 0, 3) };
}

dsp::RoomStage::Settings SpaceStage::roomSettings (const Settings& s)
{
    return { reverbDb (s.room), -60.0, 100.0, 0 };
}

void SpaceStage::prepare (double sampleRate, int blockSize)
{
    const int length = std::max (blockSize, 1);
    for (auto& buffer : scratch)
        buffer.assign ((std::size_t) length, 0.0f);
    hallRoom.prepare (sampleRate, length);
    roomRoom.prepare (sampleRate, length);
    echo.prepare (sampleRate);
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // One-pole smoothing with a 20 ms time constant: at 48000 Hz the coefficient is about 0.00104,
    // so 960 samples cover some 63 % of a mix step.
    mixCoefficient = 1.0 - std::exp (-1.0 / (rate * 0.02));
    // apply sets mixTarget before reset copies it into mixCurrent; the other order would start
    // with a glide from the old mix.
    apply();
    reset();
}

void SpaceStage::setSettings (const Settings& newSettings)
{
    current = newSettings;
    apply();
}

void SpaceStage::apply()
{
    hallRoom.setParameters (hallSettings (current));
    roomRoom.setParameters (roomSettings (current));
    echo.setParameters (echoLevel (current.delay), echoSeconds, echoFeedback);
    mixTarget = std::clamp (current.mix, 0.0, 100.0) * 0.01;
}

void SpaceStage::reset()
{
    hallRoom.reset();
    roomRoom.reset();
    echo.reset();
    mixCurrent = mixTarget;
}

void SpaceStage::process (float* left, float* right, int count)
{
    // The mix has no part in this test, so open stages keep running at mix 0.
    const bool hallOn = isActive (hallRoom), roomOn = isActive (roomRoom), echoOn = echo.isActive();
    if ((!hallOn && !roomOn && !echoOn) || left == nullptr || right == nullptr || scratch[0].empty())
        return;
    const int length = (int) scratch[0].size();
    auto& [dryLeft, dryRight, hallLeft, hallRight, roomLeft, roomRight, echoLeft, echoRight] = scratch;
    // Blocks longer than prepared are cut to the scratch size: 1200 samples with 512 prepared run
    // as 512, 512 and 176.
    for (int start = 0; start < count; start += length)
    {
        const int n = std::min (length, count - start);
        float* const l = left + start;
        float* const r = right + start;
        const auto bytes = (std::size_t) n * sizeof (float);
        std::memcpy (dryLeft.data(), l, bytes);
        std::memcpy (dryRight.data(), r, bytes);
        // l and r stay dry until the final loop, so the stages run in parallel, not in a chain.
        const auto run = [&] (bool on, std::vector<float>& a, std::vector<float>& b, auto& stage)
        {
            if (!on)
                return;
            std::memcpy (a.data(), l, bytes);
            std::memcpy (b.data(), r, bytes);
            stage.process (a.data(), b.data(), n);
        };
        run (hallOn, hallLeft, hallRight, hallRoom);
        run (roomOn, roomLeft, roomRight, roomRoom);
        run (echoOn, echoLeft, echoRight, echo);
        for (int i = 0; i < n; ++i)
        {
            mixCurrent += (mixTarget - mixCurrent) * mixCoefficient;
            const double x = dryLeft[(std::size_t) i], y = dryRight[(std::size_t) i];
            double dl = 0.0, dr = 0.0;
            if (hallOn)
            {
                // The stage output contains the dry signal, so it is subtracted: dry 0.5, hall 0.6
                // and mix 0.5 give 0.5 + 0.5 * 0.1 = 0.55.
                dl += hallLeft[(std::size_t) i] - x;
                dr += hallRight[(std::size_t) i] - y;
            }
            if (roomOn)
            {
                dl += roomLeft[(std::size_t) i] - x;
                dr += roomRight[(std::size_t) i] - y;
            }
            if (echoOn)
            {
                dl += echoLeft[(std::size_t) i] - x;
                dr += echoRight[(std::size_t) i] - y;
            }
            l[i] = (float) (x + mixCurrent * dl);
            r[i] = (float) (y + mixCurrent * dr);
        }
    }
}
} // namespace corvane::choir
