#pragma once

#include "design/tokens/Theme.h"
#include "effects/face/FaceValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::drawing::facetest
{
/** A paint knob on ring (0, 0, 100, 100) with body (25, 25, 50, 50): grey track, green arc, blue
    body, white pointer. */
inline std::string knob (const std::string& crosshair, bool pointerHidden)
{
    return std::string ("{\"ringBounds\": [0, 0, 100, 100], \"knobBounds\": [25, 25, 50, 50],") +
           " \"track\": {\"rgba\": [60, 60, 60, 255]}, \"arc\": {\"rgba\": [0, 255, 0, 255]}," +
           " \"ticks\": [{\"ink\": {\"rgba\": [255, 255, 0, 255]}, \"x1\": 50, \"y1\": 0, \"x2\": 50, "
           "\"y2\": 3, \"width\": 2}]," +
           " \"body\": {\"radius\": 25, \"background\": {\"rgba\": [0, 0, 255, 255]}}," +
           " \"crosshair\": " + crosshair +
           ", \"pointer\": {\"rgba\": [255, 255, 255, 255]}, \"pointerHidden\": " +
           (pointerHidden ? "true" : "false") + "}";
}

/** One theme section of the synthetic face: a marker, a graph transform and a box. */
inline std::string themeSection (const std::string& id, int marker)
{
    return "\"" + id + "\": {\"marker\": " + std::to_string (marker) +
           ", \"graph\": {\"transform\": [2, 0, 0, 3, 10, 20]}" +
           ", \"box\": {\"radius\": 12, \"background\": {\"role\": \"--panel\"}," +
           " \"shadows\": [{\"ink\": {\"rgba\": [0, 0, 0, 160]}, \"y\": 4, \"blur\": 12}]," +
           " \"borders\": [{\"width\": 2, \"ink\": {\"role\": \"--text\"}}, {\"width\": 2, \"ink\": "
           "{\"role\": \"--text\"}}," +
           " {\"width\": 2, \"ink\": {\"role\": \"--text\"}}, {\"width\": 2, \"ink\": {\"role\": "
           "\"--text\"}}]}," +
           " \"title\": {\"font\": \"Display Serif\", \"size\": 28, \"weight\": \"600\", \"spacing\": 1.4}," +
           " \"knobs\": [" + knob ("null", false) + ", " +
           knob ("{\"size\": 20, \"ink\": {\"rgba\": [255, 0, 0, 255]}}", true) + "]}";
}

/** The module's resources for a test: named texts, and a record of every name asked for. */
struct FaceResources
{
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
};

inline FaceResources& resources()
{
    static FaceResources made;
    return made;
}

/** Installs descriptions under their names as the module's face source. */
inline void installFace (std::map<std::string, std::string> files, std::vector<juce::String> names)
{
    resources().files = std::move (files);
    resources().asked.clear();
    setFaceSource (
        [] (const char* name, int& size) -> const char*
        {
            resources().asked.push_back (name);
            const auto found = resources().files.find (name);
            size = found == resources().files.end() ? 0 : (int) found->second.size();
            return found == resources().files.end() ? nullptr : found->second.data();
        },
        std::move (names));
}

inline void installSyntheticFace()
{
    installFace ({ { "paint_json", "{" + themeSection ("dorvik", 0) + ", " + themeSection ("dark", 1) + ", " +
                                       themeSection ("dorvik-dark", 2) + "}" } },
                 { "paint_json" });
}

/** Restores the theme after a test that switches it. */
class ThemeGuard
{
public:
    ThemeGuard()
        : saved (tokens::currentTheme())
    {
    }
    ~ThemeGuard() { tokens::setTheme (saved); }

private:
    tokens::Theme saved;
};

inline void saveArtifact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (CORVANE_FACE_ARTIFACTS);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline juce::var parse (const std::string& json)
{
    return juce::JSON::parse (juce::String (json));
}

/** A left-button mouse event on the component, local positions. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> downAt,
                                    juce::Point<float> position,
                                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                    int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downAt,
             now,
             clicks,
             dragged };
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    const auto close = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) &&
           close (a.getBlue(), b.getBlue()) && close (a.getAlpha(), b.getAlpha());
}
} // namespace corvane::drawing::facetest
