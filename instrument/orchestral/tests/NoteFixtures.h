#pragma once

// What the orchestral instruments' tests share: waiting for a condition, setting a parameter as a
// host does, and the notes of a render buffer.

#include "instrument/melodic/tests/MelodicFixtures.h"
#include "plugin/Base.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <vector>

namespace corvane::orchestral::fixtures
{
using melodic::fixtures::waitFor;

/** Sets a parameter by its plain value, as a host would. */
inline void set (juce::AudioProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
        dynamic_cast<plugin::Base&> (processor).parameterState().getParameter (id));
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** The note-ons and note-offs of a buffer as (position, on, note, velocity, channel). */
struct NoteEvent
{
    int position;
    bool on;
    int note, velocity, channel;
    bool operator== (const NoteEvent& o) const
    {
        return position == o.position && on == o.on && note == o.note && velocity == o.velocity &&
               channel == o.channel;
    }
};

inline std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
{
    return out << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " ch" << e.channel << " @"
               << e.position;
}

inline std::vector<NoteEvent> notesOf (const juce::MidiBuffer& midi)
{
    std::vector<NoteEvent> list;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
            list.push_back (
                { metadata.samplePosition, true, m.getNoteNumber(), m.getVelocity(), m.getChannel() });
        else if (m.isNoteOff())
            list.push_back ({ metadata.samplePosition, false, m.getNoteNumber(), 0, m.getChannel() });
    }
    return list;
}
} // namespace corvane::orchestral::fixtures
