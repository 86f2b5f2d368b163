/*
 * Tests the kit's look-and-feel by painting controls into images and comparing chosen pixels with
 * token colours. One group renders a sheet of controls for each pairing of context and theme and
 * saves it as a PNG; the rest paint a single control, or call one drawing method directly. Tests
 * that compare colours set the theme before looking up the colours they expect, because a lookup
 * answers for the theme current at that moment. A look-and-feel is declared ahead of the controls
 * that use it, so that it outlives them.
 */
#include "design/kit/LookAndFeel.h"
#include "design/kit/BlurredPath.h"
#include "design/kit/KitColours.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/TokenLookup.h"
#include "design/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::kit
{
namespace
{
using tokens::testing::argb;
using tokens::testing::ThemeGuard;

/** Every kind of kit control in one component, for a picture of a context in a theme. */
class WidgetSheet : public juce::Component
{
public:
    explicit WidgetSheet (StyleContext style);
    ~WidgetSheet() override;

    void paint (juce::Graphics& g) override;

    /** The sheet painted on the context's background, with a tooltip chip drawn in. */
    juce::Image render();

    // Declared before the controls, so it is destroyed after them; public because the test needs
    // the sheet's style to find the background colour.
    LookAndFeel lookAndFeel;

private:
    template <typename Control>
    Control& add (std::unique_ptr<Control> control, juce::Rectangle<int> bounds);

    std::vector<std::unique_ptr<juce::Component>> controls;
};
namespace
{
// A null role leaves "kit.role" unset instead of storing an empty one, which gives the sheet
// buttons without the property.
std::unique_ptr<juce::TextButton> button (const char* text, const char* role, bool toggled)
{
    auto made = std::make_unique<juce::TextButton> (text);
    if (role != nullptr)
        made->getProperties().set ("kit.role", role);
    made->setToggleState (toggled, juce::dontSendNotification);
    return made;
}
} // namespace

template <typename Control>
Control& WidgetSheet::add (std::unique_ptr<Control> control, juce::Rectangle<int> bounds)
{
    // Taken before the pointer is moved away. The control itself stays where it is on the heap, so
    // the returned reference holds even when the vector grows.
    auto& added = *control;
    added.setLookAndFeel (&lookAndFeel);
    added.setBounds (bounds);
    addAndMakeVisible (added);
    controls.push_back (std::move (control));
    return added;
}

// The bounds are laid out by hand without overlaps, since the sheet test samples the centre of
// each control and must not hit a neighbour there.
WidgetSheet::WidgetSheet (StyleContext style)
    : lookAndFeel (std::move (style))
{
    add (button ("Plain", nullptr, false), { 20, 20, 96, 30 });
    add (button ("Selected", nullptr, true), { 126, 20, 96, 30 });
    add (button ("Tab", "tab", true), { 232, 20, 80, 30 });
    add (button ("Tab", "tab", false), { 316, 20, 80, 30 });
    add (button ("Pill", "pill", false), { 406, 20, 80, 30 });
    add (button ("Favourite", "favourite", false), { 496, 20, 96, 30 });

    auto& plate = add (button ("Product", nullptr, false), { 20, 64, 140, 40 });
    plate.getProperties().set ("kit.plate", "product");
    const char* joined[] = { "Bar", "Beat", "Step", "Off" };
    for (int i = 0; i < 4; ++i)
    {
        auto& part = add (button (joined[i], nullptr, i == 1), { 180 + i * 62, 68, 62, 30 });
        // Index 0 is first, 3 is last, and 1 and 2 are middle. The parts are 62 wide and start 62
        // apart, at 180, 242, 304 and 366, so they touch and the seams show as in a real group.
        setJoinedPosition (part, i == 0   ? JoinedPosition::first
                                 : i == 3 ? JoinedPosition::last
                                          : JoinedPosition::middle);
    }
    add (button ("Disclosure", "disclosure", false), { 440, 68, 110, 30 });

    auto& off = add (std::make_unique<juce::ToggleButton>(), { 20, 122, 44, 24 });
    off.setToggleState (false, juce::dontSendNotification);
    auto& on = add (std::make_unique<juce::ToggleButton>(), { 76, 122, 44, 24 });
    on.setToggleState (true, juce::dontSendNotification);

    auto& combo = add (std::make_unique<juce::ComboBox>(), { 140, 118, 170, 32 });
    combo.addItem ("Warm Keys", 1);
    combo.addItem ("Glass Pad", 2);
    combo.setSelectedId (1, juce::dontSendNotification);

    auto& horizontal =
        add (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
             { 20, 168, 290, 50 });
    // A JUCE slider ranges from 0 to 10 unless told otherwise, so 6.5 stands at 65 percent of the
    // travel.
    horizontal.setValue (6.5, juce::dontSendNotification);
    auto& vertical =
        add (std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox),
             { 330, 118, 50, 200 });
    vertical.setValue (3.0, juce::dontSendNotification);

    auto& knob = add (
        std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
        { 400, 120, 90, 90 });
    knob.setValue (7.0, juce::dontSendNotification);
    auto& disabled = add (
        std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
        { 500, 120, 90, 90 });
    disabled.setValue (2.0, juce::dontSendNotification);
    // Shown beside an enabled knob, so the sheet holds both states.
    disabled.setEnabled (false);

    setSize (620, 340);
}

// JUCE expects no component to refer to a look-and-feel that is being destroyed, so each control
// lets go of it here while both still exist.
WidgetSheet::~WidgetSheet()
{
    for (auto& control : controls)
        control->setLookAndFeel (nullptr);
}

void WidgetSheet::paint (juce::Graphics& g)
{
    // The layer comes from the sheet's own style, so the plug-in and application sheets may differ
    // in background under one theme.
    g.fillAll (tokens::colour ("--bg", lookAndFeel.getStyle().layer()));
}

juce::Image WidgetSheet::render()
{
    juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics g (image);
    // Paints the sheet and its children straight into the image, with no window or message loop
    // needed.
    paintEntireComponent (g, false);

    const juce::String tip ("Drag to change the cutoff");
    const auto bounds = lookAndFeel.getTooltipBounds (tip, { 30, 250 }, getLocalBounds());
    // drawTooltip gets only a width and a height and draws from the origin, so the origin is moved
    // to the place that getTooltipBounds chose. Drawn last, the chip lies over the sheet.
    g.setOrigin (bounds.getPosition());
    lookAndFeel.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    return image;
}

struct ContextCase
{
    const char* name;
    // A function rather than a finished context, so nothing touches fonts or tokens during static
    // initialisation and each test gets a fresh context.
    StyleContext (*make)();
};
const ContextCase contexts[] = {
    { "plugin", [] { return StyleContext {}; } },
    { "app", [] { return mirelo::appstyle::context(); } },
};

// Compares the four channels one by one, alpha included; the default of 3 absorbs rounding in
// blended pixels.
bool close (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The colour expected where a line covers half of a pixel over a fill.
juce::Colour halfway (juce::Colour a, juce::Colour b)
{
    return a.interpolatedWith (b, 0.5f);
}

/** A component painted alone on a transparent image, through its look-and-feel. */
juce::Image paintAlone (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Draws a button's background alone, highlighted or not. */
juce::Image backgroundOf (LookAndFeel& lookAndFeel, juce::Button& button, bool highlighted)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    // Calls the drawing method directly, so no text is painted and the hover state is set by the
    // argument instead of a mouse.
    lookAndFeel.drawButtonBackground (g, button, {}, highlighted, false);
    return image;
}

/** Keeps a control on the look-and-feel for the test's length. */
template <typename Control>
struct Using
{
    Using (LookAndFeel& lookAndFeel, juce::Rectangle<int> bounds)
    {
        control.setLookAndFeel (&lookAndFeel);
        control.setBounds (bounds);
    }
    // Runs before the control member is destroyed. The look-and-feel must still exist at this
    // point, so tests declare it before this object.
    ~Using() { control.setLookAndFeel (nullptr); }
    Control control;
};

class KitLookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts with an empty shadow cache, so no mask from an earlier test is reused.
        blurCache().entries.clear();
        blurCache().totalBytes = 0;
    }

    ThemeGuard guard;
};

