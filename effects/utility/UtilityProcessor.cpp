/*
 * Runs the utility engine on the audio thread and keeps an equally late copy of the dry input
 * ready for bypass. Parameter changes raise a flag; the next block that sees it rebuilds the
 * settings and hands any new latency to a timer, which reports it to the host. While the engine's
 * own delay lines record the plain input, the dry line is not fed: dryBehind counts what it
 * missed, and catchUpDry must replay that before the dry line is read or fed again. A block with
 * bypass off and no fade running takes the short path, and other blocks mix dry and processed
 * sound sample by sample.
 */
#include "effects/utility/UtilityProcessor.h"

#include "dsp/simd/NoDenormals.h"
#include "dsp/simd/WideKernels.h"
#include "effects/utility/UtilityParameters.h"
#include "effects/utility/editor/UtilityEditor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane::utility
{
namespace
{
using plugin::isOn;

// Length of the work buffers until prepareToPlay gives the real block size.
constexpr int unpreparedBlock = 512;
constexpr double crossfadeSeconds = 0.01;
constexpr double peakHoldSeconds = 1.5;

// Relaxed order is enough for a single value; where order matters, the settingsChanged flag
// supplies it.
float raw (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

// Truncated toward zero; a value no int can hold gives the fallback.
int whole (float v, int fallback, int limit) noexcept
{
    // Clamped before the cast, because converting a float outside int's range is undefined. 2.9
    // gives 2, while NaN and both infinities give the fallback rather than the limit.
    return std::isfinite (v) ? (int) juce::jlimit ((float) -limit, (float) limit, v) : fallback;
}
// Whether any sample is a NaN or an infinity, by its exponent bits, so the loop vectorises; built
// for the baseline and for AVX2.
CORVANE_DSP_INLINE bool anyNonFinite (const float* x, int count) noexcept
{
    std::uint32_t found = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        // A float is NaN or infinite exactly when its eight exponent bits are all ones. 1.0f is
        // 0x3f800000 and fails the test; minus infinity, 0xff800000, masks to 0x7f800000 and
        // passes.
        found |= (bits & 0x7f800000u) == 0x7f800000u;
    }
    return found != 0;
}

#if CORVANE_DSP_WIDE
// Two channels eight samples at a time: the largest magnitude's bits of each lane kept, then one
// test that any reached the all-ones exponent. The compiled form of the plain loop spent most of its
// time gathering per-sample flags.
CORVANE_DSP_TARGET_AVX2 bool anyNonFiniteWide (const float* a, const float* b, int count) noexcept
{
    // Clearing the sign bit makes the unsigned order of the bits follow the magnitude, so minus
    // infinity counts as 0x7f800000.
    const __m256i magnitude = _mm256_set1_epi32 (0x7fffffff), exponent = _mm256_set1_epi32 (0x7f800000);
    __m256i largest = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256i x =
            _mm256_and_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (a + i)), magnitude);
        const __m256i y =
            _mm256_and_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (b + i)), magnitude);
        largest = _mm256_max_epu32 (largest, _mm256_max_epu32 (x, y));
    }
    // AVX2 has no unsigned "greater or equal" comparison. The maximum of largest and exponent
    // equals largest just where largest has reached the exponent, which is the same test.
    const __m256i reached = _mm256_cmpeq_epi32 (_mm256_max_epu32 (largest, exponent), largest);
    // testz gives 1 when no lane was reached. The up to seven samples left over go through the
    // plain scan: with 20 samples, the last four.
    return _mm256_testz_si256 (reached, reached) == 0 || anyNonFinite (a + i, count - i) ||
           anyNonFinite (b + i, count - i);
}
#endif

// Out of line, so a wide block does not set up the plain loop's constants it never runs.
__attribute__ ((noinline)) bool anyNonFinitePlain (const float* a, const float* b, int count) noexcept
{
    return anyNonFinite (a, count) || anyNonFinite (b, count);
}

