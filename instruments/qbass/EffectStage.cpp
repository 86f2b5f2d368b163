/*
 * Runs audio in place through a compressor, an amp voicing, a saturator, a cabinet convolution and
 * a room, then soft clips it if a section ran. apply sets the targets, and processActive lets the
 * sections glide or crossfade towards them, so the order of the sections is fixed there. Cabinet
 * impulses take another path: selectCab reads and builds a response in a spare slot under
 * pendingLock, and the processing side picks it up between chunks without waiting for the lock.
 * prepare must come first, since it sizes the buffers and turns times into sample counts; until
 * then processActive and selectCab return at once.
 */
#include "instruments/qbass/EffectStage.h"

#include "dsp/biquad/BiquadPair.h"
#include "dsp/simd/TanhBlock.h"
#include "instrument/impulses/Impulses.h"
#include "instruments/qbass/VoiceChain.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

namespace corvane::qbass
{
namespace
{
constexpr double twoPi = 6.283185307179586;
// 20 / ln 10: decibels from a natural logarithm and back, which cost less than log10 and pow.
constexpr double decibelsPerLog = 8.685889638065035;

double percentToUnit (double value)
{
    // The finite test has to come before the clamp, which would let a NaN through. Infinity also
    // gives 0 and not 1, while 150 gives 1 and 25 gives 0.25.
    return std::isfinite (value) ? std::clamp (value, 0.0, 100.0) / 100.0 : 0.0;
}

// The feedback factor of a one-pole DC blocker with its corner near 7 Hz. At 48000 Hz it is about
// 0.99908, so a constant offset fades while bass notes pass.
double dcBlockerKeep (double rate)
{
    return 1.0 - twoPi * 7.0 / rate;
}

/** Calls run with std::integral_constant<std::size_t, k> for the k of the list that equals count. */
template <std::size_t... k, typename Run>
void withFixedCount (std::size_t count, const Run& run, std::index_sequence<k...>)
{
    ((count == k ? run (std::integral_constant<std::size_t, k> {}) : void()), ...);
}

// One second is far longer than any cabinet rings, and keeps the convolution's cost bounded.
constexpr double maxImpulseSeconds = 1.0;

/** The first channel at the engine's rate, linearly interpolated and scaled by the rate ratio so
    the cabinet's loudness does not follow the file's rate. */
std::vector<float> atRate (const std::vector<float>& source, double from, double to)
{
    // Equal rates return the samples bit for bit; an empty source stays empty and does not reach
    // the minimum of one sample below.
    if (from == to || source.empty())
        return source;
    // Source samples per output sample. From 96000 to 48000 it is 2: half as many samples come
    // out, each doubled, so their sum and with it the low-frequency gain stays about the same.
    const double factor = from / to;
    const int size = std::max (1, (int) std::lround ((double) source.size() / factor));
    std::vector<float> out ((std::size_t) size);
    const auto gain = (float) factor;
    for (int i = 0; i < size; ++i)
    {
        const double at = i * factor;
        const auto k = (std::size_t) at;
        // Positions past the end read as silence. The single sample 1 taken from 24000 to 48000 Hz
        // becomes 0.5 and 0.25: the second lies halfway between the sample and the zero after it.
        const float a = k < source.size() ? source[k] : 0.0f;
        const float b = k + 1 < source.size() ? source[k + 1] : 0.0f;
        out[(std::size_t) i] = gain * (a + (b - a) * (float) (at - (double) k));
    }
    return out;
}
} // namespace

// Gives the fixed settings for an amp, with an index out of range moved to the nearest end. The
// rows are filled by position and must keep the order in which AmpModel declares its members. Row
// 0 holds the declared defaults, and processActive leaves the amp out for it once no crossfade
// runs.
const AmpModel& AmpModel::model (int index)
{
    static const std::array<AmpModel, count> models { {
        {},
        { 30, 100, 2, 700, 1.5, 0.7, 0, 0, 0.7, 0, 0, 6500, 2.2, 0.15, -6, 0 },
        { 30, 100, 3, 500, 2, 0.8, 0, 0, 0.7, 3000, -4, 4500, 1.3, 0.1, -2, 0 },
        { 35, 100, 2, 650, -5, 0.8, 3000, 4, 1.0, 0, 0, 12000, 1.8, 0, -5.2, 0 },
        { 60, 0, 0, 0, 0, 0.7, 0, 0, 0.7, 0, 0, 4500, 14.0, 0, -13.8, 100 },
    } };
    return models[(std::size_t) std::clamp (index, 0, count - 1)];
}

// Turns a model into coefficients and constants for one sample rate, gives both channels the same
// filters and clears their states. A frequency or level of zero turns a filter into a
// pass-through.
void AmpVoicing::design (const AmpModel& m, double sampleRate)
{
    using dsp::Biquad;
    using dsp::BiquadShape;
    const auto pass = dsp::passThroughCoefficients;
    const auto clamp = dsp::nyquistClamp;
    constexpr double butterworthQ = 0.707;
    const auto shelf = [&] (BiquadShape shape, double hz, double db)
    {
        return hz > 0.0 && db != 0.0
                   ? Biquad::section (shape, hz, db, Biquad::shelfQ (db, 1.0), sampleRate, clamp)
                   : pass;
    };
    const auto peak = [&] (double hz, double db, double q) {
        return hz > 0.0 && db != 0.0 ? Biquad::section (BiquadShape::peak, hz, db, q, sampleRate, clamp)
                                     : pass;
    };
    // Serves the low pass after the curve and the split that keeps the lows clean. The corner is
    // held to 0.45 of the sample rate: at 22050 Hz a corner of 12000 Hz becomes 9922.5 Hz.
    const auto lowPassAt = [&] (double hz)
    {
        return hz > 0.0 ? Biquad::section (BiquadShape::lowPass, std::min (hz, 0.45 * sampleRate), 0.0,
                                           butterworthQ, sampleRate, clamp)
                        : pass;
    };
    shapingCoefficients = {
        m.highPassHz > 0.0
            ? Biquad::section (BiquadShape::highPass, m.highPassHz, 0.0, butterworthQ, sampleRate, clamp)
            : pass,
        shelf (BiquadShape::lowShelf, m.lowShelfHz, m.lowShelfDb),
        peak (m.peak1Hz, m.peak1Db, m.peak1Q),
        peak (m.peak2Hz, m.peak2Db, m.peak2Q),
        shelf (BiquadShape::highShelf, m.highShelfHz, m.highShelfDb),
    };
    // Marks the filters that do something, so the processing loops can leave out the pass-throughs
    // without changing the sound.
    for (std::size_t i = 0; i < shapingFilters; ++i)
        shapingUsed[i] = shapingCoefficients[i] != pass;
    lowPassCoefficients = lowPassAt (m.lowPassHz);
    hasClean = m.cleanBelowHz > 0.0;
    cleanCoefficients = lowPassAt (m.cleanBelowHz);
    drive = m.drive;
    bias = m.bias;
    // The curve's output for silence. Subtracting it later keeps a biased curve at zero when no
    // signal comes in; a bias of 0.15 would otherwise leave about 0.149.
    tanhBias = std::tanh (bias);
    outputGain = std::pow (10.0, m.outputDb / 20.0);
    dcKeep = dcBlockerKeep (sampleRate);
    for (auto& channel : channels)
    {
        for (std::size_t i = 0; i < shapingFilters; ++i)
            channel.shaping[i].coefficients = shapingCoefficients[i];
        channel.lowPass.coefficients = lowPassCoefficients;
        channel.clean.coefficients = cleanCoefficients;
    }
    // Comes last because the states still belong to the earlier filters and would ring on through
    // the new coefficients.
    clear();
}

// Drops the filter memory and the DC blocker's last input and output. The coefficients must stay,
// as design calls this after setting them.
void AmpVoicing::clear()
{
    for (auto& channel : channels)
    {
        for (auto& state : channel.shaping)
            state.reset();
        channel.lowPass.reset();
        channel.clean.reset();
        channel.dcIn = channel.dcOut = 0.0;
    }
}

// Processes one channel in place. The lows below the split go round the curve and join again after
// the low pass, so they stay undistorted. States live in the channel, so pieces and calls follow
// on without a seam.
void AmpVoicing::process (float* samples, int n, int channelIndex)
{
    auto& ch = channels[(std::size_t) channelIndex];
    // The filters run sample by sample; the curve between them runs a piece at a time, vectorised.
    constexpr int piece = 64;
    std::array<double, piece> shaped {}, lows {};
    for (int start = 0; start < n; start += piece)
    {
        const int count = std::min (piece, n - start);
        for (int i = 0; i < count; ++i)
        {
            double x = samples[start + i];
            double low = 0.0;
            if (hasClean)
            {
                low = ch.clean.processFlushingTiny (x);
                // The rest is the input minus the lows rather than a separate high pass, so the
                // two parts add up to the input again.
                x -= low;
            }
            for (std::size_t f = 0; f < shapingFilters; ++f)
                if (shapingUsed[f])
                    x = ch.shaping[f].processFlushingTiny (x);
            shaped[(std::size_t) i] = drive * x + bias;
            lows[(std::size_t) i] = low;
        }
        dsp::simd::tanhBlock (shaped.data(), count);
        for (int i = 0; i < count; ++i)
        {
            double y = (shaped[(std::size_t) i] - tanhBias) * outputGain;
            y = ch.lowPass.processFlushingTiny (y);
            const double z = y + lows[(std::size_t) i];
            // Passes changes and lets a constant decay: a steady input of 1 gives 1, then keep,
            // then keep squared. It removes the offset that a biased curve makes from a loud
            // signal.
            ch.dcOut = dcKeep * ch.dcOut + z - ch.dcIn;
            ch.dcIn = z;
            samples[start + i] = (float) ch.dcOut;
        }
    }
}

// Does the work of process for channels 0 and 1 together. States are loaded from the channels and
// stored back at the end, so mono and stereo calls can follow one another.
void AmpVoicing::processPair (float* left, float* right, int n)
{
#if defined(__SSE2__)
    // The two channels as the two lanes of each step, in the order process takes them, so each
    // lane rounds as the single channel does.
    auto& l = channels[0];
    auto& r = channels[1];
    std::array<dsp::BiquadPair, shapingFilters> shapingLanes {};
    // Packs the filters in use to the front in their original order. usedIndex remembers where
    // each came from, so that its state goes back to the right filter.
    int used = 0;
    std::array<std::size_t, shapingFilters> usedIndex {};
    for (std::size_t f = 0; f < shapingFilters; ++f)
        if (shapingUsed[f])
        {
            usedIndex[(std::size_t) used] = f;
            shapingLanes[(std::size_t) used++] = dsp::BiquadPair::load (l.shaping[f], r.shaping[f]);
        }
    auto lowPassLanes = dsp::BiquadPair::load (l.lowPass, r.lowPass);
    auto cleanLanes = dsp::BiquadPair::load (l.clean, r.clean);
    const __m128d driveLanes = _mm_set1_pd (drive), biasLanes = _mm_set1_pd (bias),
                  tanhBiasLanes = _mm_set1_pd (tanhBias), gainLanes = _mm_set1_pd (outputGain),
                  keepLanes = _mm_set1_pd (dcKeep);
    // _mm_set_pd takes the high lane first, so left is the low lane and right the high one. The
    // stores at the end rely on this.
    __m128d dcIn = _mm_set_pd (r.dcIn, l.dcIn), dcOut = _mm_set_pd (r.dcOut, l.dcOut);
    // The number of filters fixed at compile time, so their states can stay in registers.
    const auto run = [&] (auto usedCount)
    {
        constexpr std::size_t fixed = decltype (usedCount)::value;
        // A local copy for the loop to work on. It must be copied back before run returns, or the
        // filter states would stay at their old values.
        auto lanes = shapingLanes;
        const auto shape = [&] (int at, double* into, double* lowInto)
        {
            __m128d x = _mm_set_pd ((double) right[at], (double) left[at]);
            __m128d low = _mm_setzero_pd();
            if (hasClean)
            {
                low = cleanLanes.processFlushingTiny (x);
                x = _mm_sub_pd (x, low);
            }
            for (std::size_t f = 0; f < fixed; ++f)
                x = lanes[f].processFlushingTiny (x);
            _mm_store_pd (into, _mm_add_pd (_mm_mul_pd (driveLanes, x), biasLanes));
            _mm_store_pd (lowInto, low);
        };
        const auto finish = [&] (int at, const double* from, const double* lowFrom)
        {
            __m128d y = _mm_mul_pd (_mm_sub_pd (_mm_load_pd (from), tanhBiasLanes), gainLanes);
            y = lowPassLanes.processFlushingTiny (y);
            const __m128d z = _mm_add_pd (y, _mm_load_pd (lowFrom));
            dcOut = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (keepLanes, dcOut), z), dcIn);
            dcIn = z;
            alignas (16) double out[2];
            _mm_store_pd (out, dcOut);
            left[at] = (float) out[0];
            right[at] = (float) out[1];
        };
        // The curve runs a piece at a time, vectorised. A piece's filters after the curve share a loop
        // with the next piece's filters before it: the two chains do not wait on each other, so their
        // latencies overlap.
        constexpr int piece = 64;
        // Two halves of 64 stereo frames, left and right values interleaved, so frame i begins at
        // 2 * i. One half is finished while the other fills. The aligned loads and stores need the
        // 16-byte alignment.
        alignas (16) std::array<double, 4 * piece> shaped {};
        alignas (16) std::array<double, 4 * piece> lows {};
        // The first piece has none before it to overlap with, so it is shaped alone. With n = 100,
        // 64 frames are shaped here; the loop then shapes the other 36 while finishing the first
        // 36, finishes the remaining 28, and finishes the last 36 on its second pass.
        int count = std::min (piece, n);
        for (int i = 0; i < count; ++i)
            shape (i, shaped.data() + 2 * i, lows.data() + 2 * i);
        dsp::simd::tanhBlock (shaped.data(), 2 * count);
        std::size_t half = 0;
        for (int start = 0; start < n; start += piece)
        {
            const int next = start + piece;
            const int nextCount = std::clamp (n - next, 0, piece);
            const double* finishing = shaped.data() + half * 2 * piece;
            const double* finishingLows = lows.data() + half * 2 * piece;
            double* coming = shaped.data() + (1 - half) * 2 * piece;
            double* comingLows = lows.data() + (1 - half) * 2 * piece;
            const int both = std::min (count, nextCount);
            for (int i = 0; i < both; ++i)
            {
                // Reads from the coming piece while finish writes to the one before, so working in
                // place does not overwrite input that is still to be read.
                shape (next + i, coming + 2 * i, comingLows + 2 * i);
                finish (start + i, finishing + 2 * i, finishingLows + 2 * i);
            }
            for (int i = both; i < nextCount; ++i)
                shape (next + i, coming + 2 * i, comingLows + 2 * i);
            for (int i = both; i < count; ++i)
                finish (start + i, finishing + 2 * i, finishingLows + 2 * i);
            // The curve has to run over the coming half before the halves swap, because the next
            // pass finishes it.
            if (nextCount > 0)
                dsp::simd::tanhBlock (coming, 2 * nextCount);
            count = nextCount;
            half = 1 - half;
        }
        shapingLanes = lanes;
    };
    // The count can be anything from zero up to and including shapingFilters, hence the + 1. A
    // count missing from the sequence would run nothing and leave the audio untouched.
    withFixedCount ((std::size_t) used, run, std::make_index_sequence<shapingFilters + 1> {});
    for (int f = 0; f < used; ++f)
        shapingLanes[(std::size_t) f].store (l.shaping[usedIndex[(std::size_t) f]],
                                             r.shaping[usedIndex[(std::size_t) f]]);
    lowPassLanes.store (l.lowPass, r.lowPass);
    cleanLanes.store (l.clean, r.clean);
    _mm_storel_pd (&l.dcIn, dcIn);
    _mm_storeh_pd (&r.dcIn, dcIn);
    _mm_storel_pd (&l.dcOut, dcOut);
    _mm_storeh_pd (&r.dcOut, dcOut);
