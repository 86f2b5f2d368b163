#include "effects/doubler/DoublerEngine.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/pitchshift/ShifterHeads.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace corvane::doubler
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;
constexpr double sqrtHalf = 0.7071067811865476;
/** A replay's filters start from silence and forget it as e^-23, about 1e-10, by its end. */
constexpr double replayDecay = 23.0;
/** The longest replay a wake may take, about half a millisecond of work: where the slowest filter
    or the shifters' lines need more, as at 20 Hz or from 192 kHz up, the voices keep running. */
constexpr std::uint64_t longestReplay = 8192;

double onePole (double seconds, double rate)
{
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}

double cutCoefficient (double hz, double rate)
{
    return 1.0 - std::exp (-twoPi * hz / rate);
}

double sanitisedSample (float x)
{
    return std::isfinite (x) ? std::clamp ((double) x, -1e12, 1e12) : 0.0;
}

/** A glide's step that says whether it moved the value: one that does not never will again. */
bool isActive (const Settings& settings, std::size_t k)
{
    return (int) k < settings.voiceCount && settings.voices[k].enabled;
}
} // namespace

double autoGainTarget (double inputPower, double outputPower) noexcept
{
    // A ratio the clamp takes whole needs no root, which the divider spends most of a frame on:
    // in >= out gives a ratio of 1 or more, in <= out / 2 one of 0.5 or less, however they round.
    if (inputPower < 1e-16 || outputPower < 1e-16 || inputPower >= outputPower)
        return 1.0;
    if (inputPower <= 0.5 * outputPower)
        return sqrtHalf;
    return std::clamp (std::sqrt (inputPower / outputPower), sqrtHalf, 1.0);
}

double Engine::DbGain::operator() (double value) noexcept
{
    if (!valid || value != db)
    {
        db = value;
        gain = dsp::dynamics::dbToGain (value, dsp::dynamics::DbForm::pow);
        valid = true;
    }
    return gain;
}

double Engine::CutCoefficient::operator() (double cutHz, double rateHz) noexcept
{
    if (cutHz != hz || rateHz != rate)
    {
        hz = cutHz;
        rate = rateHz;
        coefficient = cutCoefficient (cutHz, rateHz);
    }
    return coefficient;
}

double Engine::highCutFor (double hz) const noexcept
{
    return std::min (hz, 0.45 * sampleRate);
}

void Engine::prepare (double rate)
{
    sampleRate = dsp::dynamics::sanitiseSampleRate (rate);
    smoothing = onePole (0.02, sampleRate);
    powerCoefficient = onePole (0.06, sampleRate);
    gainCoefficient = onePole (0.25, sampleRate);
    line.assign ((std::size_t) std::ceil (0.051 * sampleRate) + 4, 0.0f);
    // The chunk's later writes must stay clear of what its first frame reads at the longest delay.
    chunkLength = std::clamp ((int) line.size() - (int) std::ceil (0.05 * sampleRate) - 2, 1, maxChunk);
    shifters.prepare (sampleRate);
    restingFrom = maxVoices;
    std::size_t kept = 1;
    while (kept < longestReplay + line.size() + maxChunk + 4)
        kept <<= 1;
    history.assign (kept, 0.0f);
    historyMask = kept - 1;
    setSettings (Settings (target));
    reset();
}

void Engine::setSettings (const Settings& settings)
{
    // The processor hands over the same record block after block: the same again changes nothing.
    if (given && settings == *given)
        return;
    given = settings;
    // Resting voices wake under the settings they rested with, before any of them moves.
    if (restingFrom < (std::size_t) maxVoices)
        wake();
    unchangedSinceReset = false;
    settledSince = noFrame;
    using dsp::dynamics::sanitised;
    Settings s = settings;
    s.voiceCount = std::clamp (s.voiceCount, 1, maxVoices);
    for (auto& voice : s.voices)
    {
        voice.delayMs = sanitised (voice.delayMs, 8.0, { 1.0, 50.0 });
        voice.pan = sanitised (voice.pan, 0.0, { -1.0, 1.0 });
        voice.levelDb = sanitised (voice.levelDb, -3.0, { -24.0, 0.0 });
    }
    s.width = sanitised (s.width, 1.35, { 0.0, 2.0 });
    s.mix = sanitised (s.mix, 0.75, { 0.0, 1.0 });
    s.detuneCents = sanitised (s.detuneCents, 12.0, { 0.0, 25.0 });
    s.lowCutHz = sanitised (s.lowCutHz, 80.0, { 20.0, 1000.0 });
    s.highCutHz = sanitised (s.highCutHz, 12000.0, { 2000.0, 20000.0 });
    s.outputDb = sanitised (s.outputDb, 0.0, { -18.0, 6.0 });
    for (std::size_t k = 0; k < maxVoices; ++k)
    {
        shifters.setShift (k, voiceDefaults[k].detuneFactor * s.detuneCents / 100.0);
        voices.retarget (k, s.voices[k].delayMs, s.voices[k].pan, s.voices[k].levelDb,
                         isActive (s, k) ? 1.0 : 0.0);
    }
    // The processor sets the same values block after block: only a change restarts the glides.
    gliding = gliding || s.width != target.width || s.mix != target.mix || s.outputDb != target.outputDb ||
              s.tone != target.tone || s.autoGain != target.autoGain || s.lowCutHz != target.lowCutHz ||
              s.highCutHz != target.highCutHz;
    target = s;
}

