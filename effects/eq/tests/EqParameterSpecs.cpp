/*
 * Holds the expected parameter list of the EQ as a hand-written table, which the processor and
 * hosted tests compare against. The table is built once, on the first call of parameterSpecs, and
 * specFor searches it by id; both return references that stay valid for the rest of the run.
 */
#include "effects/eq/tests/EqParameterSpecs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::eq::testing
{
// A choice ignores its row's minimum, maximum and skew and counts its entries instead: six filter
// types give 0 to 5 in steps of 1.
juce::NormalisableRange<float> ParameterSpec::range() const
{
    if (choices.isEmpty())
        return { minimum, maximum, interval, skew };
    return { 0.0f, (float) (choices.size() - 1), 1.0f };
}

// The order matters, since the processor test compares by position: two globals, six parameters
// for each of six bands, then five globals, 43 in all.
const std::vector<ParameterSpec>& parameterSpecs()
{
    static const std::vector<ParameterSpec> specs = []
    {
        const juce::StringArray onOff { "Off", "On" };
        const juce::StringArray types { "Bell", "Low shelf", "High shelf", "Low pass", "High pass", "Notch" };
        const juce::StringArray channels { "Stereo", "Mid", "Side" };
        // Solves proportion ^ skew = 0.5 for the value wanted at mid-travel. For 1000 Hz the
        // proportion is (1000 - 20) / (20000 - 20), giving a skew near 0.230; for Q 1 it is (1 -
        // 0.1) / (18 - 0.1), giving about 0.232. New range ends need new numbers here.
        const float frequencySkew = std::log (0.5f) / std::log (980.0f / 19980.0f);
        const float qSkew = std::log (0.5f) / std::log (0.9f / 17.9f);
        struct BandRow
        {
            int type;
            float frequency, q;
        };
        // The first number is an index into types, so band 1 is a low shelf, band 6 a high shelf
        // and the others bells.
        const BandRow bands[] = { { 1, 80.0f, 0.70710678f }, { 0, 200.0f, 1.0f },
                                  { 0, 650.0f, 1.0f },       { 0, 2000.0f, 1.0f },
                                  { 0, 6000.0f, 1.0f },      { 2, 12000.0f, 0.70710678f } };

        std::vector<ParameterSpec> all {
            { "bypass", "Bypass", 0, 1, 1, 1, 0, "", onOff },
            { "output", "Output", -24, 24, 0.01f, 1, 0, "dB", {} },
        };
        for (int n = 1; n <= 6; ++n)
        {
            const auto id = "band" + juce::String (n) + "_";
            const auto name = "Band " + juce::String (n) + " ";
            const auto& row = bands[n - 1];
            all.push_back ({ id + "on", name + "on", 0, 1, 1, 1, 1, "", onOff });
            all.push_back ({ id + "type", name + "type", 0, 5, 1, 1, (float) row.type, "", types });
            all.push_back ({ id + "freq",
                             name + "frequency",
                             20,
                             20000,
                             0.01f,
                             frequencySkew,
                             row.frequency,
                             "Hz",
                             {} });
            all.push_back ({ id + "gain", name + "gain", -24, 24, 0.01f, 1, 0, "dB", {} });
            all.push_back ({ id + "q", name + "Q", 0.1f, 18, 0.001f, qSkew, row.q, "", {} });
            all.push_back ({ id + "channel", name + "channel", 0, 2, 1, 1, 0, "", channels });
        }
        all.push_back ({ "saturation", "Saturation", 0, 100, 0.01f, 1, 0, "%", {} });
        all.push_back ({ "width", "Stereo width", 0, 200, 0.01f, 1, 100, "%", {} });
        all.push_back ({ "autoGain", "Auto gain", 0, 1, 1, 1, 0, "", onOff });
        all.push_back ({ "analog", "Analog", 0, 1, 1, 1, 0, "", onOff });
        all.push_back ({ "monitor", "Monitor", 0, 2, 1, 1, 0, "", { "Stereo", "Mono", "Delta" } });
        return all;
    }();
    return specs;
}

const ParameterSpec& specFor (const juce::String& id)
{
    for (const auto& spec : parameterSpecs())
        if (id == spec.id)
            return spec;
    // An unknown id fails the running test but does not stop it, so the first entry is returned to
    // keep the reference valid.
    ADD_FAILURE() << "no parameter " << id;
    return parameterSpecs().front();
}

} // namespace corvane::eq::testing
