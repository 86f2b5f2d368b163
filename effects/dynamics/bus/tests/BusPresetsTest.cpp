/*
 * Checks how a set of values is matched to a numbered preset and how presets travel through files.
 * The matching tests call presetIdFor and previousPresetId directly. The file tests take a state
 * from one processor, write it inside a Sandbox folder and load it back, or offer a file or target
 * that must be refused. After a refusal they check that the parameters or the old file are as they
 * were.
 */
#include "effects/dynamics/bus/presets/BusPresets.h"

#include "effects/dynamics/bus/tests/BusTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::bus
{
namespace
{
using testing::plain;
using testing::setPlain;
using testing::stateOf;
/** A folder of its own under the temporary folder, removed afterwards. */
struct Sandbox
{
    // createTempFile only picks an unused name, so the constructor has to create the folder
    // itself.
    juce::File folder = juce::File::createTempFile ("bus-presets");
    Sandbox() { folder.createDirectory(); }
    ~Sandbox()
    {
        // Write permission comes back first, through all subfolders, because a test that stops
        // early may leave a read-only folder that could not be emptied.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }
};

TEST (BusPresets, TheBoxShowsThePresetWithinTwoThousandthsOfEveryValue)
{
    struct Case
    {
        Snapshot values;
        int id;
    };
    // An id of 4 is the answer when no preset fits. A threshold of -12.0019 is 0.0019 from preset
    // 1 and still matches, while -12.0021 is 0.0021 away and does not. The style has to be equal:
    // the values of preset 3 with style 2 give 4.
    const Case cases[] = {
        { { -12.0, 2.0, 0.5, 0.0, 1 }, 1 },    { { -12.0019, 2.0019, 0.5019, -0.0019, 1 }, 1 },
        { { -12.0021, 2.0, 0.5, 0.0, 1 }, 4 }, { { -12.0, 2.0, 0.5, 0.0021, 1 }, 4 },
        { { -12.0, 2.0, 0.5, 0.0, 0 }, 4 },    { { -18.0, 3.0, 0.35, 0.0, 2 }, 2 },
        { { -9.0, 1.5, 0.65, 0.0, 0 }, 3 },    { { -9.0, 1.5, 0.65, 0.0, 2 }, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetIdFor (c.values), c.id) << c.values.threshold << " " << c.values.output;
    // The defaults are the first preset.
    Processor p;
    EXPECT_EQ (presetIdFor (p.currentSnapshot()), 1);
}

TEST (BusPresets, PreviousGoesOneThreeTwoAndCustomToThree)
{
    // Stepping back wraps from the first preset to the last, and custom values count as standing
    // after the last one.
    EXPECT_EQ (previousPresetId (1), 3);
    EXPECT_EQ (previousPresetId (3), 2);
    EXPECT_EQ (previousPresetId (2), 1);
    EXPECT_EQ (previousPresetId (customPresetId), 3);
}

TEST (BusPresetFile, SavingAndLoadingRestoresAllSixParameters)
{
    Sandbox box;
    Processor source;
    const std::pair<const char*, float> changed[] = { { "threshold", -27.0f }, { "ratio", 3.75f },
                                                      { "glue", 0.1f },        { "output", 7.5f },
                                                      { "style", 0.0f },       { "bypass", 1.0f } };
    for (const auto& [id, value] : changed)
        setPlain (source, id, value);
    const auto file = box.folder.getChildFile (presetfile::defaultName);
    ASSERT_TRUE (presetfile::save (stateOf (source), file).wasOk());
    Processor target;
    ASSERT_TRUE (presetfile::load (target, file));
    for (const auto& [id, value] : changed)
        EXPECT_NEAR (plain (target, id), value, 1e-3f) << id;
}

TEST (BusPresetFile, FilesOverTheLimitOrNotAStateChangeNothing)
{
    Sandbox box;
    Processor p;
    setPlain (p, "ratio", 3.0f);
    const auto state = stateOf (p);
    // The saved state holds 3.0 while the processor now holds 1.75, so a refused load and a
    // successful one leave different ratios.
    setPlain (p, "ratio", 1.75f);

    // A state padded with white space inside its text up to exactly the limit, and one byte more.
    const auto padded = [&state] (std::size_t bytes)
    {
        // The text starts after 8 bytes of header, four of magic and four of length.
        auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8);
        // The 9 bytes taken off are the header and the closing zero, so a block of 100 bytes would
        // carry 91 of text. Counting characters as bytes holds while the text is plain ASCII.
        text =
            text.trimEnd() + juce::String::repeatedString (" ", (int) (bytes - 9) - text.trimEnd().length());
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        // The stream may have grown the block beyond what was written; flushing trims it to the
        // exact size.
        out.flush();
        return block;
    };
    const auto atLimit = box.folder.getChildFile ("limit.qbus");
    const auto overLimit = box.folder.getChildFile ("over.qbus");
    const auto text = box.folder.getChildFile ("text.qbus");
    ASSERT_TRUE (
        atLimit.replaceWithData (padded (Processor::maxPresetBytes).getData(), Processor::maxPresetBytes));
    ASSERT_TRUE (overLimit.replaceWithData (padded (Processor::maxPresetBytes + 1).getData(),
                                            Processor::maxPresetBytes + 1));
    ASSERT_EQ (atLimit.getSize(), (juce::int64) Processor::maxPresetBytes);
    ASSERT_TRUE (text.replaceWithText ("threshold = -3\n"));

    // Besides the oversized file and the plain text, a missing file and a folder must also be
    // refused.
    for (const auto& file : { overLimit, text, box.folder.getChildFile ("missing.qbus"), box.folder })
    {
        EXPECT_FALSE (presetfile::load (p, file)) << file.getFileName();
        EXPECT_FLOAT_EQ (plain (p, "ratio"), 1.75f) << file.getFileName();
    }
    EXPECT_TRUE (presetfile::load (p, atLimit));
    EXPECT_NEAR (plain (p, "ratio"), 3.0f, 1e-3f);
}

TEST (BusPresetFile, AFailedSaveSaysWhyAndLeavesTheOldFile)
{
    Sandbox box;
    Processor p;
    const auto state = stateOf (p);

    // A folder standing where the file would go: no one can replace it.
    const auto occupied = box.folder.getChildFile ("Occupied.qbus");
    ASSERT_TRUE (occupied.createDirectory());
    // The file inside keeps the folder from being empty, and its text shows afterwards that the
    // failed save left it alone.
    ASSERT_TRUE (occupied.getChildFile ("old").replaceWithText ("old"));
    const auto intoFolder = presetfile::save (state, occupied);
    EXPECT_TRUE (intoFolder.failed());
    EXPECT_TRUE (intoFolder.getErrorMessage().isNotEmpty());
    EXPECT_EQ (occupied.getChildFile ("old").loadFileAsString(), "old");
    EXPECT_EQ (box.folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file left";

    // A read-only folder, where permissions bind the user.
    const auto locked = box.folder.getChildFile ("locked");
    const auto file = locked.getChildFile (presetfile::defaultName);
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (file.replaceWithText ("the old preset"));
    ASSERT_TRUE (locked.setReadOnly (true, false));
    // Creating a probe file shows whether the read-only flag really stops this user, which decides
    // if the checks below apply.
    const bool lockHolds = !locked.getChildFile ("probe").create().wasOk();
    const auto result = presetfile::save (state, file);
    // Unlocked before any check, so the folder can be read and removed whatever the result.
    locked.setReadOnly (false, false);
    if (lockHolds) // a superuser writes in read-only folders
    {
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (file.loadFileAsString(), "the old preset");
    }
    // A state without any bytes is refused even where the folder can be written.
    EXPECT_TRUE (presetfile::save ({}, box.folder.getChildFile ("empty.qbus")).failed());
}

} // namespace
} // namespace corvane::bus