TEST_F (KitLookAndFeelTest, SheetsInEveryThemeAndContext)
{
    // The output folder comes from a macro set by the build; it is created when absent.
    const juce::File folder (CORVANE_KIT_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        // Set before the sheet is built, because the look-and-feel's constructor takes its colour
        // ids from the current theme.
        tokens::setTheme (theme);
        for (auto& context : contexts)
        {
            WidgetSheet sheet (context.make());
            const auto image = sheet.render();
            const auto file = folder.getChildFile (juce::String ("kit-") + context.name + "-" +
                                                   tokens::themeId (theme) + ".png");
            // JUCE's FileOutputStream continues at the end of an existing file, so a picture from
            // an earlier run has to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

            // Every control drew something over the background.
            const auto background = tokens::colour ("--bg", sheet.lookAndFeel.getStyle().layer());
            for (auto* child : sheet.getChildren())
            {
                // Child bounds are relative to the sheet, which fills the image from 0, 0, so they
                // serve directly as pixel positions.
                const auto b = child->getBounds();
                EXPECT_NE (image.getPixelAt (b.getCentreX(), b.getCentreY()), background)
                    << context.name << " " << theme << " " << child->getName() << " at " << b.toString();
            }
        }
    }
}

TEST_F (KitLookAndFeelTest, ToggledButtonFills)
{
    struct Case
    {
        tokens::Theme theme;
        const char* role;
        juce::Colour fill;
        bool outlined;
    };
    // The theme is switched before each group of lookups, and the colours are kept, because the
    // loop below changes the theme again.
    tokens::setTheme (0);
    const auto tealBright = tokens::colour ("--teal-bright", 1);
    tokens::setTheme (1);
    const auto strongBg = tokens::colour ("--selected-strong-bg", 0);
    const auto tealLight = tokens::colour ("--teal-light", 0);
    const Case cases[] = {
        { 0, "tab", tealBright, false },
        { 1, "", strongBg, true },
        { 0, "", tealBright, false },
    };
    for (auto& c : cases)
    {
        tokens::setTheme (c.theme);
        // Made anew for each case, after the theme is set.
        LookAndFeel lookAndFeel { StyleContext {} };
        Using<juce::TextButton> button (lookAndFeel, { 0, 0, 90, 30 });
        button.control.getProperties().set ("kit.role", c.role);
        button.control.setToggleState (true, juce::dontSendNotification);
        const auto image = backgroundOf (lookAndFeel, button.control, false);

        SCOPED_TRACE (std::string (c.role) + " in " + tokens::themeId (c.theme));
        // backgroundOf paints no label, so this pixel inside the button shows the bare fill and
        // can be compared exactly.
        EXPECT_EQ (image.getPixelAt (20, 15), c.fill) << argb (image.getPixelAt (20, 15));
        // Halfway along the 90-pixel width and one row below the top, where an outline would run.
        const auto edge = image.getPixelAt (45, 1);
        if (c.outlined)
            EXPECT_TRUE (close (edge, halfway (c.fill, tealLight))) << argb (edge);
        else
            EXPECT_EQ (edge, c.fill) << argb (edge);
    }
}

