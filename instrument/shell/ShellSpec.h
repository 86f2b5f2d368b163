#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::shell
{
/** One panel of the shell's panel grid. */
struct PanelSpec
{
    juce::String title;
    bool accentDot = false;          ///< a round accent dot before the title
    int knobCount = 0;               ///< placeholder knob faces, 0 for none
    std::vector<juce::String> modes; ///< names of a mode row, empty for none
};

/** How a melodic product describes itself: the processor takes its name and output default from
    it, the editor builds the instrument shell from the rest. A plain value. */
struct ShellSpec
{
    juce::String title;
    float outputDefaultDb = 0.0f; ///< default of the processor's "output"; the shell ignores it
    juce::String subtitle;
    juce::Image heroImage;
    juce::Image secondImage;               ///< the picture of every source card
    std::vector<juce::String> sourceNames; ///< pack folder names of the sidebar's categories, in order
    std::vector<juce::String> categories;  ///< sidebar rows; no sidebar when empty
    juce::String sidebarText;              ///< kept by the sidebar, not drawn
    std::vector<juce::Path> categoryIcons; ///< by category index; an empty path draws none
    std::vector<juce::String> heroTags;
    bool showHero = false;
    bool showSourceCards = false;
    bool showStrip = false;
    bool showLogo = false;
    int stripKind = 0; ///< 1 fretboard, anything else keyboard
    int lowKey = 36, highKey = 127;
    std::vector<int> tuning; ///< open-string notes, lowest string first
    int fretCount = 0;
    std::vector<PanelSpec> panels;
};
} // namespace corvane::shell