void Engine::reset()
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    std::fill (history.begin(), history.end(), 0.0f);
    framesDone = 0;
    settledSince = noFrame;
    restingFrom = maxVoices;
    unchangedSinceReset = true;
    current = target;
    gliding = true;
    voices.reset();
    inputPower = outputPower = 0.0;
    autoGainValue = 1.0;
    toneAmount = target.tone ? 1.0 : 0.0;
    autoGainAmount = target.autoGain ? 1.0 : 0.0;
    lowCoefficient = lowTarget (target.lowCutHz, sampleRate);
    highCoefficient = highTarget (highCutFor (target.highCutHz), sampleRate);
    shifters.clear();
}

bool Engine::glideSettings() noexcept
{
    // Every glide steps, so none of them may be cut short by another having moved.
    bool moved = glideMoves (current.width, target.width, smoothing);
    moved = glideMoves (current.mix, target.mix, smoothing) || moved;
    moved = glideMoves (current.outputDb, target.outputDb, smoothing) || moved;
    moved = glideMoves (toneAmount, target.tone ? 1.0 : 0.0, smoothing) || moved;
    moved = glideMoves (autoGainAmount, target.autoGain ? 1.0 : 0.0, smoothing) || moved;
    moved = glideMoves (lowCoefficient, lowTarget (target.lowCutHz, sampleRate), smoothing) || moved;
    return glideMoves (highCoefficient, highTarget (highCutFor (target.highCutHz), sampleRate), smoothing) ||
           moved;
}

std::uint64_t Engine::replayLength() const noexcept
{
    const auto forget = (std::uint64_t) std::ceil (replayDecay / lowCoefficient);
    return std::max (forget, (std::uint64_t) shifters.lineLength() + 64);
}

std::size_t Engine::readyToRest() noexcept
{
    constexpr auto none = (std::size_t) maxVoices;
    if (gliding || !voices.settled() || !shifters.halvesApart())
    {
        settledSince = noFrame;
        return none;
    }
    if (settledSince == noFrame)
        settledSince = framesDone;
    const auto replay = replayLength();
    if (!dsp::simd::hasAvx2Fma() || replay > longestReplay ||
        !(unchangedSinceReset || framesDone - settledSince >= replay))
        return none;
    // The silent voices from the last one down, in the twos and fours the bank runs apart. A fade
    // that has died away to a trace weighs nothing a float can hold.
    std::size_t first = none;
    while (first > 0 && voices.toOn[first - 1] == 0.0 && voices.on[first - 1] <= 1e-30)
        --first;
    return first <= 2 ? 2 : first <= 4 ? 4 : none;
}

