#pragma once

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::drawing::kittest
{
inline juce::var parse (const std::string& json)
{
    juce::var parsed;
    const auto result = juce::JSON::parse (juce::String (json), parsed);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n" << json;
    return parsed;
}

inline std::string rect (float x, float y, float w, float h)
{
    return "[" + std::to_string (x) + ", " + std::to_string (y) + ", " + std::to_string (w) + ", " +
           std::to_string (h) + "]";
}

/** A square surface filled with a theme role. */
inline std::string roleSurface (juce::Rectangle<float> box, const std::string& role,
                                const std::string& extra = "")
{
    return R"({"kind": "surface", "bounds": )" +
           rect (box.getX(), box.getY(), box.getWidth(), box.getHeight()) +
           R"(, "radius": 0, "background": {"role": ")" + role + "\"}" + extra + "}";
}

/** The role's colour in the current theme. */
inline juce::Colour role (const char* name)
{
    return tokens::colour (name, kit::themeIsDorvik());
}

/** An image of the size painted by painter at scale 1. */
template <typename Painter>
juce::Image paintImage (int width, int height, Painter&& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    painter (g);
    return image;
}

/** Whether the colours match within tolerance on every channel. */
inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 12)
{
    return (bool) drawing::testing::near (actual, expected, tolerance);
}

inline const char* const themeIds[] = { "dark", "dorvik", "dorvik-dark" };

/** Tests that run once in each of the three themes, the theme set for the test. */
class InThemes : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { tokens::setTheme (tokens::parseTheme (GetParam())); }
    drawing::testing::ThemeGuard guard;
};
} // namespace corvane::drawing::kittest