// wide must be false on a processor without AVX2, which could not execute the wide scan's
// instructions.
bool anyNonFiniteOf (bool wide, const float* a, const float* b, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (wide)
        return anyNonFiniteWide (a, b, count);
#else
    (void) wide;
#endif
    return anyNonFinitePlain (a, b, count);
}

// A NaN or infinity would stay in the delay lines and filters for up to a second: it becomes silence.
void silenceNonFinite (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    const bool wide = dsp::simd::hasAvx2();
    const int samples = buffer.getNumSamples();
    // Two channels a scan; a lone last channel is scanned as both.
    for (int c = 0; c < channels; c += 2)
    {
        float* x = buffer.getWritePointer (c);
        float* y = c + 1 < channels ? buffer.getWritePointer (c + 1) : x;
        if (anyNonFiniteOf (wide, x, y, samples))
            for (float* channel : { x, y })
                for (int i = 0; i < samples; ++i)
                    if (!std::isfinite (channel[i]))
                        channel[i] = 0.0f;
    }
}
} // namespace

// The raw pointers are bound first, since settingSources copies them below. The listeners cover
// every ranged parameter but bypass, which processBlock loads itself in each block that has
// samples.
Processor::Processor()
    : Base ("Corvane Utility", layout(), false, noSidechain, nullptr, false)
{
    plugin::bindRawParameters (parameterState(), {
                                                     { &gain, ids::gain },
                                                     { &invertL, ids::invertL },
                                                     { &invertR, ids::invertR },
                                                     { &delay, ids::delay },
                                                     { &width, ids::width },
                                                     { &monoBelow, ids::monoBelow },
                                                     { &pan, ids::pan },
                                                     { &panLaw, ids::panLaw },
                                                     { &listen, ids::listen },
                                                     { &inputRoute, ids::inputRoute },
                                                     { &dcFilter, ids::dcFilter },
                                                     { &softClip, ids::softClip },
                                                     { &limiter, ids::limiter },
                                                     { &limThreshold, ids::limThreshold },
                                                     { &limCeiling, ids::limCeiling },
                                                     { &limRelease, ids::limRelease },
                                                     { &autoGain, ids::autoGain },
                                                     { &outputTrim, ids::outputTrim },
                                                     { &bypassFx, ids::bypassFx },
                                                     { &bypass, ids::bypass },
                                                 });
    bypassParameter = parameterState().getParameter (ids::bypass);
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && parameter != bypassParameter)
            parameterState().addParameterListener (ranged->paramID, this);
    // settingsFrom reads these by position, so the order here and its indices must change
    // together.
    settingSources = { gain,       invertL,    invertR,    delay,      width,    monoBelow, pan,
                       panLaw,     listen,     inputRoute, dcFilter,   softClip, limiter,   limThreshold,
                       limCeiling, limRelease, autoGain,   outputTrim, bypassFx };
    // Sized already, so a host that processes before preparing gets the chain, not a stall.
    dryDelay.prepare (2, maximumDelay);
    dryBuffer.setSize (2, unpreparedBlock);
    scratchChannel.assign ((size_t) unpreparedBlock, 0.0f);
    levelLeft.prepare (48000.0, peakHoldSeconds);
    levelRight.prepare (48000.0, peakHoldSeconds);
    // Thirty calls a second, so a latency changed on the audio thread reaches the host after
    // roughly 33 ms.
    startTimerHz (30);
}

Processor::~Processor()
{
    // Stopped first, so that no timer callback meets a processor being taken apart.
    stopTimer();
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterState().removeParameterListener (ranged->paramID, this);
}

// Which parameter changed does not matter, because takeSettings reads all the sources again.
void Processor::parameterChanged (const juce::String&, float)
{
    // The raw value is stored before the listeners hear of it, so the release here publishes it.
    settingsChanged.store (true, std::memory_order_release);
}

Engine::Settings Processor::readSettings() const noexcept
{
    return settingsFrom (loadSettingValues());
}

