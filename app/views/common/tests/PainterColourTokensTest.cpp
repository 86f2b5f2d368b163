#include "design/tokens/ColourParser.h"
#include "design/tokens/TokenResolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace mirelo
{
namespace
{
/** Every token name the application's painters pass as a literal to a colour lookup
    (`colour ("--x", ...)`, `token ("--x")`, `tokenColour ("--x")`), read from the sources so a
    painter that starts reading a new token is covered without editing this test. */
std::set<std::string> colourTokensReadByPainters()
{
    namespace fs = std::filesystem;
    const std::regex call (R"(\b(?:token|tokenColour|colour) \("(?:--)?([a-z][a-z0-9-]*)\")");
    std::set<std::string> names;
    const fs::path root (CORVANE_SOURCE_ROOT);
    for (const auto* folder : { "app", "design/app", "design/tokens" })
        for (const auto& entry : fs::recursive_directory_iterator (root / folder))
        {
            const auto& path = entry.path();
            const auto ext = path.extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") ||
                path.generic_string().find ("/tests/") != std::string::npos)
                continue;
            std::ifstream in (path);
            std::stringstream text;
            text << in.rdbuf();
            const auto source = text.str();
            for (std::sregex_iterator it (source.begin(), source.end(), call), end; it != end; ++it)
                names.insert ("--" + (*it)[1].str());
        }
    return names;
}

TEST (PainterColourTokens, EveryColourTokenAPainterReadsIsAColourInEveryTheme)
{
    const auto names = colourTokensReadByPainters();
    // The scan itself must see the painters it guards.
    ASSERT_TRUE (names.count ("--step-beat") && names.count ("--surface") && names.count ("--edge-dark"));

    for (corvane::tokens::Theme theme = 0; theme < 3; ++theme)
        for (const auto& name : names)
        {
            // The painters read the Dorvik material's own tokens only in the two Dorvik themes.
            if (theme == 1 && name.rfind ("--dorvik-", 0) == 0)
                continue;
            std::string value;
            try
            {
                value = corvane::tokens::resolveValue ({ theme, 0 }, name);
                corvane::tokens::parseColour (value);
            }
            catch (const std::exception& e)
            {
                ADD_FAILURE() << name << " in theme " << corvane::tokens::themeWord (theme) << " is \""
                              << value << "\": " << e.what();
            }
        }
}
} // namespace
} // namespace mirelo
