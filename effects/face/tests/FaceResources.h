#pragma once

#include "effects/face/FaceValue.h"

#include <map>
#include <string>
#include <vector>

// Without the test framework, so benchmarks install faces too.
namespace corvane::drawing::facetest
{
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

inline juce::var parse (const std::string& json)
{
    return juce::JSON::parse (juce::String (json));
}
} // namespace corvane::drawing::facetest
