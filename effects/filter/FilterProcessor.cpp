/*
 * Joins the host to the filter engine: each block turns the raw parameter values and the host's
 * tempo into a FilterSettings, filters the buffer in place and publishes two peaks for the meters.
 * The constructor has to bind the raw pointers first, because readSettings loads through them
 * without a null check. Presets and menu choices act by changing parameters, which the next block
 * then reads.
 */
#include "effects/filter/FilterProcessor.h"

#include "effects/face/MoreOptionsMenu.h"
#include "effects/filter/FilterParameters.h"
#include "effects/filter/editor/FilterEditor.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>
#include <cstring>

namespace corvane::filter
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using plugin::isOn;
constexpr double defaultTempo = 120.0;
} // namespace

Processor::Processor()
    : Base ("Corvane Filter", layout(), false, noSidechain, nullptr, false)
{
    plugin::bindRawParameters (parameterState(), {
                                                     { &cutoff, ids::cutoff },
                                                     { &resonance, ids::resonance },
                                                     { &depth, ids::depth },
                                                     { &mix, ids::mix },
                                                     { &type, ids::type },
                                                     { &slope, ids::slope },
                                                     { &modulation, ids::modulation },
                                                     { &division, ids::division },
                                                     { &bypass, ids::bypass },
                                                     { &modEnabled, ids::modEnabled },
                                                     { &routing, ids::routing },
                                                 });
}

Processor::~Processor() = default;

// Each value is loaded on its own, so a block that runs while a preset loads can see some old and
// some new values.
FilterSettings Processor::readSettings() const noexcept
{
    FilterSettings s;
    s.cutoff = raw (cutoff);
    s.resonance = raw (resonance);
    // Percentages become fractions: a mix of 25 gives 0.25.
    s.depth = raw (depth) / 100.0;
    s.mix = raw (mix) / 100.0;
    s.bpm = defaultTempo;
    s.type = (int) raw (type);
    s.slope = (int) raw (slope);
    // The engine only sees the effective source; the choice itself is kept.
    s.modulation = isOn (raw (modEnabled)) ? (int) raw (modulation) : 0;
    s.division = (int) raw (division);
    s.bypass = isOn (raw (bypass));
    s.routing = (int) raw (routing);
    return s;
}

// The block size is ignored because the engine's arrays have a fixed size. The tempo stays at the
// default until the first block asks the host.
void Processor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, readSettings());
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBuffer (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBuffer (buffer, true);
}

double Processor::getTailLengthSeconds() const
{
    return 2.0;
}

double Processor::hostTempo() const noexcept
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return defaultTempo;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return defaultTempo;
    // Both limits are accepted, so 400 passes, while 410 gives 120 rather than 400.
    const auto bpm = position->getBpm();
    // A tempo out of range is a host's fault, not a setting to clamp towards.
    if (!bpm.hasValue() || !std::isfinite (*bpm) || *bpm < 20.0 || *bpm > 400.0)
        return defaultTempo;
    return *bpm;
}

// Both host callbacks end here, so the engine keeps running under bypass and its smoothing carries
// on from block to block.
void Processor::processBuffer (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto settings = readSettings();
    settings.bypass = settings.bypass || bypassed;
    settings.bpm = hostTempo();
    engine.setSettings (settings);

    const int channels = buffer.getNumChannels();
    // The engine already has the new settings by now; without channels the published peaks keep
    // their last values.
    if (channels == 0)
        return;
    engine.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr,
                    buffer.getNumSamples());
    if (!buffer.hasBeenCleared())
        for (int c = 2; c < channels; ++c)
            buffer.clear (c, 0, buffer.getNumSamples());
    // Relaxed order is enough because no other data depends on these two; a reader may pair the
    // input of one block with the output of another.
    inputPeak.store (engine.inputPeak(), std::memory_order_relaxed);
    outputPeak.store (engine.outputPeak(), std::memory_order_relaxed);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

Processor::Presets Processor::buildPresets()
{
    // Only the main list is embedded; the extra and retired lists stay absent.
    const presets::ResourceLookup lookup = [] (const char* name, int& size) -> const char*
    {
        // Set first, so a rejected name reports zero bytes along with its null pointer.
        size = 0;
        if (std::strcmp (name, "factorypresets_json") != 0)
            return nullptr;
        return resources::getNamedResource (name, size);
    };
    // Bypass is left out of these ids, so applyMenuChoice has to reset it separately.
    auto result = presets::buildProductPresets (parameterState(),
                                                { ids::cutoff, ids::resonance, ids::depth, ids::mix,
                                                  ids::type, ids::slope, ids::modulation, ids::division,
                                                  ids::modEnabled, ids::routing },
                                                "Filter", "", lookup);
    result.library->select (0);
    return result;
}

void Processor::applyMenuChoice (presets::PresetLibrary& library, int result)
{
    if (result == drawing::resetItem)
    {
        // The preset loads first so that the routing written next wins over a stored one.
        library.load (0);
        drawing::setParameterFromUi (*this, ids::routing, 0.0f);
        drawing::setParameterFromUi (*this, ids::bypass, 0.0f);
    }
    else if (result == drawing::moreBypassItem)
    {
        drawing::setParameterFromUi (*this, ids::bypass, isOn (raw (bypass)) ? 0.0f : 1.0f);
    }
}
} // namespace corvane::filter
