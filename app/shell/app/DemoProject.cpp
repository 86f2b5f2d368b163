/*
 * Builds a small drum beat from a constant table: one pattern, a channel and a part for each row,
 * then an arrangement clip that refers to the pattern by its id. The transaction is opened before
 * the first edit so that the edits group under one undo name.
 */
#include "app/shell/app/DemoProject.h"

#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
struct DemoRow
{
    const char* name;
    int rootNote;
    std::initializer_list<int> steps; ///< sixteenth-note positions
};

const DemoRow demoRows[] = {
    { "Kick", 36, { 0, 4, 8, 12 } },
    { "Snare", 38, { 4, 12 } },
    { "Hat", 42, { 0, 2, 4, 6, 8, 10, 12, 14 } },
};

// With a PPQ of 960 a step is 240 ticks, so 16 steps fill these 3840 ticks and the clip covers
// four passes.
constexpr juce::int64 patternLength = 3840;
constexpr juce::int64 clipLength = 15360;
constexpr int velocity = 100;
} // namespace

void buildDemoBeat (ProjectDocument& document, const juce::String& patternColour)
{
    document.getUndoManager().beginNewTransaction ("demo beat");
    auto pattern = document.addPattern ("pat-1", "Night Drums", patternLength, patternColour);

    const int ppq = juce::jmax (1, document.getPpq());
    // A sixteenth is a quarter of a beat; below 4 the shift would give 0 and put every note at
    // tick 0 with no length.
    const int stepTicks = ppq < 4 ? 1 : ppq >> 2;
    const auto master = ProjectDocument::findMasterStripId (document.getTree());

    int index = 0;
    for (const auto& row : demoRows)
    {
        const auto channelId = "ch-" + juce::String (index++);
        document.addChannel (channelId, row.name, {}, row.rootNote, master);
        auto part = document.findOrAddPart (pattern, channelId);
        for (const int step : row.steps)
            document.addNote (part, juce::int64 (step) * stepTicks, stepTicks, row.rootNote, velocity);
    }

    auto track = document.appendArrangeTrack ("Drums", master);
    document.addPatternClip (track, "pat-1", 0, clipLength, true);
}
} // namespace mirelo
