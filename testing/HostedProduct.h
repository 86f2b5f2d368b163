#pragma once

#include "testing/HostedChecks.h"
#include "testing/HostedPlugin.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

/** A product described as a host meets it, for the checks every hosted product passes
    (HostedProductSuite.h) and for the product's own hosted tests. Message thread. */
namespace corvane::testing
{
/** One parameter as the product's users know it. A choice has its texts and a step of 1, a switch
    is the choice {"Off", "On"}. */
struct HostedParameter
{
    juce::String id, name;
    float minimum = 0.0f, maximum = 1.0f, interval = 0.0f, defaultValue = 0.0f, skew = 1.0f;
    juce::String label;
    juce::StringArray choices;
    bool showsNumber = true; ///< false where the text at some point of the travel is a word ("Off")

    juce::NormalisableRange<float> range() const { return { minimum, maximum, interval, skew }; }
    bool isChoice() const { return !choices.isEmpty(); }

    static HostedParameter number (juce::String id, juce::String name, float minimum, float maximum,
                                   float interval, float defaultValue, juce::String label = {},
                                   float skew = 1.0f);
    static HostedParameter choice (juce::String id, juce::String name, juce::StringArray choices,
                                   int defaultIndex);
    static HostedParameter onOff (juce::String id, juce::String name, bool on);

    /** The skew that puts centre at the middle of the travel from minimum to maximum. */
    static float skewForCentre (float minimum, float maximum, float centre);
};

/** What the shared hosted checks need to know of a product. */
struct HostedProduct
{
    juce::String bundle, name;
    juce::String category = "Fx";
    bool acceptsMidi = false;
    bool hasEditor = true;
    juce::Point<int> editorSize; ///< the size the editor opens at; every product with an editor gives it
    int latencySamples = 0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::vector<HostedParameter> parameters; ///< every parameter, in host order
    juce::String bypassId = "bypass";        ///< the product's own bypass; empty when the wrapper adds one

    HostedSettings changed;             ///< settings away from the defaults that are heard on noise
    HostedSettings donor;               ///< the settings of the state handed to other instances
    juce::String foreignId;             ///< a parameter the foreign states set ...
    float foreignValue = 0.0f;          ///< ... to this plain value
    std::vector<HostedSettings> phases; ///< settings applied in turn while counting allocations
    std::vector<double> finiteRates { 44100.0, 96000.0 }; ///< rates at which any block stays finite
    bool passesNonFiniteInput = false; ///< a stateless product may pass a NaN through where it came in
    bool passesAudioUnchanged = false; ///< a product that only measures: no setting is heard

    /** An instrument's stimulus, played by every check with its audio (a held chord, a release and
        a new note across the first blocks); empty for an effect. */
    std::vector<HostedNote> notes;
    /** The host renders offline, as a bounce does: an instrument waits for its sounds to load. */
    bool offline = false;

    /** Sets up the host around an instance before processing (a transport, say); may be empty. */
    std::function<void (juce::AudioPluginInstance&)> attachHost;

    const HostedParameter& parameter (const juce::String& id) const;

    std::unique_ptr<juce::AudioPluginInstance> load (HostedLayout layout = {}) const;
    std::unique_ptr<juce::AudioPluginInstance> load (double rate, int size, HostedLayout layout = {}) const;
    std::unique_ptr<juce::AudioPluginInstance> loadChanged() const;

    void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value) const;
    void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings) const;
    float plainValue (juce::AudioPluginInstance& instance, const juce::String& id) const;
};

/** The melodic base's parameters in host order: "output" (dB, with its default), then for each of
    the sources its gain (-60..12 dB, 0) and its switch (on). */
std::vector<HostedParameter> melodicParameters (float outputDefaultDb, int sourceCount);

/** An attachHost giving every instance a playing transport at that tempo. */
std::function<void (juce::AudioPluginInstance&)> playingAt (double bpm);

/** A failing test names the product, not its bytes. */
inline void PrintTo (const HostedProduct& product, std::ostream* out)
{
    *out << product.name;
}
} // namespace corvane::testing
