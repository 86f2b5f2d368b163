#include "testing/DisplayAtoms.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvane::testing
{
namespace
{
/** CTest names the resource it gave as "id:d91,slots:1"; the id's digits are the server. */
std::string allocatedDisplay()
{
    const char* count = std::getenv ("CTEST_RESOURCE_GROUP_COUNT");
    const char* group = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (count == nullptr || group == nullptr)
        return {};
    const std::string text (group);
    const auto start = text.find ("id:d");
    if (start == std::string::npos)
        return {};
    const auto digits = text.substr (start + 4, text.find (',', start) - start - 4);
    if (digits.empty() || digits.find_first_not_of ("0123456789") != std::string::npos)
        return {};
    return ":" + digits;
}
} // namespace

void claimDisplay()
{
    if (const auto display = allocatedDisplay(); !display.empty())
    {
        ::setenv ("DISPLAY", display.c_str(), 1);
        return;
    }
    const char* display = std::getenv ("DISPLAY");
    if (std::getenv ("CORVANE_NEEDS_DISPLAY") == nullptr || display == nullptr)
        return;
    std::string name (display);
    for (auto& c : name)
        if (c == ':' || c == '/' || c == '.')
            c = '_';
    const auto path = std::filesystem::temp_directory_path() / ("corvane-focus" + name + ".lock");
    // Held until the process ends; children started later do not inherit it.
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        while (::flock (fd, LOCK_EX) != 0)
        {
        }
}

void prepareDisplayWithoutWindowManager()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;
    // Kept open to the end: the server forgets its atoms when its last client leaves.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const char* names[] = { "WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                            "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN" };
    for (const auto* name : names)
        XInternAtom (display, name, False);
    XSync (display, False);
}
} // namespace corvane::testing