// The values are loaded one after another, not as one snapshot. A change that lands midway raises
// the flag again, and a later block picks up the complete set.
Processor::SettingValues Processor::loadSettingValues() const noexcept
{
    SettingValues values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = raw (settingSources[i]);
    return values;
}

Engine::Settings Processor::settingsFrom (const SettingValues& v) noexcept
{
    // Supplies the choices used when a raw value is not finite.
    const Engine::Settings defaults;
    Engine::Settings s;
    s.gainDb = v[0];
    s.invertLeft = isOn (v[1]);
    s.invertRight = isOn (v[2]);
    // whole allows negative values down to -maximumDelay, so the outer clamp is what lifts -5 to
    // 0.
    s.delaySamples = juce::jlimit (0, maximumDelay, whole (v[3], 0, maximumDelay));
    s.width = v[4];
    s.monoBelowHz = v[5];
    s.pan = v[6];
    // The limit of 1000 bounds the cast, not the number of entries in the list.
    s.panLaw = whole (v[7], defaults.panLaw, 1000);
    s.listen = whole (v[8], defaults.listen, 1000);
    s.inputRoute = whole (v[9], defaults.inputRoute, 1000);
    s.dcFilter = whole (v[10], 0, 1000) == 1;
    s.softClip = isOn (v[11]);
    s.limiter = isOn (v[12]);
    s.limThresholdDb = v[13];
    s.limCeilingDb = v[14];
    s.limReleaseMs = v[15];
    s.autoGain = isOn (v[16]);
    s.outputTrimDb = v[17];
    s.bypassFx = isOn (v[18]);
    return s;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate that is NaN, infinite, zero or negative becomes 48 kHz, which keeps the division for
    // the fade step finite.
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    // At least one sample: dryBuffer's length is the stride of the loops in processBlock and
    // catchUpDry, and a stride of zero would never end them.
    const int block = std::max (maximumExpectedSamplesPerBlock, 1);
    rate.store (fs, std::memory_order_relaxed);
    engine.prepare (fs, block);
    scratchChannel.assign ((size_t) block, 0.0f);
    engine.setSettings (readSettings(), fs);
    // Left raised so that a change arriving after readSettings is not lost; the cost is one more
    // read in the first block.
    settingsChanged.store (true, std::memory_order_relaxed);
    engine.reset();
    dryDelay.prepare (2, maximumDelay);
    if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != block)
        dryBuffer.setSize (2, block);
    // The mix moves by this much per sample: at 44.1 kHz the fade takes 441 samples, so the step
    // is 1/441.
    bypassMixStep = 1.0 / (crossfadeSeconds * fs);
    // The mix starts at the end that matches the switch, so playback does not open with a fade.
    fullyActive = !isOn (raw (bypass));
    bypassMix = fullyActive ? 1.0 : 0.0;
    analyser.prepare (fs);
    levelLeft.prepare (fs, peakHoldSeconds);
    levelRight.prepare (fs, peakHoldSeconds);
    limiterReductionDb.store (0.0f, std::memory_order_relaxed);
    dryBehind = 0;

    reportedLatency = engine.settings().delaySamples;
    // Shared with timerCallback, so storing the wanted latency and reporting it happen as one
    // step.
    const juce::ScopedLock lock (latencyLock);
    pendingLatency.store (reportedLatency, std::memory_order_relaxed);
    setLatencySamples (reportedLatency);
}

