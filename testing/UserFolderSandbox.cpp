/*
 * Builds a throwaway folder tree, points the process's environment at it and deletes the tree on
 * destruction; the variables are not restored and keep their sandbox paths.
 */
#include "testing/UserFolderSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane::testing
{
namespace
{
void set (const char* name, const std::filesystem::path& folder)
{
    std::filesystem::create_directories (folder);
    setenv (name, folder.c_str(), 1);
}
} // namespace

UserFolderSandbox::UserFolderSandbox()
{
    const char* baseTmp = std::getenv ("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so pattern names
    // the real folder only after that call.
    std::string pattern =
        std::string (baseTmp != nullptr && *baseTmp != 0 ? baseTmp : "/tmp") + "/corvane-test-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }
    root = pattern;

    set ("HOME", root / "home");
    if (const char* seed = std::getenv ("CORVANE_TEST_HOME_SEED"); seed != nullptr && *seed != 0)
    {
        std::error_code error;
        std::filesystem::copy (seed, root / "home", std::filesystem::copy_options::recursive, error);
        if (error)
        {
            std::fprintf (stderr, "CORVANE_TEST_HOME_SEED %s: %s\n", seed, error.message().c_str());
            // std::exit does not run this object's destructor, so the partial copy is removed
            // here, after the message because remove_all overwrites error.
            std::filesystem::remove_all (root, error);
            std::exit (2);
        }
    }
    set ("XDG_CONFIG_HOME", root / "home" / ".config");
    set ("XDG_DATA_HOME", root / "home" / ".local" / "share");
    set ("XDG_CACHE_HOME", root / "home" / ".cache");
    set ("TMPDIR", root / "tmp");
}

UserFolderSandbox::~UserFolderSandbox()
{
    if (std::getenv ("CORVANE_KEEP_TEST_SANDBOX") == nullptr)
    {
        std::error_code ignored;
        // With the error_code overload a failed removal does not throw out of the destructor.
        std::filesystem::remove_all (root, ignored);
    }
}
} // namespace corvane::testing
