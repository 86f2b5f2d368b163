#pragma once

#include "instrument/controls/FlatIconButton.h"

namespace corvane::shell
{
/** The band across the shell's top: logo, title and subtitle, and a preset box between the
    Previous, Next and More buttons. It holds no preset logic: the owner sets the shown name and
    the buttons' click callbacks. Message thread. */
class Header : public juce::Component
{
public:
    Header (juce::String title, juce::String subtitle);

    /** An empty name shows "No preset loaded". */
    void setPresetName (const juce::String& name);
    const juce::String& getPresetName() const { return presetName; }

    void setScale (float newScale);

    /** The box the preset name is drawn in, between the visible buttons. */
    juce::Rectangle<int> presetBoxBounds() const;

    mirelo::FlatIconButton previous { "Previous preset", makeIconPath (2), 1.6f };
    mirelo::FlatIconButton next { "Next preset", makeIconPath (3), 1.6f };
    mirelo::FlatIconButton more { "More preset actions", moreIconPath(), 0.0f };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<int> presetRegion (int verticalInset) const;

    juce::String title;
    juce::String subtitle;
    juce::String presetName;
    float scale = 1.0f;
};
} // namespace corvane::shell
