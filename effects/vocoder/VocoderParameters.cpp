/*
 * Declares the Vocoder's parameters and turns their live values into engine settings. The builder
 * makes the list once, with numeric entries going through one shared helper that also defines
 * their text. After the list has become a parameter tree, ParameterValues looks up a pointer to
 * each raw value by id, and read() loads them all into a new Engine::Settings. The processor calls
 * read() for every block, so the loads are relaxed atomics without a lock. The id strings join the
 * two halves: one changed in the list has to change in the lookup table too.
 */
#include "effects/vocoder/VocoderParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::vocoder
{
namespace
{
// One numeric parameter as table data. The strings are literals, so the bare pointers stay valid.
struct Row
{
    const char* id;
    const char* name;
    // The step stands before the default here, while addFloatParameter() takes the default first
    // and the step last. Rows are filled by position, so a swap would still compile.
    float minimum, maximum, step, defaultValue;
    const char* unit;
};

/** One decimal below a whole step, the plain number otherwise, then the unit. */
void addNumber (plugin::Base::ParameterList& list, const Row& row)
{
    // The text function below keeps its own copy of the unit, because it runs long after the row
    // has gone; the "bands" row is only a temporary.
    const juce::String unit (row.unit);
    // A step of 0.1 shows one decimal, as in "-40.0 dB"; a step of 1 or 8 shows none, as in "24"
    // for the bands.
    const int decimals = row.step < 1.0f ? 1 : 0;
    plugin::addFloatParameter (
        list, row.id, row.name, row.minimum, row.maximum, row.defaultValue, unit, 1.0f, row.step,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (
                [unit, decimals] (float value, int)
                {
                    auto text = decimals > 0 ? juce::String (value, decimals)
                                             : juce::String (juce::roundToInt (value));
                    return unit.isEmpty() ? text : text + " " + unit;
                })
            .withValueFromStringFunction ([] (const juce::String& text) { return text.getFloatValue(); }));
}

// Relaxed order is enough because each value stands alone: a block may see one parameter's new
// value and another's old one.
float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

// The cast cuts off any fraction, so this suits only parameters that hold whole numbers, such as a
// choice index or the band count.
int whole (const std::atomic<float>* value) noexcept
{
    return (int) load (value);
}
} // namespace

plugin::Base::ParameterList makeVocoderParameters()
{
    plugin::Base::ParameterList list;
    // The step of 8 leaves four band counts: 8, 16, 24 and 32.
    addNumber (list, { "bands", "Bands", 8.0f, 32.0f, 8.0f, 24.0f, "" });
    // A choice's raw value is its index in this list, so the default 3 is Saw. Reordering the
    // names would change what a stored index means.
    plugin::addChoice (list, "wave", "Waveform", { "Sine", "Square", "Triangle", "Saw" }, 3);
    plugin::addChoice (list, "character", "Character", { "Clean", "Robot", "Choir", "Vintage" }, 0);
    juce::StringArray channels { "All Channels" };
    // "All Channels" takes index 0, so index and MIDI channel number agree: index 5 is channel 5.
    for (int c = 1; c <= 16; ++c)
        channels.add (juce::String (c));
    plugin::addChoice (list, "midiChannel", "MIDI Channel", channels, 0);
    plugin::addChoice (list, "scale", "Scale", { "C Major", "C Minor", "Chromatic" }, 0);
    constexpr Row numbers[] = {
        { "bandwidth", "Bandwidth", 50.0f, 200.0f, 0.1f, 100.0f, "%" },
        { "formant", "Formant", -100.0f, 100.0f, 0.1f, 0.0f, "%" },
        { "modLevel", "Modulator Level", -24.0f, 24.0f, 0.1f, 0.0f, "dB" },
        { "gate", "Gate", -80.0f, 0.0f, 0.1f, -40.0f, "dB" },
        { "sibilance", "Sibilance", 0.0f, 100.0f, 0.1f, 30.0f, "%" },
        { "detune", "Detune", 0.0f, 100.0f, 0.1f, 0.0f, "%" },
        { "stereo", "Stereo", 0.0f, 100.0f, 0.1f, 80.0f, "%" },
        { "noise", "Noise", -80.0f, 0.0f, 0.1f, -30.0f, "dB" },
        { "brightness", "Brightness", 0.0f, 100.0f, 0.1f, 70.0f, "%" },
        { "mix", "Mix", 0.0f, 100.0f, 0.1f, 100.0f, "%" },
        { "output", "Output", -24.0f, 24.0f, 0.1f, 0.0f, "dB" },
        { "width", "Width", 0.0f, 200.0f, 0.1f, 80.0f, "%" },
        { "transpose", "Transpose", -24.0f, 24.0f, 1.0f, 0.0f, "st" },
    };
    for (const auto& row : numbers)
        addNumber (list, row);
    plugin::addSwitch (list, "freeze", "Freeze", false);
    plugin::addChoice (list, "carrier", "Carrier", { "Internal carrier", "External main input" }, 0);
    plugin::addSwitch (list, "autoGain", "Auto Gain", true);
    plugin::addSwitch (list, "midiFollow", "MIDI Follow", true);
    plugin::addSwitch (list, "pitchTracking", "Pitch Tracking", true);
    plugin::addSwitch (list, "scaleFollow", "Scale / Chord Follow", false);
    plugin::addChoice (list, "follow", "Follow", { "Scale", "Held MIDI chord" }, 0);
    plugin::addSwitch (list, "bypass", "Bypass", false);
    return list;
}

ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    // Each id has to exist in the tree, since read() follows the pointers without a null check.
    plugin::bindRawParameters (tree, {
                                         { &bands, "bands" },
                                         { &wave, "wave" },
                                         { &character, "character" },
                                         { &midiChannel, "midiChannel" },
                                         { &scale, "scale" },
                                         { &bandwidth, "bandwidth" },
                                         { &formant, "formant" },
                                         { &modLevel, "modLevel" },
                                         { &gate, "gate" },
                                         { &sibilance, "sibilance" },
                                         { &detune, "detune" },
                                         { &stereo, "stereo" },
                                         { &noise, "noise" },
                                         { &brightness, "brightness" },
                                         { &mix, "mix" },
                                         { &output, "output" },
                                         { &width, "width" },
                                         { &transpose, "transpose" },
                                         { &freeze, "freeze" },
                                         { &carrier, "carrier" },
                                         { &autoGain, "autoGain" },
                                         { &midiFollow, "midiFollow" },
                                         { &pitchTracking, "pitchTracking" },
                                         { &scaleFollow, "scaleFollow" },
                                         { &follow, "follow" },
                                         { &bypass, "bypass" },
                                     });
}