// Voices rest only where AVX2 and fused multiply-adds run, so their replay is built for them: its
// fused multiply-adds are single instructions rather than calls.
CORVANE_DSP_TARGET_AVX2_FMA void Engine::wake() noexcept
{
    const std::size_t first = restingFrom;
    restingFrom = maxVoices;
    const std::uint64_t now = framesDone;
    // From the reset itself the replay starts where the voices did; otherwise from silence far
    // enough back that it no longer shows, at the phases their steps give there.
    const bool fromReset = unchangedSinceReset && now <= replayLength();
    const std::uint64_t count = fromReset ? now : replayLength();
    double from[maxVoices] {};
    for (std::size_t k = first; k < (std::size_t) maxVoices; ++k)
    {
        const auto voice = shifters.voice (k);
        const double step = dsp::shifterheads::phaseStep (voice.currentShift(), shifters.windowLength());
        const double back = voice.phase() - (double) count * step;
        from[k] = fromReset ? dsp::shifterheads::startPhase : back - std::floor (back);
        if (from[k] >= 1.0)
            from[k] = 0.0;
    }
    shifters.restartFrom (first, from, (std::size_t) count);

    double backs[maxVoices] {}, low[maxVoices] {}, toned[maxVoices] {};
    for (std::size_t k = first; k < (std::size_t) maxVoices; ++k)
        backs[k] = sampleRate * voices.delayMs[k] * 0.001;
    const auto length = line.size();
    const auto mid = [this] (std::int64_t frame)
    { return frame < 0 ? 0.0f : history[(std::size_t) frame & historyMask]; };
    constexpr int piece = 64;
    float delayed[piece][maxVoices] {}, shifted[piece][maxVoices];
    auto at = (std::size_t) ((now - count) % length); // the line's writer at the replay's frame
    for (std::uint64_t done = 0; done < count;)
    {
        const int frames = (int) std::min<std::uint64_t> (piece, count - done);
        for (int j = 0; j < frames; ++j)
        {
            // Each read as the line gave it at that frame: the same tap, its samples from the history.
            const auto frame = (std::int64_t) (now - count + done) + j;
            for (std::size_t k = first; k < (std::size_t) maxVoices; ++k)
            {
                const auto tap = dsp::shifterheads::tapBehind (at, backs[k], length);
                const auto back = at >= tap.whole ? at - tap.whole : at + length - tap.whole;
                const auto whole = frame - (std::int64_t) back;
                const double f = tap.fraction;
                delayed[j][k] = (float) std::fma ((double) mid (whole + 1), f, mid (whole) * (1.0 - f));
            }
            if (++at == length)
                at = 0;
        }
        shifters.replayRest (delayed[0], shifted[0], frames);
        for (int j = 0; j < frames; ++j)
            for (std::size_t k = first; k < (std::size_t) maxVoices; ++k)
            {
                const double x = shifted[j][k];
                // The running voices' filter steps, so a woken voice is the one that ran.
                low[k] = std::fma (low[k], 1.0 - lowCoefficient, x * lowCoefficient);
                toned[k] = std::fma (toned[k], 1.0 - highCoefficient, (x - low[k]) * highCoefficient);
            }
        done += (std::uint64_t) frames;
    }
    for (std::size_t k = first; k < (std::size_t) maxVoices; ++k)
    {
        voices.lowState[k] = low[k];
        voices.toneState[k] = toned[k];
    }
}

Engine::Frame Engine::processSample (float left, float right, bool bypass) noexcept
{
    Frame frame;
    processBlock (&left, &right, 1, bypass, &frame);
    return frame;
}

void Engine::processBlock (const float* left, const float* right, int count, bool bypass,
                           Frame* frames) noexcept
{
    if (line.empty())
    {
        for (int j = 0; j < count; ++j)
        {
            const double l = sanitisedSample (left[j]), r = sanitisedSample (right[j]);
            frames[j] = Frame();
            frames[j].inputMid = (float) ((l + r) / 2.0);
            frames[j].outLeft = (float) l;
            frames[j].outRight = (float) r;
        }
        return;
    }
    for (int done = 0; done < count; done += chunkLength)
        processChunk (left + done, right + done, std::min (chunkLength, count - done), bypass, frames + done);
}