// Audio thread. The flag is cleared before the values are read, so a change during the read raises
// it again instead of being wiped out. The acquire pairs with the release in parameterChanged,
// making the new value visible here.
void Processor::takeSettings() noexcept
{
    // Unchanged parameters keep the settings: a block spares the record and its powers of ten. The
    // plain load first keeps the exchange's locked instruction off the blocks nothing changed.
    if (!settingsChanged.load (std::memory_order_relaxed) ||
        !settingsChanged.exchange (false, std::memory_order_acquire))
        return;
    engine.setSettings (readSettings(), rate.load (std::memory_order_relaxed));
    const int latency = engine.settings().delaySamples;
    // The host is not told from here, because setLatencySamples notifies listeners; the timer does
    // it on the message thread.
    if (latency != reportedLatency)
    {
        reportedLatency = latency;
        pendingLatency.store (latency, std::memory_order_relaxed);
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const dsp::simd::NoDenormals noDenormals;
    const int samples = buffer.getNumSamples();
    // Output channels without an input may arrive holding leftover data.
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, samples);
    if (samples == 0)
        return;
    const int inputs = juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels());
    const bool bypassed = isOn (raw (bypass));
    // The steady state: no mixing is needed, so the dry signal only has to stay recoverable.
    if (fullyActive && !bypassed)
    {
        // The engine's idle pass searches a stereo input itself where it can.
        if (inputs != 2 || !engine.searchesIdleInput() || !processChannels (buffer, false, true))
        {
            silenceNonFinite (buffer, inputs);
            processChannels (buffer, false);
        }
        return;
    }
    silenceNonFinite (buffer, inputs);

    fullyActive = false;
    // Must come before the copies below, because catchUpDry uses dryBuffer as its own workspace.
    catchUpDry();
    const int channels = juce::jmin (buffer.getNumChannels(), 2, dryBuffer.getNumChannels());
    const int chunkLength = dryBuffer.getNumSamples();
    const double step = bypassed ? -bypassMixStep : bypassMixStep;
    // Blocks longer than dryBuffer go through in pieces: 1200 samples with a buffer of 512 make
    // 512, 512 and 176.
    for (int start = 0; start < samples; start += chunkLength)
    {
        const int length = juce::jmin (chunkLength, samples - start);
        // Refers to the caller's memory, so writing to the chunk writes the output in place.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        // Copied now, since the engine is about to overwrite the same samples.
        for (int c = 0; c < channels; ++c)
            dryBuffer.copyFrom (c, 0, chunk, c, 0, length);
        // Taken before the dry line runs, so that it reads with the latency of the current delay
        // setting.
        takeSettings();
        dryDelay.process (dryBuffer.getArrayOfWritePointers(), channels, length, getTotalNumInputChannels(),
                          reportedLatency, true);
        processChannels (chunk, true);
        for (int i = 0; i < length; ++i)
        {
            // Moves from wherever the mix stands, so a switch flipped in mid-fade turns round
            // without a jump.
            bypassMix = juce::jlimit (0.0, 1.0, bypassMix + step);
            for (int c = 0; c < channels; ++c)
            {
                const double dry = dryBuffer.getSample (c, i);
                float* out = chunk.getWritePointer (c);
                // With dry 0.2, processed 0.6 and a mix of 0.25 the result is 0.3. A mix of 0
                // gives exactly the dry sample.
                out[i] = (float) (((double) out[i] - dry) * bypassMix + dry);
            }
        }
    }
    // The short path resumes after the mix has reached 1. Under bypass the engine keeps running at
    // a mix of 0, so it is current when the fade back begins.
    if (!bypassed && bypassMix >= 1.0)
        fullyActive = true;
}

// False comes back only with unsearched set; the block has then been neither metered nor counted
// for the dry line, and the caller must silence it and call again.
bool Processor::processChannels (juce::AudioBuffer<float>& buffer, bool dryAlreadyFed,
                                 bool unsearched) noexcept
{
    takeSettings();
    const int channels = buffer.getNumChannels(), samples = buffer.getNumSamples();
    if (unsearched)
    {
        // Only while the engine's lines hold the dry signal: a block given back is fed again.
        if (channels < 2 || !engineHoldsDry (channels) ||
            !engine.processCheckedIdle (buffer.getWritePointer (0), buffer.getWritePointer (1), samples))
            return false;
        // Capped at the line's length, since anything older would already have been pushed out of
        // it.
        dryBehind = std::min (dryBehind + samples, dryDelay.lineLength());
        meterStereo (buffer);
        return true;
    }
    if (!dryAlreadyFed)
    {
        if (engineHoldsDry (channels))
            dryBehind = std::min (dryBehind + samples, dryDelay.lineLength());
        else
        {
            // The missed samples are older than this block, so they go in first. It also has to
            // happen before the engine runs, or its most recent input would include this block.
            catchUpDry();
            dryDelay.process (buffer.getArrayOfWritePointers(), channels, samples, getTotalNumInputChannels(),
                              0, false);
        }
    }
    if (channels >= 2)
    {
        engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), samples);
        meterStereo (buffer);
    }
    else if (channels == 1)
    {
        float* mono = buffer.getWritePointer (0);
        processMono (mono, samples);
        levelLeft.process (mono, samples);
        analyser.pushSamples (&mono, 1, samples);
    }
    return true;
}

