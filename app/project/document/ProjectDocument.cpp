/*
 * Builds or adopts the project tree and answers the basic questions about it: title, resolution,
 * tempo, signature, key and master strip. Queries go back to the tree on each call and cache
 * nothing, so an undo shows at once. Application settings take a different path: they are a JSON
 * text in one property of the root, parsed on each read and rewritten whole on each write, past
 * the undo manager.
 */
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
// At most 64 Mi units of stored actions, and at least the last 1200 transactions.
constexpr int undoUnitBudget = 67108864;
constexpr int undoMinTransactions = 1200;

// Member of the extensions JSON that holds the application's settings. It is part of the stored
// format: with another text, settings in existing projects would no longer be found.
const char* const appExtensionKey = "com.corvane.app";

// Needs no checks on the way: a lookup in an invalid tree gives another invalid tree, whose
// hasProperty is false, so callers fall through to their defaults.
juce::ValueTree firstTimebaseChild (const juce::ValueTree& tree, const juce::Identifier& type)
{
    return tree.getChildWithName (ids::TIMEBASE).getChildWithName (type);
}
} // namespace

ProjectDocument::ProjectDocument (const juce::String& title)
    : tree (makeDefaultProjectTree (title))
    , undoManager (std::make_unique<juce::UndoManager> (undoUnitBudget, undoMinTransactions))
{
}

// An invalid tree is replaced by a bare PROJECT node, so the repair step has a root to work on.
ProjectDocument::ProjectDocument (juce::ValueTree adoptedTree)
    : tree (adoptedTree.isValid() ? std::move (adoptedTree) : juce::ValueTree (ids::PROJECT))
    , undoManager (std::make_unique<juce::UndoManager> (undoUnitBudget, undoMinTransactions))
{
    repairAdoptedTree (tree);
}

ProjectDocument::~ProjectDocument() = default;

// A node without a parent, such as the project root, is left alone and records nothing.
void ProjectDocument::removeFromParent (juce::ValueTree node)
{
    auto parent = node.getParent();
    if (parent.isValid())
        parent.removeChild (node, undo());
}

// Only a missing title reads as "Untitled"; a stored empty one comes back empty.
juce::String ProjectDocument::getTitle() const
{
    auto meta = tree.getChildWithName (ids::META);
    if (!meta.isValid() || !meta.hasProperty (ids::title))
        return "Untitled";
    return meta[ids::title].toString();
}

int ProjectDocument::getPpq() const
{
    auto timebase = tree.getChildWithName (ids::TIMEBASE);
    if (!timebase.hasProperty (ids::ppq))
        return 960;
    return static_cast<int> (timebase[ids::ppq]);
}

double ProjectDocument::getBpm() const
{
    auto tempo = firstTimebaseChild (tree, ids::TEMPO);
    const double bpm = tempo.hasProperty (ids::bpm) ? static_cast<double> (tempo[ids::bpm]) : 120.0;
    // Tested before the clamp because NaN fails both of its comparisons and would pass through
    // unchanged. Finite values are clamped: 5 gives 20, 1500 gives 999.
    if (!std::isfinite (bpm))
        return 120.0;
    return juce::jlimit (20.0, 999.0, bpm);
}

int ProjectDocument::getTimeSignatureNumerator() const
{
    auto sig = firstTimebaseChild (tree, ids::TIMESIG);
    // Read as 64 bits so that the range test sees the stored number: 4294967299 narrowed to int
    // first would pass as 3. A value out of range becomes 4 and is not clamped, so 40 gives 4, not
    // 32.
    const auto num = sig.hasProperty (ids::num) ? static_cast<juce::int64> (sig[ids::num]) : 4;
    return (num >= 1 && num <= 32) ? static_cast<int> (num) : 4;
}

int ProjectDocument::getTimeSignatureDenominator() const
{
    auto sig = firstTimebaseChild (tree, ids::TIMESIG);
    const auto den = sig.hasProperty (ids::den) ? static_cast<juce::int64> (sig[ids::den]) : 4;
    return (den == 1 || den == 2 || den == 4 || den == 8 || den == 16) ? static_cast<int> (den) : 4;
}

juce::String ProjectDocument::getKey() const
{
    return normaliseKey (tree.getChildWithName (ids::TIMEBASE)[ids::key].toString());
}

// The first match in child order wins; the result is empty when no strip has the role.
juce::String ProjectDocument::findMasterStripId (const juce::ValueTree& project)
{
    for (auto strip : project.getChildWithName (ids::MIXER))
        if (strip.hasType (ids::MIXTRACK) && strip[ids::role].toString() == "master")
            return strip[ids::id].toString();
    return {};
}

juce::var ProjectDocument::readAppExtensions (const juce::String& key) const
{
    if (!tree.hasProperty (ids::extensions))
        return {};

    const auto parsed = juce::JSON::parse (tree[ids::extensions].toString());
    // Text that does not parse gives a void var, and indexing that gives no object, so it reads
    // like an absent setting.
    auto* app = parsed[appExtensionKey].getDynamicObject();
    if (app == nullptr || !app->hasProperty (key))
        return {};
    return app->getProperty (key);
}

void ProjectDocument::writeAppExtensions (const juce::String& key, const juce::var& value)
{
    auto parsed = tree.hasProperty (ids::extensions) ? juce::JSON::parse (tree[ids::extensions].toString())
                                                     : juce::var();
    // Points into the parsed value, so changes made through it keep the other members beside the
    // application's own.
    juce::DynamicObject::Ptr root = parsed.getDynamicObject();
    if (root == nullptr)
        root = new juce::DynamicObject();

    juce::DynamicObject::Ptr app = root->getProperty (appExtensionKey).getDynamicObject();
    if (app == nullptr)
        app = new juce::DynamicObject();

    app->setProperty (key, value);
    root->setProperty (appExtensionKey, juce::var (app.get()));

    // Settings travel with the project but are not edits: no undo step.
    tree.setProperty (ids::extensions, juce::JSON::toString (juce::var (root.get()), true, 15), nullptr);
}
} // namespace mirelo