#else
    process (left, n, 0);
    process (right, n, 1);
#endif
}

// Drops entries without a name and keeps the order of the rest, which selectCab depends on: its
// index counts from 1 into this list.
std::vector<CabEntry> readCabLibrary (const juce::File& folder)
{
    std::vector<CabEntry> entries;
    for (const auto& entry : impulses::readImpulseLibrary (folder, "cabs.json", "cabinets", {}))
        if (entry.name.isNotEmpty())
            entries.push_back ({ entry.id, entry.name, entry.note, entry.mic, entry.file });
    return entries;
}

// Returns one channel of at most a second, or an empty buffer when the file can't be used.
// sampleRate is written only on success, so the caller's value survives a failure.
juce::AudioBuffer<float> readCabImpulse (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The rate test is written as a negation so that a NaN fails it too. The upper limit also
    // bounds the buffer: a second at 768000 Hz is 768000 samples.
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->numChannels < 1 ||
        !(reader->sampleRate > 0.0) || reader->sampleRate > 768000.0)
        return {};
    // The smaller length is chosen in 64 bits and narrowed afterwards, so a very long file can't
    // overflow the int. Ten seconds at 44100 Hz give 44100 frames.
    const auto frames = (int) std::min<juce::int64> (
        reader->lengthInSamples, (juce::int64) std::ceil (reader->sampleRate * maxImpulseSeconds));
    juce::AudioBuffer<float> buffer (1, frames);
    buffer.clear();
    if (!reader->read (&buffer, 0, frames, 0, true, false))
        return {};
    auto* samples = buffer.getWritePointer (0);
    // A single NaN or infinity in the impulse would spread through the transform into whole blocks
    // of output.
    for (int i = 0; i < frames; ++i)
        if (!std::isfinite (samples[i]))
            samples[i] = 0.0f;
    sampleRate = reader->sampleRate;
    return buffer;
}

