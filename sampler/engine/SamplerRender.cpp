#include "sampler/engine/SamplerImpl.h"
#include "sampler/engine/VoiceRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::sampler
{
namespace
{
static_assert (sizeof (StereoFrame) == 2 * sizeof (float), "runs read stereo frames as pairs of floats");

constexpr double halfPi = 1.57079632679489661923;

void clearBuses (const StereoBus* buses, std::size_t busCount, int frames)
{
    for (std::size_t b = 0; buses != nullptr && b < busCount; ++b)
        for (float* side : { buses[b].left, buses[b].right })
            if (side != nullptr)
                std::memset (side, 0, sizeof (float) * (std::size_t) frames);
}

// Readers give the frame at an index; past the end is silence. Resident data is read directly so
// the common case costs no virtual call per frame.
struct StereoReader
{
    const StereoFrame* data;
    std::uint64_t frames;

    FrameRead at (std::uint64_t index) const
    {
        return index < frames ? FrameRead { data[index], true } : FrameRead {};
    }

    const StereoFrame* pairAt (std::uint64_t index) const
    {
        return index + 1 < frames ? data + index : nullptr;
    }

    runs::Span spanAt (std::uint64_t) const
    {
        return { reinterpret_cast<const float*> (data), 0, frames, 2 };
    }
};

struct MonoReader
{
    const float* data;
    std::uint64_t frames;

    FrameRead at (std::uint64_t index) const
    {
        return index < frames ? FrameRead { { data[index], data[index] }, true } : FrameRead {};
    }

    const StereoFrame* pairAt (std::uint64_t) const { return nullptr; }

    runs::Span spanAt (std::uint64_t) const { return { data, 0, frames, 1 }; }
};

/** Any sample, keeping the last two frames so a voice moving forward by less than two frames per
    step asks the sample once per frame rather than twice. */
class CachedReader
{
public:
    explicit CachedReader (Sample& s)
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
        second = sample.frame (index);
        secondIndex = index;
        return second;
    }

    const StereoFrame* pairAt (std::uint64_t) const { return nullptr; }

    static runs::Span spanAt (std::uint64_t) { return {}; }

private:
    Sample& sample;
    FrameRead first, second;
    std::uint64_t firstIndex = ~std::uint64_t {}, secondIndex = ~std::uint64_t {};
};

/** A streaming sample read in place, a cached block at a time: the sample is asked again only
    when the position leaves the two spans held, or when arrivals may have moved their slots. */
class StreamingReader
{
public:
    explicit StreamingReader (StreamingSample& s)
        : sample (s)
        , frames (s.info().frames)
        , generation (s.generation())
    {
    }

    /** The frame at index and the one after it, in place, when both lie in the span read last
        (which never reaches past the sample's end); else null. */
    const StereoFrame* pairAt (std::uint64_t index) const
    {
        // index + 1 < end, not the offset arithmetic: one frame before the span wraps the offset
        // to the top of the range, where adding 1 comes back to 0.
        return index >= spans[0].first && index + 1 < spans[0].end && heldGeneration == generation
                   ? spans[0].frames + (index - spans[0].first)
                   : nullptr;
    }

    /** The span read last, when it holds index and the frame after it. */
    runs::Span spanAt (std::uint64_t index) const
    {
        if (pairAt (index) == nullptr)
            return {};
        return { reinterpret_cast<const float*> (spans[0].frames), spans[0].first, spans[0].end, 2 };
    }

    FrameRead at (std::uint64_t index)
    {
        if (index >= frames)
            return {};
        if (heldGeneration == generation)
            for (const auto& held : spans)
                if (index - held.first < held.end - held.first)
                    return { held.frames[index - held.first], true };
        const auto found = sample.span (index);
        // Once the counter moved, the spans held may point into slots handed back to the worker.
        const bool moved = heldGeneration != generation;
        heldGeneration = generation;
        if (moved)
            spans = {};
        if (found.frames == nullptr)
            return { {}, false };
        spans[1] = spans[0];
        spans[0] = found;
        return { found.frames[index - found.first], true };
    }

private:
    StreamingSample& sample;
    std::uint64_t frames;
    const std::uint64_t& generation;
    std::uint64_t heldGeneration = ~std::uint64_t {};
    std::array<StreamingSample::Span, 2> spans {};
};

struct LoopShape
{
    bool looping = false;
    double start = 0.0, end = 0.0, crossfade = 0.0;
};

/** Linear interpolation at position; silence when a needed frame is not delivered. Forced inline:
    it runs once per voice and frame. */
template <typename Reader>
[[gnu::always_inline]] inline StereoFrame interpolated (Reader& reader, double position,
                                                        const LoopShape& loop)
{
    const auto i0 = (std::uint64_t) position;
    auto i1 = i0 + 1;
    if (loop.looping && (double) i1 == loop.end)
        i1 = (std::uint64_t) (loop.start + loop.crossfade);
    const double fraction = position - (double) i0;
    // Float arithmetic: the frames are floats, and conversions would cost more than the blend.
    const auto blend = [t = (float) fraction] (const StereoFrame& a, const StereoFrame& b) -> StereoFrame {
        return { a.left + (b.left - a.left) * t, a.right + (b.right - a.right) * t };
    };
    // Nearly always both frames sit next to each other in memory: one check for the two.
    if (const auto* pair = i1 == i0 + 1 ? reader.pairAt (i0) : nullptr; pair != nullptr)
        return fraction == 0.0 ? pair[0] : blend (pair[0], pair[1]);

    const auto a = reader.at (i0);
    if (!a.delivered)
        return {};
    if (fraction == 0.0)
        return a.value;
    const auto b = reader.at (i1);
    if (!b.delivered)
        return {};
    return blend (a.value, b.value);
}

/** Envelope, filter and gain for one voice, frame by frame, with the filter state held locally
    so the per-frame loop keeps it in registers. */
class VoiceMixer
{
public:
    /** levels, maxBlock long, lets an unfiltered voice mix runs. */
    VoiceMixer (Voice& v, float* left, float* right, float* levelBuffer = nullptr)
        : voice (v)
        , outLeft (left)
        , outRight (right)
        , filterLeft (v.filterLeft)
        , filterRight (v.filterRight)
        , levels (v.filterCoefficient == 0.0 ? levelBuffer : nullptr)
    {
    }

    ~VoiceMixer()
    {
        voice.filterLeft = filterLeft;
        voice.filterRight = filterRight;
    }

    void add (int f, double left, double right)
    {
        const double level = voice.envelope.next();
        const double coefficient = voice.filterCoefficient;
        filterLeft = left + coefficient * (filterLeft - left);
        filterRight = right + coefficient * (filterRight - right);
        lastLeft = (float) (filterLeft * voice.gainLeft * level);
        lastRight = (float) (filterRight * voice.gainRight * level);
        if (outLeft != nullptr)
            outLeft[f] += lastLeft;
        if (outRight != nullptr)
            outRight[f] += lastRight;
    }

    bool takesRuns() const { return levels != nullptr; }

    /** Mixes the run from frame f on, the envelope still moving frame by frame, up to the frame
        where the envelope ends. Without a filter its state is no part of the sound, so it is left
        as it was. positions: a list of them or runs::Steps. */
    template <typename Positions>
    void addRun (const runs::Span& span, const Positions& positions, int count, int f)
    {
        const int mixed = voice.envelope.levels (levels, count);
        const auto last = runs::addRun (
            span, positions, mixed, { 0.0f, 0.0f, voice.gainLeft, voice.gainRight, levels },
            outLeft != nullptr ? outLeft + f : nullptr, outRight != nullptr ? outRight + f : nullptr);
        lastLeft = last.left;
        lastRight = last.right;
    }

    bool finished() const { return voice.envelope.finished(); }
    float level() const { return std::max (std::abs (lastLeft), std::abs (lastRight)); }

private:
    Voice& voice;
    float* outLeft;
    float* outRight;
    double filterLeft, filterRight;
    float* levels;
    float lastLeft = 0.0f, lastRight = 0.0f;
};

/** The same for a sustaining voice without a filter: its level cannot change within a chunk, so
    one gain per side does, and the outputs are written whole. */
class SteadyMixer
{
public:
    SteadyMixer (Voice& voice, float* left, float* right)
        : outLeft (left)
        , outRight (right)
        , gainLeft ((float) (voice.gainLeft * voice.envelope.level()))
        , gainRight ((float) (voice.gainRight * voice.envelope.level()))
    {
    }

    void add (int f, float left, float right)
    {
        lastLeft = left * gainLeft;
        lastRight = right * gainRight;
        if (outLeft != nullptr)
            outLeft[f] += lastLeft;
        if (outRight != nullptr)
            outRight[f] += lastRight;
    }

    static constexpr bool takesRuns() { return true; }

    template <typename Positions>
    void addRun (const runs::Span& span, const Positions& positions, int count, int f)
    {
        const auto last = runs::addRun (span, positions, count, { gainLeft, gainRight, 0.0, 0.0, nullptr },
                                        outLeft != nullptr ? outLeft + f : nullptr,
                                        outRight != nullptr ? outRight + f : nullptr);
        lastLeft = last.left;
        lastRight = last.right;
    }

    static constexpr bool finished() { return false; }
    float level() const { return std::max (std::abs (lastLeft), std::abs (lastRight)); }

    /** Whether a voice may use this mixer for its next chunk. */
    static bool suits (const Voice& voice)
    {
        return voice.filterCoefficient == 0.0 && voice.envelope.currentStage() == Envelope::sustainStage;
    }

private:
    float* outLeft;
    float* outRight;
    float gainLeft, gainRight;
    float lastLeft = 0.0f, lastRight = 0.0f;
};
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
        settledFrom[c] = f;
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

template <bool pitchMoves, typename Reader, typename Mixer>
bool Sampler::Impl::renderSampleVoice (Voice& voice, Reader& reader, Reader& fadeReader, Mixer& mixer,
                                       int frames)
{
    const auto& source = sources[(std::size_t) regions[voice.region].source];
    const double frameCount = (double) samples[voice.sample]->info().frames;
    LoopShape loop;
    loop.looping = source.loopMode == 1 || (source.loopMode == 2 && !voice.released);
    loop.start = (double) source.loopStart;
    loop.end = (double) source.loopEnd;
    loop.crossfade = (double) source.loopCrossfade;
    const bool linear = source.loopCurve == 1;
    const double loopBody = loop.end - loop.start - loop.crossfade;
    const double fadeStart = loop.end - loop.crossfade;
    const bool fades = loop.looping && loop.crossfade > 0.0;
    const double* ratio = ratios.data() + (std::size_t) (voice.channel - 1) * (std::size_t) maxBlock;

    // Runs stop short of the loop's last frame (whose neighbour is the loop start), of the
    // crossfade and of the last frame at hand.
    const bool useRuns = !framewise && mixer.takesRuns();
    double runLimit = frameCount;
    if (loop.looping)
        runLimit = std::min (runLimit, loop.end - 1.0);
    if (fades)
        runLimit = std::min (runLimit, fadeStart);

    // Locals, so the loop keeps them in registers.
    double position = voice.position;
    double increment = voice.increment;
    bool alive = true;
    for (int f = 0; f < frames; ++f)
    {
        if constexpr (pitchMoves)
            increment = ratio[f] * voice.baseIncrement;
        if (loop.looping && position >= loop.end)
            position = loop.start + loop.crossfade + std::fmod (position - loop.end, loopBody);
        if (position >= frameCount)
        {
            alive = false;
            break;
        }
        if (const auto span = useRuns ? reader.spanAt ((std::uint64_t) position) : runs::Span {};
            span.data != nullptr)
        {
            const double limit = std::min (runLimit, (double) span.end - 1.0);
            // Once the channel's ratio has settled every frame adds the same increment, and the
            // positions of a run are worked out as it reads them.
            const int settled = pitchMoves ? settledFrom[(std::size_t) voice.channel - 1] : 0;
            runs::Steps steps;
            const int count =
                f < settled ? runs::stepGlidingPositions (position, increment, ratio + f, voice.baseIncrement,
                                                          limit, runPositions.data(), settled - f)
                            : runs::nextSteps (position, increment, limit, frames - f, steps);
            if (count > 0)
            {
                // An envelope that ends within the run ends the voice there, as frame by frame.
                if (f < settled)
                    mixer.addRun (span, runPositions.data(), count, f);
                else
                    mixer.addRun (span, steps, count, f);
                f += count - 1;
                if (mixer.finished() || (!loop.looping && position >= frameCount))
                {
                    alive = false;
                    break;
                }
                continue;
            }
        }
        auto frame = interpolated (reader, position, loop);
        if (fades && position >= fadeStart)
        {
            const double x = position - fadeStart;
            const double t = x / loop.crossfade;
            const auto b = interpolated (fadeReader, loop.start + x, loop);
            const double fadeOut = linear ? 1.0 - t : std::cos (t * halfPi);
            const double fadeIn = linear ? t : std::sin (t * halfPi);
            frame = { (float) (frame.left * fadeOut + b.left * fadeIn),
                      (float) (frame.right * fadeOut + b.right * fadeIn) };
        }
        position += increment;
        mixer.add (f, frame.left, frame.right);
        if (mixer.finished() || (!loop.looping && position >= frameCount))
        {
            alive = false;
            break;
        }
    }
    voice.position = position;
    voice.increment = increment;
    return alive;
}

bool Sampler::Impl::renderVoice (std::size_t slot, const StereoBus* buses, std::size_t busCount, int offset,
                                 int frames)
{
    auto& voice = voices[slot];
    const auto& region = regions[voice.region];
    Generator* generator = voice.generators[(std::size_t) region.source].get();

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

    float level = 0.0f;
    bool alive = true;
    if (generator != nullptr)
    {
        std::fill (scratchLeft.begin(), scratchLeft.begin() + frames, 0.0f);
        std::fill (scratchRight.begin(), scratchRight.begin() + frames, 0.0f);
        generator->render (scratchLeft.data(), scratchRight.data(), frames);
        VoiceMixer mixer (voice, outLeft, outRight);
        for (int f = 0; f < frames && alive; ++f)
        {
            mixer.add (f, scratchLeft[(std::size_t) f], scratchRight[(std::size_t) f]);
            alive = !mixer.finished();
        }
        alive = alive && !generator->finished();
        level = mixer.level();
    }
    else
    {
        const auto play = [&] (auto& reader, auto& fadeReader)
        {
            if (SteadyMixer::suits (voice))
            {
                SteadyMixer mixer (voice, outLeft, outRight);
                alive = pitchMoved ? renderSampleVoice<true> (voice, reader, fadeReader, mixer, frames)
                                   : renderSampleVoice<false> (voice, reader, fadeReader, mixer, frames);
                level = mixer.level();
            }
            else
            {
                VoiceMixer mixer (voice, outLeft, outRight, runLevels.data());
                alive = pitchMoved ? renderSampleVoice<true> (voice, reader, fadeReader, mixer, frames)
                                   : renderSampleVoice<false> (voice, reader, fadeReader, mixer, frames);
                level = mixer.level();
            }
        };
        if (const auto* inMemory = resident[voice.sample])
        {
            const auto frameCount = inMemory->info().frames;
            if (const auto* stereo = inMemory->stereoFrames())
            {
                StereoReader reader { stereo, frameCount };
                play (reader, reader);
            }
            else
            {
                MonoReader reader { inMemory->monoFrames(), frameCount };
                play (reader, reader);
            }
        }
        else if (auto* fromDisk = streaming[voice.sample])
        {
            StreamingReader reader (*fromDisk);
            StreamingReader fadeReader (*fromDisk);
            play (reader, fadeReader);
        }
        else
        {
            CachedReader reader (*samples[voice.sample]);
            CachedReader fadeReader (*samples[voice.sample]);
            play (reader, fadeReader);
        }
    }
    if (!alive)
        return false;
    pool.setLevel ((int) slot, level);
    return true;
}
} // namespace corvane::sampler
