/*
 * Builds an instrument's window from a ShellSpec and lays its parts out. The constructor creates
 * just the parts the spec asks for, so the optional ones may be null and each method checks before
 * using them. setScale hands the scale to the parts and then runs resized, which cuts the bounds
 * from the outside in and finishes with the contents of each panel. Notes pass through whichever
 * strip exists, a keyboard or a fretboard.
 */
#include "instrument/shell/InstrumentShell.h"

#include "design/tokens/Palette.h"
#include "instrument/shell/ShellDrawing.h"

namespace corvane::shell
{
InstrumentShell::InstrumentShell (ShellSpec description)
    : spec (std::move (description))
    , header (spec.title, spec.subtitle)
{
    addAndMakeVisible (header);
    // The logo goes into the sidebar when there is one, otherwise into the strip, so it is not
    // passed to both.
    const bool logoInStrip = spec.categories.empty() && spec.showLogo;
    if (!spec.categories.empty())
    {
        sidebar = std::make_unique<Sidebar> (spec.categories, spec.sidebarText, spec.showLogo);
        sidebar->setCategoryIcons (spec.categoryIcons);
        addAndMakeVisible (*sidebar);
    }
    if (spec.showHero)
    {
        hero = std::make_unique<Hero> (spec.title, spec.subtitle, spec.heroTags);
        addAndMakeVisible (*hero);
    }
    if (spec.showSourceCards)
    {
        sourceCards = std::make_unique<SourceCardRow>();
        addAndMakeVisible (*sourceCards);
    }
    if (spec.showStrip)
    {
        if (spec.stripKind == 1)
        {
            fretboard = std::make_unique<FretboardStrip> (logoInStrip, spec.tuning, spec.fretCount);
            addAndMakeVisible (*fretboard);
        }
        else
        {
            keyboard = std::make_unique<KeyboardStrip> (logoInStrip, spec.lowKey, spec.highKey);
            addAndMakeVisible (*keyboard);
        }
    }
    for (const auto& panelSpec : spec.panels)
    {
        auto panel = std::make_unique<Panel> (panelSpec.title, panelSpec.accentDot);
        PlaceholderKnobs* knobs = nullptr;
        ModeRow* modes = nullptr;
        if (panelSpec.knobCount > 0)
        {
            // The shell owns the knob and mode rows, while the panel's content only shows them.
            // The plain pointers stay valid when the vectors grow, because growth moves the
            // unique_ptrs and not the components.
            knobRows.push_back (std::make_unique<PlaceholderKnobs> (panelSpec.knobCount));
            knobs = knobRows.back().get();
            panel->content.addAndMakeVisible (*knobs);
        }
        if (!panelSpec.modes.empty())
        {
            modeRows.push_back (std::make_unique<ModeRow> (panelSpec.modes));
            modes = modeRows.back().get();
            panel->content.addAndMakeVisible (*modes);
        }
        // An entry is added even when it is null, so that a panel's index also finds its knobs and
        // modes.
        knobsByPanel.push_back (knobs);
        modesByPanel.push_back (modes);
        addAndMakeVisible (*panel);
        panels.push_back (std::move (panel));
    }
}

InstrumentShell::~InstrumentShell()
{
    // The rows are children of the panels' content, so they are destroyed first and leave their
    // parents while those still exist. The pointers in knobsByPanel and modesByPanel dangle from
    // here on and must not be used by anything called below.
    modeRows.clear();
    knobRows.clear();
    panels.clear();
    fretboard.reset();
    keyboard.reset();
    sourceCards.reset();
    hero.reset();
    sidebar.reset();
}

Panel* InstrumentShell::panelAt (int index) const
{
    return index >= 0 && index < (int) panels.size() ? panels[(size_t) index].get() : nullptr;
}

PlaceholderKnobs* InstrumentShell::knobsOf (int panelIndex) const
{
    return panelIndex >= 0 && panelIndex < (int) knobsByPanel.size() ? knobsByPanel[(size_t) panelIndex]
                                                                     : nullptr;
}

ModeRow* InstrumentShell::modesOf (int panelIndex) const
{
    return panelIndex >= 0 && panelIndex < (int) modesByPanel.size() ? modesByPanel[(size_t) panelIndex]
                                                                     : nullptr;
}

juce::Component* InstrumentShell::strip() const
{
    // The constructor creates at most one of the two strips, so the order of the checks does not
    // matter. The result is null when the spec has no strip.
    if (keyboard != nullptr)
        return keyboard.get();
    return fretboard.get();
}

void InstrumentShell::setScale (float newScale)
{
    scale = newScale;
    header.setScale (scale);
    if (sidebar != nullptr)
        sidebar->setScale (scale);
    if (hero != nullptr)
        hero->setScale (scale);
    if (sourceCards != nullptr)
        sourceCards->setScale (scale);
    if (keyboard != nullptr)
        keyboard->setScale (scale);
    if (fretboard != nullptr)
        fretboard->setScale (scale);
    for (auto& panel : panels)
        panel->setScale (scale);
    for (auto& knobs : knobRows)
        knobs->setScale (scale);
    for (auto& modes : modeRows)
        modes->setScale (scale);
    // The shell's own size is unchanged, so no resize would follow by itself. The parts get their
    // scale first, so the layout does not meet parts still at the old one.
    resized();
}

void InstrumentShell::setNoteCallbacks (std::function<void (int, float)> noteOn,
                                        std::function<void (int)> noteOff)
{
    // The callbacks are moved, so they can go to one strip only. Without a strip they are dropped.
    if (keyboard != nullptr)
    {
        keyboard->noteOn = std::move (noteOn);
        keyboard->noteOff = std::move (noteOff);
    }
    else if (fretboard != nullptr)
    {
        fretboard->noteOn = std::move (noteOn);
        fretboard->noteOff = std::move (noteOff);
    }
}

void InstrumentShell::setKeyActive (int note, bool on)
{
    if (keyboard != nullptr)
        keyboard->setKeyActive (note, on);
    if (fretboard != nullptr)
        fretboard->setKeyActive (note, on);
}

void InstrumentShell::releaseHeldNotes()
{
    if (keyboard != nullptr)
        keyboard->stopHeldNote();
    if (fretboard != nullptr)
        fretboard->stopHeldNote();
}

void InstrumentShell::paint (juce::Graphics& g)
{
    g.fillAll (mirelo::palette::surface);
}

void InstrumentShell::resized()
{
    // No part gets more than the height still left. In a low window the header is served first,
    // then the strip, then the hero and the cards.
    const auto take = [] (juce::Rectangle<int>& area, int length)
    { return juce::jmin (length, area.getHeight()); };
    auto area = getLocalBounds();
    header.setBounds (area.removeFromTop (take (area, scaled (64.0f, scale))));
    // The strip is cut off before the sidebar, so it spans the full width and the sidebar ends
    // above it.
    if (auto* bottom = strip())
        bottom->setBounds (area.removeFromBottom (take (area, scaled (140.0f, scale))));
    if (sidebar != nullptr)
    {
        const int width =
            juce::jlimit (scaled (180.0f, scale), scaled (260.0f, scale), scaled (200.0f, scale));
        sidebar->setBounds (area.removeFromLeft (juce::jmin (width, area.getWidth())));
    }
    const int pad = scaled (14.0f, scale);
    const int gap = scaled (12.0f, scale);
    area = area.reduced (juce::jmin (pad, area.getWidth() / 2), juce::jmin (pad, area.getHeight() / 2));
    if (hero != nullptr)
    {
        hero->setBounds (area.removeFromTop (take (area, scaled (200.0f, scale))));
        area.removeFromTop (take (area, gap));
    }
    if (sourceCards != nullptr)
    {
        sourceCards->setBounds (area.removeFromTop (take (area, scaled (150.0f, scale))));
        area.removeFromTop (take (area, gap));
    }

    const int n = (int) panels.size();
    if (n > 0)
    {
        const int height = area.getHeight();
        // Two rows need more than three panels and room for two rows of 180 each, that is 360 at
        // scale 1. At 356 even six panels stay in one row.
        const bool twoRows = n > 3 && height >= 2 * scaled (180.0f, scale);
        const auto layRow = [&] (juce::Rectangle<int> row, int first, int count)
        {
            // Three panels in a row of 600 with gaps of 12 are (600 - 24) / 3 = 192 wide and start
            // at offsets 0, 204 and 408. count is at least 1 in each call, so the division holds.
            const int width = juce::jmax (0, (row.getWidth() - (count - 1) * gap) / count);
            for (int k = 0; k < count; ++k)
                panels[(size_t) (first + k)]->setBounds (row.getX() + k * (width + gap), row.getY(), width,
                                                         row.getHeight());
        };
        if (twoRows)
        {
            const int rowHeight = juce::jmax (0, (height - gap) / 2);
            // An odd panel goes to the upper row: five panels split into three and two. Each row
            // fills the full width, so the lower two are wider.
            const int firstCount = (n + 1) / 2;
            layRow (area.withHeight (rowHeight), 0, firstCount);
            layRow (area.withTop (area.getY() + rowHeight + gap).withHeight (rowHeight), firstCount,
                    n - firstCount);
        }
        else
        {
            layRow (area, 0, n);
        }
    }
    // This has to follow the placing of the panels, because it reads the size of each panel's
    // content.
    for (int i = 0; i < n; ++i)
        layOutPanelContent (i);
}

void InstrumentShell::layOutPanelContent (int panelIndex)
{
    auto* knobs = knobsByPanel[(size_t) panelIndex];
    auto* modes = modesByPanel[(size_t) panelIndex];
    const auto& content = panels[(size_t) panelIndex]->content;
    const int knobHeight = knobs != nullptr ? scaled (84.0f, scale) : 0;
    const int modeHeight = modes != nullptr ? scaled (40.0f, scale) : 0;
    // The gap counts only when both rows exist, so a single row is centred by itself.
    const int innerGap = knobs != nullptr && modes != nullptr ? scaled (12.0f, scale) : 0;
    const int block = knobHeight + innerGap + modeHeight;
    auto area = content.getLocalBounds();
    // The block is centred when there is room. Knobs and modes together need 84 + 12 + 40 = 136 at
    // scale 1, so content 200 high gets 32 above the knobs. With less room the block starts at the
    // top and the modes are squeezed first: at a height of 100 the knobs keep 84 and the modes get
    // 4.
    if (block > 0 && block < area.getHeight())
        area.removeFromTop ((area.getHeight() - block) / 2);
    const auto knobArea = area.removeFromTop (juce::jmin (knobHeight, area.getHeight()));
    if (knobs != nullptr)
        knobs->setBounds (knobArea);
    area.removeFromTop (juce::jmin (innerGap, area.getHeight()));
    if (modes != nullptr)
        modes->setBounds (area.removeFromTop (juce::jmin (modeHeight, area.getHeight())));
}
} // namespace corvane::shell