// Sets up every section for a rate and block size. The cabinet part holds pendingLock because
// selectCab may build a slot at the same time with the same FFT. Chosen impulses survive, as the
// slots keep the samples at their file's rate.
void EffectStage::prepare (double sampleRate, int blockSize)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    // The chunk loops advance by block, so zero would leave them standing still.
    block = std::max (1, blockSize);
    compTailLength = (int) std::floor (0.5 * rate);
    // The share of the remaining distance covered per sample, for a time constant of 10 ms up and
    // 80 ms down. At 48000 Hz the attack is about 0.0021 and the release about 0.00026.
    attackCoefficient = 1.0 - std::exp (-1.0 / (0.01 * rate));
    releaseCoefficient = 1.0 - std::exp (-1.0 / (0.08 * rate));
    // The exponent has 8 because the compressor moves its amount once in eight samples; the time
    // constant is still 20 ms.
    glide8 = 1.0 - std::exp (-8.0 / (0.02 * rate));
    crossfadeSamples = std::max (1, (int) std::floor (0.025 * rate));
    voicings[(std::size_t) currentIndex].design (AmpModel::model (model), rate);
    voicings[(std::size_t) (1 - currentIndex)].design (AmpModel::model (0), rate);
    scratchLeft.assign ((std::size_t) block, 0.0f);
    scratchRight.assign ((std::size_t) block, 0.0f);
    saturateGlide = 1.0 - std::exp (-1.0 / (0.02 * rate));
    saturateTailLength = (int) std::floor (0.5 * rate);
    dcKeep = dcBlockerKeep (rate);
    roomSection.prepare (rate, block);
    {
        // The engine keeps what it played (a unit impulse at first), rebuilt for this rate and block.
        const std::lock_guard<std::mutex> lock (pendingLock);
        // A power of two no smaller than 32: a block of 480 gives 512 and one of 20 gives 32. The
        // FFT is twice as long.
        const int partition = (int) juce::nextPowerOfTwo (std::max (32, block));
        const int maxLength = (int) std::ceil (rate * maxImpulseSeconds) + 2;
        buildFft.prepare (2 * (std::size_t) partition);
        for (auto& convolver : convolvers)
            convolver.prepare (partition, maxLength);
        for (std::size_t slot = 0; slot < cabSlots.size(); ++slot)
        {
            auto& cabSlot = cabSlots[slot];
            cabSlot.response.prepare (partition, maxLength);
            // A single 1 passes the signal unchanged, so a slot that was not filled yet still has
            // a valid response.
            if (cabSlot.source.empty())
                cabSlot.source = { 1.0f };
            // Slots that neither play nor wait need no build here, since selectCab builds the one
            // it fills.
            if ((int) slot == currentSlot.load() || (int) slot == pendingSlot.load())
                buildCabSlot (slot);
        }
        if (awaitedLength > 0)
            awaitedLength = cabImpulseLength();
        previousSlot.store (-1);
        crossoverLeft = 0;
        crossoverSteps = std::max (1, (int) std::floor (0.05 * rate));
        // Has to follow the rebuild above, so that the playing convolver takes up the response
        // made for the new rate.
        convolvers[(std::size_t) currentConvolver].setResponse (
            &cabSlots[(std::size_t) currentSlot.load()].response);
        outgoingLeft.assign ((std::size_t) block, 0.0f);
        outgoingRight.assign ((std::size_t) block, 0.0f);
    }
    wetLeft.assign ((std::size_t) block, 0.0f);
    wetRight.assign ((std::size_t) block, 0.0f);
    fadeStep = (float) (1.0 / (0.02 * rate));
    prepared = true;
    reset();
    // reset may just have put a playing cabinet at full wet. After a prepare the engine starts
    // empty, so the wet part fades in from nothing.
    wetFraction = 0.0f;
    loadTail = 0.0;
    clearCabEngine();
    engineInUse = false;
    // Forgets the choice, so that selecting the same cabinet again is not taken for a repeat and
    // ignored.
    selected.store (-1);
    preparedOnce.store (true);
}

