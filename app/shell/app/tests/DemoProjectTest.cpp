/*
 * Checks the project content that buildDemoBeat writes: one pattern, three sampler channels and a
 * looped clip on the Drums track. The first test reads the whole result at the default resolution
 * and then undoes it in one step. The second builds the beat in new projects with other
 * resolutions, including unusable ones, and checks that note positions scale while the pattern and
 * clip lengths do not. Both read the document's value tree directly, finding children by type, id
 * or name.
 */
#include "app/shell/app/DemoProject.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
struct DemoBeat : public ::testing::Test
{
    ProjectController controller { "0.3.0" };
    // Both members below are taken from controller, so they must stay declared after it. A
    // ValueTree is a shared handle, so project also shows later edits and undo.
    ProjectDocument& document = controller.getDocument();
    juce::ValueTree project = document.getTree();

    juce::ValueTree pattern() const
    {
        return project.getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, "pat-1");
    }

    // Returns the start ticks in tree order, so comparisons also check the order of the notes.
    // Pitch and velocity are checked on the way. A channel without a part in the pattern gives an
    // empty array, because an invalid ValueTree has no children.
    juce::Array<juce::int64> noteStarts (const juce::String& channelId, int pitch) const
    {
        juce::Array<juce::int64> starts;
        const auto part = pattern().getChildWithProperty (ids::channel, channelId);
        for (const auto& note : part.getChildWithName (ids::NOTES))
        {
            EXPECT_EQ (int (note[ids::n]), pitch) << channelId;
            EXPECT_EQ (int (note[ids::v]), 100) << channelId;
            starts.add (juce::int64 (note[ids::t]));
        }
        return starts;
    }
};

TEST_F (DemoBeat, BuildsTheNightDrumsBeatAsOneUndoStep)
{
    const auto red = tokenColour ("--red").toString();
    buildDemoBeat (document, red);

    const auto patterns = project.getChildWithName (ids::PATTERNS);
    ASSERT_EQ (patterns.getNumChildren(), 1);
    EXPECT_EQ (pattern()[ids::name].toString(), "Night Drums");
    // Sixteen steps of 240 ticks, the note length checked below, make 3840.
    EXPECT_EQ (juce::int64 (pattern()[ids::length]), 3840);
    EXPECT_EQ (pattern()[ids::color].toString(), red);
    // The colour text is stored as given, so its lower-case form is pinned here too.
    EXPECT_EQ (red, red.toLowerCase());

    const auto master = ProjectDocument::findMasterStripId (project);
    ASSERT_TRUE (master.isNotEmpty());
    struct Row
    {
        const char* id;
        const char* name;
        int root;
        juce::Array<juce::int64> starts;
    };
    // The starts are in ticks: the kick falls every 960, the snare on the second and fourth of
    // those, the hat every 480.
    const Row rows[] = {
        { "ch-0", "Kick", 36, { 0, 960, 1920, 2880 } },
        { "ch-1", "Snare", 38, { 960, 2880 } },
        { "ch-2", "Hat", 42, { 0, 480, 960, 1440, 1920, 2400, 2880, 3360 } },
    };
    int notes = 0;
    const auto channels = project.getChildWithName (ids::CHANNELS);
    ASSERT_EQ (channels.getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto& row = rows[i];
        const auto channel = channels.getChild (i);
        EXPECT_EQ (channel[ids::id].toString(), row.id);
        EXPECT_EQ (channel[ids::name].toString(), row.name);
        EXPECT_EQ (channel[ids::mixer].toString(), master);
        const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        EXPECT_EQ (instrument[ids::kind].toString(), "sampler");
        EXPECT_EQ (instrument[ids::asset].toString(), "");
        EXPECT_EQ (int (instrument[ids::rootNote]), row.root);
        EXPECT_EQ (noteStarts (row.id, row.root), row.starts) << row.name;
        for (const auto& note :
             pattern().getChildWithProperty (ids::channel, row.id).getChildWithName (ids::NOTES))
            EXPECT_EQ (int (note[ids::d]), 240);
        notes += row.starts.size();
    }
    // 4 kicks, 2 snares and 8 hats.
    EXPECT_EQ (notes, 14);

    const auto drums = project.getChildWithName (ids::ARRANGEMENT).getChildWithProperty (ids::name, "Drums");
    ASSERT_TRUE (drums.isValid());
    const auto strip =
        project.getChildWithName (ids::MIXER).getChildWithProperty (ids::id, drums[ids::mixer]);
    EXPECT_EQ (strip[ids::sendTo].toString(), master);
    ASSERT_EQ (drums.getNumChildren(), 1);
    const auto clip = drums.getChild (0);
    EXPECT_EQ (clip[ids::itemType].toString(), "pattern");
    EXPECT_EQ (clip[ids::ref].toString(), "pat-1");
    EXPECT_EQ (juce::int64 (clip[ids::start]), 0);
    // The clip spans four rounds of the pattern: 4 * 3840 = 15360.
    EXPECT_EQ (juce::int64 (clip[ids::length]), 15360);
    EXPECT_TRUE (bool (clip[ids::loop]));

    const auto history = corvane::testing::undoTransactionNames (document.getUndoManager());
    ASSERT_FALSE (history.isEmpty());
    EXPECT_EQ (history[0], "demo beat");
    // A single undo must remove both the pattern and the channels, which shows that they share one
    // transaction.
    document.getUndoManager().undo();
    EXPECT_EQ (project.getChildWithName (ids::PATTERNS).getNumChildren(), 0);
    EXPECT_EQ (project.getChildWithName (ids::CHANNELS).getNumChildren(), 0);
}

TEST_F (DemoBeat, NotesFollowTheProjectResolutionWhileTheLengthsStayFixed)
{
    struct Case
    {
        int ppq;
        int step;
    };
    // A step is a quarter of the resolution, but at least 1: 480 gives 120, while 3 / 4 would
    // round down to 0. Zero and negative resolutions end at 1 as well.
    for (const auto c : { Case { 480, 120 }, Case { 3, 1 }, Case { 0, 1 }, Case { -5, 1 } })
    {
        ProjectController other ("0.3.0");
        // Set without the undo manager and before the build, which has to see the new resolution.
        other.getDocument().getTree().getChildWithName (ids::TIMEBASE).setProperty (ids::ppq, c.ppq, nullptr);
        buildDemoBeat (other.getDocument(), "ff000000");
        const auto tree = other.getDocument().getTree();
        const auto demo = tree.getChildWithName (ids::PATTERNS).getChild (0);
        EXPECT_EQ (juce::int64 (demo[ids::length]), 3840) << c.ppq;
        const auto hat = demo.getChildWithProperty (ids::channel, "ch-2").getChildWithName (ids::NOTES);
        ASSERT_EQ (hat.getNumChildren(), 8) << c.ppq;
        // Hats fall on every second step, so the one at index 1 starts at 2 * 120 = 240 when the
        // resolution is 480.
        EXPECT_EQ (juce::int64 (hat.getChild (1)[ids::t]), 2 * c.step) << c.ppq;
        EXPECT_EQ (int (hat.getChild (1)[ids::d]), c.step) << c.ppq;
        const auto clip =
            tree.getChildWithName (ids::ARRANGEMENT).getChildWithProperty (ids::name, "Drums").getChild (0);
        EXPECT_EQ (juce::int64 (clip[ids::length]), 15360) << c.ppq;
    }
}
} // namespace
} // namespace mirelo
