#include "app/project/document/ProjectDocument.h"

#include <algorithm>
#include <limits>

namespace mirelo
{
namespace
{
bool isValidNote (juce::int64 t, juce::int64 d, juce::int32 n, juce::int32 v)
{
    // The project file and the playback snapshot hold durations in 32 bits; a longer one would be
    // saved wrapped, as 0 or a negative length. Unsigned comparison also refuses negative pitches
    // and velocities.
    return t >= 0 && d > 0 && d <= std::numeric_limits<juce::int32>::max() &&
           static_cast<juce::uint32> (n) <= 127u && static_cast<juce::uint32> (v) <= 127u;
}

void writeNote (juce::ValueTree note, juce::int64 t, juce::int64 d, int n, int v, juce::UndoManager* um)
{
    note.setProperty (ids::t, t, um);
    note.setProperty (ids::d, d, um);
    note.setProperty (ids::n, n, um);
    note.setProperty (ids::v, v, um);
}

/** The NOTES of a PART of the project; invalid when the part is not one or holds none. */
juce::ValueTree notesOfPart (const juce::ValueTree& project, const juce::ValueTree& part)
{
    return isNodeInProject (project, part, ids::PART) ? part.getChildWithName (ids::NOTES)
                                                      : juce::ValueTree();
}

/** Sorted copy of the indices when they all differ and name NOTE children; empty otherwise. */
std::vector<int> checkedNoteIndices (const juce::ValueTree& notes, std::vector<int> indices)
{
    std::sort (indices.begin(), indices.end());
    if (std::adjacent_find (indices.begin(), indices.end()) != indices.end() || indices.front() < 0 ||
        indices.back() >= notes.getNumChildren())
        return {};
    for (auto index : indices)
        if (!notes.getChild (index).hasType (ids::NOTE))
            return {};
    return indices;
}
} // namespace

bool ProjectDocument::addNotes (const juce::ValueTree& part, const std::vector<NoteRecord>& notes,
                                const juce::String& transactionName)
{
    if (!isNodeInProject (tree, part, ids::PART) || notes.empty())
        return false;
    for (const auto& note : notes)
        if (!isValidNote (note.t, note.d, note.n, note.v))
            return false;

    undoManager->beginNewTransaction (transactionName);
    juce::ValueTree target (part);
    auto noteList = target.getChildWithName (ids::NOTES);
    if (!noteList.isValid())
    {
        noteList = juce::ValueTree (ids::NOTES);
        target.appendChild (noteList, undo());
    }
    for (const auto& record : notes)
    {
        juce::ValueTree note (ids::NOTE);
        writeNote (note, record.t, record.d, record.n, record.v, nullptr);
        noteList.appendChild (note, undo());
    }
    return true;
}

bool ProjectDocument::updateNotes (const juce::ValueTree& part, const std::vector<NoteEdit>& edits,
                                   const juce::String& transactionName)
{
    auto noteList = notesOfPart (tree, part);
    if (!noteList.isValid() || edits.empty())
        return false;

    std::vector<int> indices;
    for (const auto& edit : edits)
    {
        if (!isValidNote (edit.t, edit.d, edit.n, edit.v))
            return false;
        indices.push_back (edit.index);
    }
    if (checkedNoteIndices (noteList, indices).empty())
        return false;

    undoManager->beginNewTransaction (transactionName);
    for (const auto& edit : edits)
        writeNote (noteList.getChild (edit.index), edit.t, edit.d, edit.n, edit.v, undo());
    return true;
}

bool ProjectDocument::deleteNotes (const juce::ValueTree& part, const std::vector<int>& indices,
                                   const juce::String& transactionName)
{
    auto noteList = notesOfPart (tree, part);
    if (!noteList.isValid() || indices.empty())
        return false;

    const auto sorted = checkedNoteIndices (noteList, indices);
    if (sorted.empty())
        return false;

    undoManager->beginNewTransaction (transactionName);
    // Highest first, so the lower indices still name the notes the caller meant.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        noteList.removeChild (*it, undo());
    return true;
}
} // namespace mirelo
