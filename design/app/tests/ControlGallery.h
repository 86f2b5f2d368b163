/*
 * Builds a fixed panel of live JUCE widgets and function-painted cells, grouped in captioned
 * cards. The constructor runs seven build steps; each registers a card through section, slices the
 * rectangle it gets back into rows and slots, and places its controls there. Layout happens once,
 * at construction, so a later resize moves nothing. The panel paints the cards and captions, then
 * the children draw themselves on top with whatever look-and-feel is current. A theme switch
 * therefore needs a notification and a repaint, not a rebuild.
 */
#pragma once

// Every standard control of the application in every style the look-and-feel knows, on one
// panel: painted by the tests in each theme and timed by the design benchmarks.

#include "design/app/BrandMark.h"
#include "design/app/ControlProperties.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo::testing
{
/** A component that paints itself with a function: for what the look-and-feel draws outside a
    standard control (menu panels, tooltips, tick boxes, soft shapes, the brand mark). */
class PaintedCell : public juce::Component
{
public:
    explicit PaintedCell (std::function<void (juce::Graphics&, juce::Component&)> paintFunction)
        : painter (std::move (paintFunction))
    {
    }
    // Hands over the cell itself, so a painter can read the size and the look-and-feel at paint
    // time and needs no capture for either.
    void paint (juce::Graphics& g) override { painter (g, *this); }

private:
    std::function<void (juce::Graphics&, juce::Component&)> painter;
};

class ControlGallery : public juce::Component
{
public:
    // The card rectangles are written for this size. The rightmost cards end at x = 1020 and the
    // lowest at y = 700, which leaves a margin of 20 on both sides.
    static constexpr int width = 1040;
    static constexpr int height = 720;

    // The size comes first because buildOverlays passes this panel to a CallOutBox as parent, and
    // the box fits itself into the parent's bounds.
    ControlGallery()
    {
        setSize (width, height);
        buildButtons();
        buildToggles();
        buildFields();
        buildSliders();
        buildKnobs();
        buildMenus();
        buildOverlays();
    }

    /** The button that the tests give the keyboard focus. */
    juce::TextButton focusedButton { "Focused" };

    // Text already in an editor keeps the colour it was typed in. The editors keep no colour of
    // their own, so the next theme's still reaches them.
    void lookAndFeelChanged() override
    {
        for (auto* editor : editors)
            editor->applyColourToAllText (getLookAndFeel().findColour (juce::TextEditor::textColourId),
                                          false);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (palette::background);
        for (auto& section : sections)
        {
            soft::fillSoftRect (g, section.area.toFloat(), 12.0f, { 5.0f, 3.0f }, palette::raised,
                                palette::surface);
            g.setColour (palette::muted);
            g.setFont (CorvaneLookAndFeel::scaledFont (11.0f, juce::Font::bold));
            // The caption takes the strip from 8 to 26 below the card's top, and the controls
            // start at 32 (see section), so the two do not overlap.
            g.drawText (section.title.toUpperCase(), section.area.reduced (16, 8).removeFromTop (18),
                        juce::Justification::centredLeft, true);
        }
    }

private:
    struct Section
    {
        juce::String title;
        juce::Rectangle<int> area;
    };

    /** A card with a caption; returns the area its controls go in. */
    juce::Rectangle<int> section (const juce::String& title, juce::Rectangle<int> area)
    {
        // The inset is 16 at the sides and 10 at top and bottom, plus 22 for the caption. For the
        // card { 20, 20, 500, 120 } that gives { 36, 52, 468, 78 }.
        sections.push_back ({ title, area });
        return area.reduced (16, 10).withTrimmedTop (22);
    }

    // Creates a control, places it, shows it and takes ownership. The reference it returns stays
    // valid while the gallery lives: when children grows, the unique_ptrs move but the controls
    // themselves do not.
    template <typename ComponentType, typename... Args>
    ComponentType& add (juce::Rectangle<int> bounds, Args&&... args)
    {
        auto owned = std::make_unique<ComponentType> (std::forward<Args> (args)...);
        auto& c = *owned;
        c.setBounds (bounds);
        addAndMakeVisible (c);
        children.push_back (std::move (owned));
        return c;
    }

    PaintedCell& cell (juce::Rectangle<int> bounds, std::function<void (juce::Graphics&, juce::Component&)> f)
    {
        return add<PaintedCell> (bounds, std::move (f));
    }

    void buildButtons()
    {
        auto area = section ("Buttons", { 20, 20, 500, 120 });
        auto row = area.removeFromTop (40);
        add<juce::TextButton> (row.removeFromLeft (96), "Plain");
        auto& toggled = add<juce::TextButton> (row.removeFromLeft (96), "Toggled");
        toggled.setClickingTogglesState (true);
        toggled.setToggleState (true, juce::dontSendNotification);
        // A member rather than an entry in children, so a test can reach it by name. It is
        // therefore placed and added by hand instead of through add.
        focusedButton.setBounds (row.removeFromLeft (96));
        focusedButton.setWantsKeyboardFocus (true);
        addAndMakeVisible (focusedButton);
        auto& disabled = add<juce::TextButton> (row.removeFromLeft (96), "Disabled");
        disabled.setEnabled (false);

        row = area.removeFromTop (40);
        for (auto [name, on] : { std::pair { "Arrange", true }, { "Patterns", false }, { "Mix", false } })
        {
            auto& tab = add<juce::TextButton> (row.removeFromLeft (96), name);
            tab.getProperties().set (properties::tabButton, true);
            tab.setToggleState (on, juce::dontSendNotification);
        }
    }

    void buildToggles()
    {
        auto area = section ("Toggles", { 540, 20, 480, 120 });
        auto row = area.removeFromTop (40);
        auto& on = add<juce::ToggleButton> (row.removeFromLeft (150), "Metronome");
        on.setToggleState (true, juce::dontSendNotification);
        add<juce::ToggleButton> (row.removeFromLeft (150), "Count-in");
        auto& chevron = add<juce::ToggleButton> (row.removeFromLeft (130), "Details");
        chevron.getProperties().set (properties::toggleGlyph, 1);
        chevron.setToggleState (true, juce::dontSendNotification);

        row = area.removeFromTop (40);
        auto& power = add<juce::ToggleButton> (row.removeFromLeft (110), "Power");
        power.getProperties().set (properties::toggleGlyph, 2);
        power.setToggleState (true, juce::dontSendNotification);
        for (auto [name, state] : { std::pair { "Song", true }, { "Pattern", false } })
        {
            auto& radio = add<juce::ToggleButton> (row.removeFromLeft (100), name);
            // JUCE enforces a radio group among siblings, so both buttons must share this id and
            // this parent. Only one of them is switched on here, which keeps the group consistent.
            radio.setRadioGroupId (1);
            radio.setToggleState (state, juce::dontSendNotification);
        }
        // The flag is captured by value because the loop is over before the cell paints. The 26 by
        // 26 passed to drawTickBox repeats the cell's size, so change both together. The last
        // three arguments mean enabled, not highlighted and not pressed.
        for (bool ticked : { true, false })
            cell (row.removeFromLeft (40).withSizeKeepingCentre (26, 26), [ticked] (auto& g, auto& c)
                  { lookAndFeel (c).drawTickBox (g, c, 0, 0, 26, 26, ticked, true, false, false); });
    }

    void buildFields()
    {
        auto area = section ("Fields", { 20, 160, 500, 140 });
        area.removeFromTop (6);
        auto row = area.removeFromTop (40);
        auto& combo = add<juce::ComboBox> (row.removeFromLeft (200));
        // Ids count up from 1, since JUCE keeps 0 for no selection: Sine is 1, Saw 2 and Square 3,
        // so the box shows Saw.
        combo.addItemList ({ "Sine", "Saw", "Square" }, 1);
        combo.setSelectedId (2, juce::dontSendNotification);
        auto& plain = add<juce::TextEditor> (row.removeFromLeft (260).reduced (4, 2));
        plain.setText ("Night drive", false);
        // add keeps ownership only. An editor missing from this list would miss the shared
        // settings below and keep its old text colour after a theme change.
        editors.push_back (&plain);

        row = area.removeFromTop (40);
        auto& search = add<juce::TextEditor> (row.removeFromLeft (300).reduced (4, 2));
        search.getProperties().set (properties::searchField, true);
        search.setIndents (32, 0);
        search.setText ("warm pad", false);
        editors.push_back (&search);
        for (auto* editor : editors)
        {
            editor->setFont (CorvaneLookAndFeel::scaledFont (13.0f));
            editor->setJustification (juce::Justification::centredLeft);
        }
    }

    void buildSliders()
    {
        auto area = section ("Sliders", { 540, 160, 480, 140 });
        auto column = area.removeFromLeft (370);
        const std::pair<const char*, int> styles[] = { { "plain", 0 }, { "identity", 1 }, { "blend", 2 } };
        // A fraction of the slider's range, raised by 0.2 a row: 0.35, 0.55, 0.75. On JUCE's
        // default range of 0 to 10 that sets 3.5, 5.5 and 7.5.
        double value = 0.35;
        for (auto [name, style] : styles)
        {
            auto& slider = add<juce::Slider> (column.removeFromTop (32), juce::Slider::LinearHorizontal,
                                              juce::Slider::NoTextBox);
            slider.setValue (slider.getMinimum() + value * (slider.getMaximum() - slider.getMinimum()),
                             juce::dontSendNotification);
            if (style == 1)
                slider.getProperties().set (properties::identity, 4);
            if (style == 2)
                slider.getProperties().set (properties::blend, true);
            value += 0.2;
        }
        area.removeFromLeft (20);
        // These levels are slider values on the default range of 0 to 10, unlike the fractions
        // above.
        for (auto [identity, level] : { std::pair { 1, 7.0 }, { 5, 4.0 } })
        {
            auto& fader = add<juce::Slider> (area.removeFromLeft (32), juce::Slider::LinearVertical,
                                             juce::Slider::NoTextBox);
            fader.setValue (level, juce::dontSendNotification);
            fader.getProperties().set (properties::identity, identity);
        }
    }

    void buildKnobs()
    {
        auto area = section ("Knobs and soft shapes", { 20, 320, 1000, 150 });
        struct Knob
        {
            int tone;
            bool bipolar;
            double value;
        };
        for (auto knob : { Knob { 0, false, 0.62 }, Knob { 1, false, 0.4 }, Knob { 2, false, 0.8 },
                           Knob { 0, true, 0.3 } })
        {
            auto& slider =
                add<juce::Slider> (area.removeFromLeft (120), juce::Slider::RotaryHorizontalVerticalDrag,
                                   juce::Slider::NoTextBox);
            // Set before the value, because setValue clamps to the current range. On the default 0
            // to 10, a value of 0.62 would leave the knob almost at its stop.
            slider.setRange (0.0, 1.0);
            slider.setValue (knob.value, juce::dontSendNotification);
            slider.getProperties().set (properties::knobTone, knob.tone);
            slider.getProperties().set (properties::bipolar, knob.bipolar);
        }
        auto& small = add<juce::Slider> (area.removeFromLeft (80).withSizeKeepingCentre (64, 64),
                                         juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        small.setValue (3.0, juce::dontSendNotification);
        small.getProperties().set (properties::identity, 0);

        area.removeFromLeft (20);
        cell (area.removeFromLeft (110),
              [] (auto& g, auto& c)
              {
                  soft::drawSoftKnob (g, c.getLocalBounds().toFloat().reduced (4.0f), 0.5f, true, true, false,
                                      palette::accentAlt, 0);
              });
        auto pills = area.removeFromLeft (260).withSizeKeepingCentre (260, 26);
        const std::tuple<const char*, bool, bool> pillStyles[] = {
            { "SONG", true, true }, { "PAT", false, true }, { "REC", false, false }, { "", true, true }
        };
        // C++17 does not let a lambda capture a structured binding by name, hence the
        // initialisers. The text becomes a juce::String once here instead of at each paint. Four
        // slots of 62 use 248 of the 260 pixels, and the inset leaves gaps of 10 between pills.
        for (auto [text, on, enabled] : pillStyles)
            cell (pills.removeFromLeft (62).reduced (5, 0),
                  [text = juce::String (text), on = on, enabled = enabled] (auto& g, auto& c) {
                      soft::drawSoftPill (g, c.getLocalBounds().toFloat(), text, on, palette::valueText,
                                          enabled);
                  });
    }

    void buildMenus()
    {
        auto area = section ("Menus and scrolling", { 20, 490, 500, 210 });
        cell (area.removeFromLeft (250),
              [] (auto& g, auto& c)
              {
                  auto& lf = lookAndFeel (c);
                  lf.drawPopupMenuBackground (g, c.getWidth(), c.getHeight());
                  // Five rows of 28 and a separator of 10 ask for 150 pixels. The card gives 168,
                  // less 10 at each end, so the last row gets 26 and another would get no height.
                  auto items = c.getLocalBounds().reduced (0, 10);
                  struct Item
                  {
                      bool separator, active, highlighted, ticked, submenu;
                      const char* text;
                      const char* shortcut;
                  };
                  // One row for each state: plain, highlighted, ticked, separator, submenu and
                  // inactive.
                  const Item rows[] = { { false, true, false, false, false, "Cut", "Ctrl+X" },
                                        { false, true, true, false, false, "Copy", "Ctrl+C" },
                                        { false, true, false, true, false, "Snap to grid", "" },
                                        { true, true, false, false, false, "", "" },
                                        { false, true, false, false, true, "Export", "" },
                                        { false, false, false, false, false, "Bounce pattern", "Ctrl+B" } };
                  for (auto& item : rows)
                      lf.drawPopupMenuItem (g, items.removeFromTop (item.separator ? 10 : 28), item.separator,
                                            item.active, item.highlighted, item.ticked, item.submenu,
                                            item.text, item.shortcut, nullptr, nullptr);
              });
        area.removeFromLeft (20);
        auto list = area.withTrimmedBottom (4);
        auto& vertical = add<juce::ScrollBar> (list.removeFromRight (14), true);
        vertical.setRangeLimits (0.0, 100.0);
        // The arguments are start and size, so the thumb covers 20 to 55. The limits go first
        // because the range is clamped to them, and they start out as 0 to 1. A bar that showed
        // its whole range would hide itself.
        vertical.setCurrentRange (20.0, 35.0);
        auto& horizontal = add<juce::ScrollBar> (list.removeFromBottom (14), false);
        horizontal.setRangeLimits (0.0, 100.0);
        horizontal.setCurrentRange (10.0, 60.0);
        cell (list.withTrimmedRight (4).withTrimmedBottom (4),
              [] (auto& g, auto& c)
              {
                  const auto bounds = c.getLocalBounds().toFloat();
                  soft::drawSoftRect (g, bounds, 8.0f, { 3.0f, 2.0f }, palette::field, false);
                  g.setFont (CorvaneLookAndFeel::scaledFont (12.0f));
                  auto rows = c.getLocalBounds().reduced (10, 8);
                  const char* names[] = { "Kick Tight.wav", "Snare Room.wav", "Hat Closed.wav",
                                          "Clap Wide.wav",  "Bass Round.wav", "Pad Warm.wav" };
                  for (auto* name : names)
                  {
                      // The cell leaves 130 pixels for rows, enough for five of 24. The last 10
                      // stop the loop, so the sixth name is left out rather than squeezed in.
                      if (rows.getHeight() < 24)
                          break;
                      auto row = rows.removeFromTop (24);
                      // Compares pointers, not text. That works because name is copied out of
                      // names itself; it marks the second row.
                      g.setColour (name == names[1] ? palette::valueText : palette::text);
                      g.drawText (name, row, juce::Justification::centredLeft, true);
                  }
              });
    }

    void buildOverlays()
    {
        auto area = section ("Overlays and brand", { 540, 490, 480, 210 });
        cell (area.removeFromTop (44).removeFromLeft (260), [] (auto& g, auto& c)
              { lookAndFeel (c).drawTooltip (g, "Loop the selection", c.getWidth(), c.getHeight()); });

        auto lower = area.withTrimmedTop (8);
        auto calloutArea = lower.removeFromLeft (260);
        auto& target = cell (calloutArea.removeFromBottom (20).withSizeKeepingCentre (20, 12),
                             [] (auto& g, auto& c)
                             {
                                 g.setColour (palette::accent);
                                 g.fillRoundedRectangle (c.getLocalBounds().toFloat(), 3.0f);
                             });
        calloutContent.setText ("Tempo 128 BPM", juce::dontSendNotification);
        calloutContent.setJustificationType (juce::Justification::centred);
        calloutContent.setSize (160, 40);
        // The box sizes itself from its content, so the label's setSize has to come first. With a
        // parent given it is a child of the gallery and not a desktop window, so it appears in the
        // painted picture and takes the target's bounds as they are.
        callout = std::make_unique<juce::CallOutBox> (calloutContent, target.getBounds(), this);

        cell (lower.reduced (30, 10),
              [] (auto& g, auto& c) { drawBrandMark (g, c.getLocalBounds().toFloat()); });
    }

    static juce::LookAndFeel_V4& lookAndFeel (juce::Component& c)
    {
        // A cast to a reference throws std::bad_cast when the component's look-and-feel is not a
        // LookAndFeel_V4, so painting these cells needs one derived from it.
        return dynamic_cast<juce::LookAndFeel_V4&> (c.getLookAndFeel());
    }

    std::vector<Section> sections;
    std::vector<juce::TextEditor*> editors;
    std::vector<std::unique_ptr<juce::Component>> children;
    juce::Label calloutContent;
    // Declared after calloutContent so that it is destroyed first: it holds a reference to the
    // label.
    std::unique_ptr<juce::CallOutBox> callout;
};
} // namespace mirelo::testing