void EffectStage::resetCompressor()
{
    compAmount = 0.0;
    compGain = 1.0;
    compStep = 0.0;
    envelope = 0.0;
}

// Drops every tail and fade and starts from the current targets. prepare calls it too, and then
// sets the cabinet back to a fade from silence.
void EffectStage::reset()
{
    resetCompressor();
    // After a reset or restore the amounts start at their targets: a reopened song never glides.
    compAmount = compTarget;
    saturateAmount = saturateTarget;
    compTail = 0;
    crossfade = 0;
    for (auto& voicing : voicings)
        voicing.clear();
    saturateTail = 0;
    saturateIn = {};
    saturateOut = {};
    roomSection.reset();
    // A cabinet that plays goes on at full wet; one still loading fades in when it arrives.
    wetFraction = cabOn.load() && cabEngineLoaded() ? 1.0f : 0.0f;
    loadTail = 0.0;
    if (engineInUse)
        clearCabEngine();
}

// Empties the playing convolver and ends a running crossover, which frees the slot that was fading
// out for the next impulse.
void EffectStage::clearCabEngine()
{
    convolvers[(std::size_t) currentConvolver].clear();
    crossoverLeft = 0;
    previousSlot.store (-1);
}

// Builds the slot's response from its stored samples at the engine's rate. The caller holds
// pendingLock, because buildFft is shared and the playing side looks at the slots.
void EffectStage::buildCabSlot (std::size_t slot)
{
    auto& cabSlot = cabSlots[slot];
    const auto samples = atRate (cabSlot.source, cabSlot.sourceRate, rate);
    cabSlot.response.assign (samples.data(), (int) samples.size(), buildFft);
}

