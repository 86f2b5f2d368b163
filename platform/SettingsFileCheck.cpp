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

bool holdsTextAndElements (const juce::XmlElement& element)
{
    bool text = false;
    bool elements = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            text = text || child->getText().trim().isNotEmpty();
        else if (holdsTextAndElements (*child))
            return true;
        else
            elements = true;
    }
    return text && elements;
}

juce::File badSibling (const juce::File& file, int attempt)
{
    const auto name = file.getFileName() + ".bad";
    return file.getSiblingFile (attempt == 0 ? name
                                             : file.getFileName() + "." + juce::String (attempt) + ".bad");
}
} // namespace

juce::Result checkSettingsText (const void* data, std::size_t size)
{
    XmlLimits limits;
    limits.maxBytes = maxSettingsBytes;
    juce::String error;
    const auto root = parseBoundedXml (data, size, error, limits);
    if (root == nullptr)
        return juce::Result::fail (error);
    if (!root->hasTagName ("PROPERTIES"))
        return juce::Result::fail ("The settings file's root element is not PROPERTIES.");
    for (const auto* value : root->getChildIterator())
        if (holdsTextAndElements (*value))
            return juce::Result::fail ("A settings value holds both text and elements.");
    return juce::Result::ok();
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
