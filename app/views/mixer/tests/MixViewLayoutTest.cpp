/*
 * Checks the geometry and strip data the mixer view computes from its size and the document,
 * without painting. A test sets a size or edits the mixer tree, lets the view rebuild, and then
 * compares the strip records and insert slots with worked numbers. Edits made directly on a tree
 * need a refresh before the records are read, while a resize or a wheel turn updates them by
 * itself.
 */
#include "app/views/mixer/tests/MixViewFixture.h"

namespace mirelo::testing
{
namespace
{
using MixViewLayout = MixViewFixture;

TEST_F (MixViewLayout, AMasterAloneIsSizedFromTheViewWidth)
{
    struct Case
    {
        int width;
        int stripWidth; // round((W - 75) / 2.66), within 72..114
    };
    const Case cases[] = { { 300, 85 }, { 1000, 114 }, { 100, 72 } };
    for (const auto& c : cases)
    {
        view.setSize (c.width, 332);
        ASSERT_EQ (view.getStrips().size(), 1u);
        const auto& master = view.getStrips().front();
        EXPECT_TRUE (master.isMaster);
        // For a strip width of 114 the master starts at 67 + 41 - 4 = 104 and is 148 px wide. At a
        // view width of 100 the 72 px minimum applies, so the master starts at 89 and runs past
        // the view's right edge.
        EXPECT_EQ (master.bounds.getX(), 67 + (int) std::lround (0.36 * c.stripWidth) - 4) << c.width;
        EXPECT_EQ (master.bounds.getWidth(), (int) std::lround (1.3 * c.stripWidth)) << c.width;
        EXPECT_EQ (view.getSelectedStripId(), "mix-master");
    }
}

TEST_F (MixViewLayout, TheViewHeightSizesTheRackAndTheFader)
{
    struct Case
    {
        int height, rack, fader, bottom;
    };
    // Down to 464 px the whole strip fits, 20 px above the view's bottom from 484 px on (506 px
    // is the view in a 960 x 600 window); 332 px or less gives the smallest zones (60 and 72)
    // and the strip runs past the view.
    const Case cases[] = { { 332, 54, 56, 444 },
                           { 200, 54, 56, 444 },
                           { 464, 60, 56, 450 },
                           { 506, 81, 71, 486 },
                           { 800, 228, 218, 780 } };
    // Above the smallest sizes extra height is shared equally: from 506 to 800 px there are 294 px
    // more, so the rack grows by 147 from 81 to 228 and the fader by 147 from 71 to 218.
    for (const auto& c : cases)
    {
        view.setSize (600, c.height);
        const auto& s = view.getStrips().front();
        EXPECT_EQ (s.insertArea.getHeight(), c.rack) << c.height;
        EXPECT_EQ (s.fader.getHeight(), c.fader) << c.height;
        EXPECT_EQ (s.bounds.getBottom(), c.bottom) << c.height;
    }
}

TEST_F (MixViewLayout, SendKnobsAddressTheFirstTwoBusesButNeverTheStripsOwn)
{
    addStrip ("t1", "track");
    addStrip ("b1", "bus");
    addStrip ("b2", "bus");
    struct Case
    {
        const char* strip;
        const char* busA;
        const char* busB;
    };
    const Case cases[] = {
        { "t1", "b1", "b2" }, { "b1", "", "b2" }, { "b2", "b1", "" }, { "mix-master", "", "" }
    };
    // A bus that would address itself leaves that knob empty and the other bus keeps its place: b1
    // has nothing on A and b2 on B. The buses do not move up to fill the gap, so a knob means the
    // same bus on all strips.
    for (const auto& c : cases)
    {
        EXPECT_EQ (record (c.strip).sendBusA, c.busA) << c.strip;
        EXPECT_EQ (record (c.strip).sendBusB, c.busB) << c.strip;
    }
    // Tracks, then buses, then the master.
    juce::StringArray order;
    for (const auto& s : view.getStrips())
        order.add (s.id);
    EXPECT_EQ (order.joinIntoString (","), "t1,b1,b2,mix-master");
}

TEST_F (MixViewLayout, EveryInsertOfAFullRackAndItsAddSlotCanBeScrolledTo)
{
    auto track = addStrip ("t1", "track");
    for (int i = 0; i < 20; ++i)
        addInsertNode (track, "builtin:gain", "Gain " + juce::String (i));
    view.refresh();
    const auto area = record ("t1").insertArea;
    ASSERT_EQ (area.getHeight(), 90);

    // Twenty inserts plus the add slot, which takes index 20.
    std::vector<bool> reached (21, false);
    for (int step = 0; step < 40; ++step)
    {
        for (const auto& slot : view.getInsertSlots())
        {
            // Slots scrolled out of the rack stay in the list with empty bounds, so they are
            // skipped here and do not count as reached.
            if (slot.strip != track || slot.slotBounds.isEmpty())
                continue;
            EXPECT_GE (slot.slotBounds.getHeight(), MixView::minSlotHeight);
            EXPECT_TRUE (area.contains (slot.slotBounds)) << slot.index;
            reached[(size_t) slot.index] = true;
        }
        // The slots are read afresh on the next pass because the wheel turn changes their bounds.
        // Forty turns are more than the 21 slots need, even at one slot per turn, and the extra
        // ones test the end stop.
        corvane::testing::wheel (view, area.getCentre().toFloat(), -1.0f);
    }
    for (size_t i = 0; i < reached.size(); ++i)
        EXPECT_TRUE (reached[i]) << "slot " << i << (i == 20 ? " (the add slot)" : "");

    // Scrolling back reaches the first insert again.
    for (int step = 0; step < 40; ++step)
        corvane::testing::wheel (view, area.getCentre().toFloat(), 1.0f);
    // The surplus turns upwards must stop at zero and not build up a negative offset.
    EXPECT_EQ (view.getRackScroll ("t1"), 0);
}

TEST_F (MixViewLayout, ARackWithRoomKeepsTheEvenSlotsAndTheAddSlot)
{
    auto track = addStrip ("t1", "track");
    addInsertNode (track, "builtin:gain");
    addInsertNode (track, "builtin:lopass");
    view.refresh();
    std::vector<MixView::InsertSlot> slots;
    for (const auto& slot : view.getInsertSlots())
        if (slot.strip == track)
            slots.push_back (slot);
    ASSERT_EQ (slots.size(), 3u);
    // q = (90 - 34) / 2 = 28, so each slot is 24 px high with 4 px gaps.
    const auto area = record ("t1").insertArea;
    EXPECT_EQ (slots[0].slotBounds, juce::Rectangle<int> (area.getX(), 101, area.getWidth(), 24));
    EXPECT_EQ (slots[1].slotBounds.getY(), 129);
    // An invalid insert tree marks the add slot. It starts after two steps of 28 px, at 101 + 56 =
    // 157, and its 30 px are the 34 px set aside for it less the 4 px gap.
    EXPECT_FALSE (slots[2].insert.isValid());
    EXPECT_EQ (slots[2].slotBounds.getY(), 157);
    EXPECT_EQ (slots[2].slotBounds.getHeight(), 30);
}

TEST_F (MixViewLayout, StripColoursReadTheColourPropertyOrTheThemePalette)
{
    auto track = addStrip ("t1", "track");
    struct Case
    {
        const char* colour;
        juce::uint32 expected;
    };
    // A leading hash and surrounding spaces are ignored. Six digits get full opacity, while eight
    // digits carry their alpha in the first two.
    const Case cases[] = { { "#00ff80", 0xFF00FF80 },
                           { " 00FF80 ", 0xFF00FF80 },
                           { "80ff0000", 0x80FF0000 } };
    for (const auto& c : cases)
    {
        track.setProperty (ids::color, c.colour, nullptr);
        EXPECT_EQ (MixView::stripColour (track, 0), c.expected) << c.colour;
    }
    EXPECT_EQ (MixView::stripColour (strip ("mix-master"), 3), 0xFF8FA0AD);
    // With the property gone the colour falls back to the palette, which depends on the current
    // theme; the theme is therefore fixed before the call below.
    track.removeProperty (ids::color, nullptr);
    corvane::testing::ScopedTheme dorvik (0);
    EXPECT_EQ (MixView::stripColour (track, 9), 0xFF327D6A);
}
} // namespace
} // namespace mirelo::testing
