#pragma once

#include <string>
#include <string_view>

namespace corvane::resources
{
/** The embedded font files by resource name ("NotoSansRegular_ttf"): the bytes, or nullptr
    with size 0. Only the name's hash is compared. Any thread. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** A resource's name from its file name: letters and digits kept, "." becomes "_", every
    other character dropped ("NotoSerif-SemiBold.ttf" gives "NotoSerifSemiBold_ttf"). */
std::string resourceNameFor (std::string_view fileName);
} // namespace corvane::resources