double EffectStage::compressorMakeUpDb() const
{
    const double slope = 1.0 - 1.0 / (4.0 * compAmount + 1.0);
    return std::max (0.0, (-14.0 - compressorThresholdDb()) * 0.4 * slope);
}

// Stores targets and leaves the gliding to the processing. Percentages that aren't finite count as
// 0 and an amp out of range goes to the nearest model.
void EffectStage::apply (const Settings& settings)
{
    received = settings;
    applied = true;
    compTarget = percentToUnit (settings.comp);
    saturateTarget = percentToUnit (settings.saturate);

    const int newModel = std::clamp (settings.amp, 0, AmpModel::count - 1);
    if (newModel != model)
    {
        model = newModel;
        // The new model goes into the idle voicing, so the one that was playing keeps its filter
        // states and can fade out.
        currentIndex = 1 - currentIndex;
        voicings[(std::size_t) currentIndex].design (AmpModel::model (model), rate);
        crossfade = crossfadeSamples;
    }

    const double room = percentToUnit (settings.room) * 100.0;
    // 0 counts as off and gives -60 dB; above it the level rises evenly from just over -30 dB, so
    // 50 gives -15 dB and 100 gives 0 dB.
    roomSection.setParameters ({ room <= 0.0 ? -60.0 : 0.3 * room - 30.0, -60.0, 100.0, 0 });
}

// Runs the sections that are in use, in place. With a null right pointer it works on one channel
// and leaves the room out.
void EffectStage::processActive (float* left, float* right, int n)
{
    if (!prepared || left == nullptr || n <= 0)
        return;
    // Remembers whether a section touched the audio. If none did, the soft clip is skipped too and
    // the samples pass bit for bit.
    bool ran = false;
    if (compTail > 0)
    {
        runCompressor (left, right, n);
        ran = true;
    }
    // Model 0 still runs while a crossfade lasts, so that the amp just switched off fades out.
    if (model != 0 || crossfade > 0)
    {
        runAmp (left, right, n);
        ran = true;
    }
    if (saturateTail > 0)
    {
        runSaturation (left, right, n);
        ran = true;
    }
    // The call comes first on purpose: with ran in front, the short circuit would skip it, and a
    // waiting impulse would not be taken up.
    ran = runCab (left, right, n) || ran;
    if (right != nullptr &&
        (roomSection.reverbActive() || roomSection.reflectionsActive() || roomSection.widthActive()))
    {
        roomSection.process (left, right, n);
        ran = true;
    }
    if (ran)
    {
        softClip (left, n);
        if (right != nullptr)
            softClip (right, n);
    }
}