TEST_F (KitLookAndFeelTest, FavouritePaintsTextOnlyCentred)
{
    for (auto& context : contexts)
    {
        tokens::setTheme (1);
        LookAndFeel lookAndFeel { context.make() };
        Using<juce::TextButton> button (lookAndFeel, { 0, 0, 120, 30 });
        button.control.setButtonText ("Fav");
        button.control.getProperties().set ("kit.role", "favourite");
        const auto image = paintAlone (button.control);

        // Both limits start beyond the opposite side of the 120-pixel image, so the first inked
        // pixel replaces them. If nothing is painted, left stays 120 and the count of 0 fails the
        // check below.
        int left = 120, right = -1, inked = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++inked;
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        EXPECT_GT (inked, 20) << context.name;
        EXPECT_GT (left, 30) << context.name; // no background: only the text's own pixels
        // Compares the middle of the inked columns with 60, half the button's width. The 3 pixels
        // of slack allow for the uneven space around the letters.
        EXPECT_NEAR ((left + right) / 2.0, 60.0, 3.0) << context.name;
    }
}

// Checks the leftmost column at mid-height. For middle and last the strip covers the edge line
// there with "--raised"; alone and first must still show "--edge".
TEST_F (KitLookAndFeelTest, SeamStripOnlyForMiddleAndLast)
{
    tokens::setTheme (1);
    LookAndFeel lookAndFeel { StyleContext {} };
    const auto raised = tokens::colour ("--raised", 0);
    const auto edge = tokens::colour ("--edge", 0);
    for (auto position :
         { JoinedPosition::alone, JoinedPosition::first, JoinedPosition::middle, JoinedPosition::last })
    {
        Using<juce::TextButton> button (lookAndFeel, { 0, 0, 60, 28 });
        setJoinedPosition (button.control, position);
        const auto image = backgroundOf (lookAndFeel, button.control, false);
        const bool seam = position == JoinedPosition::middle || position == JoinedPosition::last;
        EXPECT_EQ (image.getPixelAt (0, 14), seam ? raised : edge)
            << static_cast<int> (position) << " " << argb (image.getPixelAt (0, 14));
        // The inside of the button has the same colour at any position; only the border changes.
        EXPECT_EQ (image.getPixelAt (30, 14), raised);
    }
}

