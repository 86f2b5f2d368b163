/*
 * Tells the shared hosted suite what to expect of qDrums. qdrumsParameters() spells out the
 * parameter table by hand: thirteen parameters for each of sixteen pads, then thirty for the whole
 * kit, 238 in all. qdrumsProduct() puts that table into a HostedProduct together with the notes
 * and the parameter values for the suite to use, and the instantiation at the end hands over this
 * one product. The ids in those value lists have to exist in the table, and their values are in
 * plain units such as dB or percent, not normalised.
 */
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
std::vector<HostedParameter> qdrumsParameters()
{
    using P = HostedParameter;
    std::vector<P> list;
    for (int pad = 1; pad <= 16; ++pad)
    {
        // Pads count from 1 with two digits, so pad 1 gives "pad01gain" and pad 16 "pad16gain".
        // The ids in the product below rely on the leading zero.
        const auto id = "pad" + juce::String (pad).paddedLeft ('0', 2);
        const auto name = "Pad " + juce::String (pad);
        // Range, step and default follow the name: a level runs from 0 to 100 in steps of 0.1 and
        // starts at 80.
        list.push_back (P::number (id + "gain", name + " Level", 0.0f, 100.0f, 0.1f, 80.0f, "%"));
        list.push_back (P::number (id + "pan", name + " Pan", -1.0f, 1.0f, 0.001f, 0.0f));
        list.push_back (P::number (id + "prob", name + " Chance", 0.0f, 100.0f, 0.1f, 100.0f, "%"));
        list.push_back (P::number (id + "hum", name + " Humanise", 0.0f, 40.0f, 0.1f, 0.0f, "ms"));
        list.push_back (P::number (id + "vel", name + " Velocity", 0.0f, 100.0f, 0.1f, 100.0f, "%"));
        list.push_back (P::onOff (id + "mute", name + " Mute", false));
        list.push_back (P::number (id + "tune", name + " Tune", -12.0f, 12.0f, 0.01f, 0.0f, "st"));
        list.push_back (P::number (id + "damp", name + " Damping", 0.0f, 100.0f, 0.1f, 0.0f, "%"));
        list.push_back (P::number (id + "trans", name + " Transient", 0.0f, 100.0f, 0.1f, 0.0f, "%"));
        list.push_back (P::number (id + "atk", name + " Attack", 0.0f, 100.0f, 0.1f, 0.0f, "ms", 0.5f));
        list.push_back (P::number (id + "dec", name + " Decay", 20.0f, 2000.0f, 1.0f, 2000.0f, "ms", 0.5f));
        list.push_back (
            P::number (id + "cut", name + " Cutoff", 20.0f, 20000.0f, 1.0f, 20000.0f, "Hz", 0.3f));
        list.push_back (P::number (id + "res", name + " Resonance", 0.0f, 1.0f, 0.01f, 0.2f));
    }
    list.push_back (P::number ("output", "Output", -60.0f, 12.0f, 0.01f, 0.0f, "dB", 2.5f));
    list.push_back (P::number ("room", "Room", -60.0f, 0.0f, 0.1f, -60.0f, "dB", 2.0f));
    list.push_back (P::number ("overheads", "Overheads", -60.0f, 0.0f, 0.1f, -60.0f, "dB", 2.0f));
    list.push_back (P::number ("width", "Width", 0.0f, 200.0f, 0.1f, 100.0f, "%"));
    list.push_back (P::choice ("roomtype", "Room Type", { "Studio A", "Studio B", "Live", "Hall" }, 0));
    list.push_back (P::onOff ("seqrun", "Sequencer", false));
    list.push_back (P::number ("seqtempo", "Sequencer Tempo", 40.0f, 240.0f, 1.0f, 120.0f, "BPM"));
    list.push_back (P::number ("seqswing", "Swing", 0.0f, 100.0f, 0.1f, 0.0f, "%"));
    // The last argument is the index of the default, here 2 for "1/16", so moving an entry would
    // change the default too.
    list.push_back (P::choice ("seqdiv", "Step Size", { "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 2));
    list.push_back (P::onOff ("fxeq", "Kit EQ", false));
    list.push_back (P::onOff ("fxcomp", "Kit Compressor", false));
    list.push_back (P::onOff ("fxsat", "Kit Saturation", false));
    const struct
    {
        const char* text;
        float low, high, defaultHz;
        // False for the two shelves, which leaves eq1q and eq4q out of the list.
        bool hasQ;
    } bands[] { { "Low Shelf", 30.0f, 400.0f, 80.0f, false },
                { "Low Mid", 80.0f, 2000.0f, 250.0f, true },
                { "High Mid", 500.0f, 8000.0f, 2500.0f, true },
                { "High Shelf", 2000.0f, 16000.0f, 10000.0f, false } };
    // The table counts from 0 and the ids from 1: b = 1 is Low Mid and gives eq2freq, eq2gain and
    // eq2q. The bound has to follow the length of bands.
    for (int b = 0; b < 4; ++b)
    {
        const auto id = "eq" + juce::String (b + 1);
        const auto name = juce::String ("EQ ") + bands[b].text;
        list.push_back (P::number (id + "freq", name + " Frequency", bands[b].low, bands[b].high, 1.0f,
                                   bands[b].defaultHz, "Hz", 0.4f));
        list.push_back (P::number (id + "gain", name + " Gain", -18.0f, 18.0f, 0.1f, 0.0f, "dB"));
        if (bands[b].hasQ)
            list.push_back (P::number (id + "q", name + " Q", 0.3f, 8.0f, 0.01f, 1.0f, {}, 0.5f));
    }
    list.push_back (P::number ("compthresh", "Compressor Threshold", -48.0f, 0.0f, 0.1f, -18.0f, "dB"));
    list.push_back (P::number ("compratio", "Compressor Ratio", 1.0f, 20.0f, 0.1f, 4.0f, {}, 0.5f));
    list.push_back (P::number ("compattack", "Compressor Attack", 0.1f, 100.0f, 0.1f, 10.0f, "ms", 0.4f));
    list.push_back (
        P::number ("comprelease", "Compressor Release", 10.0f, 1000.0f, 1.0f, 120.0f, "ms", 0.4f));
    list.push_back (P::number ("compmakeup", "Compressor Makeup", -12.0f, 24.0f, 0.1f, 0.0f, "dB"));
    list.push_back (P::number ("satdrive", "Saturation Drive", 0.0f, 100.0f, 0.1f, 25.0f, "%"));
    list.push_back (P::number ("satmix", "Saturation Mix", 0.0f, 100.0f, 0.1f, 100.0f, "%"));
    list.push_back (P::number ("satout", "Saturation Output", -18.0f, 6.0f, 0.1f, 0.0f, "dB"));
    return list;
}

HostedProduct qdrumsProduct()
{
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qDrums";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.editorSize = { 1050, 700 };
    // The table holds no bypass parameter, so there is no id to give.
    p.bypassId = {};
    // Kick, snare and closed hat at once, a clap later, a tom in the next block.
    p.notes = { { 0, 36, 110 }, { 0, 37, 90 }, { 0, 38, 80 }, { 300, 41, 100 }, { 700, 42, 120 } };
    p.parameters = qdrumsParameters();
    // Each value differs from its default (0 dB, 80 %, centre, off), so a value that was never
    // applied cannot pass for one that was.
    p.changed = { { "output", -9.0f }, { "pad01gain", 40.0f }, { "pad02pan", -0.5f }, { "fxsat", 1.0f } };
    p.donor = { { "output", 6.0f }, { "room", -20.0f } };
    p.foreignId = "output";
    // Inside the output range, but unlike the default 0, the changed -9 and the donor's 6, so the
    // number alone tells where it came from.
    p.foreignValue = -30.0f;
    p.phases = {
        { { "fxeq", 1.0f }, { "fxcomp", 1.0f }, { "fxsat", 1.0f } },
        { { "room", -20.0f }, { "overheads", -20.0f }, { "width", 150.0f } },
        { { "seqrun", 1.0f }, { "pad01atk", 10.0f }, { "pad02cut", 800.0f }, { "pad03damp", 50.0f } }
    };
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (QDrums, HostedProductTest, ::testing::Values (qdrumsProduct()));
} // namespace corvane::testing
