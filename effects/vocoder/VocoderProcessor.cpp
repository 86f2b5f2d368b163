/*
 * Runs the vocoder engine for the host: it passes parameters, MIDI and audio in, and sends the
 * result to the main output or to a listen path. Both block callbacks end in process(), which
 * reads the settings once, then steps through the block sample by sample, with each MIDI event
 * applied just before its sample. Peaks gathered on the way are published once at the end of the
 * block through relaxed atomics. The rest builds the editor and the two preset libraries.
 */
#include "effects/vocoder/VocoderProcessor.h"

#include "effects/vocoder/editor/VocoderEditor.h"

#include "effects/dynamics/listen/ListenRouting.h"
#include "effects/vocoder/VocoderResources.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>
#include <limits>

namespace corvane::vocoder
{
namespace
{
template <typename Value>
void publish (std::atomic<Value>& meter, Value value) noexcept
{
    meter.store (value, std::memory_order_relaxed);
}

/** A bus's left and right channels; a mono bus gives its one channel twice, none gives null. */
struct Pair
{
    float* left = nullptr;
    float* right = nullptr;
    // Tells a true stereo bus from a mono one, whose two pointers are equal.
    int channels = 0;
};

Pair channelsOf (juce::AudioBuffer<float>& bus) noexcept
{
    const int channels = bus.getNumChannels();
    if (channels == 0)
        return {};
    float* left = bus.getWritePointer (0);
    return { left, channels > 1 ? bus.getWritePointer (1) : left, channels };
}
} // namespace

// The base class is built first, so the parameter tree is complete when `values` looks up its
// pointers.
Processor::Processor()
    : Base ("Corvane Vocoder", makeVocoderParameters(), false, sidechainMonitor, nullptr, true)
    , values (parameterState())
{
    clearMeters();
    listenSource.store (0);
    vocoder.setSettings (readSettings());
}

void Processor::clearMeters() noexcept
{
    for (auto& meter : bandLevelMeters)
        publish (meter, 0.0f);
    publish (modulatorLevelMeter, 0.0f);
    publish (freezeActive, false);
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // A listen left over from before must not go on into the new run.
    endListening();
    keyLevel.store (0.0f);
    dynamics::routingFlags (*this, false);
    // Settings go in before prepare(), so the current parameter values are already in the engine
    // when it prepares.
    vocoder.setSettings (readSettings());
    vocoder.prepare (sampleRate);
    clearMeters();
    setLatencySamples (0);
}

void Processor::releaseResources()
{
    endListening();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, true);
}

