/*
 * Turns a vector of normalised values into one XML element and back again. Writing stores a
 * version, a count and one numbered attribute per value. Reading checks the header first, then
 * converts the attributes in order and stops at the first bad one, so a caller gets the full
 * vector or nothing. The file reader tests existence and size before the XML parser sees any
 * content.
 */
#include "effects/space/presets/SpacePresetFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace corvane::space
{
namespace
{
constexpr const char* elementName = "SpacePreset";
constexpr int version = 1;

juce::String valueName (int index)
{
    return "p" + juce::String (index);
}

/** A whole decimal number; strtod alone would also take hex, "inf" and "nan". */
std::optional<double> decimal (const juce::String& text)
{
    if (text.isEmpty() || !text.containsOnly ("0123456789+-.eE"))
        return std::nullopt;
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);
    // The end pointer must reach the last character: "1-2" passes the character filter, but strtod
    // stops after the 1. "1e999" is consumed whole and caught by ERANGE.
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || !std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

std::unique_ptr<juce::XmlElement> makeSpacePreset (const std::vector<float>& values)
{
    auto element = std::make_unique<juce::XmlElement> (elementName);
    element->setAttribute ("version", version);
    element->setAttribute ("count", (int) values.size());
    for (size_t i = 0; i < values.size(); ++i)
        element->setAttribute (valueName ((int) i), (double) values[i]);
    return element;
}

std::optional<std::vector<float>> parseSpacePreset (const juce::XmlElement* document, int expectedCount)
{
    // Null is tested first because the other conditions dereference the document. A negative
    // expectedCount must be refused here, before reserve casts it to size_t.
    if (document == nullptr || !document->hasTagName (elementName) ||
        document->getIntAttribute ("version", 0) != version ||
        document->getIntAttribute ("count", 0) != expectedCount || expectedCount < 0)
        return std::nullopt;
    std::vector<float> values;
    values.reserve ((size_t) expectedCount);
    for (int i = 0; i < expectedCount; ++i)
    {
        // A missing attribute reads as an empty string, which decimal refuses.
        const auto value = decimal (document->getStringAttribute (valueName (i)).trim());
        if (!value || *value < 0.0 || *value > 1.0)
            return std::nullopt;
        values.push_back ((float) *value);
    }
    return values;
}

std::optional<std::vector<float>> readSpacePresetFile (const juce::File& file, int expectedCount)
{
    if (!file.existsAsFile() || file.getSize() > maxPresetFileBytes)
        return std::nullopt;
    const auto document = juce::parseXML (file);
    return parseSpacePreset (document.get(), expectedCount);
}

juce::File spacePresetTarget (const juce::File& chosen)
{
    return chosen.withFileExtension (presetExtension);
}
} // namespace corvane::space
