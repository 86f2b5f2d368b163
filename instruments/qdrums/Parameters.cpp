/*
 * Builds the complete qDrums parameter list, along with the ids and names that belong to it.
 * Processor's constructor passes the result of layout() to its base class and then looks up the
 * same ids for its value pointers, so an id changed here must change there too. Ranges stay in the
 * units shown to the user, such as percent, and Processor::applyParameters() scales them. The two
 * name lists fill the choice parameters, while presetScope() names the subset that presets carry.
 */
#include "instruments/qdrums/Parameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::drums
{
namespace
{
// Puts the shaping arguments in the order the tables below use. The builder takes the default and
// label before skew and interval, and since the numbers are all floats, a swapped pair would still
// compile.
void addFloat (plugin::Base::ParameterList& list, const juce::String& id, const juce::String& name,
               float minimum, float maximum, float interval, float skew, float defaultValue,
               const juce::String& label = {})
{
    plugin::addFloatParameter (list, id, name, minimum, maximum, defaultValue, label, skew, interval);
}
} // namespace

juce::String padParameterId (int pad, const char* suffix)
{
    // Index 0 gives "pad01" and index 9 gives "pad10", so the suffix starts at the same position
    // for all sixteen pads.
    return "pad" + juce::String (pad + 1).paddedLeft ('0', 2) + suffix;
}

juce::String padName (int pad)
{
    return "Pad " + juce::String (pad + 1);
}

// The position of a name is the value Processor passes to the room stage, clamped to 0..3; a fifth
// name would need that limit raised.
const juce::StringArray& roomTypeNames()
{
    static const juce::StringArray names { "Studio A", "Studio B", "Live", "Hall" };
    return names;
}

// Position matters: Processor::runSequencer() uses the index in its steps-per-beat table 2, 3, 4,
// 6, 8, so "1/16T" at index 3 means six steps per quarter note.
const juce::StringArray& stepSizeNames()
{
    static const juce::StringArray names { "1/8", "1/8T", "1/16", "1/16T", "1/32" };
    return names;
}

plugin::Base::ParameterList layout()
{
    plugin::Base::ParameterList list;
    // Thirteen parameters per pad make 208 of the 238 in the list. The calls follow the order of
    // padSuffixes, which has to change along with them.
    for (int pad = 0; pad < 16; ++pad)
    {
        const auto name = padName (pad);
        const auto id = [pad] (const char* suffix) { return padParameterId (pad, suffix); };
        addFloat (list, id ("gain"), name + " Level", 0.0f, 100.0f, 0.1f, 1.0f, 80.0f, "%");
        addFloat (list, id ("pan"), name + " Pan", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f);
        addFloat (list, id ("prob"), name + " Chance", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%");
        addFloat (list, id ("hum"), name + " Humanise", 0.0f, 40.0f, 0.1f, 1.0f, 0.0f, "ms");
        addFloat (list, id ("vel"), name + " Velocity", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%");
        plugin::addSwitch (list, id ("mute"), name + " Mute", false);
        addFloat (list, id ("tune"), name + " Tune", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, "st");
        // From here to the resonance, the defaults equal those of PadShape, the settings at which
        // the shaper leaves a pad's audio untouched.
        addFloat (list, id ("damp"), name + " Damping", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
        addFloat (list, id ("trans"), name + " Transient", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
        addFloat (list, id ("atk"), name + " Attack", 0.0f, 100.0f, 0.1f, 0.5f, 0.0f, "ms");
        addFloat (list, id ("dec"), name + " Decay", 20.0f, 2000.0f, 1.0f, 0.5f, 2000.0f, "ms");
        addFloat (list, id ("cut"), name + " Cutoff", 20.0f, 20000.0f, 1.0f, 0.3f, 20000.0f, "Hz");
        addFloat (list, id ("res"), name + " Resonance", 0.0f, 1.0f, 0.01f, 1.0f, 0.2f);
    }
    addFloat (list, "output", "Output", -60.0f, 12.0f, 0.01f, 2.5f, 0.0f, "dB");
    addFloat (list, "room", "Room", -60.0f, 0.0f, 0.1f, 2.0f, -60.0f, "dB");
    addFloat (list, "overheads", "Overheads", -60.0f, 0.0f, 0.1f, 2.0f, -60.0f, "dB");
    addFloat (list, "width", "Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%");
    plugin::addChoice (list, "roomtype", "Room Type", roomTypeNames(), 0);
    plugin::addSwitch (list, "seqrun", "Sequencer", false);
    addFloat (list, "seqtempo", "Sequencer Tempo", 40.0f, 240.0f, 1.0f, 1.0f, 120.0f, "BPM");
    addFloat (list, "seqswing", "Swing", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%");
    plugin::addChoice (list, "seqdiv", "Step Size", stepSizeNames(), 2);
    plugin::addSwitch (list, "fxeq", "Kit EQ", false);
    plugin::addSwitch (list, "fxcomp", "Kit Compressor", false);
    plugin::addSwitch (list, "fxsat", "Kit Saturation", false);

    struct Band
    {
        const char* text;
        float low, high, defaultHz;
        // Only the two middle bands have a Q, so "eq2q" and "eq3q" exist but "eq1q" and "eq4q" do
        // not.
        bool hasQ;
    };
    static constexpr Band bands[] { { "Low Shelf", 30.0f, 400.0f, 80.0f, false },
                                    { "Low Mid", 80.0f, 2000.0f, 250.0f, true },
                                    { "High Mid", 500.0f, 8000.0f, 2500.0f, true },
                                    { "High Shelf", 2000.0f, 16000.0f, 10000.0f, false } };
    for (int b = 0; b < 4; ++b)
    {
        const auto& band = bands[b];
        // Ids count bands from 1: index 2 yields "eq3freq", "eq3gain" and "eq3q".
        const auto prefix = "eq" + juce::String (b + 1);
        const auto name = juce::String ("EQ ") + band.text;
        addFloat (list, prefix + "freq", name + " Frequency", band.low, band.high, 1.0f, 0.4f, band.defaultHz,
                  "Hz");
        addFloat (list, prefix + "gain", name + " Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, "dB");
        if (band.hasQ)
            addFloat (list, prefix + "q", name + " Q", 0.3f, 8.0f, 0.01f, 0.5f, 1.0f);
    }
    addFloat (list, "compthresh", "Compressor Threshold", -48.0f, 0.0f, 0.1f, 1.0f, -18.0f, "dB");
    addFloat (list, "compratio", "Compressor Ratio", 1.0f, 20.0f, 0.1f, 0.5f, 4.0f);
    addFloat (list, "compattack", "Compressor Attack", 0.1f, 100.0f, 0.1f, 0.4f, 10.0f, "ms");
    addFloat (list, "comprelease", "Compressor Release", 10.0f, 1000.0f, 1.0f, 0.4f, 120.0f, "ms");
    addFloat (list, "compmakeup", "Compressor Makeup", -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB");
    addFloat (list, "satdrive", "Saturation Drive", 0.0f, 100.0f, 0.1f, 1.0f, 25.0f, "%");
    addFloat (list, "satmix", "Saturation Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%");
    addFloat (list, "satout", "Saturation Output", -18.0f, 6.0f, 0.1f, 1.0f, 0.0f, "dB");
    return list;
}

// Leaves out the pad parameters, the output level and the four sequencer parameters. Each entry
// must match an id from layout() letter for letter.
const std::vector<juce::String>& presetScope()
{
    static const std::vector<juce::String> ids {
        "room",       "overheads", "width",      "roomtype",    "fxeq",       "fxcomp",   "fxsat",
        "compthresh", "compratio", "compattack", "comprelease", "compmakeup", "satdrive", "satmix",
        "satout",     "eq1freq",   "eq1gain",    "eq2freq",     "eq2gain",    "eq2q",     "eq3freq",
        "eq3gain",    "eq3q",      "eq4freq",    "eq4gain"
    };
    return ids;
}
} // namespace corvane::drums