void EffectStage::runCompressor (float* left, float* right, int n)
{
    if (right != nullptr)
        runCompressorOn<true> (left, right, n);
    else
        runCompressorOn<false> (left, left, n);
    // The tail counts down while the target is zero, which gives the amount time to glide out.
    // When it has run out the state returns to unity gain.
    if (compTarget == 0.0)
        compTail -= n;
    if (compTail <= 0)
        resetCompressor();
}

template <bool stereo>
void EffectStage::runCompressorOn (float* left, float* right, int n)
{
    // The state lives in locals: the stores to the members were on every step of the recursions.
    const double attack = attackCoefficient, release = releaseCoefficient, target = compTarget,
                 glide = glide8;
    double env = envelope, amount = compAmount, gain = compGain, step = compStep;
    for (int i = 0; i < n; ++i)
    {
        // The louder channel drives one gain for both, so a loud note on one side does not shift
        // the stereo image. In mono, left comes in twice and the maximum is just its own level.
        const double x = std::max (std::abs ((double) left[i]), std::abs ((double) right[i]));
        env += (x - env) * (env < x ? attack : release);
        // The costly logarithm and exponential run once in eight samples and the gain moves in a
        // straight line between. The count restarts with each call, but the step is taken from the
        // gain actually reached, so a shorter last group builds up no error.
        if (i % 8 == 0)
        {
            amount += (target - amount) * glide;
            const double slope = 1.0 - 1.0 / (4.0 * amount + 1.0);
            const double threshold = -6.0 - 24.0 * amount;
            // The small addend keeps the logarithm finite in silence, at about -120 dB.
            const double over = decibelsPerLog * std::log (env + 1e-6) - threshold;
            double reduction = 0.0;
            // A soft knee 6 dB wide around the threshold. The curve meets the straight part at its
            // edges: at over = 3 it gives 36 / 12 = 3 times the slope, the same as the line, and
            // at -3 it gives 0.
            if (over >= 3.0)
                reduction = over * slope;
            else if (over > -3.0)
                reduction = (over + 3.0) * (over + 3.0) * slope / 12.0;
            // At full amount the ratio is 5, the slope 0.8 and the threshold -30 dB, so this gives
            // 16 * 0.4 * 0.8 = 5.12 dB. Below a third of the range the threshold lies above -14 dB
            // and the result stays 0.
            const double makeUp = std::max (0.0, (-14.0 - threshold) * 0.4 * slope);
            step = (std::exp ((makeUp - reduction) / decibelsPerLog) - gain) / 8.0;
        }
        gain += step;
        left[i] = (float) (left[i] * gain);
        if constexpr (stereo)
            right[i] = (float) (right[i] * gain);
    }
    envelope = env;
    compAmount = amount;
    compGain = gain;
    compStep = step;
}

void EffectStage::runAmp (float* left, float* right, int n)
{
    auto& now = voicings[(std::size_t) currentIndex];
    auto& before = voicings[(std::size_t) (1 - currentIndex)];
    const int channelCount = right != nullptr ? 2 : 1;
    // Goes in chunks of at most block samples, the size of the scratch buffers that hold the
    // copies for the crossfade.
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        float* samples[2] = { left + start, right != nullptr ? right + start : nullptr };
        float* copies[2] = { scratchLeft.data(), scratchRight.data() };
        // The copy must be made before the new voicing overwrites the samples, as both voicings
        // need the same input.
        if (crossfade > 0)
            for (int c = 0; c < channelCount; ++c)
                std::copy (samples[c], samples[c] + count, copies[c]);
        const auto voice = [&] (AmpVoicing& voicing, float* const* into)
        {
            if (channelCount == 2)
                voicing.processPair (into[0], into[1], count);
            else
                voicing.process (into[0], count, 0);
        };
        voice (now, samples);
        if (crossfade <= 0)
            continue;
        voice (before, copies);
        for (int i = 0; i < count; ++i)
        {
            // The share of the old voicing, from 1 down to 0. At 48000 Hz the fade takes 1200
            // samples, with equal parts after 600. The second test covers a fade that ends inside
            // the chunk.
            const float weight = crossfade > 0 ? (float) crossfade / (float) crossfadeSamples : 0.0f;
            for (int c = 0; c < channelCount; ++c)
                samples[c][i] += (copies[c][i] - samples[c][i]) * weight;
            if (crossfade > 0)
                --crossfade;
        }
    }
}

