#pragma once

#include "design/tokens/Theme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace corvane::tokens::testing
{
/** Restores the module's theme after a test that switches it. */
class ThemeGuard
{
public:
    ThemeGuard()
        : saved (currentTheme())
    {
    }
    ~ThemeGuard() { setTheme (saved); }

private:
    Theme saved;
};

/** The non-comment lines of a file in the tests' data folder. */
inline std::vector<std::string> dataLines (const std::string& fileName)
{
    std::ifstream in (std::string (CORVANE_DESIGN_TEST_DATA) + "/" + fileName);
    EXPECT_TRUE (in.good()) << fileName;
    std::vector<std::string> lines;
    for (std::string line; std::getline (in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back (line);
    return lines;
}

/** Splits a line at tabs. */
inline std::vector<std::string> tabFields (const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (auto tab = line.find ('\t'); tab != std::string::npos; tab = line.find ('\t', start))
    {
        fields.push_back (line.substr (start, tab - start));
        start = tab + 1;
    }
    fields.push_back (line.substr (start));
    return fields;
}

inline std::string argb (juce::Colour c)
{
    return c.toDisplayString (true).toLowerCase().toStdString();
}
} // namespace corvane::tokens::testing
