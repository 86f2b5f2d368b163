#pragma once

#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/SoftCache.h"
#include "design/tokens/Theme.h"
#include "design/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo::testing
{
/** A look-and-feel installed as the framework's default for one test, as the main window does. */
class DefaultLookAndFeel
{
public:
    DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    CorvaneLookAndFeel lookAndFeel;
};

/** The application's look-and-feel as the default, in the test parameter's theme. */
class LookAndFeelInTheme : public ::testing::TestWithParam<corvane::tokens::Theme>
{
protected:
    LookAndFeelInTheme()
    {
        corvane::tokens::setTheme (GetParam());
        soft::clearCache();
        lf().applyThemeColours();
    }

    CorvaneLookAndFeel& lf() { return installed.lookAndFeel; }

    corvane::tokens::testing::ThemeGuard guard;
    DefaultLookAndFeel installed;
};

/** Names a theme parameter for test names: "dark", "dorvik", "dorvikdark". */
inline std::string themeParamName (const ::testing::TestParamInfo<corvane::tokens::Theme>& param)
{
    return juce::String (corvane::tokens::themeId (param.param)).removeCharacters ("-").toStdString();
}

/** A cleared image of the given size with the drawing done into it. */
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** The component and its children painted at its own size. */
inline juce::Image paintComponent (juce::Component& c)
{
    return paintImage (c.getWidth(), c.getHeight(),
                       [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

inline bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The largest difference of any channel, alpha included. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** The pixel is the colour within a rounding step or two. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    if (colourDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true) << ", expected "
           << expected.toDisplayString (true);
}

/** Pixels in the area (the whole image by default) drawn in the colour. Thin strokes cover few
    pixels whole; on a clear image the partly covered ones keep the stroke's own colour. */
inline int countPixels (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            n +=
                pixel.getAlpha() > 40 && colourDistance (pixel.withAlpha (1.0f), colour.withAlpha (1.0f)) <= 6
                    ? 1
                    : 0;
        }
    return n;
}

/** Lets a test open desktop windows on a display without a window manager. */
void ignoreXErrors();

/** Shows the component on the desktop and gives it the keyboard focus, as a window would. */
inline bool giveFocus (juce::Component& window, juce::Component& target)
{
    if (!window.isOnDesktop())
    {
        ignoreXErrors();
        window.addToDesktop (0);
        window.setVisible (true);
    }
    target.setWantsKeyboardFocus (true);
    for (int attempt = 0; attempt < 50 && !target.hasKeyboardFocus (true); ++attempt)
    {
        window.toFront (true);
        target.grabKeyboardFocus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    return target.hasKeyboardFocus (true);
}
} // namespace mirelo::testing
