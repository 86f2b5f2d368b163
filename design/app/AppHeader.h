#pragma once

#include "design/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo
{
/** A strip of the application (header, status strip, browser, arrange toolbar) rebuilt from one
    recorded scene: one clickable Node per scene node, each painting itself from its recorded
    style. Clicks leave as the clicked Node's text; the owner pushes live state back through
    the setters. Message thread. */
class AppHeader : public juce::Component
{
public:
    enum class TransportRole
    {
        none = 0,
        returnToStart = 1,
        play = 2,
        stop = 4,
        record = 5,
        playFromSelection = 6,
    };

    class Node : public juce::TextButton
    {
    public:
        Node (const juce::var& sceneNode, const juce::File& folder, const juce::String& stripId);
        ~Node() override;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        bool interactive = false;
        bool navSelected = false;
        TransportRole transportRole = TransportRole::none;
        bool glyphActive = false;
        bool overrideOn = false;
        bool playModeStyled = false; // setPlayMode has styled this mode button
        juce::Colour overrideFill, overrideGlyph;
        juce::Rectangle<float> glyphBounds;
        juce::var node;
        juce::String text;
        std::unique_ptr<juce::Drawable> drawable;
        juce::Path iconPath;
        float iconViewWidth = 20.0f, iconViewHeight = 20.0f;
        /** The recorded geometry, kept while the strip is fitted to another width. */
        juce::Rectangle<float> designBounds;
        std::vector<juce::Rectangle<float>> designTextBounds;
        bool hiddenToFit = false;

    private:
        void paintTexts (juce::Graphics& g, juce::Rectangle<float> b);
    };

    /** Called with the clicked Node's text; may be empty. Declared first so it goes last. */
    std::function<void (const juce::String&)> onAction;

    /** Builds the strip from a scene; images are looked for in folder first. Throws
        std::invalid_argument "Header node parent cycle" and std::runtime_error "Header brand
        artwork missing". */
    AppHeader (const juce::var& scene, const juce::File& folder, const juce::String& componentId);
    ~AppHeader() override;

    void resized() override;

    void setTransportState (int state);
    void setPlayMode (bool songMode, bool keepPatternLit);
    void setRecording (bool on);
    void setMetronome (bool on);
    void setOpacityState (const juce::String& text, bool enabled);
    void setLabelText (const juce::String& label, const juce::String& text);
    void setNodeText (int index, int textNumber, const juce::String& text);
    void setNodeVisible (int index, bool visible);
    void setMeterLevels (float left, float right);
    void restyleButtons (const juce::String& viewId);
    void applySceneStyles (const juce::String& tabText);
    void setSelectedNavItem (const juce::String& text);

    /** The "…" button that offers the tool buttons a narrow strip has no room for; hidden while
        every button fits. */
    juce::TextButton& getOverflowButton() noexcept { return overflowButton; }
    /** The Nodes the overflow button offers, left to right. */
    const std::vector<Node*>& getOverflowNodes() const noexcept { return overflowNodes; }
    /** The overflow menu's item (0-based, in getOverflowNodes order) chosen: acts as the
        Node's own click. Out-of-range items do nothing. */
    void chooseOverflowItem (size_t item);

    /** The Node of a scene index, or nullptr. */
    Node* findNode (int index) const;
    const std::vector<std::unique_ptr<Node>>& getNodes() const noexcept { return nodes; }
    const juce::var& getScene() const noexcept { return scene; }

    static void paintNodeBox (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& node,
                              float radius);
    static juce::Colour parseColour (const juce::String& text);
    static corvane::kit::Font fontForNode (const juce::var& node);
    /** Throws std::invalid_argument "Symbol is absent from bundled app subsets". */
    static corvane::kit::Font symbolFontFor (const juce::String& text, float height);
    /** The same search without the throw, for painting. */
    static std::optional<corvane::kit::Font> findSymbolFont (const juce::String& text, float height);
    static juce::Path transportGlyph (TransportRole role, bool active);

private:
    void copyStyle (Node& target, bool selected);
    void fitToWidth();
    void showOverflowMenu();
    template <typename Visit>
    void forEachNode (Visit&& visit);

    std::unique_ptr<corvane::kit::LookAndFeel> lookAndFeel;
    std::vector<std::unique_ptr<Node>> nodes;
    juce::var scene;
    juce::var selectedTemplate, unselectedTemplate;
    int lastTransportState = 0;
    bool transportStateSet = false;
    float shownMeterLeft = 0.0f, shownMeterRight = 0.0f;
    bool meterLevelsSet = false;
    bool fitted = false;
    juce::TextButton overflowButton { juce::String::charToString ((juce::juce_wchar) 0x2026) };
    std::vector<Node*> overflowNodes;
};
} // namespace mirelo
