// Parts that link a Standard MIDI File inside the project archive become ordinary parts when a
// project is opened. Nothing is written back to the archive.

#include "app/interchange/midi/MidiFileInterop.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/document/ProjectIds.h"

#include <map>
#include <memory>

namespace mirelo
{
namespace
{
// Applied to notes and to controller events separately, each summed over the whole project.
constexpr juce::int64 maxLinkedEvents = 500000;
// 64 x 1024 x 1024 bytes, the "64 MB" of the message in read().
constexpr juce::int64 maxLinkedFileBytes = 67108864;

/** One linked file, read once however many parts link it; failed reads are kept too. */
struct Member
{
    PreparedMidiImport import;
    juce::int64 notes = 0;
    juce::int64 controllers = 0;
    juce::String message; ///< empty when the file was read
};

// Judges the text of the path alone, without touching the archive. "midi/riff.mid" passes, while
// "../riff.mid", "midi/../riff.mid" and "C:riff.mid" do not. Dots inside a name, as in
// "take..2.mid", are accepted.
bool isUnusableLinkPath (const juce::String& rel)
{
    return rel.isEmpty() || rel.startsWith ("/") || rel.containsChar ('\\') || rel.containsChar (':') ||
           rel.startsWith ("../") || rel.contains ("/../") || rel.endsWith ("/..");
}

// Opens the archive at the first read and keeps it open for later ones, so a project without
// linked parts never opens it here.
class LinkedFileReader
{
public:
    LinkedFileReader (const juce::File& archiveFile, int projectPpq)
        : archive (archiveFile)
        , ppq (projectPpq)
    {
    }

    // Never returns null: a failure comes back as a Member whose message completes the caller's
    // sentence "The MIDI file linked from ...". If the archive could not be opened, the next call
    // tries again.
    std::shared_ptr<Member> read (const juce::String& rel)
    {
        auto member = std::make_shared<Member>();
        if (zip == nullptr && archive.existsAsFile())
            zip = openZipFile (archive);

        const auto* entry = zip != nullptr ? zip->getEntry (rel, false) : nullptr;
        // An archive that is missing or did not open ends up here too, with the same message as a
        // missing entry.
        if (entry == nullptr || entry->isSymbolicLink)
        {
            member->message = "is not in the project file.";
            return member;
        }
        // Checked before inflating, so the declared size that bounds the read below is itself
        // bounded.
        if (entry->uncompressedSize <= 0 || entry->uncompressedSize > maxLinkedFileBytes)
        {
            member->message = "is empty or larger than 64 MB.";
            return member;
        }

        // The entry is inflated no further than one byte past its declared size, so a header that
        // lies about the size cannot make the read unbounded.
        const auto stream = zip->openEntry (*entry);
        juce::MemoryBlock bytes;
        if (stream != nullptr)
            stream->readIntoMemoryBlock (bytes, (ssize_t) entry->uncompressedSize + 1);
        juce::String error;
        juce::MemoryInputStream source (bytes, false);
        // Asked after the read, as a CRC-32 can be compared only once the contents have gone
        // through, and before parsing, so that damaged bytes do not reach the MIDI parser.
        if (stream != nullptr && stream->damaged())
        {
            member->message = "is damaged in the project file (its CRC-32 does not match its contents).";
            return member;
        }
        // With a declared size of 100, longer contents give 101 bytes and shorter ones fewer, so
        // both fail the comparison. The order matters: the parser runs only when the stream and
        // size are right. Otherwise error is still empty and the message ends in a plain full
        // stop.
        if (stream == nullptr || (juce::int64) bytes.getSize() != entry->uncompressedSize ||
            !MidiFileInterop::parse (source, ppq, {}, member->import, error))
        {
            member->message = "could not be read" + (error.isNotEmpty() ? ": " + error : juce::String ("."));
            return member;
        }
        // Counted once per file, so the caller can test its limits before it builds any trees.
        for (auto& s : member->import.streams)
        {
            member->notes += (juce::int64) s.notes.size();
            member->controllers += (juce::int64) s.controllers.size();
        }
        return member;
    }

private:
    juce::File archive;
    int ppq;
    std::unique_ptr<CheckedZipFile> zip;
};

// Merges the notes of all streams into one list. A new tree is built on each call, which lets
// several parts use the same import: a ValueTree can have only one parent.
juce::ValueTree notesOf (const PreparedMidiImport& import)
{
    std::vector<PreparedMidiNote> notes;
    for (auto& s : import.streams)
        notes.insert (notes.end(), s.notes.begin(), s.notes.end());
    // Orders by tick, then pitch: (480, 60), (0, 64), (0, 60) becomes (0, 60), (0, 64), (480, 60).
    // The stable sort keeps notes equal in both in stream order, so the result is repeatable.
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const PreparedMidiNote& a, const PreparedMidiNote& b)
                      { return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch; });

