#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

/** Reference magnitude responses from eq_reference.py beside this file (python3 with scipy), for
    tests of whatever builds on the cookbook bands: the engine, the EQ product and its bundle. */
namespace corvane::dsp::eqtest
{
/** One band as handed to the engine's setters. */
struct ReferenceBand
{
    std::int32_t type;
    double frequencyHz, gainDb, q;
};

/** A cascade of bands and the frequencies (Hz) to evaluate it at. */
struct ReferenceCase
{
    double sampleRate;
    bool analog;
    std::vector<ReferenceBand> bands;
    std::vector<double> frequencies;
};

/** The script beside this file. The compiler names this file relative to the build folder, which is the
    nearest folder above the test executable that holds the CMake cache. */
inline std::filesystem::path referenceScript()
{
    std::filesystem::path source (__FILE__);
    if (source.is_relative())
    {
        auto folder = std::filesystem::read_symlink ("/proc/self/exe").parent_path();
        while (!folder.empty() && folder != folder.root_path() &&
               !std::filesystem::exists (folder / "CMakeCache.txt"))
            folder = folder.parent_path();
        source = folder / source;
    }
    return source.parent_path() / "eq_reference.py";
}

/** The reference script's answer, one row of dB per case; empty when the script could not run, with
    what it said in `failure`. */
inline std::vector<std::vector<double>> referenceDb (const std::vector<ReferenceCase>& cases,
                                                     std::string& failure)
{
    const auto input =
        std::filesystem::temp_directory_path() / ("eq-reference-" + std::to_string (::getpid()) + ".txt");
    {
        std::ofstream out (input);
        out.precision (17);
        for (const auto& c : cases)
        {
            out << "case " << c.sampleRate << ' ' << (c.analog ? 1 : 0) << '\n';
            for (const auto& b : c.bands)
                out << "band " << b.type << ' ' << b.frequencyHz << ' ' << b.gainDb << ' ' << b.q << '\n';
            out << "freqs";
            for (double f : c.frequencies)
                out << ' ' << f;
            out << "\nend\n";
        }
    }
    const auto script = referenceScript();
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + input.string() + "' 2>&1";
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
    std::filesystem::remove (input);
    return rows;
}
} // namespace corvane::dsp::eqtest
