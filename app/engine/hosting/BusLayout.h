#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mirelo
{
/** Sets up the inputs of the plug-in's layout: the main input stereo for an insert and disabled
    for an instrument, every further input disabled. False when an insert finds no input bus or
    an instrument has a main input that the plug-in has on by default (an effect). */
bool configureInputBuses (const juce::AudioProcessor& plugin, juce::AudioProcessor::BusesLayout& layout,
                          bool isInsert);

/** Asks the plug-in for the host's layout: inputs as configureInputBuses, the main output stereo
    and every further output disabled; true when it was accepted with 2 (insert) or 0
    (instrument) inputs and 2 outputs in total. Message thread. */
bool applyHostBusLayout (juce::AudioProcessor& plugin, bool isInsert);
} // namespace mirelo