void EffectStage::runSaturation (float* left, float* right, int n)
{
    // Level correction in dB at amounts of 0, 0.2, 0.4, 0.6, 0.8 and 1, read with straight lines
    // between.
    static constexpr std::array<double, 6> compensation { 0.0, 5.5, 8.8, 11.0, 12.5, 13.5 };
    float* channels[2] = { left, right };
    const int channelCount = right != nullptr ? 2 : 1;
    // The second condition matters after a reset, which puts the amount on its target while the
    // curve's constants may belong to an older one. The slow path then recomputes them at its
    // first sample, and the next chunk can go the fast way.
    if (saturateAmount == saturateTarget && curveAmount == saturateAmount)
    {
        // Arrived: the curve's constants hold for the whole chunk, so it runs vectorised, and the
        // two channels' DC blockers share one loop, where their recursions overlap.
        constexpr int piece = 64;
        std::array<std::array<double, piece>, 2> shaped {};
        std::array<double, 2> out = saturateOut, in = saturateIn;
        const double drive = curveDrive, bias = curveBias, tanhBias = curveTanhBias, gain = curveGain,
                     mix = curveMix, keep = dcKeep;
        for (int start = 0; start < n; start += piece)
        {
            const int count = std::min (piece, n - start);
            for (int ch = 0; ch < channelCount; ++ch)
            {
                const float* samples = channels[ch] + start;
                for (int i = 0; i < count; ++i)
                    shaped[(std::size_t) ch][(std::size_t) i] = drive * samples[i] + bias;
                dsp::simd::tanhBlock (shaped[(std::size_t) ch].data(), count);
            }
            const auto blockOne = [&] (std::size_t ch, float& sample, double curved)
            {
                const double x = sample;
                const double s = (curved - tanhBias) * gain;
                out[ch] = keep * out[ch] + s - in[ch];
                in[ch] = s;
                sample = (float) (x + (out[ch] - x) * mix);
            };
            float* l = left + start;
            if (channelCount == 2)
            {
                float* r = right + start;
                for (int i = 0; i < count; ++i)
                {
                    blockOne (0, l[i], shaped[0][(std::size_t) i]);
                    blockOne (1, r[i], shaped[1][(std::size_t) i]);
                }
            }
            else
                for (int i = 0; i < count; ++i)
                    blockOne (0, l[i], shaped[0][(std::size_t) i]);
        }
        saturateOut = out;
        saturateIn = in;
    }
    else
        for (int i = 0; i < n; ++i)
        {
            saturateAmount += (saturateTarget - saturateAmount) * saturateGlide;
            // The curve's constants follow the glided amount; once it has arrived they stay put.
            if (saturateAmount != curveAmount)
            {
                // A glide like this may keep creeping towards its target. Snapping to it at the
                // end makes the two equal, which the fast path tests for.
                if (std::abs (saturateTarget - saturateAmount) < 1e-9)
                    saturateAmount = saturateTarget;
                curveAmount = saturateAmount;
                const double a = saturateAmount;
                curveBias = 0.25 * a;
                curveDrive = 1.0 + 5.0 * a;
                curveTanhBias = std::tanh (curveBias);
                // An amount of 0.5 gives 2.5, so k is 2 and c is 8.8 + 2.2 * 0.5 = 9.9 dB, a gain
                // of about 0.32. At an amount of 1 the limit of 4 keeps k + 1 inside the table.
                const double x5 = std::clamp (a, 0.0, 1.0) * 5.0;
                const int k = std::min ((int) std::floor (x5), 4);
                const double c =
                    compensation[(std::size_t) k] +
                    (compensation[(std::size_t) k + 1] - compensation[(std::size_t) k]) * (x5 - k);
                curveGain = std::pow (10.0, -c / 20.0);
                // The wet share reaches 1 at an amount of 0.125, so the effect comes in from the
                // dry signal instead of jumping; 0.05 gives 0.4.
                curveMix = std::min (8.0 * a, 1.0);
            }
            for (int ch = 0; ch < channelCount; ++ch)
            {
                const double x = channels[ch][i];
                const double s = (std::tanh (curveDrive * x + curveBias) - curveTanhBias) * curveGain;
                auto& out = saturateOut[(std::size_t) ch];
                auto& in = saturateIn[(std::size_t) ch];
                out = dcKeep * out + s - in;
                in = s;
                channels[ch][i] = (float) (x + (out - x) * curveMix);
            }
        }
    if (saturateTarget == 0.0)
        saturateTail -= n;
    if (saturateTail <= 0)
        saturateAmount = 0.0;
}

// Moves a finished impulse from the waiting slot to the idle convolver and starts the crossover.
// The convolver that was playing keeps its response until the fade ends, which is why previousSlot
// marks that slot as taken.
void EffectStage::takePendingImpulse()
{
    // The message thread may hold the lock while it builds the next impulse: try again next chunk.
    // A change waits, too, while the engine still fades out of the one before.
    if (!pendingFlag.load() || crossoverLeft > 0 || !pendingLock.try_lock())
        return;
    // Tested again under the lock, since loadCabLibrary may have withdrawn the impulse after the
    // first look.
    if (pendingFlag.exchange (false))
    {
        const int slot = pendingSlot.load();
        previousSlot.store (currentSlot.load());
        currentSlot.store (slot);
        pendingSlot.store (-1);
        currentConvolver = 1 - currentConvolver;
        convolvers[(std::size_t) currentConvolver].setResponse (&cabSlots[(std::size_t) slot].response);
        awaitedLength = cabImpulseLength();
        crossoverLeft = crossoverSteps;
        crossoverValue = 1.0f;
        crossoverStep = -1.0f / (float) crossoverSteps;
        loadTail = 2.0 * rate;
    }
    pendingLock.unlock();
}

