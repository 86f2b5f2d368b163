/*
 * Runs the gate engine over each audio block and connects it to the parameters, the key and
 * monitor buses, the latency report and the meters. A block takes in the current settings and the
 * applied lookahead, then works in runs of up to 64 frames: detect on the key, delay the main
 * signal, apply the gain, record the history. Peaks gather over the whole block and are published
 * once at its end. Preparing and restoring state both end listening first and hand over the
 * lookahead again.
 */
#include "effects/dynamics/gate/GateProcessor.h"

#include "effects/dynamics/gate/editor/GateEditor.h"
#include "effects/dynamics/listen/ListenRouting.h"

#include <array>
#include <cmath>

namespace corvane::gate
{
namespace
{
// A plain store: an exchange is a locked instruction, and nothing reads the old value.
template <typename Value>
void publish (std::atomic<Value>& meter, Value value) noexcept
{
    meter.store (value, std::memory_order_relaxed);
}

// The key of a bus without channels; zeroed once, not every block.
const std::array<float, 64> silence {};

float magnitude (float sample) noexcept
{
    // A NaN or infinite sample counts as 0, so it cannot spoil a block's peak or a history point;
    // the audio itself is not changed here.
    return std::isfinite (sample) ? std::abs (sample) : 0.0f;
}
} // namespace

// The value pointers are looked up after the base is built, because the base creates the parameter
// tree they point into.
Processor::Processor()
    : Base ("Corvane Gate", makeGateParameters(), false, sidechainMonitor, addGateParameters, false)
    , values (parameterState())
{
    gate.setSettings (readSettings());
    startTimerHz (30);
}

Processor::~Processor()
{
    // The timer callback uses the hand-over member, which is destroyed before the timer base, so
    // the timer has to stop here.
    stopTimer();
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // A rate that is not finite or is below 1000 becomes 48000, and one above 768000 is held
    // there.
    const double used =
        std::isfinite (sampleRate) && sampleRate >= 1000.0 ? juce::jmin (sampleRate, 768000.0) : 48000.0;
    rate.store (used, std::memory_order_relaxed);
    endListening();
    keyLevel.store (0.0f);
    dynamics::routingFlags (*this, false);
    // The settings in force first (a restored state's, say), so the prepare closes the gate at
    // their floor; then again for the coefficients of the new rate.
    const auto settings = readSettings();
    gate.setSettings (settings);
    gate.prepare (used);
    gate.setSettings (settings);
    published.gateGain.exchange (1.0f);
    published.gateOpen.exchange (false);
    published.keyPeak.exchange (0.0f);
    // This callback sets the engine's delay directly; while audio runs, the delay follows the
    // hand-over's applied value instead.
    handOver.prepare (*this, gate.targetLookahead(),
                      [this] (int target)
                      {
                          gate.setLookaheadFromOutside (true);
                          gate.setLookaheadSamples (target, false);
                      });
    published.inputPeak.exchange (0.0f);
    published.outputPeak.exchange (0.0f);
    levels.reset (used);
}

void Processor::releaseResources()
{
    endListening();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const bool bypassActive = bypassed || values.bypass->load (std::memory_order_relaxed) > 0.5f;
    gate.setSettings (readSettings());
    // The engine uses the lookahead already applied, while the one the settings now ask for is
    // only passed on as a wish. The timer can then report the new latency before the delay moves.
    gate.setLookaheadSamples (handOver.applied(), true);
    handOver.setWanted (gate.targetLookahead());

    const int status = dynamics::routingFlags (*this, bypassActive);
    constexpr int externalKey = externalKeyBit | sidechainInputBit;
    // Both bits must be set for the sidechain bus to be the key; with only one of them the main
    // input keys the gate.
    const bool external = (status & externalKey) == externalKey;
    // Of the four possible values, 1 sends the key to the monitor bus and 2 puts it on the main
    // output; the others change no audio.
    const int listenMode = (status >> listenModeShift) & 3;

    auto main = getBusBuffer (buffer, false, 0);
    const auto key = getBusBuffer (buffer, true, external ? 1 : 0);
    const bool monitorEnabled = (status & monitorOutputBit) != 0;
    auto monitor = monitorEnabled ? getBusBuffer (buffer, false, 1) : juce::AudioBuffer<float>();

    const int samples = buffer.getNumSamples();
    const int mainChannels = main.getNumChannels(), keyChannels = key.getNumChannels();
    const int monitorChannels = monitor.getNumChannels();
    float* mainLeft = mainChannels > 0 ? main.getWritePointer (0) : nullptr;
    float* mainRight = mainChannels > 1 ? main.getWritePointer (1) : nullptr;
    const float* keyLeft = keyChannels > 0 ? key.getReadPointer (0) : nullptr;
    // A mono key serves both sides; a key without channels leaves both pointers null and the loop
    // reads silence instead.
    const float* keyRight = keyChannels > 1 ? key.getReadPointer (1) : keyLeft;

    float keyPeak = 0.0f, inputPeak = 0.0f, outputPeak = 0.0f;
    float inLeft = 0.0f, inRight = 0.0f, outLeft = 0.0f, outRight = 0.0f;
    // Starting from the last published values keeps the gain and open meters in place when a block
    // has no samples or no main channel.
    float appliedGain = published.gateGain.load (std::memory_order_relaxed);
    bool open = published.gateOpen.load (std::memory_order_relaxed);

    // Runs of frames: the engine's own loops keep its state in registers, and a run's key is read
    // before the main channels are written, since an internal key shares them.
    constexpr int run = (int) std::tuple_size_v<decltype (steps)>;
    // The engine reads up to a full run from the silent key, so that array must not be shorter
    // than a run.
    static_assert (run == (int) std::tuple_size_v<decltype (silence)>);
    std::array<float, run> left, right, dry, wet;
    for (int start = 0; start < samples && mainLeft != nullptr; start += run)
    {
        // A block of 150 samples is done as 64, 64 and 22.
        const int n = juce::jmin (run, samples - start);
        gate.processKeys (keyLeft != nullptr ? keyLeft + start : silence.data(),
                          keyRight != nullptr ? keyRight + start : silence.data(), n, steps.data());
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = mainLeft[start + i];
            right[(size_t) i] = mainRight != nullptr ? mainRight[start + i] : left[(size_t) i];
            // The dry level is taken before the delay, so with lookahead the history shows the
            // input ahead of the output it leads to.
            const float dryLeft = magnitude (left[(size_t) i]), dryRight = magnitude (right[(size_t) i]);
            inLeft = juce::jmax (inLeft, dryLeft);
            inRight = juce::jmax (inRight, dryRight);
            dry[(size_t) i] = juce::jmax (dryLeft, dryRight);
        }
        gate.delayFrames (left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const auto& step = steps[(size_t) i];
            keyPeak = juce::jmax (keyPeak, step.level);
            // Under bypass the detector and delay keep running and only the gain is held at 1, so
            // switching bypass does not shift the signal in time.
            appliedGain = bypassActive ? 1.0f : step.gain;
            open = step.open;
            float outL = appliedGain * left[(size_t) i], outR = appliedGain * right[(size_t) i];
            // The key replaces the output after the gain, so the output meters and the history
            // then follow the key.
            if (listenMode == 2)
            {
                outL = step.keyLeft;
                outR = step.keyRight;
            }
            mainLeft[start + i] = outL;
            if (mainRight != nullptr)
                mainRight[start + i] = outR;

            const float magnitudeLeft = magnitude (outL);
            // With a mono main bus the right output meter repeats the left.
            const float magnitudeRight = mainRight != nullptr ? magnitude (outR) : magnitudeLeft;
            const float out = juce::jmax (magnitudeLeft, magnitudeRight);
            outLeft = juce::jmax (outLeft, magnitudeLeft);
            outRight = juce::jmax (outRight, magnitudeRight);
            wet[(size_t) i] = out;
            inputPeak = juce::jmax (inputPeak, dry[(size_t) i]);
            outputPeak = juce::jmax (outputPeak, out);
        }

        levels.addRun (dry.data(), wet.data(), n);

        for (int c = 0; c < monitorChannels; ++c)
        {
            float* heard = monitor.getWritePointer (c) + start;
            for (int i = 0; i < n; ++i)
            {
                const auto& step = steps[(size_t) i];
                // A mono monitor gets the mean, so keys of 0.8 and 0.4 give 0.6. Outside mode 1
                // the bus is written with zeros, since it would otherwise keep what the buffer
                // held.
                heard[i] = listenMode != 1        ? 0.0f
                           : monitorChannels == 1 ? 0.5f * (step.keyLeft + step.keyRight)
                           : c == 0               ? step.keyLeft
                                                  : step.keyRight;
            }
        }
    }

    publish (published.inputPeak, inputPeak);
    publish (published.outputPeak, outputPeak);
    publish (published.inputPeakLeft, inLeft);
    publish (published.inputPeakRight, inRight);
    publish (published.outputPeakLeft, outLeft);
    publish (published.outputPeakRight, outRight);
    publish (published.keyPeak, keyPeak);
    publish (keyLevel, keyPeak);
    publish (published.gateGain, appliedGain);
    publish (published.gateOpen, open);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    endListening();
    Base::setStateInformation (data, sizeInBytes);
    const auto settings = readSettings();
    // Worked out from the restored values rather than asked of the engine, which takes them in
    // only with the next block or prepare. 5 ms at 48 kHz is 240 samples.
    const int lookahead =
        settings.lookaheadEnabled ? (int) std::llrint (sampleRate() * settings.lookahead * 0.001) : 0;
    // The empty callback leaves the engine's delay alone here; the audio thread picks up the
    // applied value in its next block.
    handOver.prepare (*this, lookahead, [] (int) {});
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return createGateEditor (*this);
}
} // namespace corvane::gate
