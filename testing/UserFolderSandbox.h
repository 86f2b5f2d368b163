#pragma once

#include <filesystem>

namespace corvane::testing
{
/** Points HOME, the XDG folders and TMPDIR into a fresh folder, so no test or fuzzer reads or
    writes the real user's settings, and removes it when destroyed (unless
    CORVANE_KEEP_TEST_SANDBOX is set). The fresh home starts as a copy of the folder
    CORVANE_TEST_HOME_SEED names, when set (a run with a decoy in the user's plug-in folder, say).
    Exits the process when no folder can be made or the seed cannot be copied. */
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
