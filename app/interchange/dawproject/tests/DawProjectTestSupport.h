/*
 * Builds DAWproject archives and WAVs for the tests and runs them through prepareImport. A test
 * composes XML with track and projectXml, passes it to importProject with any extra members and
 * gets an ImportRun to inspect; on the way writeArchive packs the members and importFile stages
 * into a new folder. Archives are made by a python3 script and WAVs by sox, so the machine running
 * the tests needs both.
 */
#pragma once

#include "app/interchange/DawProjectInterop.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace mirelo::testing
{
/** One member of an archive written by make_archive.py. */
struct Member
{
    // Tests fill these fields by position: in { "audio/a.wav", {}, tone, {}, 1000 } the 1000 lands
    // in declare. Moving a field would silently change such cases.
    juce::String name;
    juce::String text {};
    juce::File file {};                    ///< copied when set
    std::optional<juce::int64> zeros {};   ///< that many zero bytes instead of text
    std::optional<juce::int64> declare {}; ///< the uncompressed size the headers claim
    bool symlink = false;
    bool stored = false;
};

/** A fresh folder in the sandboxed temporary folder. */
inline juce::File scratchFolder (const juce::String& name)
{
    // Picks a name not yet taken, so a second "staging" gets a folder of its own and meets no
    // leftovers.
    auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false);
    folder.createDirectory();
    return folder;
}

// A command that runs but times out or exits with a code other than 0 is recorded as a test
// failure, with its command line and output.
inline bool runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (!process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    // Output is read to its end before the wait, because a child blocked on a full pipe would
    // never exit. The wait is limited to 300000 ms, or five minutes.
    const auto output = process.readAllProcessOutput();
    const auto finished = process.waitForProcessToFinish (300000);
    EXPECT_TRUE (finished && process.getExitCode() == 0) << arguments.joinIntoString (" ") << "\n" << output;
    return finished && process.getExitCode() == 0;
}

/** A zip made by python3's zipfile, sizes patched where a member says so. */
inline juce::File writeArchive (const juce::File& target, const std::vector<Member>& members)
{
    juce::Array<juce::var> list;
    for (const auto& m : members)
    {
        // Reference counted: the var added to the list below owns it, so it needs no delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", m.name);
        // A member has one source of content: file goes before zeros, and zeros before text. A
        // default File means none was given.
        if (m.file != juce::File())
            object->setProperty ("file", m.file.getFullPathName());
        else if (m.zeros.has_value())
            object->setProperty ("zeros", *m.zeros);
        else
            object->setProperty ("text", m.text);
        if (m.declare.has_value())
            object->setProperty ("declare", *m.declare);
        object->setProperty ("symlink", m.symlink);
        object->setProperty ("stored", m.stored);
        list.add (juce::var (object));
    }
    // Lies beside the target, as song.dawproject.json for song.dawproject, and is deleted once the
    // script has run.
    const auto spec = target.getSiblingFile (target.getFileName() + ".json");
    spec.replaceWithText (juce::JSON::toString (juce::var (list)));
    const auto script = juce::File (CORVANE_DAWPROJECT_TEST_TOOLS).getChildFile ("make_archive.py");
    runTool ({ "python3", script.getFullPathName(), spec.getFullPathName(), target.getFullPathName() });
    spec.deleteFile();
    return target;
}

/** A WAV made by sox: a quiet sine of the given length. */
inline juce::File writeSoxWav (const juce::File& target, double seconds, int sampleRate = 48000,
                               int channels = 1, double frequency = 440.0)
{
    // With 16 bits a sample takes two bytes, so 4 s of mono at 48000 Hz hold 384000 bytes of
    // audio.
    runTool ({ "sox", "-n", "-r", juce::String (sampleRate), "-c", juce::String (channels), "-b", "16",
               target.getFullPathName(), "synth", juce::String (seconds), "sine", juce::String (frequency),
               "vol", "0.5" });
    return target;
}

/** project.xml around the given Structure and Arrangement content. */
inline juce::String projectXml (const juce::String& structure, const juce::String& arrangement = {},
                                const juce::String& more = {})
{
    // The arguments are pasted in unescaped and must be well-formed XML. The third one lands
    // before Structure, which is where a test puts a Transport with its tempo.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project version=\"1.0\">"
           "<Application name=\"Maker\" version=\"2.1\"/>" +
           more + "<Structure>" + structure + "</Structure><Arrangement>" + arrangement +
           "</Arrangement></Project>";
}

/** One content track with a Channel. */
inline juce::String track (const juce::String& id, const juce::String& name, const juce::String& contentType,
                           const juce::String& channel = {}, const juce::String& nested = {})
{
    // Nested tracks follow the Channel inside the same Track, which makes this one their folder.
    return "<Track id=\"" + id + "\" name=\"" + name + "\" contentType=\"" + contentType + "\"><Channel>" +
           channel + "</Channel>" + nested + "</Track>";
}

/** The outcome of one prepareImport into a staging folder of its own. */
struct ImportRun
{
    bool ok = false;
    juce::String error;
    PreparedDawProjectImportBatch batch;
    juce::StringArray progress; ///< "done/total name"
    juce::File staging;

    // A ValueTree is a handle to shared data, so these getters copy no content. After a failed
    // import they return invalid trees.
    juce::ValueTree project() const { return batch.project; }
    juce::ValueTree mixer() const { return batch.project.getChildWithName (ids::MIXER); }
    juce::ValueTree arrangement() const { return batch.project.getChildWithName (ids::ARRANGEMENT); }
    juce::ValueTree strip (const juce::String& id) const
    {
        return mixer().getChildWithProperty (ids::id, id);
    }
};

inline ImportRun importFile (const juce::File& source)
{
    ImportRun run;
    // No lease is attached to the batch, so a test can inspect the staged files after the run.
    run.staging = scratchFolder ("staging");
    run.ok = dawproject::prepareImport (
        source, run.staging, run.batch, run.error,
        [&run] (int done, int total, const juce::String& name)
        { run.progress.add (juce::String (done) + "/" + juce::String (total) + " " + name); });
    // Checked on each run: there is a project exactly when the import succeeded.
    EXPECT_EQ (run.ok, run.batch.project.isValid());
    return run;
}

/** Imports an archive holding project.xml and the further members. */
inline ImportRun importProject (const juce::String& xml, std::vector<Member> more = {})
{
    const auto folder = scratchFolder ("source");
    // The list is taken by value, so adding project.xml in front leaves the caller's members
    // alone.
    more.insert (more.begin(), Member { "project.xml", xml });
    return importFile (writeArchive (folder.getChildFile ("song.dawproject"), more));
}
} // namespace mirelo::testing