void Engine::processChunk (const float* leftIn, const float* rightIn, int count, bool bypass,
                           Frame* frames) noexcept
{
    const auto length = line.size();
    auto written = (std::size_t) writeIndex;
    if (restingFrom == (std::size_t) maxVoices)
        restingFrom = readyToRest();
    for (int j = inputsWide (leftIn, rightIn, count); j < count; ++j)
    {
        const double left = sanitisedSample (leftIn[j]), right = sanitisedSample (rightIn[j]);
        chunk.left[j] = left;
        chunk.right[j] = right;
        chunk.mid[j] = (left + right) / 2.0;
    }
    float mids[maxChunk];
    for (int j = 0; j < count; ++j)
        mids[j] = (float) chunk.mid[j];
    for (int j = 0; j < count; ++j)
        frames[j].inputMid = mids[j];
    // Into both rings as runs, in two pieces where a ring's end falls within the chunk.
    const auto copyInto = [&mids, count] (float* ring, std::size_t size, std::size_t at)
    {
        const auto first = std::min ((std::size_t) count, size - at);
        std::copy_n (mids, first, ring + at);
        std::copy_n (mids + first, (std::size_t) count - first, ring);
    };
    copyInto (line.data(), length, written);
    copyInto (history.data(), history.size(), (std::size_t) framesDone & historyMask);
    written = (written + (std::size_t) count) % length;
    int glided = 0;
    for (; glided < count && gliding; ++glided)
    {
        gliding = glideSettings();
        chunk.width[glided] = current.width;
        chunk.mix[glided] = current.mix;
        chunk.gain[glided] = outputGain (current.outputDb);
        chunk.autoGainAmount[glided] = autoGainAmount;
        chunk.tone[glided] = { lowCoefficient, highCoefficient, toneAmount };
    }
    // Once the glides rest, every later frame of the chunk takes the same values.
    if (glided < count)
    {
        const double gain = outputGain (current.outputDb);
        const VoiceLanes::Tone tone { lowCoefficient, highCoefficient, toneAmount };
        std::fill (chunk.width + glided, chunk.width + count, current.width);
        std::fill (chunk.mix + glided, chunk.mix + count, current.mix);
        std::fill (chunk.gain + glided, chunk.gain + count, gain);
        std::fill (chunk.autoGainAmount + glided, chunk.autoGainAmount + count, autoGainAmount);
        std::fill (chunk.tone + glided, chunk.tone + count, tone);
    }

    // Frame by frame while the voices glide; once they stand still each stage takes the rest of
    // the chunk before the next.
    const VoiceLanes::Sums sums { chunk.sum, chunk.total, chunk.panned };
    static_assert (sizeof (Frame) % sizeof (float) == 0);
    const VoiceLanes::VoiceOut voiceOut { frames[0].voice.data(), sizeof (Frame) / sizeof (float) };
    int framewise = 0;
    for (; framewise < count && !voices.settled(); ++framewise)
    {
        const int j = framewise;
        voices.read (line, (std::size_t) writeIndex, sampleRate, smoothing, chunk.delayed[j]);
        shifters.process (chunk.delayed[j], chunk.shifted[j]);
        voices.weigh (chunk.shifted[j], chunk.tone[j], voiceOut + j, sums + j);
        if (++writeIndex == length)
            writeIndex = 0;
    }
    if (const int rest = count - framewise; rest > 0)
    {
        const int j = framewise;
        const std::size_t used = restingFrom;
        voices.readRun (line, (std::size_t) writeIndex, sampleRate, rest, chunk.delayed + j, used);
        if (used < (std::size_t) maxVoices)
            shifters.processFirstBlock (chunk.delayed[j], chunk.shifted[j], rest, used);
        else
            shifters.processBlock (chunk.delayed[j], chunk.shifted[j], rest);
        voices.weighRun (chunk.shifted + j, chunk.tone + j, rest, voiceOut + j, sums + j, used);
        writeIndex = written;
    }

    // The mix in runs: the wet signal and its power, then the glides, then the outputs.
    auto& wetLeft = chunk.wetLeft;
    auto& wetRight = chunk.wetRight;
    auto& inputPowers = chunk.inputPower;
    auto& outputPowers = chunk.outputPower;
    for (int j = mixWide (count); j < count; ++j)
    {
        const double sum = chunk.sum[j], total = chunk.total[j], panned = chunk.panned[j];
        const double left = chunk.left[j], right = chunk.right[j];
        const double side = (left - right) / 2.0;
        const double mid = chunk.mid[j], mix = chunk.mix[j];
        // The voices reach the centre at a tenth of their average, so a mono sum stays near the dry mid.
        const double norm = std::max (total, 1.0);
        const double centre = mid + mix * (0.1 * sum / norm - 0.1 * std::min (total, 1.0) * mid) / 1.1;
        const double addedSide = chunk.width[j] * 0.7 * mix * panned / norm;
        wetLeft[j] = centre + side - addedSide;
        wetRight[j] = centre - side + addedSide;
        inputPowers[j] = (left * left + right * right) / 2.0;
        outputPowers[j] = (wetLeft[j] * wetLeft[j] + wetRight[j] * wetRight[j]) / 2.0;
    }
    autoGainRun (count);
    framesDone += (std::uint64_t) count;

    for (int j = bypass ? 0 : outputsWide (frames, count); j < count; ++j)
    {
        auto& frame = frames[j];
        const double left = chunk.left[j], right = chunk.right[j];
        if (bypass)
        {
            frame.outLeft = (float) left;
            frame.outRight = (float) right;
            continue;
        }
        const double g = chunk.gain[j];
        double outLeft, outRight;
        if (target.mix == 0.0)
        {
            outLeft = g * left;
            outRight = g * right;
        }
        else
        {
            const double compensation = 1.0 + (chunk.autoGain[j] - 1.0) * chunk.autoGainAmount[j];
            outLeft = g * compensation * wetLeft[j];
            outRight = g * compensation * wetRight[j];
        }
        if (target.monoCheck)
            outLeft = outRight = (outLeft + outRight) / 2.0;
        frame.outLeft = (float) outLeft;
        frame.outRight = (float) outRight;
    }
}

