#pragma once

#include "testing/ReferenceScript.h"

#include <cstdint>
#include <sstream>
#include <string>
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

/** The script beside this file. */
inline std::filesystem::path referenceScript()
{
    return testing::scriptBeside (__FILE__, "eq_reference.py");
}

/** The reference script's answer, one row of dB per case; empty when the script could not run, with
    what it said in `failure`. */
inline std::vector<std::vector<double>> referenceDb (const std::vector<ReferenceCase>& cases,
                                                     std::string& failure)
{
    std::ostringstream out;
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
    return testing::runReferenceScript (referenceScript(), out.str(), failure);
}
} // namespace corvane::dsp::eqtest