// Percentages become factors, so a bandwidth of 150 % is 1.5 and a formant of -50 % is -0.5.
// Decibels and semitones pass unchanged. "bypass" isn't part of the settings; the processor reads
// it directly and hands it to the engine with each sample.
Engine::Settings ParameterValues::read() const noexcept
{
    using plugin::isOn;
    Engine::Settings s;
    s.bands = whole (bands);
    s.wave = whole (wave);
    s.character = whole (character);
    s.midiChannel = whole (midiChannel);
    s.scale = whole (scale);
    s.bandwidth = load (bandwidth) / 100.0;
    s.formant = load (formant) / 100.0;
    s.modLevel = load (modLevel);
    s.gate = load (gate);
    s.sibilance = load (sibilance) / 100.0;
    s.detune = load (detune) / 100.0;
    s.stereo = load (stereo) / 100.0;
    s.noise = load (noise);
    s.brightness = load (brightness) / 100.0;
    s.mix = load (mix) / 100.0;
    s.output = load (output);
    s.width = load (width) / 100.0;
    s.transpose = load (transpose);
    s.freeze = isOn (load (freeze));
    // The carrier choice has two entries, so its index serves as a switch: 0 is the internal
    // carrier, 1 the main input. A third entry would need a wider type in the settings.
    s.externalCarrier = isOn (load (carrier));
    s.autoGain = isOn (load (autoGain));
    s.midiFollow = isOn (load (midiFollow));
    s.pitchTracking = isOn (load (pitchTracking));
    s.scaleFollow = isOn (load (scaleFollow));
    // Index 0 follows the scale and index 1 the held MIDI chord, again a two-entry choice read as
    // a switch.
    s.followHeldChord = isOn (load (follow));
    return s;
}
} // namespace corvane::vocoder