    juce::ValueTree container (ids::NOTES);
    for (auto& note : notes)
    {
        juce::ValueTree n (ids::NOTE);
        n.setProperty (ids::t, note.tick, nullptr);
        n.setProperty (ids::d, note.duration, nullptr);
        n.setProperty (ids::n, note.pitch, nullptr);
        n.setProperty (ids::v, note.velocity, nullptr);
        n.setProperty (ids::ch, note.channel, nullptr);
        container.appendChild (n, nullptr);
    }
    return container;
}

// Unlike the notes, controllers are not merged by time: they follow stream after stream, and each
// takes its channel from its stream.
juce::ValueTree controlsOf (const PreparedMidiImport& import)
{
    juce::ValueTree container (ids::CONTROLS);
    for (auto& s : import.streams)
        for (auto& event : s.controllers)
        {
            juce::ValueTree cc (ids::CC);
            cc.setProperty (ids::t, event.tick, nullptr);
            cc.setProperty (ids::num, event.controller, nullptr);
            cc.setProperty (ids::val, event.value, nullptr);
            cc.setProperty (ids::ch, s.channel, nullptr);
            container.appendChild (cc, nullptr);
        }
    return container;
}
} // namespace

// Works in two passes: the first reads the files and checks the limits, the second changes the
// tree. An error therefore returns with the project untouched. The tree is passed by value, but a
// ValueTree is a handle to shared data, so the caller's project changes.
MidiFileInterop::LinkedPartsReport MidiFileInterop::inlineLinkedParts (juce::ValueTree project,
                                                                       const juce::File& archive)
{
    LinkedPartsReport report;
    auto patterns = project.getChildWithName (ids::PATTERNS);
    if (!patterns.isValid())
        return report;

    const auto timebase = project.getChildWithName (ids::TIMEBASE);
    const int ppq = timebase.hasProperty (ids::ppq) ? static_cast<int> (timebase[ids::ppq]) : 960;

    LinkedFileReader reader (archive, ppq);
    std::map<juce::String, std::shared_ptr<Member>> members;
    std::vector<std::pair<juce::ValueTree, std::shared_ptr<Member>>> toInline;
    juce::int64 noteTotal = 0, controllerTotal = 0;

    for (auto pattern : patterns)
    {
        if (!pattern.hasType (ids::PATTERN))
            continue;
        for (auto part : pattern)
        {
            if (!part.hasType (ids::PART) || part[ids::sourceKind].toString() != "smf")
                continue;

            const auto rel = part[ids::rel].toString();
            const auto label = "\"" + pattern[ids::name].toString() + "\" (" + rel + ")";
            if (isUnusableLinkPath (rel))
            {
                report.warnings.add ("The MIDI file linked from " + label + " has an unusable path.");
                continue;
            }

            // The reference points into the map, so assigning to it stores the result. A failed
            // read is stored as well: each further part with that path gets its own warning
            // without another read.
            auto& member = members[rel];
            if (member == nullptr)
                member = reader.read (rel);
            if (member->message.isNotEmpty())
            {
                report.warnings.add ("The MIDI file linked from " + label + " " + member->message);
                // A skipped part keeps its "smf" kind and its path, so the link is not lost.
                continue;
            }

            // A file linked by several parts counts once for each of them.
            noteTotal += member->notes;
            controllerTotal += member->controllers;
            // Exactly 500000 still passes. A file of 200000 notes linked by three parts stops at
            // the third, with 600000.
            if (noteTotal > maxLinkedEvents || controllerTotal > maxLinkedEvents)
            {
                // When both totals are over the limit, the message reports the notes.
                const bool notes = noteTotal > maxLinkedEvents;
                report.inlinedParts = 0;
                report.error = "This project was not opened: the part " + label +
                               " would take the notes read from linked MIDI files to " +
                               juce::String (notes ? noteTotal : controllerTotal) +
                               (notes ? " notes" : " controller events") + ", over the limit of " +
                               juce::String (maxLinkedEvents) +
                               ". Parts that link the same MIDI file each count in full.";
                return report;
            }
            toInline.emplace_back (part, member);
        }
    }

    // Reached only when the whole project is within the limits.
    for (auto& [part, member] : toInline)
    {
        auto controls = controlsOf (member->import);
        part.setProperty (ids::sourceKind, "inline", nullptr);
        part.removeProperty (ids::rel, nullptr);
        part.appendChild (notesOf (member->import), nullptr);
        // The notes container is added even when it is empty, the controls container only when it
        // has events.
        if (controls.getNumChildren() > 0)
            part.appendChild (controls, nullptr);
        ++report.inlinedParts;
    }
    return report;
}
} // namespace mirelo
