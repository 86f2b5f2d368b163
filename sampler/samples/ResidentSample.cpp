/*
 * Loads a WAV file into memory and serves its frames by index. loadResidentSample compares the
 * size in the file's info with the budget, reads the frames in blocks and moves them into the
 * constructor, which checks every value and settles on one or two floats per frame.
 */
#include "sampler/samples/ResidentSample.h"

#include "sampler/samples/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace corvane::sampler
{
namespace
{
// Unlike ==, this tells -0.0 from 0.0, so dropping one side loses no bit.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

ResidentSample::ResidentSample (std::vector<StereoFrame> frames, double sampleRate, int channels)
{
    // NaN would pass the <= 0.0 test, hence the separate isfinite.
    if (frames.empty() || !std::isfinite (sampleRate) || sampleRate <= 0.0 ||
        (channels != 1 && channels != 2))
        throw std::invalid_argument ("Invalid resident sample");

    bool identicalSides = true;
    for (const auto& f : frames)
    {
        if (!std::isfinite (f.left) || !std::isfinite (f.right))
            throw std::invalid_argument ("Nonfinite sample data");
        identicalSides = identicalSides && sameBits (f.left, f.right);
    }

    // Must be read before frames is moved from below.
    sampleInfo.frames = frames.size();
    sampleInfo.sampleRate = sampleRate;
    sampleInfo.channels = channels;

    // A declared stereo file keeps both sides even when they happen to match.
    if (channels == 1 && identicalSides)
    {
        mono.resize (frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            mono[i] = frames[i].left;
        return;
    }
    // Also reached by data declared mono whose sides differ.
    stereo = std::move (frames);
}

FrameRead ResidentSample::frame (std::uint64_t index)
{
    if (index >= sampleInfo.frames)
        return {};
    // The constructor refuses zero frames, so an empty stereo means mono is filled.
    if (stereo.empty())
        return { { mono[index], mono[index] }, true };
    return { stereo[index], true };
}

std::unique_ptr<ResidentSample> loadResidentSample (const std::filesystem::path& path,
                                                    std::uint64_t budgetBytes)
{
    WavReader reader (path);
    const auto& info = reader.info();
    const std::uint64_t bytesPerFrame = info.channels == 1 ? 4 : 8;
    // Dividing avoids overflow in frames * bytesPerFrame; 400 bytes admit exactly 100 mono frames.
    if (budgetBytes / bytesPerFrame < info.frames)
        throw std::runtime_error ("Resident sample exceeds memory budget");

    std::vector<StereoFrame> frames ((std::size_t) info.frames);
    constexpr std::uint64_t framesPerRead = 4096;
    for (std::uint64_t first = 0; first < info.frames; first += framesPerRead)
    {
        // The last read is shorter: 10000 frames go as 4096, 4096 and 1808.
        const auto count = std::min (framesPerRead, info.frames - first);
        reader.readFrames (first, frames.data() + first, (std::size_t) count);
    }
    return std::make_unique<ResidentSample> (std::move (frames), info.sampleRate, info.channels);
}
} // namespace corvane::sampler
