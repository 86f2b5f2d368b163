#include "app/project/archive/ArchiveEntryNames.h"

namespace mirelo
{
bool isSafeArchiveEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\') || name.endsWithChar ('/'))
        return false;
    if (name.containsChar ('\\') || name.containsChar (':'))
        return false;

    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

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
    return name.startsWith ("audio/") && name.endsWithIgnoreCase (".wav");
}
} // namespace mirelo
