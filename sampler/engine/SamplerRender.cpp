#include "sampler/engine/SamplerImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::sampler
{
namespace
{
constexpr double halfPi = 1.57079632679489661923;

void clearBuses (const StereoBus* buses, std::size_t busCount, int frames)
{
    for (std::size_t b = 0; buses != nullptr && b < busCount; ++b)
        for (float* side : { buses[b].left, buses[b].right })
            if (side != nullptr)
                std::memset (side, 0, sizeof (float) * (std::size_t) frames);
}

/** Reads frames of one sample, keeping the last two so a voice moving forward by less than two
    frames per step asks the sample once per frame rather than twice. */
class FrameCursor
{
public:
    explicit FrameCursor (Sample* s)
        : sample (s)
    {
    }

    FrameRead at (std::uint64_t index)
    {
        if (index == firstIndex)
            return first;
        if (index == secondIndex)
            return second;
        first = second;
        firstIndex = secondIndex;
        second = sample->frame (index);
        secondIndex = index;
        return second;
    }

private:
    Sample* sample;
    FrameRead first, second;
    std::uint64_t firstIndex = ~std::uint64_t {}, secondIndex = ~std::uint64_t {};
};

struct LoopShape
{
    bool looping = false;
    double start = 0.0, end = 0.0, crossfade = 0.0;
    bool linear = false;
};

/** Linear interpolation at position; silence when a needed frame is not delivered. */
StereoFrame interpolated (FrameCursor& cursor, double position, const LoopShape& loop)
{
    const auto i0 = (std::uint64_t) position;
    auto i1 = i0 + 1;
    if (loop.looping && (double) i1 == loop.end)
        i1 = (std::uint64_t) (loop.start + loop.crossfade);
    const auto a = cursor.at (i0);
    if (!a.delivered)
        return {};
    const double fraction = position - (double) i0;
    if (fraction == 0.0)
        return a.value;
    const auto b = cursor.at (i1);
    if (!b.delivered)
        return {};
    return { (float) (a.value.left + (b.value.left - a.value.left) * fraction),
             (float) (a.value.right + (b.value.right - a.value.right) * fraction) };
}
} // namespace

void Sampler::render (const StereoBus* buses, std::size_t busCount, int frames)
{
    if (frames <= 0)
        return;
    clearBuses (buses, busCount, frames);
    if (!impl)
        return;
    for (int offset = 0; offset < frames; offset += impl->maxBlock)
        impl->renderChunk (buses, busCount, offset, std::min (impl->maxBlock, frames - offset));
}

void Sampler::Impl::updateRatios (int frames)
{
    for (std::size_t c = 0; c < (std::size_t) channels; ++c)
    {
        auto& state = pitch[c];
        double* row = ratios.data() + c * (std::size_t) maxBlock;
        int f = 0;
        for (; f < frames && state.remaining > 0; ++f)
        {
            state.offset = --state.remaining == 0 ? state.target : state.offset + state.step;
            row[f] = std::exp2 (state.offset / 12.0);
        }
        // A settled channel has one ratio for the rest of the chunk.
        if (f < frames)
            std::fill (row + f, row + frames, std::exp2 (state.offset / 12.0));
    }
}

void Sampler::Impl::renderChunk (const StereoBus* buses, std::size_t busCount, int offset, int frames)
{
    if (pitchMoved)
        updateRatios (frames);
    for (std::size_t slot = 0; slot < voices.size(); ++slot)
        if (voices[slot].active && !renderVoice (slot, buses, busCount, offset, frames))
            stopVoice (slot);
    clock += (std::uint64_t) frames;
}

bool Sampler::Impl::renderVoice (std::size_t slot, const StereoBus* buses, std::size_t busCount, int offset,
                                 int frames)
{
    auto& voice = voices[slot];
    const auto& region = regions[voice.region];
    const auto sourceIndex = (std::size_t) region.source;
    const auto& source = sources[sourceIndex];
    Generator* generator = voice.generators[sourceIndex].get();

    float* outLeft = nullptr;
    float* outRight = nullptr;
    if (buses != nullptr && region.slot >= 0 && (std::size_t) region.slot < busCount)
    {
        outLeft = buses[region.slot].left;
        outRight = buses[region.slot].right;
    }
    if (outLeft != nullptr)
        outLeft += offset;
    if (outRight != nullptr)
        outRight += offset;

    if (generator != nullptr)
    {
        std::fill (scratchLeft.begin(), scratchLeft.begin() + frames, 0.0f);
        std::fill (scratchRight.begin(), scratchRight.begin() + frames, 0.0f);
        generator->render (scratchLeft.data(), scratchRight.data(), frames);
    }

    Sample* sample = generator == nullptr ? samples[voice.sample].get() : nullptr;
    const double frameCount = sample != nullptr ? (double) sample->info().frames : 0.0;
    LoopShape loop;
    loop.start = (double) source.loopStart;
    loop.end = (double) source.loopEnd;
    loop.crossfade = (double) source.loopCrossfade;
    loop.linear = source.loopCurve == 1;
    const double* ratio = ratios.data() + (std::size_t) (voice.channel - 1) * (std::size_t) maxBlock;
    const double loopBody = loop.end - loop.start - loop.crossfade;
    const double fadeStart = loop.end - loop.crossfade;

    FrameCursor cursor (sample);
    FrameCursor fadeCursor (sample);
    const double coefficient = voice.filterCoefficient;
    float lastLeft = 0.0f, lastRight = 0.0f;
    bool alive = true;

    for (int f = 0; f < frames && alive; ++f)
    {
        double left = 0.0, right = 0.0;
        if (generator != nullptr)
        {
            left = scratchLeft[(std::size_t) f];
            right = scratchRight[(std::size_t) f];
        }
        else
        {
            if (pitchMoved)
                voice.increment = ratio[f] * voice.baseIncrement;
            loop.looping = source.loopMode == 1 || (source.loopMode == 2 && !voice.released);
            if (loop.looping && voice.position >= loop.end)
                voice.position =
                    loop.start + loop.crossfade + std::fmod (voice.position - loop.end, loopBody);
            if (voice.position >= frameCount)
                return false;
            auto frame = interpolated (cursor, voice.position, loop);
            if (loop.looping && loop.crossfade > 0.0 && voice.position >= fadeStart)
            {
                const double x = voice.position - fadeStart;
                const double t = x / loop.crossfade;
                const auto b = interpolated (fadeCursor, loop.start + x, loop);
                const double fadeOut = loop.linear ? 1.0 - t : std::cos (t * halfPi);
                const double fadeIn = loop.linear ? t : std::sin (t * halfPi);
                frame = { (float) (frame.left * fadeOut + b.left * fadeIn),
                          (float) (frame.right * fadeOut + b.right * fadeIn) };
            }
            left = frame.left;
            right = frame.right;
            voice.position += voice.increment;
        }

        const double level = voice.envelope.next();
        voice.filterLeft = left + coefficient * (voice.filterLeft - left);
        voice.filterRight = right + coefficient * (voice.filterRight - right);
        lastLeft = (float) (voice.filterLeft * voice.gainLeft * level);
        lastRight = (float) (voice.filterRight * voice.gainRight * level);
        if (outLeft != nullptr)
            outLeft[f] += lastLeft;
        if (outRight != nullptr)
            outRight[f] += lastRight;

        if (voice.envelope.finished() ||
            (generator == nullptr && !loop.looping && voice.position >= frameCount))
            alive = false;
    }
    if (!alive || (generator != nullptr && generator->finished()))
        return false;
    pool.setLevel ((int) slot, std::max (std::abs (lastLeft), std::abs (lastRight)));
    return true;
}
} // namespace corvane::sampler
