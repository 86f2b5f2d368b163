/*
 * Reads a file into text under a size limit, checked first on the reported length and then on the
 * bytes actually read.
 */
#include "instruments/qkeys/bank/BoundedText.h"

namespace corvane::qkeys
{
TextRead readTextAtMost (const juce::File& file, juce::int64 limit, std::string& text)
{
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return TextRead::unreadable;
    if (stream.getTotalLength() > limit)
        return TextRead::tooLarge;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) (limit + 1));
    // With a limit of 10, an eleventh byte means refusal; text stays untouched then.
    if ((juce::int64) bytes.getSize() > limit)
        return TextRead::tooLarge;

    text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()).toStdString();
    return TextRead::read;
}
} // namespace corvane::qkeys
