#pragma once

#include <juce_core/juce_core.h>

namespace mirelo::scene
{
/** Reads of recorded scene fields; a missing field reads as empty text, false or 0. */
inline juce::String text (const juce::var& node, const char* key)
{
    return node.getProperty (key, {}).toString();
}

inline double number (const juce::var& node, const char* key)
{
    const auto& value = node.getProperty (key, {});
    return value.isVoid() || value.isString() ? value.toString().getDoubleValue() : (double) value;
}

inline int integer (const juce::var& node, const char* key)
{
    return (int) number (node, key);
}

inline bool flag (const juce::var& node, const char* key)
{
    return (bool) node.getProperty (key, false);
}

/** The element of an array field, or void. */
inline const juce::Array<juce::var>* array (const juce::var& node, const char* key)
{
    return node.getProperty (key, {}).getArray();
}

inline double element (const juce::Array<juce::var>* values, int i)
{
    return values != nullptr && i < values->size() ? (double) (*values)[i] : 0.0;
}

inline bool hasClass (const juce::var& node, const juce::String& name)
{
    return juce::StringArray::fromTokens (text (node, "classes"), " ", {}).contains (name);
}

/** A deep copy through JSON text, as the strips copy scenes. */
inline juce::var deepCopy (const juce::var& value)
{
    return juce::JSON::parse (juce::JSON::toString (value, true, 15));
}

inline void set (const juce::var& node, const char* key, const juce::var& value)
{
    if (auto* object = node.getDynamicObject())
        object->setProperty (key, value);
}
} // namespace mirelo::scene
