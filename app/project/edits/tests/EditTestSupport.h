#pragma once

#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
/** Takes a deep copy of the tree and the undo history when made; untouched() says whether both
    are still the same, which is what every refused edit must guarantee. */
class DocumentSnapshot
{
public:
    explicit DocumentSnapshot (ProjectDocument& documentToWatch)
        : document (documentToWatch)
        , tree (documentToWatch.getTree().createCopy())
        , undoNames (documentToWatch.getUndoManager().getUndoDescriptions())
        , redoNames (documentToWatch.getUndoManager().getRedoDescriptions())
        , currentActions (documentToWatch.getUndoManager().getNumActionsInCurrentTransaction())
    {
    }

    ::testing::AssertionResult untouched() const
    {
        if (!document.getTree().isEquivalentTo (tree))
            return ::testing::AssertionFailure() << "tree changed:\n" << document.getTree().toXmlString();
        if (document.getUndoManager().getUndoDescriptions() != undoNames ||
            document.getUndoManager().getRedoDescriptions() != redoNames ||
            document.getUndoManager().getNumActionsInCurrentTransaction() != currentActions)
            return ::testing::AssertionFailure() << "undo history changed";
        return ::testing::AssertionSuccess();
    }

    /** Same tree as when taken, whatever the history says; used after Undo. */
    bool sameTree() const { return document.getTree().isEquivalentTo (tree); }

private:
    ProjectDocument& document;
    juce::ValueTree tree;
    juce::StringArray undoNames, redoNames;
    int currentActions;
};

/** The names of the undo steps, newest first. */
inline juce::StringArray undoSteps (ProjectDocument& document)
{
    return document.getUndoManager().getUndoDescriptions();
}

/** Child of the project by type; a shorthand for test set-ups. */
inline juce::ValueTree child (ProjectDocument& document, const juce::Identifier& type)
{
    return document.getTree().getChildWithName (type);
}

/** A document holding patterns "pat-1".."pat-N" and channels "ch-1".."ch-M" with a part each
    in every pattern, built outside the undo history. */
inline void populate (ProjectDocument& document, int patternCount, int channelCount)
{
    for (int p = 1; p <= patternCount; ++p)
        document.addPattern ("pat-" + juce::String (p), "Pattern " + juce::String (p), 3840, {});
    for (int c = 1; c <= channelCount; ++c)
    {
        const auto id = "ch-" + juce::String (c);
        document.addChannel (id, "Inst " + juce::String (c), {}, 60, "mix-master");
        for (auto pattern : child (document, ids::PATTERNS))
            document.findOrAddPart (pattern, id);
    }
    document.getUndoManager().clearUndoHistory();
}
} // namespace mirelo::testing