void Processor::dispatch (const juce::MidiMessageMetadata& event) noexcept
{
    // Notes and controllers are three bytes long. Shorter messages, such as a program change, are
    // ignored.
    if (event.numBytes < 3)
        return;
    const int status = event.data[0];
    // The high half of the status byte is the kind, the low half the channel counted from 0: 0x93
    // is a note-on for channel 4.
    const int kind = status & 0xF0, channel = (status & 0x0F) + 1;
    const int first = event.data[1] & 0x7F, second = event.data[2] & 0x7F;
    // A note-on with velocity 0 means note-off in MIDI, so it falls through to the next branch.
    // Velocity 100 becomes about 0.79.
    if (kind == 0x90 && second > 0)
        vocoder.noteOn (channel, first, (float) second / 127.0f);
    else if (kind == 0x80 || kind == 0x90)
        vocoder.noteOff (channel, first);
    else if (kind == 0xB0)
        vocoder.controller (channel, first, second);
}

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // Parameter changes take effect at block boundaries, while MIDI is placed to the sample.
    vocoder.setSettings (readSettings());
    // The host's bypass and the parameter count alike. The engine still runs when bypassed, so
    // notes and meters keep going.
    const bool bypass = bypassed || plugin::isOn (values.bypass->load (std::memory_order_relaxed));
    const int status = dynamics::routingFlags (*this, bypass);
    constexpr int externalKey = externalKeyBit | sidechainInputBit;
    // The external key needs both bits: it has been chosen and the sidechain input is there.
    const bool external = (status & externalKey) == externalKey;
    // False only if the external key is chosen without a sidechain input. The bus picked below is
    // then the main input, and this flag tells the engine that it isn't the wanted modulator.
    const bool modulatorValid = (status & externalKeyBit) == 0 || (status & sidechainInputBit) != 0;
    // Mode 1 plays the chosen signal on the monitor bus, mode 2 puts it in place of the main
    // output.
    const int listenMode = (status >> listenModeShift) & 3;

    auto mainBus = getBusBuffer (buffer, false, 0);
    auto modulatorBus = getBusBuffer (buffer, true, external ? 1 : 0);
    auto monitorBus =
        (status & monitorOutputBit) != 0 ? getBusBuffer (buffer, false, 1) : juce::AudioBuffer<float>();
    const Pair main = channelsOf (mainBus), modulator = channelsOf (modulatorBus),
               monitor = channelsOf (monitorBus);
    const bool toCarrier = listenSource.load (std::memory_order_relaxed) != 0;

    std::array<float, Engine::maxBands> bandPeaks {};
    float modulatorPeak = 0.0f;
    bool frozen = false;
    // Any start value works, since the peaks are still zero when the first sample is compared.
    int previousCount = 24;
    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();
    const int samples = buffer.getNumSamples();
    for (int i = 0; i < samples; ++i)
    {
        // Events come in time order, so one pass through the buffer is enough. An event at
        // position 10 is applied before sample 10 is computed.
        for (; event != lastEvent && (*event).samplePosition <= i; ++event)
            dispatch (*event);

        // Input and output buses share the buffer's channels, so both input pairs have to be read
        // before anything is written at this index.
        const std::array<float, 2> dry { main.left != nullptr ? main.left[i] : 0.0f,
                                         main.right != nullptr ? main.right[i] : 0.0f };
        const std::array<float, 2> key { modulator.left != nullptr ? modulator.left[i] : 0.0f,
                                         modulator.right != nullptr ? modulator.right[i] : 0.0f };
        const auto& result = vocoder.processSample (dry, key, modulatorValid, bypass);
        // With a new band count the same index means another band, so peaks gathered under the old
        // count are dropped.
        if (result.bandCount != previousCount)
            bandPeaks = {};
        previousCount = result.bandCount;

        if (main.left != nullptr)
        {
            // On a mono bus right points at the left channel, so writing it too would replace the
            // left result. Hence the channel check.
            main.left[i] = result.out[0];
            if (main.channels > 1)
                main.right[i] = result.out[1];
        }
        const auto& heard = toCarrier ? result.carrier : result.modulator;
        if (listenMode == 2 && main.left != nullptr)
        {
            main.left[i] = heard[0];
            if (main.channels > 1)
                main.right[i] = heard[1];
        }
        if (monitor.left != nullptr)
        {
            const bool listening = listenMode == 1;
            // A mono monitor gets the average of both sides. While nothing is being listened to,
            // the bus is filled with zeros, since it may still hold other data.
            if (monitor.channels == 1)
                monitor.left[i] = listening ? 0.5f * (heard[0] + heard[1]) : 0.0f;
            else
            {
                monitor.left[i] = listening ? heard[0] : 0.0f;
                monitor.right[i] = listening ? heard[1] : 0.0f;
            }
        }

        modulatorPeak = std::max (modulatorPeak, result.modulatorLevel);
        for (std::size_t b = 0; b < bandPeaks.size(); ++b)
            bandPeaks[b] = std::max (bandPeaks[b], result.bandLevels[b]);
        frozen = result.freezeActive;
    }
    // Events at or past the block's end, or in a block without samples, still reach the voices:
    // a dropped note-off would sound for ever, since voices have no release.
    for (; event != lastEvent; ++event)
        dispatch (*event);
    // The events end here; none are passed on after the plug-in.
    midi.clear();

    for (std::size_t b = 0; b < bandPeaks.size(); ++b)
        publish (bandLevelMeters[b], bandPeaks[b]);
    publish (modulatorLevelMeter, modulatorPeak);
    publish (keyLevel, modulatorPeak);
    publish (freezeActive, frozen);
}

double Processor::getTailLengthSeconds() const
{
    // Asks the parameter rather than freezeActive, which changes only when a block has been
    // processed.
    return plugin::isOn (values.freeze->load (std::memory_order_relaxed))
               ? std::numeric_limits<double>::infinity()
               : 0.5;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

presets::ProductPresets Processor::buildPresets()
{
    auto ids = plugin::parametersWithoutBypass (*this);
    // With the source left out of the library's ids, a preset doesn't cover the choice of
    // modulator input.
    ids.erase (std::remove (ids.begin(), ids.end(), juce::String ("sidechainSource")), ids.end());
    int size = 0;
    const char* main = findResource ("presets_json", size);
    auto result =
        presets::buildProductPresets (parameterState(), std::move (ids), "Vocoder",
                                      juce::String::fromUTF8 (main, size).toRawUTF8(), &presetListResource);
    result.library->select (0);
    return result;
}

presets::ProductPresets Processor::buildCarrierPresets()
{
    int size = 0;
    const char* list = findResource ("carrierpresets_json", size);
    // The embedded bytes are turned into a string by their size, which gives the builder
    // terminated text. It has to live until the call below returns.
    const auto text = juce::String::fromUTF8 (list, size);
    auto result = presets::buildProductPresets (
        parameterState(), { std::begin (carrierPresetIds), std::end (carrierPresetIds) }, "Vocoder Carrier",
        text.toRawUTF8(),
        [] (const char*, int& none) -> const char*
        {
            // This library has no further preset lists, so every lookup answers null and size 0.
            none = 0;
            return nullptr;
        });
    result.library->select (0);
    return result;
}
} // namespace corvane::vocoder