// Writes the wet signal for at most block samples, the size of the outgoing buffers; runCab cuts
// its chunks to fit.
void EffectStage::convolve (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    auto& playing = convolvers[(std::size_t) currentConvolver];
    if (crossoverLeft <= 0)
    {
        playing.process (inLeft, inRight, outLeft, outRight, n);
        return;
    }
    // Out of the impulse before over 50 ms, each engine on the same input.
    convolvers[(std::size_t) (1 - currentConvolver)].process (inLeft, inRight, outgoingLeft.data(),
                                                              outgoingRight.data(), n);
    playing.process (inLeft, inRight, outLeft, outRight, n);
    const float* outgoing[2] = { outgoingLeft.data(), outgoingRight.data() };
    float* samples[2] = { outLeft, outRight };
    const int channelCount = inRight != nullptr ? 2 : 1;
    for (int i = 0; i < n; ++i)
    {
        if (crossoverLeft > 0)
        {
            --crossoverLeft;
            // The last step is set to exactly 0, so that rounding in the repeated additions leaves
            // no trace of the old impulse.
            crossoverValue = crossoverLeft == 0 ? 0.0f : crossoverValue + crossoverStep;
        }
        else
            crossoverValue = 0.0f;
        for (int c = 0; c < channelCount; ++c)
            samples[c][i] = samples[c][i] * (1.0f - crossoverValue) + outgoing[c][i] * crossoverValue;
    }
    // Releases the old slot, which selectCab may fill from now on.
    if (crossoverLeft <= 0)
        previousSlot.store (-1);
}

// Mixes the cabinet's wet signal into the audio and reports whether it ran. After being switched
// off it goes on until the wet part has faded, and then clears the engine once.
bool EffectStage::runCab (float* left, float* right, int n)
{
    takePendingImpulse();
    const bool active = cabOn.load();
    if (!active && wetFraction <= 0.0f && loadTail < 1.0)
    {
        if (engineInUse)
            clearCabEngine();
        engineInUse = false;
        return false;
    }
    engineInUse = true;
    const int channelCount = right != nullptr ? 2 : 1;
    float* samples[2] = { left, right };
    float* wet[2] = { wetLeft.data(), wetRight.data() };
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        // The dry signal stays where it is; the engine writes the wet one beside it.
        convolve (left + start, right != nullptr ? right + start : nullptr, wet[0], wet[1], count);
        const bool loaded = cabEngineLoaded();
        // While the engine is still loading this counts down the samples it may run without being
        // switched on; once loaded, nothing more is needed.
        loadTail = loaded ? 0.0 : loadTail - count;
        const bool audible = active && loaded;
        // The wet part rises when the cabinet is on and its impulse has arrived, and falls
        // otherwise, over 20 ms for the full way.
        const float goal = audible ? 1.0f : 0.0f, step = audible ? fadeStep : -fadeStep;
        const auto mix = [] (float* out, const float* in, int from, int to, float fraction)
        {
            for (int i = from; i < to; ++i)
            {
                const float d = out[i];
                out[i] = d + (wetLevel * in[i] - d) * fraction;
            }
        };
        // Sample by sample while the fade moves; once it has arrived it holds, and the rest mixes
        // at one fraction.
        int i = 0;
        for (; i < count && wetFraction != goal; ++i)
        {
            wetFraction = std::clamp (wetFraction + step, 0.0f, 1.0f);
            for (int c = 0; c < channelCount; ++c)
                mix (samples[c] + start, wet[c], i, i + 1, wetFraction);
        }
        for (int c = 0; c < channelCount; ++c)
            mix (samples[c] + start, wet[c], i, count, wetFraction);
    }
    return true;
}

void EffectStage::loadCabLibrary (const juce::File& folder)
{
    // The old choice and any impulse still waiting go before the list is replaced, so nothing from
    // the earlier library comes in later and the next selectCab is not taken for a repeat.
    library.clear();
    selected.store (-1);
    cabOn.store (false);
    {
        const std::lock_guard<std::mutex> lock (pendingLock);
        pendingFlag.store (false);
    }
    library = readCabLibrary (folder);
}

// Chooses a cabinet by its place in the library counted from 1. Any other index, or a file that
// can't be read, turns the cabinet off and lets it fade out.
void EffectStage::selectCab (int index)
{
    if (!preparedOnce.load() || index == selected.load())
        return;
    selected.store (index);
    if (index < 1 || index > (int) library.size())
    {
        cabOn.store (false);
        return;
    }
    double impulseRate = rate;
    // Read before the lock is taken, so slow file access doesn't keep the playing side from
    // picking up an impulse.
    auto impulse = readCabImpulse (library[(std::size_t) index - 1].file, impulseRate);
    if (impulse.getNumSamples() < 1)
    {
        cabOn.store (false);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock (pendingLock);
        // A slot the engine neither plays nor fades out; a handed impulse not yet taken is replaced.
        int slot = pendingFlag.load() ? pendingSlot.load() : -1;
        // One slot may be playing and another fading out, so the array needs at least three for
        // this search to find a free one.
        for (int s = 0; slot < 0 && s < (int) cabSlots.size(); ++s)
            if (s != currentSlot.load() && s != previousSlot.load())
                slot = s;
        auto& cabSlot = cabSlots[(std::size_t) slot];
        const auto* samples = impulse.getReadPointer (0);
        cabSlot.source.assign (samples, samples + impulse.getNumSamples());
        cabSlot.sourceRate = impulseRate;
        buildCabSlot ((std::size_t) slot);
        // The slot's number is stored before the flag that announces it, and cabOn follows after
        // the lock, when the response is complete.
        pendingSlot.store (slot);
        pendingFlag.store (true);
    }
    cabOn.store (true);
}
} // namespace corvane::qbass
