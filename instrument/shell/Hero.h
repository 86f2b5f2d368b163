#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace corvane::shell
{
/** The area of an image to show: the given area clipped to the image when it has a size (empty
    when they do not meet), else the whole image. */
juce::Rectangle<int> shownArea (const juce::Image& image, juce::Rectangle<int> area);

/** The featured band above the panel grid: an overline, a large title, a subtitle, and either
    a tag column or a picture at the right. A featured preset name replaces the instrument's
    texts. Message thread. */
class Hero : public juce::Component
{
public:
    Hero (juce::String title, juce::String subtitle, std::vector<juce::String> tags);

    void setImage (const juce::Image& image, juce::Rectangle<int> area);
    bool showsImage() const { return image.isValid() && !imageArea.isEmpty(); }

    /** A non-empty name shows the preset's name and description instead of the instrument's. */
    void setFeaturedPreset (const juce::String& name, const juce::String& description);

    void setScale (float newScale);

    void paint (juce::Graphics& g) override;

private:
    juce::String title, subtitle, featuredName, featuredDescription;
    juce::Image image;
    juce::Rectangle<int> imageArea;
    std::vector<juce::String> tags;
    float scale = 1.0f;
};

/** What a source card shows. */
struct SourceCard
{
    juce::String name;
    juce::String detail;
    bool active = true;
};

/** The loaded pack's sources as cards with a picture, name, on/off dot, level bar and detail
    line. A click on the dot switches the source, elsewhere on the card selects it. Message
    thread. */
class SourceCardRow : public juce::Component
{
public:
    SourceCardRow() = default;

    std::function<void (int index, bool active)> onActiveChanged;
    std::function<void (int index)> onSelect;

    /** Keeps the images and levels of the cards that stay; selects the first. */
    void setSources (std::vector<SourceCard> list);
    const std::vector<SourceCard>& getSources() const { return sources; }

    void setCardImage (int index, const juce::Image& image, juce::Rectangle<int> area);
    void setCardActive (int index, bool active);

    /** Clamped to 0 .. 1; changes under 0.001 are not stored. */
    void setLevel (int index, float level);
    float getLevel (int index) const;

    int getSelected() const { return selected; }

    void setScale (float newScale);

    /** Card i's area: a column of the row's full height. */
    juce::Rectangle<int> cardBounds (int index) const;

    /** The part of card i whose click switches the source. */
    juce::Rectangle<int> dotBounds (int index) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    struct CardImage
    {
        juce::Image image;
        juce::Rectangle<int> area;
    };

    std::vector<CardImage> cardImages;
    std::vector<SourceCard> sources;
    std::vector<float> levels;
    int selected = 0;
    float scale = 1.0f;
};
} // namespace corvane::shell
