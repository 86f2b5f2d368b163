/*
 * Paints a small synthetic scene of three buttons through paintButtonLayers and checks which of
 * them take the pressed look. The scene is assembled as JSON text from the same colour table that
 * the checks read, so both sides agree in each theme. Boxes are checked by one pixel at their
 * centre, labels by counting pixels close to a colour, because antialiased glyphs have no pixel
 * that is sure to carry the full ink. The current theme must be set before painting or reading the
 * scene.
 */
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include <string>

namespace corvane::drawing
{
namespace
{
using namespace testing;

/** Per theme: the value ink, the buttons' own fill and their text colour. */
struct ButtonColours
{
    juce::Colour ink, fill, text;
};

ButtonColours coloursFor (const std::string& themeId)
{
    if (themeId == "dorvik")
        return { juce::Colour (0xffc0392b), juce::Colour (0xffd6d0c4), juce::Colour (0xff2a2f36) };
    if (themeId == "dorvik-dark")
        return { juce::Colour (0xff3fb8af), juce::Colour (0xff2c3a46), juce::Colour (0xffd4dce5) };
    // Any other id lands here; in this scene that is "dark".
    return { juce::Colour (0xfff0a030), juce::Colour (0xff34424d), juce::Colour (0xffe6e9ec) };
}

std::string rgba (juce::Colour c)
{
    return "[" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
           std::to_string (c.getBlue()) + ", " + std::to_string (c.getAlpha()) + "]";
}

/** Three buttons "b0" to "b2" at x 0, 100 and 200, each a filled box with a label below it; "b2"
    has its own pressed fill, and one box belongs to no button. */
std::string buttonTheme (const std::string& themeId)
{
    const auto c = coloursFor (themeId);
    // Boxes fill y 0 to 30 and labels start at y 40, so a label count never picks up box pixels.
    // The extra text goes in before the closing brace and must therefore begin with a comma.
    const auto box = [&] (const std::string& owner, int x, const std::string& extra)
    {
        return "{\"kind\": \"surface\", \"order\": 1, \"controlId\": \"" + owner + "\", \"bounds\": [" +
               std::to_string (x) + ", 0, 80, 30], \"background\": {\"rgba\": " + rgba (c.fill) +
               ", \"role\": \"\"}, \"radius\": 0" + extra + "}";
    };
    const auto label = [&] (const std::string& owner, int x)
    {
        return "{\"text\": \"MMMM\", \"order\": 2, \"owner\": \"" + owner +
               "\", \"x\": " + std::to_string (x) +
               ", \"y\": 40, \"width\": 80, \"height\": 30, \"colour\": \"" + css (c.text) +
               "\", \"font\": \"Inter\", \"size\": 26, \"weight\": \"700\"}";
    };
    // Pure blue occurs in none of the theme colours, so finding it proves that the item's own
    // pressed properties were used.
    const auto pressedFill = ", \"pressed\": {\"background\": {\"rgba\": [0, 0, 255, 255], \"role\": \"\"}}";
    return "{\"roles\": {\"--kit-value-ink\": " + rgba (c.ink) + "}, \"layers\": [" + box ("b0", 0, "") +
           ", " + box ("b1", 100, "") + ", " + box ("b2", 200, pressedFill) + ", " + box ("other", 300, "") +
           "], \"texts\": [" + label ("b0", 0) + ", " + label ("b1", 100) + ", " + label ("b2", 200) + "]}";
}

const Scene& buttonScene()
{
    // Parsed on first use and then shared by the tests, so a painter that changed the scene would
    // spoil later checks; the last test looks for that.
    static const Scene scene ("{\"design\": [400, 80], \"themes\": {\"dorvik\": " + buttonTheme ("dorvik") +
                                  ", \"dark\": " + buttonTheme ("dark") +
                                  ", \"dorvik-dark\": " + buttonTheme ("dorvik-dark") + "}}",
                              {}, false);
    return scene;
}

juce::Image buttonsPainted (int pressedIndex)
{
    // Starts fully transparent, so an alpha of 0 means that nothing was drawn at that pixel.
    juce::Image image (juce::Image::ARGB, 400, 80, true);
    juce::Graphics g (image);
    paintButtonLayers (g, buttonScene(), {}, { "b0", "b1", "b2" }, pressedIndex);
    return image;
}

// Counts the pixels within a tolerance of 8 of the colour. The blended edges of glyphs mostly fall
// outside it, so the count stands for the solid parts of the strokes.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, 8) ? 1 : 0;
    return count;
}

juce::Rectangle<int> labelArea (int button)
{
    // Matches the label records: button 2 gives x 200 to 280 and y 40 to 70.
    return { button * 100, 40, 80, 30 };
}

TEST (ButtonLayers, OnlyThePressedButtonTakesThePressedLookInEveryTheme)
{
    ThemeGuard guard;
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        tokens::setTheme (theme);
        const auto c = coloursFor (tokens::themeId (theme));
        const auto pressedOne = buttonsPainted (1);
        saveArtifact (pressedOne, juce::String ("button-layers-") + tokens::themeId (theme));
        const juce::String where = tokens::themeId (theme);

        // Each x is the centre of a box 80 wide: 0 + 40, 100 + 40, 200 + 40, and 300 + 40 for the
        // box owned by "other".
        EXPECT_TRUE (near (pressedOne.getPixelAt (40, 15), c.fill, 2)) << where;
        EXPECT_TRUE (near (pressedOne.getPixelAt (140, 15), c.fill, 2)) << where << ": no pressed fill given";
        EXPECT_TRUE (near (pressedOne.getPixelAt (240, 15), c.fill, 2)) << where;
        EXPECT_EQ (pressedOne.getPixelAt (340, 15).getAlpha(), 0) << where << ": a box no button owns";

        // The label switches from its text colour to the value ink as a whole: many pixels of one
        // and none of the other. The unpressed labels below must show the reverse.
        EXPECT_GT (pixelsNear (pressedOne, labelArea (1), c.ink), 30) << where;
        EXPECT_EQ (pixelsNear (pressedOne, labelArea (1), c.text), 0) << where;
        for (int other : { 0, 2 })
        {
            EXPECT_GT (pixelsNear (pressedOne, labelArea (other), c.text), 30) << where << " " << other;
            EXPECT_EQ (pixelsNear (pressedOne, labelArea (other), c.ink), 0) << where << " " << other;
        }

        const auto pressedTwo = buttonsPainted (2);
        EXPECT_TRUE (near (pressedTwo.getPixelAt (240, 15), juce::Colour (0xff0000ff), 2))
            << where << ": the item's own pressed properties";
        EXPECT_GT (pixelsNear (pressedTwo, labelArea (2), c.ink), 30) << where;
        EXPECT_GT (pixelsNear (pressedTwo, labelArea (1), c.text), 30) << where;
    }
}

TEST (ButtonLayers, AnIndexOutsideTheListPressesNothingAndLeavesTheSceneAlone)
{
    ThemeGuard guard;
    tokens::setTheme (0);
    const auto c = coloursFor ("dorvik");
    // The valid indices are 0 to 2, so these are the nearest values on either side.
    for (int index : { -1, 3 })
    {
        const auto painted = buttonsPainted (index);
        for (int button : { 0, 1, 2 })
        {
            EXPECT_GT (pixelsNear (painted, labelArea (button), c.text), 30) << index << " " << button;
            EXPECT_EQ (pixelsNear (painted, labelArea (button), c.ink), 0) << index << " " << button;
        }
    }
    // Pressing b1 recolours its label in the picture, so the stored record of that same label is
    // read back afterwards to show that the recolouring did not reach the shared scene.
    buttonsPainted (1);
    const auto texts = themeOf (buttonScene().root)["texts"];
    EXPECT_EQ (texts[1]["colour"].toString(), juce::String (css (c.text)))
        << "the scene keeps its own colours";
}
} // namespace
} // namespace corvane::drawing
