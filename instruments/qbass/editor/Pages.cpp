/*
 * Describes the FX rack and registers the factories that build the face's rack and settings pages
 * on demand. The rack description holds callbacks that read the cab list and the current cab from
 * the processor each time they are called, so their texts follow a changed library. The two cab
 * functions share one numbering, in which 0 is no cab and n is the library's entry n - 1.
 */
#include "instrument/pages/FxRackPage.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "plugin/editor/EditorSize.h"

#include <cmath>

namespace corvane::qbass
{
namespace
{
juce::String percent (float value)
{
    return juce::String (juce::roundToInt (value)) + "%";
}
} // namespace

// The position in this list is the "cab" parameter's value, so the "No cab" entry must stay first.
juce::StringArray cabChoiceNames (Processor& processor)
{
    const auto& library = processor.effectStage().cabLibrary();
    if (library.empty())
        return { "No cab installed" };
    juce::StringArray names { "No cab" };
    for (const auto& cab : library)
        names.add (cab.name);
    return names;
}

juce::String currentCabName (Processor& processor)
{
    const auto& library = processor.effectStage().cabLibrary();
    if (library.empty())
        return "No cab installed";
    const auto* raw = processor.parameterState().getRawParameterValue ("cab");
    // The raw value is a float and is rounded: 2.0 picks library[1]. Zero, a missing parameter or
    // a number beyond the library all read as "No cab".
    const auto n = raw != nullptr ? (int) std::lround (raw->load()) : 0;
    return n >= 1 && n <= (int) library.size() ? library[(size_t) n - 1].name : juce::String ("No cab");
}

plugin::FxRackPage::Description fxRackDescription (Processor& processor)
{
    using Page = plugin::FxRackPage;
    Page::Description d;
    d.nativeBody = { 250, 64, 675, 437 };
    d.title = "FX rack";
    d.globalTitle = "Global";
    d.initialStage = 0;
    d.showPowerInSummary = true;
    d.stacked = false;
    d.rowHeight = 100.0f;
    const auto amount = [] (const char* id) { return std::vector<Page::Knob> { { "Amount", id, percent } }; };
    auto comp = Page::makeStage ("Comp", {}, "Amount", amount ("comp"));
    comp.summaryPrefix = "Amount";
    auto saturate = Page::makeStage ("Saturate", {}, "Amount", amount ("saturate"));
    saturate.summaryPrefix = "Amount";
    auto room = Page::makeStage ("Room", {}, "Amount", amount ("room"));
    room.summaryPrefix = "Amount";
    auto cab = Page::makeStage ("Cab", {}, "Cabinet", {}, "cab");
    // Both callbacks hold the processor by reference, so it must outlive any page built from this
    // description.
    cab.typeNames = [&processor] { return cabChoiceNames (processor); };
    cab.summary = [&processor] { return currentCabName (processor); };
    // The stages are copied into the rows here, so changes to comp, saturate, cab or room must
    // come before this line.
    d.rows = { comp, Page::makeStage ("Amp", {}, "Model", {}, "amp"), saturate, cab, room };
    return d;
}

void Editor::Face::registerPages()
{
    // Both factories capture the bare face and so may only run while it lives. The callback handed
    // to the settings page uses a SafePointer instead.
    pageStack.pages[4].factory = [this]() -> std::unique_ptr<juce::Component>
    {
        // Without an editor size there is nothing to build the settings context from, so the
        // factory yields no page.
        if (editorSize == nullptr)
            return nullptr;
        return plugin::makeSettingsPage (
            plugin::settingsContextFor ("qBass", processor.presetLibrary(), *editorSize,
                                        [safe = juce::Component::SafePointer<Face> (this)]
                                        {
                                            if (safe != nullptr)
                                            {
                                                safe->filterPresetList();
                                                safe->repaint();
                                            }
                                        },
                                        {}));
    };
    pageStack.pages[3].factory = [this]() -> std::unique_ptr<juce::Component> {
        return std::make_unique<plugin::FxRackPage> (processor.parameterState(),
                                                     fxRackDescription (processor));
    };
}
} // namespace corvane::qbass
