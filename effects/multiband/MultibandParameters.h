#pragma once

#include "plugin/Base.h"

#include <array>

namespace corvane::multiband
{
/** A float parameter's row: id (or band id suffix), name, range, default, unit and skew. */
struct Control
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* unit;
    float skew;
};

/** The six global float controls, in host order. */
extern const std::array<Control, 6> globalControls;
/** The ten float controls of every band, in host order. */
extern const std::array<Control, 10> bandControls;

/** The raw value table: where each parameter sits among the 75 read on the audio thread. */
namespace slots
{
inline constexpr int cross1 = 0, mix = 3, lookahead = 4, output = 5;
inline constexpr int firstBand = 6, perBand = 14;
/** Band parameters after the ten float rows, by their offset within the band. */
inline constexpr int detector = 10, filter = 11, bandBypass = 12, solo = 13;
inline constexpr int link = 62, autoMakeup = 63, bypass = 64, processing = 65, detection = 66;
inline constexpr int firstSidechain = 67, firstCharacter = 71;
inline constexpr int count = 75;
} // namespace slots

/** The id of every raw value table entry, in table order. */
const std::array<juce::String, slots::count>& slotIds();

/** Appends the row's float parameter with the product's value texts: one decimal (none for
    "Hz"), a space and the unit (":1" without one); text back to value by its leading number. */
void addFloat (plugin::Base::ParameterList& layout, const Control& row, const juce::String& id,
               const juce::String& name);

/** The 75 parameters of Corvane Multiband, in host order. */
plugin::Base::ParameterList buildLayout();
} // namespace corvane::multiband
