#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::shell
{
/** A titled, shaded panel of the shell's grid; the editor puts its controls into content and
    lays them out there itself. Message thread. */
class Panel : public juce::Component
{
public:
    Panel (juce::String title, bool accentDot);

    void setScale (float newScale);
    float getScale() const { return scale; }

    /** The area the owner fills with its own controls. */
    juce::Component content;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String title;
    bool accentDot = false;
    float scale = 1.0f;
};

/** A row of idle knob faces labelled "--", bound to nothing: a panel's placeholder. */
class PlaceholderKnobs : public juce::Component
{
public:
    explicit PlaceholderKnobs (int knobCount);

    void setScale (float newScale);
    int getKnobCount() const { return knobCount; }

    void paint (juce::Graphics& g) override;

private:
    int knobCount = 0;
    float scale = 1.0f;
};

/** Mode tiles that show the clicked one as selected and tell nobody. */
class ModeRow : public juce::Component
{
public:
    explicit ModeRow (std::vector<juce::String> modes);

    void setScale (float newScale);
    int getSelected() const { return selected; }

    /** Tile i's area for the current width. */
    juce::Rectangle<int> tileBounds (int index) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int tileWidth() const;

    std::vector<juce::String> modes;
    int selected = 0;
    float scale = 1.0f;
};
} // namespace corvane::shell
