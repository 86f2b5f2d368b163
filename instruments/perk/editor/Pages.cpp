/*
 * Sets up the pages that open over the face and the tabs that lead to them. registerPages gives
 * the page stack its factories, places the clickable tab areas and installs the page change
 * handler. That handler hides the face's own components while a page is open and shows them again
 * on page 0, with hiddenUnderPage as the record of what it hid.
 */
#include "instrument/pages/FxRackPage.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/perk/editor/Face.h"
#include "plugin/editor/EditorSize.h"

namespace corvane::perk
{
namespace
{
juce::String percentText (float v)
{
    return juce::String (juce::roundToInt (v)) + "%";
}

juce::String hertzText (float v)
{
    return juce::String (juce::roundToInt (v)) + " Hz";
}

juce::String twoDecimals (float v)
{
    return juce::String (v, 2);
}
} // namespace

/** The rack page's rows: the room and the filter, with the room's three knobs in its strip. */
plugin::FxRackPage::Description fxRackDescription()
{
    using Page = plugin::FxRackPage;
    Page::Description d;
    d.nativeBody = Editor::Face::pageArea();
    d.title = "FX rack";
    d.initialStage = 1;
    d.showPowerInSummary = true;
    d.stacked = false;
    d.rowHeight = 100.0f;
    d.globalTitle = "Global";
    d.globalSelectorLabel = "Room";
    d.globalSelectorId = "roomtype";
    d.globalKnobs = { { "Reverb", "reverb", percentText },
                      { "Width", "width", percentText },
                      { "Tone", "tone", percentText } };
    auto reverbStage =
        Page::makeStage ("Reverb", {}, "Room", { { "Reverb", "reverb", percentText } }, "roomtype");
    auto filterStage = Page::makeStage (
        "Filter", {}, {}, { { "Cutoff", "cutoff", hertzText }, { "Resonance", "resonance", twoDecimals } },
        "filtertype");
    d.rows = { reverbStage, filterStage };
    return d;
}

void Editor::Face::registerPages()
{
    pageStack.pageBounds = pageArea();
    pageStack.pages[5].factory = [this]() -> std::unique_ptr<juce::Component>
    {
        // Without an editor size there is nothing to build the settings from, so the factory
        // yields no page.
        if (editorSize == nullptr)
            return nullptr;
        // The callbacks are handed to the settings page, so they check that the face still exists
        // before they touch it.
        juce::Component::SafePointer<Face> safe (this);
        return plugin::makeSettingsPage (plugin::settingsContextFor (
            "qPerk", processor.presetLibrary(), *editorSize,
            [safe]
            {
                if (safe != nullptr)
                {
                    safe->refreshPresetName();
                    safe->repaint();
                }
            },
            [safe]
            {
                if (safe != nullptr)
                    safe->repaint();
            }));
    };
    pageStack.pages[3].factory = [this]() -> std::unique_ptr<juce::Component>
    { return std::make_unique<plugin::FxRackPage> (processor.parameterState(), fxRackDescription()); };

    // These bounds repeat the positions of tabs 0, 3 and 5 in paint(), which draws the captions;
    // move both together.
    for (const auto& [title, bounds, page] :
         { std::tuple { "Instrument tab", juce::Rectangle<int> (202, 9, 82, 28), 0 },
           std::tuple { "FX tab", juce::Rectangle<int> (414, 9, 23, 28), 3 },
           std::tuple { "Settings tab", juce::Rectangle<int> (557, 9, 63, 28), 5 } })
    {
        // The init-capture copies the page number, as C++17 does not let a lambda capture a
        // structured binding directly.
        auto tab = std::make_unique<TabHit> (title, [this, target = page] { pageStack.show (target); });
        tab->setBounds (bounds);
        addAndMakeVisible (*tab);
        tabHits.push_back (std::move (tab));
    }

    pageStack.pageChanged = [this] (int id)
    {
        if (id != 0)
            hideUnderPage();
        else
        {
            // An entry turns null when its component is deleted while the page is open, for
            // instance by a rebuild.
            for (auto& c : hiddenUnderPage)
                if (c != nullptr)
                    c->setVisible (true);
            hiddenUnderPage.clear();
            refreshFamilyTiles();
        }
        repaint();
    };

    // Collected once, after the tabs have been added, and only from children lying wholly inside
    // the page area.
    std::vector<juce::Component*> covered;
    for (auto* child : getChildren())
        if (pageArea().contains (child->getBounds()))
            covered.push_back (child);
    pageStack.setCoveredComponents (std::move (covered));
}

// Can run again while a page is open: components hidden earlier are skipped as invisible, so only
// newly shown ones join the list.
void Editor::Face::hideUnderPage()
{
    if (pageStack.current == 0)
        return;
    const auto area = pageArea();
    for (auto* child : getChildren())
    {
        // Components that were already invisible are left out, otherwise going back to page 0
        // would reveal them.
        if (child == pageStack.find (3) || child == pageStack.find (5) || !child->isVisible())
            continue;
        const auto b = child->getBounds();
        // The centre decides for a component across the edge: it is hidden only if its middle lies
        // in the page area.
        if (b.intersects (area) && area.contains (b.getCentre()))
        {
            child->setVisible (false);
            hiddenUnderPage.emplace_back (child);
        }
    }
}
} // namespace corvane::perk
