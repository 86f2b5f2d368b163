#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

/** Reference figures computed apart from the code under test, by a python3 script (with scipy) that
    sits beside the test's source. */
namespace corvane::testing
{
/** The script of that name in the folder of `source` (a test's __FILE__). The compiler names the
    file relative to the build folder, which is the nearest folder above the test executable that
    holds the CMake cache. */
inline std::filesystem::path scriptBeside (const char* sourceFile, const char* scriptName)
{
    std::filesystem::path source (sourceFile);
    if (source.is_relative())
    {
        auto folder = std::filesystem::read_symlink ("/proc/self/exe").parent_path();
        while (!folder.empty() && folder != folder.root_path() &&
               !std::filesystem::exists (folder / "CMakeCache.txt"))
            folder = folder.parent_path();
        source = folder / source;
    }
    return source.parent_path() / scriptName;
}

/** Runs the script on a temporary file holding input and returns its output, one row of numbers a
    line; empty when it could not run, with what it said in `failure`. */
inline std::vector<std::vector<double>> runReferenceScript (const std::filesystem::path& script,
                                                            const std::string& input, std::string& failure)
{
    const auto inputFile = std::filesystem::temp_directory_path() /
                           (script.stem().string() + "-" + std::to_string (::getpid()) + ".txt");
    std::ofstream (inputFile) << input;
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + inputFile.string() + "' 2>&1";
    std::vector<std::vector<double>> rows;
    if (FILE* pipe = ::popen (command.c_str(), "r"))
    {
        std::string text;
        char buffer[4096];
        while (const auto read = std::fread (buffer, 1, sizeof (buffer), pipe))
            text.append (buffer, read);
        if (::pclose (pipe) != 0)
            failure = text;
        else
        {
            std::istringstream lines (text);
            for (std::string line; std::getline (lines, line);)
            {
                std::istringstream values (line);
                rows.emplace_back();
                for (double v; values >> v;)
                    rows.back().push_back (v);
            }
        }
    }
    else
        failure = "could not start " + command;
    std::filesystem::remove (inputFile);
    return rows;
}
} // namespace corvane::testing