TEST_F (KitLookAndFeelTest, HoveredProductPlate)
{
    for (tokens::Theme theme : { 1, 0 })
    {
        tokens::setTheme (theme);
        LookAndFeel lookAndFeel { StyleContext {} };
        Using<juce::TextButton> plate (lookAndFeel, { 0, 0, 140, 40 });
        plate.control.getProperties().set ("kit.plate", "product");
        const auto resting = backgroundOf (lookAndFeel, plate.control, false).getPixelAt (70, 20);
        const auto hovered = backgroundOf (lookAndFeel, plate.control, true).getPixelAt (70, 20);
        // Read from layer 0 in both themes, after the theme is set.
        const float brightness = tokens::metric ("--brightness", {}, 0);
        SCOPED_TRACE (tokens::themeId (theme) + " " + argb (resting) + " " + argb (hovered));

        if (theme == 1)
        {
            // The raised surface, then the brightened "--panel" overlay.
            EXPECT_EQ (resting, tokens::colour ("--panel", 0));
            // The dark plate is one flat colour, so the hovered pixel can be calculated exactly
            // from "--panel" and the brightness factor.
            EXPECT_EQ (hovered, scaleBrightness (tokens::colour ("--panel", 0), brightness));
            continue;
        }

        // The soft surface lies over the material gradient and brightens on hover.
        plate.control.getProperties().remove ("kit.plate");
        // Without the property the same button paints an ordinary surface, which serves as the
        // reference: the resting plate must differ from it by more than 4 in some channel.
        const auto plain = backgroundOf (lookAndFeel, plate.control, false).getPixelAt (70, 20);
        EXPECT_FALSE (close (resting, plain, 4)) << argb (plain);
        // Over a gradient the exact colour is hard to predict, so it is enough that each channel
        // gets brighter.
        EXPECT_GT (hovered.getRed(), resting.getRed());
        EXPECT_GT (hovered.getGreen(), resting.getGreen());
        EXPECT_GT (hovered.getBlue(), resting.getBlue());
        // Rules out the flat calculation used in the dark theme: the hovered plate is not simply a
        // brightened "--panel".
        EXPECT_NE (hovered, scaleBrightness (tokens::colour ("--panel", 1), brightness));
    }
}

// A new toggle button is off. In the 48 by 24 switch, pixel 36, 12 in the right half must show the
// track and not the knob, and 24, 0 in the top row shows the outline.
TEST_F (KitLookAndFeelTest, DorvikSwitchOffUsesFixedColours)
{
    tokens::setTheme (0);
    LookAndFeel lookAndFeel { StyleContext {} };
    Using<juce::ToggleButton> toggle (lookAndFeel, { 0, 0, 48, 24 });
    const auto image = paintAlone (toggle.control);
    EXPECT_EQ (image.getPixelAt (36, 12), juce::Colour (0xff7f7b76)) << argb (image.getPixelAt (36, 12));
    EXPECT_EQ (image.getPixelAt (24, 0), juce::Colour (0xff6f6b66)) << argb (image.getPixelAt (24, 0));

    // The same look-and-feel and control are painted again without being rebuilt, so colours must
    // be fetched at paint time. Theme 2 takes the track from a token, which ties the fixed colour
    // above to theme 0.
    tokens::setTheme (2);
    const auto darkImage = paintAlone (toggle.control);
    EXPECT_EQ (darkImage.getPixelAt (36, 12), tokens::colour ("--value-arc-track", 0));
}

