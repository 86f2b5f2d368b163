#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace mirelo
{
/** The file as a std::filesystem path, spelled in UTF-8 so that names outside ASCII survive on
    every platform. */
inline std::filesystem::path nativePath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}

/** The path as a juce::File. */
inline juce::File fileFromNativePath (const std::filesystem::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.u8string().c_str()));
}
} // namespace mirelo
