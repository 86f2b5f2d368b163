#pragma once

namespace mirelo
{
/** The embedded brand images by resource name ("corvanemark_svg"): the bytes, or nullptr with
    size 0. Only the name's hash is compared. Any thread. */
const char* findBundledResourceAlt (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace mirelo
