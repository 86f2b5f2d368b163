#pragma once

#include <filesystem>

namespace corvane::testing
{
/** Points HOME, the XDG folders and TMPDIR into a fresh folder, so no test or fuzzer reads or
    writes the real user's settings, and removes it when destroyed (unless
    CORVANE_KEEP_TEST_SANDBOX is set). Exits the process when no folder can be made. */
class UserFolderSandbox
{
public:
    UserFolderSandbox();
    ~UserFolderSandbox();
    UserFolderSandbox (const UserFolderSandbox&) = delete;
    UserFolderSandbox& operator= (const UserFolderSandbox&) = delete;

private:
    std::filesystem::path root;
};
} // namespace corvane::testing
