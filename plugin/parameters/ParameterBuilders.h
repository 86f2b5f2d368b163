#pragma once

#include "plugin/Base.h"

#include <atomic>
#include <initializer_list>
#include <utility>
#include <vector>

namespace corvane::plugin
{
/** The ids that presets, compare slots and parameter resets cover: every parameter with an id,
    in the processor's order, without "bypass" or the processor's own bypass parameter. */
/** A switch's raw value read as on: above one half. */
constexpr bool isOn (float value) noexcept
{
    return value > 0.5f;
}

/** A handle to a parameter's raw value and the parameter's id. */
using RawHandle = std::pair<const std::atomic<float>**, const char*>;

/** Points each handle at its parameter's raw value, looked up once so the audio thread reads an
    atomic without a search; every id names a parameter of the state. */
void bindRawParameters (juce::AudioProcessorValueTreeState& state, std::initializer_list<RawHandle> handles);

std::vector<juce::String> parametersWithoutBypass (const juce::AudioProcessor& processor);

/** Every parameter with an id, in the processor's order, bypass included. */
std::vector<juce::String> parameterIds (const juce::AudioProcessor& processor);

/** Appends a float parameter (id version 1) over minimum .. maximum with that interval and skew,
    the default, and the unit as its label; value texts are the framework's unless the attributes
    give their own. Runs while the processor is created. */
void addFloatParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                        float minimum, float maximum, float defaultValue, const juce::String& unit,
                        float skew = 1.0f, float interval = 0.001f,
                        juce::AudioParameterFloatAttributes attributes = {});

/** Appends an on/off switch (id version 1). */
void addSwitch (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                bool defaultValue);

/** Appends a choice of the texts, defaultIndex chosen; a choice whose texts grew after release
    carries a later version hint. */
void addChoice (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex, int versionHint = 1);

/** A unit's value text: one decimal, a blank and the unit; "Hz" whole, or in kHz with one decimal
    from 1000 on. */
juce::String unitValueText (float value, const juce::String& unit);
/** The number a text starts with, times 1000 for "Hz" when it holds a "k" of either case. */
float unitValueFromText (const juce::String& text, const juce::String& unit);

/** The skew that puts the geometric mean of minimum and maximum (both above 0) at mid travel. */
float geometricSkew (float minimum, float maximum);

/** Appends a float parameter (id version 1) shown and read with the unit's texts: step 1 for "Hz",
    else 0.1; with centreSkew the range's geometric mean sits at mid travel. */
void addUnitParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                       float minimum, float maximum, float defaultValue, const juce::String& unit,
                       bool centreSkew = false);

/** addFloatParameter with interval 0.001 and skew 1. */
void addParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                   float minimum, float maximum, float defaultValue, const juce::String& unit);

/** addParameter with the given interval. */
void addParameterWithStep (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                           float minimum, float maximum, float defaultValue, const juce::String& unit,
                           float step);
} // namespace corvane::plugin
