/*
 * Runs the pitch corrector on the host's audio and keeps sound flowing while a new voice range
 * rebuilds it. A block that sees another range only raises a flag; a timer picks it up, waits for
 * the block inside the corrector to leave, and prepares it again while further blocks go through a
 * delay line instead. Prepares, resets and destruction meet at prepareLock, which the block
 * methods never take. They use the corrector only between a successful enterEngine and
 * leaveEngine.
 */
#include "effects/pitch/PitchProcessor.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/PitchResources.h"
#include "effects/pitch/editor/PitchEditor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace ids = corvane::pitch::ids;

namespace
{
float load (const std::atomic<float>* value) noexcept
{
    // Relaxed order is enough because each parameter is read by itself and guards no other data.
    return value->load (std::memory_order_relaxed);
}

constexpr int fadePiece = 32;

/** Master Gain as a factor; silence below -100 dB. */
float gainOf (float decibels) noexcept
{
    return decibels > -100.0f
               ? corvane::dsp::dynamics::dbToGain (decibels, corvane::dsp::dynamics::DbForm::pow)
               : 0.0f;
}
} // namespace

PitchProcessor::PitchProcessor()
    : Base ("Corvane Pitch", corvane::pitch::makeParameters(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    corvane::plugin::bindRawParameters (state, {
                                                   { &mode, ids::mode },
                                                   { &key, ids::key },
                                                   { &scale, ids::scale },
                                                   { &note, ids::note },
                                                   { &range, ids::range },
                                                   { &amount, ids::amount },
                                                   { &retune, ids::retune },
                                                   { &reference, ids::reference },
                                                   { &mix, ids::mix },
                                                   { &assist, ids::assist },
                                                   { &masterGain, ids::masterGain },
                                               });
    state.state.setProperty ("product", "Corvane Pitch", nullptr);
    // Started last, because the callback reads the range through the pointers bound above.
    startTimerHz (30);
}

PitchProcessor::~PitchProcessor()
{
    // Stopped before the lock is taken, so that no later tick starts another re-prepare.
    stopTimer();
    // Waits for a re-prepare already under way.
    const juce::ScopedLock lock (prepareLock);
}

double PitchProcessor::usableRate (double hostRate) noexcept
{
    return corvane::dsp::dynamics::sanitiseSampleRate (hostRate);
}

void PitchProcessor::prepareToPlay (double hostRate, int maximumExpectedSamplesPerBlock)
{
    // Held to the end, so a timer rebuild cannot run between the new rate and block size and the
    // engine prepared for them.
    const juce::ScopedLock lock (prepareLock);
    sampleRate = usableRate (hostRate);
    blockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    // Both gains start at their present settings, so the first block does not fade from values
    // left by an earlier run.
    assistGain = corvane::plugin::isOn (load (assist)) ? 1.0 : 0.0;
    outputGain = gainOf (load (masterGain));
    // Two channels lie one after the other, the second starting at half the size.
    bypassScratch.assign ((std::size_t) blockSize * 2, 0.0f);
    // Long enough for every range, so a range change prepares the corrector alone while blocks
    // go on passing through these lines.
    bypassDelay.prepare (2, longestLatency());
    prepareEngine();
}

int PitchProcessor::longestLatency() const
{
    // The lowest pitch of the table stands for the longest latency. It is searched for, not taken
    // from the last row, so the order of the table does not matter here.
    double lowestHz = corvane::pitch::rangeLowHz (0);
    for (int index = 1; index < corvane::pitch::rangeCount; ++index)
        lowestHz = std::min (lowestHz, corvane::pitch::rangeLowHz (index));
    try
    {
        return (int) corvane::pitch::PitchCorrector::latencyFor (engineSettings (lowestHz));
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

int PitchProcessor::rangeAsked() const noexcept
{
    return juce::jlimit (0, corvane::pitch::rangeCount - 1, (int) load (range));
}

// Used both for sizing the bypass line and for preparing the corrector, so the two latencies come
// from the same numbers. sampleRate and blockSize must be set before the call.
corvane::pitch::PitchCorrector::Settings PitchProcessor::engineSettings (double rangeLowHz) const
{
    corvane::pitch::PitchCorrector::Settings settings;
    settings.sampleRate = sampleRate;
    settings.rangeLowHz = rangeLowHz;
    settings.detectorMinHz = 55.0;
    settings.maxHz = 1200.0;
    settings.windowSize = 1024;
    settings.hopSize = 128;
    settings.lookBack = 4;
    settings.blockSize = (std::size_t) blockSize;
    settings.channels = 2;
    return settings;
}

void PitchProcessor::prepareEngine()
{
    // Whatever a block reported before is answered by this prepare.
    rangeChanged.store (false);
    // Read after the flag is cleared: if the range moves later, a block finds it different from
    // rangeIndex and raises the flag again.
    rangeIndex.store (rangeAsked());
    try
    {
        corrector.prepare (engineSettings (corvane::pitch::rangeLowHz (rangeIndex.load())));
    }
    catch (const std::exception&)
    {
        // The host would go down with an exception; an unprepared corrector writes silence instead.
    }
    const int latency = (int) corrector.latency();
    // Kept apart from the corrector because blocks that pass it by during a rebuild must not read
    // it; until this store they go on with the previous latency.
    engineLatency.store (latency);
    setLatencySamples (latency);
}

void PitchProcessor::timerCallback()
{
    const juce::ScopedLock lock (prepareLock);
    // The exchange takes the request even when nothing needs doing. A range moved from 3 to 4 and
    // back to 3 between two ticks matches the prepared one, and no rebuild follows.
    if (!rangeChanged.exchange (false) || rangeAsked() == rangeIndex.load())
        return;
    // Not suspended: a host rendering faster than real time would get silence for every block
    // of the prepare. A block already inside the corrector ends first; the next ones pass it by.
    rebuilding.store (true);
    // A block arriving now may raise engineInUse for a moment, but it sees rebuilding and
    // withdraws, so the wait lasts only until the block inside has left.
    while (engineInUse.load())
        juce::Thread::yield();
    prepareEngine();
    // Lowered last, so the next block to enter finds the prepare finished.
    rebuilding.store (false);
}

bool PitchProcessor::enterEngine() noexcept
{
    // Both flags are sequentially consistent: either this block sees the rebuild, or the timer
    // sees the block inside and waits for it.
    engineInUse.store (true);
    if (!rebuilding.load())
        return true;
    // Must be taken back on refusal, or the timer would wait for a block that never went in.
    engineInUse.store (false);
    return false;
}

// Owed after each enterEngine that returned true; a return path that skipped it would leave the
// timer waiting.
void PitchProcessor::leaveEngine() noexcept
{
    engineInUse.store (false);
}

void PitchProcessor::reset()
{
    // Hosts reset from any thread; a re-prepare under way leaves the engine fresh anyway, and the
    // audio thread never waits for one.
    const juce::ScopedTryLock lock (prepareLock);
    if (!lock.isLocked())
        return;
    corrector.reset();
    bypassDelay.reset();
}

corvane::pitch::PitchCorrector::Parameters PitchProcessor::readParameters() const noexcept
{
    corvane::pitch::PitchCorrector::Parameters p;
    p.mode = juce::roundToInt (load (mode)) != 0 ? 1 : 0;
    p.key = juce::roundToInt (load (key));
    p.scale = juce::jlimit (0, corvane::pitch::scaleCount - 1, juce::roundToInt (load (scale)));
    p.customMask = 0x0FFF;
    p.note = juce::roundToInt (load (note));
    p.referenceHz = load (reference);
    // The parameter is in percent and the corrector takes a share, so 85 becomes 0.85.
    p.amount = load (amount) * 0.01;
    p.retuneMs = load (retune);
    p.hysteresisCents = 25.0;
    p.mix = load (mix) * 0.01;
    return p;
}

void PitchProcessor::processBypassDelay (juce::AudioBuffer<float>& buffer, int inputChannels, int latency,
                                         bool bypassed)
{
    bypassDelay.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                         inputChannels, latency, bypassed);
}

void PitchProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = getTotalNumInputChannels();
    // JUCE does not promise that output channels without an input arrive empty.
    for (int channel = inputs; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
    // The corrector and the bypass line are both prepared for two channels.
    const int channels = juce::jmin (inputs, buffer.getNumChannels(), 2);
    if (channels == 0 || buffer.getNumSamples() == 0)
        return;
    // Only reported here, because a prepare allocates and would hold up the audio thread.
    if (rangeAsked() != rangeIndex.load())
        rangeChanged.store (true);
    // The bypass line passes its input out unchanged while the corrector is rebuilt, so a
    // non-finite sample enters it as silence, as it enters the corrector.
    for (int channel = 0; channel < channels; ++channel)
    {
        float* const samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }

    if (!enterEngine())
    {
        // The corrector is being prepared for another range: the input passes, late as ever.
        processBypassDelay (buffer, channels, engineLatency.load(), true);
        return;
    }
    // Runs before correct overwrites the buffer, so the line is given the uncorrected input during
    // normal playing too.
    processBypassDelay (buffer, channels, (int) corrector.latency(), false);
    correct (buffer, channels);
    // The gain comes before publish, so the meters show the level after Master Gain.
    applyGain (buffer, channels);
    publish (buffer, channels);
    leaveEngine();
}

void PitchProcessor::correct (juce::AudioBuffer<float>& buffer, int channels)
{
    auto settings = readParameters();
    const double target = corvane::plugin::isOn (load (assist)) ? 1.0 : 0.0;
    float* const* data = buffer.getArrayOfWritePointers();
    const int samples = buffer.getNumSamples();
    // With assist fully on and staying on, the whole block goes through in one call. In the other
    // cases, assist off included, the corrector still runs but with a scaled mix; at mix 0 it puts
    // out the delayed input, so the latency does not change.
    if (assistGain >= 1.0 && target >= 1.0)
    {
        corrector.setParameters (settings);
        corrector.process (data, data, (std::size_t) channels, (std::size_t) samples);
        return;
    }
    // A full fade takes 10 ms: at 48 kHz that is 480 samples, so each piece of 32 moves the gain
    // by about 0.067 and 15 pieces complete it.
    const double step = fadePiece / (0.01 * sampleRate);
    const double fullMix = settings.mix;
    for (int start = 0; start < samples; start += fadePiece)
    {
        // The limit at the target stops the last step from overshooting, and holds the gain at 0
        // while assist stays off.
        assistGain = target > assistGain ? juce::jmin (target, assistGain + step)
                                         : juce::jmax (target, assistGain - step);
        settings.mix = fullMix * assistGain;
        corrector.setParameters (settings);
        // The null second pointer of a mono block is never read, since the corrector looks only at
        // the channels it is told of.
        std::array<float*, 2> piece { data[0] + start, channels > 1 ? data[1] + start : nullptr };
        corrector.process (piece.data(), piece.data(), (std::size_t) channels,
                           (std::size_t) juce::jmin (fadePiece, samples - start));
    }
}

void PitchProcessor::applyGain (juce::AudioBuffer<float>& buffer, int channels)
{
    const float gain = gainOf (load (masterGain));
    const int samples = buffer.getNumSamples();
    // Skipped only if both the old and the new gain are 1. Testing the new one alone would make a
    // return to 0 dB jump instead of ramp.
    if (!(std::abs (gain - 1.0f) <= 1.0e-9f && std::abs (outputGain - 1.0f) <= 1.0e-9f))
    {
        const float from = outputGain, change = gain - outputGain;
        for (int channel = 0; channel < channels; ++channel)
        {
            float* data = buffer.getWritePointer (channel);
            // Counting from i + 1 makes the last sample reach the new gain, where the next block
            // carries on. From 1 to 0.5 over four samples the factors are 0.875, 0.75, 0.625 and
            // 0.5.
            for (int i = 0; i < samples; ++i)
                data[i] *= from + change * (float) (i + 1) / (float) samples;
        }
    }
    outputGain = gain;
}

// Must be called before leaveEngine, as it reads the corrector's results. Each value is stored
// separately, so a reader may see some from one block and some from the next.
void PitchProcessor::publish (const juce::AudioBuffer<float>& buffer, int channels)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    voiced.store (corrector.voiced, relaxed);
    belowRange.store (corrector.belowRange, relaxed);
    targetNote.store (corrector.targetNote, relaxed);
    detectedHz.store ((float) corrector.detectedHz, relaxed);
    correctionCents.store ((float) corrector.correctionCents, relaxed);
    for (int meter = 0; meter < 2; ++meter)
    {
        float level = -120.0f;
        if (!buffer.hasBeenCleared())
        {
            // A mono signal shows the same level on both meters.
            const float peak = buffer.getMagnitude (channels > 1 ? meter : 0, 0, buffer.getNumSamples());
            // Zero has no logarithm, so silence keeps the floor of -120 dB; a peak of 0.5 gives
            // about -6 dB.
            if (peak > 0.0f)
                level = juce::jmax (20.0f * std::log10 (peak), -120.0f);
        }
        outputLevelDb[(std::size_t) meter].store (level, relaxed);
    }
}

void PitchProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = getTotalNumInputChannels();
    const int channels = juce::jmin (inputs, buffer.getNumChannels(), 2);
    const int samples = buffer.getNumSamples();
    if (!enterEngine())
    {
        processBypassDelay (buffer, channels, engineLatency.load(), true);
        return;
    }
    if (channels > 0 && corrector.isPrepared() && !bypassScratch.empty())
    {
        // The corrector keeps listening, its output discarded, so its rings hold the present.
        auto settings = readParameters();
        settings.mix *= assistGain;
        corrector.setParameters (settings);
        // Blocks longer than the announced size are taken in parts: with room for 512, 1200
        // samples go through as 512, 512 and 176.
        const int length = (int) bypassScratch.size() / 2;
        std::array<float*, 2> scratch { bypassScratch.data(), bypassScratch.data() + length };
        for (int start = 0; start < samples; start += length)
        {
            const int count = juce::jmin (length, samples - start);
            // Working on a copy leaves the input in the buffer for the bypass line below.
            for (int channel = 0; channel < channels; ++channel)
                std::copy_n (buffer.getReadPointer (channel, start), count, scratch[(std::size_t) channel]);
            corrector.process (scratch.data(), scratch.data(), (std::size_t) channels, (std::size_t) count);
        }
    }
    // Comes after the copying because it writes its delayed output over the buffer. The latency
    // matches that of normal playing, so switching bypass does not shift the signal in time.
    processBypassDelay (buffer, channels, (int) corrector.latency(), true);
    if (channels > 0 && samples > 0)
        publish (buffer, channels);
    leaveEngine();
}

corvane::presets::ProductPresets PitchProcessor::buildPresets()
{
    int size = 0;
    // findResource fills in size, and the text is read by that length, not up to a terminating
    // zero.
    const char* main = corvane::pitch::findResource ("presets_json", size);
    auto result = corvane::presets::makeProductPresets (*this, parameterState(), "Pitch",
                                                        juce::String::fromUTF8 (main, size),
                                                        &corvane::pitch::presetListResource);
    result.library->select (0);
    return result;
}

juce::AudioProcessorEditor* PitchProcessor::createEditor()
{
    // The caller takes ownership of the editor, as JUCE expects.
    return new Editor (*this);
}

bool PitchProcessor::hasEditor() const
{
    return true;
}
