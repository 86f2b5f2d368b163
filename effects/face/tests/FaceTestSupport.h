#pragma once

#include "design/tokens/Theme.h"
#include "effects/face/FaceValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::drawing::facetest
{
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
           " \"title\": {\"font\": \"Display Serif\", \"size\": 28, \"weight\": \"600\", \"spacing\": 1.4}}";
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

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    const auto close = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) &&
           close (a.getBlue(), b.getBlue()) && close (a.getAlpha(), b.getAlpha());
}
} // namespace corvane::drawing::facetest