template <typename PowerGlide, typename GainGlide>
CORVANE_DSP_INLINE void Engine::autoGainSteps (int count, PowerGlide power, GainGlide gainGlide) noexcept
{
    // Four frames at a time: the power glides, their ratios' roots, then the gain glide. The gain
    // glide of one four waits only on its own roots, so it runs alongside the next four's power
    // glides instead of after the whole chunk's.
    double in = inputPower, out = outputPower, gain = autoGainValue;
    auto& inputPowers = chunk.inputPower;
    auto& outputPowers = chunk.outputPower;
    auto& gains = chunk.autoGain;
    for (int start = 0; start < count; start += 4)
    {
        const int end = std::min (start + 4, count);
        for (int j = start; j < end; ++j)
        {
            inputPowers[j] = in = power (in, inputPowers[j]);
            outputPowers[j] = out = power (out, outputPowers[j]);
        }
        for (int j = start; j < end; ++j)
            gains[j] = gain = gainGlide (gain, autoGainTarget (inputPowers[j], outputPowers[j]));
    }
    inputPower = in;
    outputPower = out;
    autoGainValue = gain;
}

void Engine::autoGainRun (int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        autoGainFused (count);
        return;
    }
#endif
    const auto glideBy = [] (double coefficient)
    { return [coefficient] (double value, double to) { return value + (to - value) * coefficient; }; };
    autoGainSteps (count, glideBy (powerCoefficient), glideBy (gainCoefficient));
}

int Engine::inputsWide (const float* left, const float* right, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return inputFours (left, right, count);
#endif
    (void) left;
    (void) right;
    (void) count;
    return 0;
}

int Engine::outputsWide (Frame* frames, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return outputFours (frames, count);
#endif
    (void) frames;
    (void) count;
    return 0;
}

int Engine::mixWide (int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return mixFours (count);
#endif
    (void) count;
    return 0;
}

#if CORVANE_DSP_WIDE
namespace
{
// The mean of two channels' squares, four frames at a time.
CORVANE_DSP_TARGET_AVX2 inline __m256d powerFour (__m256d a, __m256d b)
{
    return _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (a, a), _mm256_mul_pd (b, b)), _mm256_set1_pd (0.5));
}

// sanitisedSample four at a time: x - x is 0 only for a finite x, the rest become 0.
CORVANE_DSP_TARGET_AVX2 inline __m256d sanitisedFour (const float* x)
{
    const __m256d v = _mm256_cvtps_pd (_mm_loadu_ps (x));
    const __m256d finite = _mm256_cmp_pd (_mm256_sub_pd (v, v), _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d clamped = _mm256_min_pd (_mm256_max_pd (v, _mm256_set1_pd (-1e12)), _mm256_set1_pd (1e12));
    return _mm256_and_pd (clamped, finite);
}
} // namespace

CORVANE_DSP_TARGET_AVX2 int Engine::inputFours (const float* leftIn, const float* rightIn, int count) noexcept
{
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const __m256d left = sanitisedFour (leftIn + j), right = sanitisedFour (rightIn + j);
        _mm256_storeu_pd (chunk.left + j, left);
        _mm256_storeu_pd (chunk.right + j, right);
        _mm256_storeu_pd (chunk.mid + j, _mm256_mul_pd (_mm256_add_pd (left, right), _mm256_set1_pd (0.5)));
    }
    return j;
}

