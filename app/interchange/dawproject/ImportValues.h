#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

/** Strict readers of DAWproject XML and the timeline state every reading step inherits.
    Element names match ignoring case, attribute names exactly; values are trimmed and keywords
    lower-cased. Each reader writes one sentence naming the element and attribute on failure.
    Any thread. */
namespace mirelo::dawproject
{
enum class TimeUnit
{
    Beats = 0,
    Seconds = 1
};

/** What a timeline passes to its children, by value. Positions in ticks at 960 per quarter. */
struct TimelineScope
{
    double originTicks = 0.0;   ///< where content time 0 lies
    double originSeconds = 0.0; ///< the same on the tempo steps; read only when steps exist
    double windowStart = 0.0;
    double windowEnd = std::numeric_limits<double>::infinity();
    TimeUnit unit = TimeUnit::Beats;
    juce::String trackReference;
    juce::String name;
    bool muted = false;
};

/** The first child element with that name, ignoring case; null when none. */
const juce::XmlElement* findChild (const juce::XmlElement& element, juce::StringRef name);

/** The element's name equals the given one, ignoring case. */
bool isNamed (const juce::XmlElement& element, juce::StringRef name);

/** The trimmed attribute value, lower-cased. */
juce::String keyword (const juce::XmlElement& element, juce::StringRef name);

/** "<tag> has an invalid name value." */
juce::String invalidValueSentence (const juce::XmlElement& element, juce::StringRef name);

bool parseStrictDouble (const juce::String& text, double& result);
bool readBoolAttribute (const juce::XmlElement& element, juce::StringRef name, bool defaultValue,
                        bool& result, juce::String& error);
bool readDoubleAttribute (const juce::XmlElement& element, juce::StringRef name, double defaultValue,
                          double& result, juce::String& error);
bool readRequiredDouble (const juce::XmlElement& element, juce::StringRef name, double& result,
                         juce::String& error);
bool readRequiredInt (const juce::XmlElement& element, juce::StringRef name, int& result,
                      juce::String& error);
bool readTimeUnit (const juce::XmlElement& element, juce::StringRef name, TimeUnit inherited,
                   TimeUnit& result, juce::String& error);

/** The trimmed text or the fallback, cut to at most 1024 UTF-8 bytes on a character boundary. */
juce::String trimmedOrFallback (const juce::String& text, const juce::String& fallback);

/** "#rrggbb" or "#rrggbbaa". */
bool isHexColour (const juce::String& text);

double linearToDecibelsClamped (double gain, double minimumDb, double maximumDb);

/** Pan from -1 to 1 for a value in "linear" or "normalized" (0 to 1) or "percent" (0 to 100);
    none when the value lies outside its unit's range. */
std::optional<double> panFromUnit (const juce::String& unit, double value);

/** Rounds halves away from zero, as every tick written by the import does. */
double roundHalfAway (double value);
} // namespace mirelo::dawproject
