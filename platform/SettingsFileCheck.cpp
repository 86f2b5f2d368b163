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

} // namespace

juce::Result checkSettingsText (const void* data, std::size_t size)
{
    // The properties reader writes a stored value's element on one line, which dereferences null
    // on an element holding text and then an element with a child.
    XmlLimits limits;
    limits.maxBytes = maxSettingsBytes;
    limits.mixedContent = false;
    limits.rootName = "PROPERTIES";
    juce::String error;
    const auto root = parseBoundedXml (data, size, error, limits);
    if (root == nullptr)
        return juce::Result::fail (error);

    // Saving hands every value back to the framework's reader, which takes one that starts with
    // "<" for XML, so such a value must be one it reads safely. Each is read as the properties
    // reader stores it: an element's text, else the "val" attribute.
    for (const auto* value : root->getChildWithTagNameIterator ("VALUE"))
    {
        const auto* element = value->getFirstChildElement();
        const auto text =
            element != nullptr
                ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                : value->getStringAttribute ("val");
        if (!text.trimStart().startsWithChar ('<'))
            continue;
        const auto checked = checkXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (checked.failed())
            return juce::Result::fail ("The value of " + value->getStringAttribute ("name").quoted() +
                                       " is XML that cannot be read safely: " + checked.getErrorMessage());
    }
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
    const auto bad = keepAsBad (file);
    if (bad != juce::File())
    {
        juce::Logger::writeToLog (refused + ", kept as " + bad.getFileName() + "; defaults in use");
        return file;
    }
    // Not moved aside: reading it is unsafe and saving over it would lose it.
    juce::Logger::writeToLog (refused + " and left in place; defaults in use and not saved");
    return {};
}
} // namespace corvane::platform
