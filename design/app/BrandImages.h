#pragma once

namespace mirelo
{
/** The embedded brand images by resource name ("corvanemark_svg"): the bytes, or nullptr with
    size 0. Only the name's hash is compared. Any thread. */
const char* findBundledResourceAlt (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace mirelo

namespace mirelo
{
/** The application's embedded data by resource name ("appshellprofiler1_json"): the bytes, or
    nullptr with size 0. Any thread. */
const char* findBundledResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace mirelo
