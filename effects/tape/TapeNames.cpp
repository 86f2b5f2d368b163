#include "effects/tape/TapeNames.h"

namespace corvane::tape
{
// Function-local statics: built once on first use, safely when two threads ask at once.
const juce::StringArray& tapeTypeNames()
{
    static const juce::StringArray names { "Studio A (456)", "Studio B (250)", "Vintage (R-2)", "Cassette" };
    return names;
}

const juce::StringArray& bumpFrequencyNames()
{
    static const juce::StringArray names { "40 Hz", "60 Hz", "80 Hz", "100 Hz", "150 Hz" };
    return names;
}

const juce::StringArray& tapeTypeNotes()
{
    static const juce::StringArray notes {
        "Classic studio tone with rich harmonics and smooth saturation.",
        "Tighter low end and a little less colour; softer top.",
        "Dense, warm and slightly dark with strong saturation.",
        "Narrow and noisy: highs roll off early.",
    };
    return notes;
}
} // namespace corvane::tape
