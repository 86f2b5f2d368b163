/*
 * Finds, counts and adds the INSERT children of mixer strips and keeps their ids distinct across
 * the whole mixer. addInsert is the undoable edit and takes its id from newInsertId, which
 * searches the tree again for each candidate. giveInsertsUniqueIds instead repairs a whole tree in
 * one go and leaves no undo step.
 */
#include "app/project/document/MixerInserts.h"
#include "app/project/document/MixerNodes.h"
#include "app/project/document/ProjectDocument.h"

#include <set>

namespace mirelo
{
namespace
{
template <typename Visit>
void forEachMixerInsert (const juce::ValueTree& project, Visit&& visit)
{
    for (auto strip : project.getChildWithName (ids::MIXER))
        if (strip.hasType (ids::MIXTRACK))
            for (auto insert : strip)
                if (insert.hasType (ids::INSERT))
                    visit (insert);
}

bool insertIdTaken (const juce::ValueTree& project, const juce::String& id)
{
    bool taken = false;
    forEachMixerInsert (project, [&] (const juce::ValueTree& insert)
                        { taken = taken || insert[ids::id].toString() == id; });
    return taken;
}
} // namespace

juce::String newInsertId (const juce::ValueTree& project)
{
    for (;;)
        if (auto id = juce::Uuid().toString(); !insertIdTaken (project, id))
            return id;
}

// The position counts INSERT siblings only: in a strip holding a SEND, insert A and insert B, B
// has index 1. A node without a parent gives -1.
int insertIndexOf (const juce::ValueTree& insert)
{
    const auto strip = insert.getParent();
    if (!strip.isValid())
        return -1;

    int index = 0;
    for (auto child : strip)
    {
        if (child == insert)
            return index;
        if (child.hasType (ids::INSERT))
            ++index;
    }
    return -1;
}

int countInserts (const juce::ValueTree& strip)
{
    int count = 0;
    for (auto child : strip)
        count += child.hasType (ids::INSERT) ? 1 : 0;
    return count;
}

void giveInsertsUniqueIds (juce::ValueTree project)
{
    // One set of every id in use: an opened file may hold millions of inserts without ids, and
    // looking each fresh id up in the tree would take quadratic time.
    std::set<juce::String> taken;
    // Writing waits until every existing id is collected, so a fresh id cannot clash with one that
    // sits further on in the tree.
    std::vector<juce::ValueTree> needIds;
    forEachMixerInsert (project,
                        [&] (const juce::ValueTree& insert)
                        {
                            const auto id = insert[ids::id].toString();
                            // The first holder of an id keeps it. With ids "a", "a" and "", the
                            // second and third inserts are queued for new ones.
                            if (id.isEmpty() || !taken.insert (id).second)
                                needIds.push_back (insert);
                        });

    for (auto& insert : needIds)
    {
        auto id = juce::Uuid().toString();
        while (!taken.insert (id).second)
            id = juce::Uuid().toString();
        insert.setProperty (ids::id, id, nullptr);
    }
}

juce::ValueTree ProjectDocument::addInsert (juce::ValueTree strip, const juce::String& uid,
                                            const juce::String& name)
{
    if (!isStripOfMixer (tree, strip))
        return {};

    if (countInserts (strip) >= maxInsertsPerStrip)
        return {};

    // The node is filled in without undo because it is not in the tree yet. The append below is
    // the one recorded action, so a single undo takes the whole insert away.
    juce::ValueTree insert (ids::INSERT);
    insert.setProperty (ids::id, newInsertId (tree), nullptr);
    insert.setProperty (ids::uid, uid, nullptr);
    if (name.isNotEmpty())
        insert.setProperty (ids::name, name, nullptr);

    undoManager->beginNewTransaction ("add insert");
    strip.appendChild (insert, undo());
    return insert;
}
} // namespace mirelo