TEST_F (KitLookAndFeelTest, DisabledDorvikKnobIsFlat)
{
    tokens::setTheme (0);
    LookAndFeel lookAndFeel { StyleContext {} };
    Using<juce::Slider> knob (lookAndFeel, { 0, 0, 80, 80 });
    // Set afterwards, because the helper creates its control by default construction, which gives
    // a linear slider.
    knob.control.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.control.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    const auto low = tokens::colour ("--dome-body-low", 1);

    auto centreOf = [&]
    {
        juce::Image image (juce::Image::ARGB, 80, 80, true);
        juce::Graphics g (image);
        // Equal start and end angles leave an arc no length, so it cannot cover the sampled pixel.
        // That pixel lies 10 below the centre of the 80-pixel square.
        lookAndFeel.drawRotarySlider (g, 0, 0, 80, 80, 0.5f, 0.0f, 0.0f, knob.control);
        return image.getPixelAt (40, 50);
    };
    knob.control.setEnabled (false);
    EXPECT_EQ (centreOf(), low) << argb (centreOf());
    knob.control.setEnabled (true);
    // The wide tolerance of 10 demands a clear difference from the flat colour, not just a
    // rounding step.
    EXPECT_FALSE (close (centreOf(), low, 10)) << argb (centreOf());
}

TEST_F (KitLookAndFeelTest, TooltipPlacement)
{
    tokens::setTheme (1);
    LookAndFeel lookAndFeel { StyleContext {} };
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip ("Cutoff");
    const auto size = lookAndFeel.getTooltipBounds (tip, { 100, 80 }, parent).getWidth();

    // The pointer at 700, 500 is right of and below the parent's centre at 400, 300, so the chip
    // goes to its upper left: the right edge at 692 and the bottom at 496.
    const auto aboveLeft = lookAndFeel.getTooltipBounds (tip, { 700, 500 }, parent);
    EXPECT_EQ (aboveLeft.getRight(), 700 - 8);
    EXPECT_EQ (aboveLeft.getBottom(), 500 - 4);

    // Left of and above the centre, the chip goes to the lower right instead and starts at 120,
    // 88.
    const auto belowRight = lookAndFeel.getTooltipBounds (tip, { 100, 80 }, parent);
    EXPECT_EQ (belowRight.getPosition(), juce::Point<int> (100 + 20, 80 + 8));
    EXPECT_EQ (belowRight.getWidth(), size);

    // Kept inside a narrow parent, never wider than it.
    const juce::Rectangle<int> narrow (50, 40, 60, 300);
    // The parent spans x from 50 to 110. A pointer at 100 is right of its middle at 80, so the
    // chip would end at 92, which leaves 42 pixels to the parent's left side. The long text needs
    // more, so the chip has to start at 50 and stay within the width of 60.
    const auto clamped =
        lookAndFeel.getTooltipBounds ("A long explanation of what this knob changes", { 100, 60 }, narrow);
    EXPECT_TRUE (narrow.contains (clamped)) << clamped.toString();
    EXPECT_EQ (clamped.getX(), 50);
}

// JUCE shortens the travel of a linear slider by the thumb radius at both ends. With 0, the
// positions handed to drawLinearSlider span the full length, and the drawing code itself has to
// keep the thumb inside the bounds.
TEST_F (KitLookAndFeelTest, SliderThumbRadiusIsZero)
{
    LookAndFeel lookAndFeel { StyleContext {} };
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearVertical, juce::Slider::Rotary })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 0);
    }
}
} // namespace
} // namespace corvane::kit
