/*
 * Tests ids character by character against fixed ASCII ranges, so the locale plays no part, and
 * defines the category names that the bank reader accepts.
 */
#include "instruments/qkeys/bank/Bank.h"

namespace corvane::qkeys
{
bool isWellFormedId (const std::string& id)
{
    if (id.empty() || id.size() > 96)
        return false;

    for (const auto c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;

    return true;
}

const std::set<std::string> contentCategories { "Grand",      "Upright", "Electric", "Hybrid", "Synth",
                                                "Orchestral", "Pads",    "Energy",   "World" };
// Sounds are matched against these two sets and presets against contentCategories, so "EP" passes
// for a sound but not for a preset.
const std::set<std::string> layerACategories { "Grand", "Upright", "EP", "Hybrid" };
const std::set<std::string> layerBCategories { "Pad", "Strings", "Brass", "Choir" };
} // namespace corvane::qkeys
