#pragma once

#include <juce_core/juce_core.h>

/** Fixtures written and exports read back by an independent MIDI library (midi_tool.py). */
namespace mirelo::miditool
{
/** One event: type and absolute tick, then the library's own field names. */
inline juce::var event (const char* type, int time,
                        std::initializer_list<std::pair<const char*, juce::var>> fields = {})
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", type);
    object->setProperty ("time", time);
    for (auto& [name, value] : fields)
        object->setProperty (name, value);
    return juce::var (object);
}

inline juce::var note (int time, int length, int key, int channel = 0, int velocity = 100)
{
    juce::Array<juce::var> pair;
    pair.add (event ("note_on", time, { { "note", key }, { "channel", channel }, { "velocity", velocity } }));
    pair.add (
        event ("note_off", time + length, { { "note", key }, { "channel", channel }, { "velocity", 0 } }));
    return pair;
}

/** Flattens nested arrays of events into one track. */
inline juce::Array<juce::var> track (std::initializer_list<juce::var> parts)
{
    juce::Array<juce::var> events;
    std::function<void (const juce::var&)> add = [&] (const juce::var& v)
    {
        if (v.isArray())
            for (auto& e : *v.getArray())
                add (e);
        else
            events.add (v);
    };
    for (auto& part : parts)
        add (part);
    return events;
}

inline juce::String run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "/usr/bin/python3", CORVANE_MIDI_TOOL };
    command.addArray (arguments);
    if (!process.start (command))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return process.getExitCode() == 0 ? output : juce::String();
}

/** Writes one file; false when the library refused the description. */
inline bool write (const juce::File& file, int division, const std::vector<juce::Array<juce::var>>& tracks,
                   int format = 1)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("path", file.getFullPathName());
    description->setProperty ("division", division);
    description->setProperty ("format", format);
    juce::Array<juce::var> all;
    for (auto& t : tracks)
        all.add (t);
    description->setProperty ("tracks", all);
    juce::Array<juce::var> list;
    list.add (juce::var (description));
    const auto specFile = file.getSiblingFile (file.getFileNameWithoutExtension() + ".json");
    specFile.replaceWithText (juce::JSON::toString (list));
    run ({ "write", specFile.getFullPathName() });
    specFile.deleteFile();
    return file.existsAsFile();
}

/** {"format", "division", "tracks": [[{"type", "time", ...}]]}, or void when unreadable. */
inline juce::var dump (const juce::File& file)
{
    return juce::JSON::parse (run ({ "dump", file.getFullPathName() }));
}

/** The events of a dumped track of one type. */
inline juce::Array<juce::var> eventsOf (const juce::var& dumped, int trackIndex, const juce::String& type)
{
    juce::Array<juce::var> found;
    if (auto* events = dumped["tracks"][trackIndex].getArray())
        for (auto& e : *events)
            if (e["type"].toString() == type)
                found.add (e);
    return found;
}
} // namespace mirelo::miditool
