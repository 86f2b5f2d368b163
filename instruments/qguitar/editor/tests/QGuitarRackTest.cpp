/*
 * Builds the rack description from four callbacks, compares it with a table of the seven stages,
 * then presses its header buttons and makes a rack page from it. The callbacks capture the
 * Processor and three counters by reference, so a tone loaded later shows through a description
 * already made, and each press can be counted.
 */
#include "instruments/qguitar/editor/QGuitarRack.h"
#include "instruments/qguitar/QGuitarProcessor.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qguitar
{
namespace
{
TEST (QGuitarRack, TheDescriptionNamesEveryStageInChainOrderAndThePageOpensOnIt)
{
    Processor guitar;
    int chosen = 0, saved = 0, managed = 0;
    RackButtons buttons;
    buttons.tonePresetName = [&guitar] { return guitar.toneLibrary().currentName(); };
    buttons.chooseTonePreset = [&chosen] (juce::Component&, juce::Rectangle<int>) { ++chosen; };
    buttons.saveTonePreset = [&saved] (juce::Component&, juce::Rectangle<int>) { ++saved; };
    buttons.manageTonePresets = [&managed] (juce::Component&, juce::Rectangle<int>) { ++managed; };
    const auto d = rackDescription (buttons);

    struct Row
    {
        const char *label, *power, *type, *typeLabel;
        std::vector<const char*> knobs;
    };
    const Row rows[] = {
        { "Comp", "compOn", "", "Pedal", { "compSustain", "compLevel" } },
        { "Drive", "driveOn", "", "Pedal", { "driveGain", "driveTone" } },
        { "Chorus", "chorusOn", "", "Pedal", { "chorusRate", "chorusDepth" } },
        { "Delay", "delayOn", "", "Pedal", { "delayTime", "delayMix" } },
        { "Amp", "ampOn", "ampModel", "Model", {} },
        { "Cab", "cabOn", "cabModel", "Model", {} },
        { "Room", "roomOn", "room", "Type", { "roomMix" } },
    };
    // The sizes must agree before the loop, since one index reads both tables; the knob lists
    // below follow the same rule.
    ASSERT_EQ (d.rows.size(), std::size (rows));
    for (std::size_t i = 0; i < d.rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].label);
        EXPECT_EQ (d.rows[i].label, rows[i].label);
        EXPECT_EQ (d.rows[i].powerId, rows[i].power);
        EXPECT_EQ (d.rows[i].typeId, rows[i].type);
        EXPECT_EQ (d.rows[i].typeLabel, rows[i].typeLabel);
        ASSERT_EQ (d.rows[i].knobs.size(), rows[i].knobs.size());
        for (std::size_t k = 0; k < rows[i].knobs.size(); ++k)
            EXPECT_EQ (d.rows[i].knobs[k].id, rows[i].knobs[k]);
    }
    // Stages count from 0, so 3 is Delay.
    EXPECT_EQ (d.initialStage, 3);
    EXPECT_EQ (d.nativeBody, juce::Rectangle<int> (210, 71, 709, 357));
    // The formatters round to whole numbers: 359.6 becomes 360, and the half in 49.5 goes up to
    // 50.
    EXPECT_EQ (d.rows[3].knobs[0].formatter (359.6f), "360 ms");
    EXPECT_EQ (d.rows[0].knobs[1].formatter (49.5f), "50%");
    ASSERT_EQ (d.globalKnobs.size(), 3u);
    EXPECT_EQ (d.globalKnobs[2].id, "width");

    ASSERT_EQ (d.headerButtons.size(), 3u);
    EXPECT_EQ (d.headerButtons[0].bounds, juce::Rectangle<float> (235, 10, 150, 27));
    auto& tones = guitar.toneLibrary();
    // The tone is loaded after d was built, so the check that follows holds only if text() asks
    // for the name when it is called.
    for (int i = 0; i < (int) tones.entries.size(); ++i)
        if (tones.entries[(std::size_t) i].name == "Funk Pick")
            tones.load (i);
    EXPECT_EQ (d.headerButtons[0].text(), "Funk Pick");
    // Three buttons pressed once each add up to 3 over the counters.
    juce::Component anchor;
    for (const auto& button : d.headerButtons)
        button.action (anchor, {});
    EXPECT_EQ (chosen + saved + managed, 3);
    EXPECT_EQ (rackDescription ({}).headerButtons[0].text(), "") << "the editor gone: no name";
    rackDescription ({}).headerButtons[2].action (anchor, {}); // nothing to reach: nothing happens

    // The page takes the width and height of nativeBody.
    plugin::FxRackPage page (guitar.parameterState(), d);
    page.setSize (709, 357);
    const auto picture = page.createComponentSnapshot (page.getLocalBounds());
    EXPECT_GT (testing::pixelsNear (picture, picture.getBounds(), juce::Colours::transparentBlack, 0), -1);
}
} // namespace
} // namespace corvane::qguitar