// The frame-by-frame outputs four frames a vector, in the same order and unfused, so the same
// bits; each frame's pair lands in one store.
CORVANE_DSP_TARGET_AVX2 int Engine::outputFours (Frame* frames, int count) noexcept
{
    static_assert (offsetof (Frame, outRight) == offsetof (Frame, outLeft) + sizeof (float));
    const bool dry = target.mix == 0.0, mono = target.monoCheck;
    const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5);
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const __m256d g = _mm256_loadu_pd (chunk.gain + j);
        __m256d outLeft, outRight;
        if (dry)
        {
            outLeft = _mm256_mul_pd (g, _mm256_loadu_pd (chunk.left + j));
            outRight = _mm256_mul_pd (g, _mm256_loadu_pd (chunk.right + j));
        }
        else
        {
            const __m256d compensation =
                _mm256_add_pd (one, _mm256_mul_pd (_mm256_sub_pd (_mm256_loadu_pd (chunk.autoGain + j), one),
                                                   _mm256_loadu_pd (chunk.autoGainAmount + j)));
            const __m256d scale = _mm256_mul_pd (g, compensation);
            outLeft = _mm256_mul_pd (scale, _mm256_loadu_pd (chunk.wetLeft + j));
            outRight = _mm256_mul_pd (scale, _mm256_loadu_pd (chunk.wetRight + j));
        }
        if (mono)
            outLeft = outRight = _mm256_mul_pd (_mm256_add_pd (outLeft, outRight), half);
        const __m128 left = _mm256_cvtpd_ps (outLeft), right = _mm256_cvtpd_ps (outRight);
        const __m128 early = _mm_unpacklo_ps (left, right), late = _mm_unpackhi_ps (left, right);
        _mm_storel_pi ((__m64*) &frames[j].outLeft, early);
        _mm_storeh_pi ((__m64*) &frames[j + 1].outLeft, early);
        _mm_storel_pi ((__m64*) &frames[j + 2].outLeft, late);
        _mm_storeh_pi ((__m64*) &frames[j + 3].outLeft, late);
    }
    return j;
}

// The frame-by-frame mix four frames a vector, each operation in the same order and without fusing,
// so both give the same bits.
CORVANE_DSP_TARGET_AVX2 int Engine::mixFours (int count) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5), tenth = _mm256_set1_pd (0.1);
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const __m256d sum = _mm256_loadu_pd (chunk.sum + j), total = _mm256_loadu_pd (chunk.total + j);
        const __m256d panned = _mm256_loadu_pd (chunk.panned + j);
        const __m256d left = _mm256_loadu_pd (chunk.left + j), right = _mm256_loadu_pd (chunk.right + j);
        const __m256d mid = _mm256_loadu_pd (chunk.mid + j), mix = _mm256_loadu_pd (chunk.mix + j);
        const __m256d side = _mm256_mul_pd (_mm256_sub_pd (left, right), half);
        // max and min in this order return total when it is not a number, as std::max and std::min do.
        const __m256d norm = _mm256_max_pd (one, total);
        const __m256d shared = _mm256_div_pd (_mm256_mul_pd (tenth, sum), norm);
        const __m256d dry = _mm256_mul_pd (_mm256_mul_pd (tenth, _mm256_min_pd (one, total)), mid);
        const __m256d centre = _mm256_add_pd (
            mid, _mm256_div_pd (_mm256_mul_pd (mix, _mm256_sub_pd (shared, dry)), _mm256_set1_pd (1.1)));
        const __m256d spread = _mm256_mul_pd (_mm256_loadu_pd (chunk.width + j), _mm256_set1_pd (0.7));
        const __m256d addedSide = _mm256_div_pd (_mm256_mul_pd (_mm256_mul_pd (spread, mix), panned), norm);
        const __m256d wetLeft = _mm256_sub_pd (_mm256_add_pd (centre, side), addedSide);
        const __m256d wetRight = _mm256_add_pd (_mm256_sub_pd (centre, side), addedSide);
        _mm256_storeu_pd (chunk.wetLeft + j, wetLeft);
        _mm256_storeu_pd (chunk.wetRight + j, wetRight);
        _mm256_storeu_pd (chunk.inputPower + j, powerFour (left, right));
        _mm256_storeu_pd (chunk.outputPower + j, powerFour (wetLeft, wetRight));
    }
    return j;
}
// autoGainRun with each glide as x (1 - c) + v c, fused: from frame to frame each chain is then
// one fused step instead of a difference, a product and a sum.
CORVANE_DSP_TARGET_AVX2_FMA void Engine::autoGainFused (int count) noexcept
{
    const auto glideBy = [] (double coefficient)
    {
        return [coefficient, keep = 1.0 - coefficient] (double value, double to)
        { return std::fma (value, keep, to * coefficient); };
    };
    autoGainSteps (count, glideBy (powerCoefficient), glideBy (gainCoefficient));
}
#endif
} // namespace corvane::doubler
