/*
 * Connects the host to the multiband engine: it turns raw parameter values into settings, runs the
 * audio through the engine in chunks and publishes meters for other threads. Both process
 * callbacks go through render, which applies the settings and lookahead, picks the key bus,
 * processes, routes the audible key and ends in publish. Meter values cross threads as relaxed
 * atomics, each one independent of the others. The lookahead delay passes through handOver, which
 * render reads and updates and the timer ticks.
 */
#include "effects/multiband/MultibandProcessor.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "effects/multiband/editor/MultibandEditor.h"

#include "effects/dynamics/listen/ListenRouting.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>
#include <cmath>

namespace corvane::multiband
{
namespace
{
float decibels (double level)
{
    // The floor keeps the logarithm finite for silence and sets the lowest reading at -120 dB; a
    // level of 0.5 gives about -6 dB.
    return (float) (20.0 * std::log10 (std::max (level, 1.0e-6)));
}

/** A choice's raw value as an index, truncated; a value that is not finite gives -1, which the
    engine's limits then hold. */
int truncated (float value)
{
    // The clamp comes before the cast because converting a float beyond the range of int is
    // undefined.
    return std::isfinite (value) ? (int) std::clamp (value, -1000.0f, 1000.0f) : -1;
}
} // namespace

Processor::Processor()
    : Base ("Corvane Multiband", buildLayout(), false, sidechainMonitor, nullptr, false)
{
    clearMeters();
    for (auto& slot : reductionHistory)
        for (auto& value : slot)
            value.store (0.0f, std::memory_order_relaxed);
    // The ids are looked up once here, so the audio thread reads through stored pointers and never
    // searches by string.
    const auto& ids = slotIds();
    for (size_t i = 0; i < raw.size(); ++i)
    {
        raw[i] = parameterState().getRawParameterValue (ids[i]);
        jassert (raw[i] != nullptr);
    }
    // What a host reads before it prepares us: the default lookahead at the engine's default rate,
    // which the timer then keeps.
    dynamics.setParameters (readSettings());
    handOver.setWanted (dynamics.targetDelay());
    setLatencySamples (dynamics.targetDelay());
    startTimerHz (30);
}

Processor::~Processor()
{
    // The callback uses handOver, so the timer has to stop before the members are destroyed.
    stopTimer();
}

void Processor::timerCallback()
{
    handOver.timerTick (*this);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

// Takes a snapshot of the parameters without locking. Each value is loaded on its own, so a change
// to several parameters at once may be seen in part by one block and in full by the next.
MultibandSettings Processor::readSettings() const noexcept
{
    const auto at = [this] (int slot) { return raw[(size_t) slot]->load (std::memory_order_relaxed); };
    const auto on = [&at] (int slot) { return at (slot) > 0.5f; };
    MultibandSettings s;
    for (int i = 0; i < 3; ++i)
        s.crossovers[(size_t) i] = at (slots::cross1 + i);
    // The parameter is a percentage and the engine takes a share, so 35 becomes 0.35.
    s.mix = at (slots::mix) / 100.0;
    s.lookahead = at (slots::lookahead);
    s.output = at (slots::output);
    s.link = on (slots::link);
    s.autoMakeup = on (slots::autoMakeup);
    s.bypass = on (slots::bypass);
    s.upward = on (slots::processing);
    s.detection = truncated (at (slots::detection));
    for (int band = 0; band < 4; ++band)
    {
        // For band 2 this is 6 + 14 * 2 = 34, which puts its solo switch at slot 47, its sidechain
        // switch at 69 and its character at 73.
        const int first = slots::firstBand + slots::perBand * band;
        auto& b = s.bands[(size_t) band];
        b.threshold = at (first + 0);
        b.ratio = at (first + 1);
        b.attack = at (first + 2);
        b.release = at (first + 3);
        b.gain = at (first + 4);
        b.knee = at (first + 5);
        b.range = at (first + 6);
        b.keyFrequency = at (first + 7);
        b.keyQ = at (first + 8);
        b.keyGain = at (first + 9);
        b.detector = truncated (at (first + slots::detector));
        b.keyFilterType = truncated (at (first + slots::filter));
        b.bypass = on (first + slots::bandBypass);
        b.solo = on (first + slots::solo);
        b.keyFilterEnabled = on (slots::firstSidechain + band);
        // The added half makes this round to the nearest index, where the other choices truncate:
        // 1.6 becomes 2 here and would become 1 there.
        b.character = truncated (at (slots::firstCharacter + band) + 0.5f);
    }
    return s;
}

void Processor::resetToDefaults()
{
    endListening();
    // The main bypass keeps its state. Each parameter gets its own gesture, so the host sees a
    // complete edit for every one, and getDefaultValue is already in the normalised range that the
    // setter expects.
    for (const auto& id : plugin::parametersWithoutBypass (*this))
    {
        auto* parameter = parameterState().getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

void Processor::clearMeters() noexcept
{
    for (auto* list : { &bandReduction, &bandGain })
        for (auto& value : *list)
            value.store (0.0f, std::memory_order_relaxed);
    // Peaks rest at the silent level rather than 0, because 0 dB would show as full scale; for
    // gain and reduction, 0 dB means no change.
    for (auto* list : { &bandInputPeak, &bandOutputPeak })
        for (auto& value : *list)
            value.store (silentDb, std::memory_order_relaxed);
    for (auto* list : { &inputPeak, &outputPeak })
        for (auto& value : *list)
            value.store (silentDb, std::memory_order_relaxed);
    historyCount.store (0, std::memory_order_relaxed);
}

// The settings go in first so that prepare designs for them at the new rate, and targetDelay is
// read only afterwards because the delay in samples depends on that rate.
void Processor::prepareToPlay (double sampleRate, int)
{
    dynamics.setParameters (readSettings());
    dynamics.prepare (sampleRate);
    handOver.prepare (*this, dynamics.targetDelay(),
                      [this] (int target)
                      {
                          dynamics.setLookaheadFromOutside (true);
                          // No crossfade is needed, since prepare has just reset the engine and
                          // there is no earlier signal to blend from.
                          dynamics.setLookahead (target, false);
                      });
    endListening();
    keyLevel.store (0.0f);
    dynamics::routingFlags (*this, false);
    publishedSampleRate.store (sampleRate, std::memory_order_relaxed);
    capture.startEpoch (sampleRate);
    outputHold = {};
    // The decay is applied once per sample, so its factor must be worked out again for each sample
    // rate.
    holdDecay = corvane::dsp::dynamics::gainPerSample (-24.0, sampleRate);
    clearMeters();
}

void Processor::releaseResources()
{
    endListening();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    render (buffer, false);
    midi.clear();
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A host bypass still runs the engine with its bypass setting on, so its state, the meters and
    // the capture keep moving.
    render (buffer, true);
    midi.clear();
}

void Processor::render (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto settings = readSettings();
    settings.bypass = settings.bypass || bypassed;
    dynamics.setParameters (settings);
    dynamics.setLookahead (handOver.applied(), true);
    handOver.setWanted (dynamics.targetDelay());

    const int status = dynamics::routingFlags (*this, settings.bypass);
    // Both bits must be set before the sidechain bus is used; with just one of them the key stays
    // on the main input.
    const bool externalKey =
        (status & (externalKeyBit | sidechainInputBit)) == (externalKeyBit | sidechainInputBit);
    const int listenMode = status >> listenModeShift;
    auto main = getBusBuffer (buffer, false, 0);
    auto key = getBusBuffer (buffer, true, externalKey ? 1 : 0);
    const bool monitorOn = getBusCount (false) > 1 && getBus (false, 1)->isEnabled();
    // Without an enabled second output this buffer has no channels, so the monitor loop below does
    // nothing.
    auto monitor = monitorOn ? getBusBuffer (buffer, false, 1) : juce::AudioBuffer<float>();

    const int channels = std::min (main.getNumChannels(), 2);
    const bool mono = channels == 1;
    const auto band = std::clamp (listenBand.load (std::memory_order_relaxed), 0, 3);
    const bool capturing = capture.captureClaimed.load (std::memory_order_relaxed) != 0;
    float keyPeak = 0.0f;

    // The scratch arrays have a fixed size on the stack, so a host block of any length is cut into
    // chunks and nothing is allocated; the last chunk may be shorter.
    for (int start = 0; start < main.getNumSamples(); start += chunkSize)
    {
        const int n = std::min (chunkSize, main.getNumSamples() - start);
        float dry[2][chunkSize], keyLeft[chunkSize], keyRight[chunkSize];
        // The engine writes no audition when it does nothing, such as before prepare or with no
        // main channels. The zeros then give silence and a key peak of 0 instead of uninitialised
        // memory.
        std::fill (keyLeft, keyLeft + n, 0.0f);
        std::fill (keyRight, keyRight + n, 0.0f);
        float* mainPointers[2] = {};
        for (int c = 0; c < channels; ++c)
        {
            mainPointers[c] = main.getWritePointer (c, start);
            // The engine works in place, so the input has to be copied now for the capture to pair
            // it with the output.
            std::copy (mainPointers[c], mainPointers[c] + n, dry[c]);
        }
        const float* keyPointers[2] = {};
        const int keyChannels = std::min (key.getNumChannels(), 2);
        for (int c = 0; c < keyChannels; ++c)
            keyPointers[c] = key.getReadPointer (c, start);
        const MultibandEngine::Audition audition { band, keyLeft, keyRight };
        dynamics.process (mainPointers, channels, n, keyChannels > 0 ? keyPointers : nullptr, keyChannels,
                          &audition);

        // This runs after the engine has read the chunk's key. The host buffer can share channels
        // between inputs and outputs, so writing the main or monitor output any earlier could
        // overwrite key samples still to be read.
        for (int j = 0; j < n; ++j)
        {
            keyPeak = std::max ({ keyPeak, std::abs (keyLeft[j]), std::abs (keyRight[j]) });
            // Mode 2 replaces the main output before the capture and the output peak are taken, so
            // both then follow the key that is heard.
            if (listenMode == 2)
                for (int c = 0; c < channels; ++c)
                    mainPointers[c][j] = c == 0 ? keyLeft[j] : keyRight[j];
            for (int c = 0; c < monitor.getNumChannels(); ++c)
            {
                // The monitor is written in every mode, with zeros unless mode 1 is on, since its
                // channels may still hold input samples. A mono monitor gets the mean: 0.4 and 0.2
                // give 0.3.
                float heard = 0.0f;
                if (listenMode == 1)
                    heard = monitor.getNumChannels() == 1 ? (keyLeft[j] + keyRight[j]) * 0.5f
                                                          : (c == 0 ? keyLeft[j] : keyRight[j]);
                monitor.setSample (c, start + j, heard);
            }
            if (channels == 0)
                continue;
            const int right = mono ? 0 : 1;
            if (capturing)
                capture.write (dry[0][j], dry[right][j], mainPointers[0][j], mainPointers[right][j]);
            // The hold jumps to a higher peak at once and otherwise falls by holdDecay per sample.
            // In mono the left value is copied to the right, so both meters agree.
            for (int c = 0; c < channels; ++c)
                outputHold[(size_t) c] =
                    std::max (outputHold[(size_t) c] * holdDecay, (double) std::abs (mainPointers[c][j]));
            if (mono)
                outputHold[1] = outputHold[0];
        }
    }
    publish (keyPeak);
}

void Processor::publish (float keyPeak) noexcept
{
    capture.publish();
    keyLevel.store (keyPeak, std::memory_order_relaxed);
    for (int b = 0; b < 4; ++b)
    {
        const auto i = (size_t) b;
        // The sign is turned so that an applied gain of -6 dB reads as 6 dB of reduction; a boost
        // comes out negative.
        bandReduction[i].store ((float) -dynamics.appliedGain (b), std::memory_order_relaxed);
        bandGain[i].store ((float) dynamics.totalGain (b), std::memory_order_relaxed);
        bandInputPeak[i].store (decibels (dynamics.bandInputPeak (b)), std::memory_order_relaxed);
        bandOutputPeak[i].store (decibels (dynamics.bandOutputPeak (b)), std::memory_order_relaxed);
    }
    for (int c = 0; c < 2; ++c)
    {
        inputPeak[(size_t) c].store (decibels (dynamics.inputPeak (c)), std::memory_order_relaxed);
        outputPeak[(size_t) c].store (decibels (outputHold[(size_t) c]), std::memory_order_relaxed);
    }
    // Only the slots completed since the last block, unless the history was cleared meanwhile.
    const auto& history = dynamics.history();
    const auto count = dynamics.historyCount();
    const auto slots = (std::int64_t) history.size();
    // A full copy is also needed once 200 or more slots have passed, as every slot has then been
    // rewritten. The clear count is checked separately because a count that starts over cannot
    // show by its difference which slots are new.
    const bool whole = dynamics.historyClears() != publishedClears || count - publishedHistory >= slots;
    // With 398 slots published and a count of 401, this copies n = 398, 399 and 400 into slots
    // 198, 199 and 0.
    for (auto n = whole ? 0 : publishedHistory; n < (whole ? slots : count); ++n)
    {
        const auto slot = (size_t) (n % slots);
        for (size_t b = 0; b < 4; ++b)
            reductionHistory[slot][b].store (history[slot][b], std::memory_order_relaxed);
    }
    publishedHistory = count;
    publishedClears = dynamics.historyClears();
    historyCount.store (count, std::memory_order_relaxed);
}
} // namespace corvane::multiband
