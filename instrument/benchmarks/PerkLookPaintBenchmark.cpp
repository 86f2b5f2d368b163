// A 1050 × 700 face of 30 knobs, 20 combo boxes and 40 control wells painted through the drawn
// faces' look, in each theme, beside the same rounded fills alone (goal: within 3 × of them).
#include "design/tokens/Tokens.h"
#include "instrument/faces/FacePrimitives.h"
#include "instrument/faces/PerkLook.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The three grids below must stay within this size and clear of each other: knobs end at y 264,
// boxes run from 300 to 446 and wells from 470 to 675, inside the height of 700.
constexpr int faceWidth = 1050, faceHeight = 700;
constexpr int knobs = 30, boxes = 20, wells = 40;

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

// Ten to a row, so i % 10 picks the column and i / 10 the row: knob 17 lands at x 720, y 110.
juce::Rectangle<int> knobArea (int i)
{
    return { 20 + (i % 10) * 100, 20 + (i / 10) * 90, 64, 64 };
}

// Five to a row: box 19 is column 4, row 3, at x 820, y 420, and ends at x 990.
juce::Rectangle<int> boxArea (int i)
{
    return { 20 + (i % 5) * 200, 300 + (i / 5) * 40, 170, 26 };
}

juce::Rectangle<int> wellArea (int i)
{
    return { 20 + (i % 10) * 100, 470 + (i / 10) * 55, 84, 40 };
}

struct Face
{
    Face()
    {
        for (int i = 0; i < knobs; ++i)
        {
            auto& knob = *sliders.emplace_back (
                std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox));
            knob.setRange (0.0, 1.0);
            // The cast keeps the division from truncating to 0. Values spread evenly from 0 to
            // 29/30, so the knobs show different positions; knob 15 sits at 0.5.
            knob.setValue ((double) i / knobs, juce::dontSendNotification);
            knob.setBounds (knobArea (i));
        }
        for (int i = 0; i < boxes; ++i)
        {
            auto& box = *combos.emplace_back (std::make_unique<juce::ComboBox>());
            box.addItem ("Chamber - Large Bright Hall", 1);
            box.setSelectedId (1, juce::dontSendNotification);
            // Alternates the property so that half the boxes carry it as true and half as false.
            box.getProperties().set ("olive", i % 2 == 0);
            box.setBounds (boxArea (i));
        }
    }

    void paint (juce::Graphics& g)
    {
        for (int i = 0; i < knobs; ++i)
        {
            const auto a = knobArea (i);
            // Restores the origin at the end of each pass; without it the offsets would add up
            // from knob to knob.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (a.getPosition());
            // The slider's range is 0 to 1, so its value serves directly as the proportional
            // position this call takes. A different range would need converting first.
            look.drawRotarySlider (g, 0, 0, a.getWidth(), a.getHeight(),
                                   (float) sliders[(size_t) i]->getValue(), 0.0f, 0.0f, *sliders[(size_t) i]);
        }
        for (int i = 0; i < boxes; ++i)
        {
            const auto a = boxArea (i);
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (a.getPosition());
            look.drawComboBox (g, a.getWidth(), a.getHeight(), false, 0, 0, 0, 0, *combos[(size_t) i]);
        }
        // Wells 0, 3, 6 up to 39 pass true, 14 of the 40.
        for (int i = 0; i < wells; ++i)
            corvane::perk::paintControl (g, wellArea (i).toFloat(), i % 3 == 0);
    }

    corvane::perk::PerkLook look;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::ComboBox>> combos;
};

// The same areas as rounded fills of one colour: the floor the look is measured against.
void fillFace (juce::Graphics& g)
{
    g.setColour (juce::Colours::darkolivegreen);
    for (int i = 0; i < knobs; ++i)
        g.fillRoundedRectangle (knobArea (i).toFloat(), 4.0f);
    for (int i = 0; i < boxes; ++i)
        g.fillRoundedRectangle (boxArea (i).toFloat(), 4.0f);
    for (int i = 0; i < wells; ++i)
        g.fillRoundedRectangle (wellArea (i).toFloat(), 4.0f);
}

void PerkLookFace (benchmark::State& state)
{
    startJuce();
    // Set before the face is built and first painted, so the warm-up pass below already runs in
    // the theme being measured.
    corvane::tokens::setTheme ((corvane::tokens::Theme) state.range (0));
    Face face;
    juce::Image image (juce::Image::ARGB, faceWidth, faceHeight, true);
    juce::Graphics g (image);
    face.paint (g); // fonts and token lookups warm
    for (auto _ : state)
        face.paint (g);
}

void PlainRoundedFills (benchmark::State& state)
{
    startJuce();
    // The fill colour is fixed, so the argument only gives each PerkLookFace run a row with the
    // same number to stand beside.
    corvane::tokens::setTheme ((corvane::tokens::Theme) state.range (0));
    juce::Image image (juce::Image::ARGB, faceWidth, faceHeight, true);
    juce::Graphics g (image);
    for (auto _ : state)
        fillFace (g);
}
} // namespace

BENCHMARK (PerkLookFace)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainRoundedFills)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
