#include "platform/SettingsFileCheck.h"

#include "platform/BoundedFileRead.h"
#include "platform/BoundedXml.h"
#include "platform/RenameWithoutReplacing.h"

namespace corvane::platform
{
namespace
{
/** Settings files hold a few dozen values; the stored audio device state is the largest. */
constexpr std::size_t maxSettingsBytes = 4 * 1024 * 1024;

juce::File badSibling (const juce::File& file, int attempt)
{
    const auto name = file.getFileName() + ".bad";
    return file.getSiblingFile (attempt == 0 ? name
                                             : file.getFileName() + "." + juce::String (attempt) + ".bad");
}
} // namespace

juce::Result checkSettingsText (const void* data, std::size_t size)
{
    // The properties reader writes a stored value's element on one line, which dereferences null
    // on an element holding text and then an element with a child.
    XmlLimits limits;
    limits.maxBytes = maxSettingsBytes;
    limits.mixedContent = false;
    limits.rootName = "PROPERTIES";
    return checkXmlText (data, size, limits);
}

juce::File checkedSettingsFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return file;
    juce::MemoryBlock bytes;
    if (!readFileUpTo (file, maxSettingsBytes, bytes))
        return file;
    const auto checked = checkSettingsText (bytes.getData(), bytes.getSize());
    if (checked.wasOk())
        return file;

    const auto refused =
        "settings file " + file.getFullPathName() + " refused (" + checked.getErrorMessage() + ")";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto bad = badSibling (file, attempt);
        const auto renamed = renameWithoutReplacing (file, bad);
        if (renamed == RenameResult::moved)
        {
            juce::Logger::writeToLog (refused + ", kept as " + bad.getFileName() + "; defaults in use");
            return file;
        }
        if (renamed == RenameResult::failed)
            break;
    }
    // Not moved aside: reading it is unsafe and saving over it would lose it.
    juce::Logger::writeToLog (refused + " and left in place; defaults in use and not saved");
    return {};
}
} // namespace corvane::platform
