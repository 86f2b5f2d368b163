/*
 * Checks archive entry names in layers, byte encoding before path shape before audio folder and
 * extension, since the later tests decode the text and need well-formed bytes.
 */
#include "app/project/archive/ArchiveEntryNames.h"

#include "platform/Utf8Check.h"

#include <cstring>

namespace mirelo
{
bool isWellFormedName (const juce::String& name)
{
    // The zip reader copies a name's bytes as they are, so they are still the file's own.
    const auto* bytes = name.toRawUTF8();
    // strlen stops at the first null byte, so the check covers the bytes before it.
    return corvane::platform::isWellFormedUtf8 (bytes, std::strlen (bytes));
}

bool isSafeArchiveEntryName (const juce::String& name)
{
    if (!isWellFormedName (name))
        return false;
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\') || name.endsWithChar ('/'))
        return false;
    if (name.containsChar ('\\') || name.containsChar (':'))
        return false;

    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    // Whole segments are compared: audio/../x.wav and audio//x.wav fail, while audio/a..b.wav
    // passes.
    for (const auto& segment : juce::StringArray::fromTokens (name, "/", {}))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;

    return true;
}

bool isAudioMediaEntryName (const juce::String& name)
{
    if (!isSafeArchiveEntryName (name))
        return false;
    if (name.equalsIgnoreCase ("project.json") || name.equalsIgnoreCase ("assets.json"))
        return false;
    // audio/Kick.WAV passes, Audio/kick.wav does not.
    return name.startsWith ("audio/") && name.endsWithIgnoreCase (".wav");
}
} // namespace mirelo
