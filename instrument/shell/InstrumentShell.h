#pragma once

#include "instrument/shell/FretboardStrip.h"
#include "instrument/shell/Header.h"
#include "instrument/shell/Hero.h"
#include "instrument/shell/KeyboardStrip.h"
#include "instrument/shell/Panels.h"
#include "instrument/shell/ShellSpec.h"
#include "instrument/shell/Sidebar.h"

#include <memory>
#include <vector>

namespace corvane::shell
{
/** The ready-made editor body of a sampled instrument, built from its ShellSpec: a header, an
    optional category sidebar, hero and source card row, a grid of titled panels and a keyboard
    or fretboard at the bottom. The editor puts its own controls into the panels' content and
    reaches the bands directly for their setters. Message thread. */
class InstrumentShell : public juce::Component
{
public:
    explicit InstrumentShell (ShellSpec spec);
    ~InstrumentShell() override;

    /** Null for an index outside the panels. */
    Panel* panelAt (int index) const;
    int getNumPanels() const { return (int) panels.size(); }

    /** Every part takes the scale; the shell lays itself out again. */
    void setScale (float newScale);
    float getScale() const { return scale; }

    /** Into whichever strip exists; both are replaced. */
    void setNoteCallbacks (std::function<void (int, float)> noteOn, std::function<void (int)> noteOff);

    /** Lights or clears a note on the strip. */
    void setKeyActive (int note, bool on);

    /** Makes the strip let go of the note the mouse holds. */
    void releaseHeldNotes();

    const ShellSpec& getSpec() const { return spec; }

    Header& getHeader() { return header; }
    Sidebar* getSidebar() const { return sidebar.get(); }
    Hero* getHero() const { return hero.get(); }
    SourceCardRow* getSourceCards() const { return sourceCards.get(); }
    KeyboardStrip* getKeyboard() const { return keyboard.get(); }
    FretboardStrip* getFretboard() const { return fretboard.get(); }
    PlaceholderKnobs* knobsOf (int panelIndex) const;
    ModeRow* modesOf (int panelIndex) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Component* strip() const;
    void layOutPanelContent (int panelIndex);

    ShellSpec spec;
    float scale = 1.0f;
    Header header;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<Hero> hero;
    std::unique_ptr<SourceCardRow> sourceCards;
    std::unique_ptr<KeyboardStrip> keyboard;
    std::unique_ptr<FretboardStrip> fretboard;
    std::vector<std::unique_ptr<Panel>> panels;
    std::vector<std::unique_ptr<PlaceholderKnobs>> knobRows;
    std::vector<std::unique_ptr<ModeRow>> modeRows;
    std::vector<PlaceholderKnobs*> knobsByPanel;
    std::vector<ModeRow*> modesByPanel;
};
} // namespace corvane::shell
