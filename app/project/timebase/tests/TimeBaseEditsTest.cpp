/*
 * Exercises the tempo, time signature and key calls of ProjectDocument against a tree whose points
 * are not stored in tick order. Setters run through record(), which opens a transaction and counts
 * the undoable changes, so a test sees both what was written and how many steps it took. The
 * fixture's own writes to the TIMEBASE tree pass nullptr as undo manager and leave the history
 * empty, which lets a test read canUndo() as a sign that a refused edit recorded nothing.
 */
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace mirelo
{
namespace
{
class TimeBaseEditsTest : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so doc exists and timebase() can be used
    // here.
    TimeBaseEditsTest()
    {
        // Points out of tick order: {960, 90 bpm, 3/4} first, then the defaults at tick 0, then
        // {3840, 140 bpm, 7/8}.
        addPoints (960, 90.0, 3, 4, 0);
        addPoints (3840, 140.0, 7, 8, -1);
    }

    // Index 0 inserts at the front and -1 appends. At index 0 the signature lands ahead of its
    // tempo, yet each is still the first child of its own type.
    void addPoints (juce::int64 tick, double bpm, int num, int den, int index)
    {
        juce::ValueTree tempo (ids::TEMPO);
        tempo.setProperty (ids::tick, tick, nullptr);
        tempo.setProperty (ids::bpm, bpm, nullptr);
        timebase().addChild (tempo, index, nullptr);
        juce::ValueTree sig (ids::TIMESIG);
        sig.setProperty (ids::tick, tick, nullptr);
        sig.setProperty (ids::num, num, nullptr);
        sig.setProperty (ids::den, den, nullptr);
        timebase().addChild (sig, index, nullptr);
    }

    // A ValueTree is a handle to shared data, so writes through the returned value reach the
    // document.
    juce::ValueTree timebase() { return doc.getTree().getChildWithName (ids::TIMEBASE); }

    /** Runs the setter inside its transaction and returns the number of changes it recorded. */
    int record (const juce::String& name, const std::function<void()>& edit)
    {
        // Without a new transaction the count would include changes left by an earlier edit.
        doc.getUndoManager().beginNewTransaction (name);
        edit();
        return doc.getUndoManager().getNumActionsInCurrentTransaction();
    }

    ProjectDocument doc { juce::String ("Untitled") };
};

TEST_F (TimeBaseEditsTest, SettersWriteThePointInForceIntoTheCallersTransaction)
{
    // The first TEMPO in child order is the one at 960.
    EXPECT_EQ (record ("Change tempo", [this] { doc.setBpm (100.0); }), 1);
    EXPECT_EQ (doc.getBpm(), 100.0);
    EXPECT_EQ (doc.bpmAt (960), 100.0);

    // Tick 500 lies between the points at 0 and 960, so the point at 0 takes the new tempo.
    EXPECT_EQ (record ("Change tempo", [this] { doc.setBpmAt (500, 75.0); }), 1);
    EXPECT_EQ (doc.bpmAt (0), 75.0);
    // A tick before the earliest point falls to that point; 959 then reads 80 because the point at
    // 0 still rules there.
    EXPECT_EQ (record ("Change tempo", [this] { doc.setBpmAt (-100, 80.0); }), 1);
    EXPECT_EQ (doc.bpmAt (959), 80.0);
    EXPECT_EQ (record ("Change tempo", [this] { doc.setBpmAt (100000, 150.0); }), 1);
    EXPECT_EQ (doc.bpmAt (3840), 150.0);
    // Three tempos and three signatures, as at the start: the setters altered points and added
    // none.
    EXPECT_EQ (timebase().getNumChildren(), 6);

    // Going from 7/8 to 5/16 changes two properties, hence two recorded changes.
    EXPECT_EQ (record ("Change time signature", [this] { doc.setTimeSignatureAt (4000, 5, 16); }), 2);
    EXPECT_EQ (doc.numeratorAt (3840), 5);
    EXPECT_EQ (doc.denominatorAt (3840), 16);
    EXPECT_EQ (record ("Change time signature", [this] { doc.setTimeSignature (6, 8); }), 2);
    EXPECT_EQ (doc.numeratorAt (1000), 6);
    EXPECT_EQ (doc.denominatorAt (1000), 8);

    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Change time signature");
    // One undo must restore numerator and denominator together, from 6/8 back to 3/4.
    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_EQ (doc.numeratorAt (1000), 3);
    EXPECT_EQ (doc.denominatorAt (1000), 4);
}

TEST_F (TimeBaseEditsTest, InvalidArgumentsChangeNothing)
{
    const double nan = std::nan ("");
    // The values sit just outside the limits: 19.9 under 20, 999.5 over 999, 33 over 32, and
    // denominators 3 and 32, of which one is no power of two and the other is above 16.
    const std::function<void()> refused[] = {
        [this] { doc.setBpm (19.9); },
        [this, nan] { doc.setBpm (nan); },
        [this] { doc.setBpm (999.5); },
        [this] { doc.setBpmAt (0, std::numeric_limits<double>::infinity()); },
        [this] { doc.setTimeSignature (0, 4); },
        [this] { doc.setTimeSignature (33, 4); },
        [this] { doc.setTimeSignature (4, 3); },
        [this] { doc.setTimeSignatureAt (0, 4, 32); },
        [this] { doc.setTimeSignatureAt (0, -4, 4); },
        [this] { doc.setBpm (90.0); }, // the value it already has
    };
    // The XML comparison also catches a write that bypasses the undo manager, which the count of
    // changes would miss.
    const auto before = doc.getTree().toXmlString();
    for (const auto& edit : refused)
    {
        EXPECT_EQ (record ("Change", edit), 0);
        EXPECT_EQ (doc.getTree().toXmlString(), before);
    }
    EXPECT_FALSE (doc.getUndoManager().canUndo());
}

TEST_F (TimeBaseEditsTest, KeyTakesOnlyANewKeyName)
{
    EXPECT_FALSE (doc.setKey ("C"));
    EXPECT_FALSE (doc.setKey ("c#m"));
    EXPECT_FALSE (doc.setKey ("H"));
    EXPECT_FALSE (doc.setKey ("Db"));
    EXPECT_FALSE (doc.setKey (""));
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    doc.getUndoManager().beginNewTransaction ("Change key");
    EXPECT_TRUE (doc.setKey ("C#m"));
    EXPECT_EQ (doc.getKey(), "C#m");
    EXPECT_FALSE (doc.setKey ("C#m"));

    // A stored key that is not a key name reads as C, so C is then no change.
    timebase().setProperty (ids::key, "h", nullptr);
    EXPECT_FALSE (doc.setKey ("C"));
    EXPECT_TRUE (doc.setKey ("Bm"));
}

TEST_F (TimeBaseEditsTest, QueriesApplyTheRanges)
{
    auto first = timebase().getChildWithName (ids::TEMPO);
    auto firstSig = timebase().getChildWithName (ids::TIMESIG);
    struct Case
    {
        juce::var bpm, num, den;
        double expectedBpm;
        int expectedNum, expectedDen;
    };
    // An out-of-range tempo is clamped (10 reads as 20, 1500 as 999), but a bad numerator or
    // denominator reads as 4. A missing or NaN tempo reads as 120.
    const Case cases[] = {
        { 10.0, 0, 3, 20.0, 4, 4 },
        { 1500.0, 33, 12, 999.0, 4, 4 },
        { juce::var(), juce::var(), juce::var(), 120.0, 4, 4 },
        { std::nan (""), 32, 16, 120.0, 32, 16 },
        { 60.5, 1, 1, 60.5, 1, 1 },
    };
    for (const auto& c : cases)
    {
        // The binding copies each tuple, giving a non-const node that still refers to the
        // document's point at 960, the one in force at tick 1000.
        for (auto [node, id, value] :
             { std::tuple { first, ids::bpm, c.bpm }, std::tuple { firstSig, ids::num, c.num },
               std::tuple { firstSig, ids::den, c.den } })
        {
            if (value.isVoid())
                node.removeProperty (id, nullptr);
            else
                node.setProperty (id, value, nullptr);
        }
        EXPECT_EQ (doc.bpmAt (1000), c.expectedBpm);
        EXPECT_EQ (doc.numeratorAt (1000), c.expectedNum);
        EXPECT_EQ (doc.denominatorAt (1000), c.expectedDen);
    }

    // With no points left, the queries must answer from their defaults.
    ProjectDocument empty (juce::ValueTree { ids::PROJECT });
    empty.getTree().getChildWithName (ids::TIMEBASE).removeAllChildren (nullptr);
    EXPECT_EQ (empty.bpmAt (0), 120.0);
    EXPECT_EQ (empty.numeratorAt (0), 4);
    EXPECT_EQ (empty.denominatorAt (0), 4);
}
} // namespace
} // namespace mirelo