// Runs after the engine. The block's reduction is published before it is cleared, so the next
// block starts its own measurement.
void Processor::meterStereo (juce::AudioBuffer<float>& buffer) noexcept
{
    const int samples = buffer.getNumSamples();
    levelLeft.process (buffer.getReadPointer (0), samples);
    levelRight.process (buffer.getReadPointer (1), samples);
    limiterReductionDb.store (engine.blockReductionDb(), std::memory_order_relaxed);
    engine.clearBlockReduction();
    analyser.pushSamples (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), samples);
}

// The engine's record must be at least as long as the dry line, or a full replay could not be
// served from it.
bool Processor::engineHoldsDry (int channels) const noexcept
{
    // The engine records its input after routing, so only plain routing records the dry signal.
    return channels >= 2 && engine.recordsPlainInput() && engine.recordLength() >= dryDelay.lineLength();
}

void Processor::catchUpDry() noexcept
{
    if (dryBehind == 0)
        return;
    const int inputs = getTotalNumInputChannels(), chunk = dryBuffer.getNumSamples();
    engine.forRecentInput (dryBehind,
                           [&] (const float* left, const float* right, int count)
                           {
                               // The engine may hand over more samples than dryBuffer holds, so
                               // each run is replayed in pieces, oldest first within the run.
                               for (int done = 0; done < count; done += chunk)
                               {
                                   const int length = std::min (chunk, count - done);
                                   dryBuffer.copyFrom (0, 0, left + done, length);
                                   dryBuffer.copyFrom (1, 0, right + done, length);
                                   dryDelay.process (dryBuffer.getArrayOfWritePointers(), 2, length, inputs,
                                                     0, false);
                               }
                           });
    dryBehind = 0;
}

// The engine works on pairs, so it gets a copy of the channel as its right side; what it writes
// there is discarded.
void Processor::processMono (float* channel, int count) noexcept
{
    // A block longer than prepared goes through in pieces rather than passing untouched.
    const int piece = (int) scratchChannel.size();
    for (int start = 0; piece > 0 && start < count; start += piece)
    {
        const int length = std::min (piece, count - start);
        std::copy (channel + start, channel + start + length, scratchChannel.begin());
        engine.process (channel + start, scratchChannel.data(), length);
    }
}

// The host's own bypass, without a crossfade. Settings are still taken, so the dry delay and the
// reported latency follow a moved delay parameter.
void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const dsp::simd::NoDenormals noDenormals;
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
    silenceNonFinite (buffer, juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels()));
    takeSettings();
    catchUpDry();
    dryDelay.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                      getTotalNumInputChannels(), reportedLatency, true);
}

void Processor::reset()
{
    engine.reset();
    dryDelay.reset();
    // The engine's record has just been reset, so there is nothing left to replay.
    dryBehind = 0;
    analyser.prepare (rate.load (std::memory_order_relaxed));
}

void Processor::timerCallback()
{
    const juce::ScopedLock lock (latencyLock);
    // Loaded inside the lock, so a value read before prepareToPlay stored a newer one cannot be
    // reported after it. The comparison avoids notifying the host when nothing changed.
    const int wanted = pendingLatency.load (std::memory_order_relaxed);
    if (wanted != getLatencySamples())
        setLatencySamples (wanted);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}
} // namespace corvane::utility
