/*
 * Checks the Tape face through a real processor and editor: parameters or audio go in, and the
 * tests read back texts, colours, painted pixels, repaint areas and the preset library. Expected
 * colours and boxes come from the same scene description that the editor paints, so an edit to the
 * artwork seldom needs an edit here. Time is driven by hand with tick(), which makes the count of
 * ticks part of the repaint tests. Texts are addressed by their index in the scene's list, the
 * same index that the colour tables use as a key.
 */
#include "effects/tape/editor/TapeEditor.h"
#include "effects/tape/editor/tests/TapeEditorFixture.h"

#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/FaceRoutines.h"
#include "effects/tape/TapeNames.h"
#include "effects/tape/TapeParameters.h"
#include "effects/tape/TapeProcessor.h"
#include "effects/tape/TapeResources.h"
#include "plugin/drawing/Scene.h"
#include "plugin/presets/PresetLibrary.h"
#include "testing/GuiTestSupport.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::tape
{
namespace
{
using corvane::testing::plainValue;
using corvane::testing::setPlain;

using editortest::Fixture;

juce::var sceneTexts()
{
    return drawing::descriptionValue ("scene_json")["texts"];
}

/** The index of the first text showing text, or of the first owned by owner. */
int textIndex (const juce::String& text, const juce::String& owner = {})
{
    // A non-empty owner takes precedence and text is then ignored. Without a match the test is
    // marked as failed but runs on with index 0, so later failures in the same test may only be a
    // consequence.
    const auto texts = sceneTexts();
    for (int i = 0; i < texts.size(); ++i)
        if (owner.isNotEmpty() ? texts[i]["owner"].toString() == owner : texts[i]["text"].toString() == text)
            return i;
    ADD_FAILURE() << "no text " << text << owner;
    return 0;
}

/** The readout text of the parameter. */
juce::var readoutOf (const juce::String& id)
{
    for (const auto& text : *sceneTexts().getArray())
        if ((bool) text["readout"] && text["parameter"].toString() == "tape.parameter." + id + ".control")
            return text;
    ADD_FAILURE() << "no readout of " << id;
    return {};
}

// Counts the pixels whose red, green and blue each lie within tolerance of the colour; alpha is
// not compared. The callers pass text boxes in face units as pixel areas, which needs an image
// with one pixel per unit.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 10)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += std::abs (p.getRed() - colour.getRed()) <= tolerance &&
                     std::abs (p.getGreen() - colour.getGreen()) <= tolerance &&
                     std::abs (p.getBlue() - colour.getBlue()) <= tolerance;
        }
    return count;
}

// The theme is a member of the test class, so it is in force before a test body creates its editor
// and until after that editor is gone.
class TapeFaceTexts : public ::testing::TestWithParam<tokens::Theme>
{
protected:
    testing::ScopedTheme theme { GetParam() };
};

TEST_P (TapeFaceTexts, WetAndDryTakeTheirOtherColoursByTheMix)
{
    Fixture f;
    const int wet = textIndex ("Wet"), dry = textIndex ("Dry");
    const auto texts = sceneTexts();
    const auto alternatives = drawing::descriptionValue ("scene_json")["mixAltText"];
    const auto own = [&] (int i) { return drawing::parseRgb (texts[i]["colour"].toString()); };
    const auto other = [&] (int i)
    { return drawing::parseRgb (alternatives[juce::Identifier (juce::String (i))].toString()); };
    // If the two colours of a text were equal, counting shown and hidden pixels below would prove
    // nothing, so the test stops here.
    ASSERT_NE (own (wet), other (wet));
    ASSERT_NE (own (dry), other (dry));
    // The two texts switch at opposite ends: at 50 the mix is no longer fully wet, so Wet has
    // changed, but not yet fully dry, so Dry has not.
    const struct
    {
        float mix;
        bool wetOther, dryOther;
    } cases[] = { { 100.0f, false, false }, { 0.0f, true, true }, { 50.0f, true, false } };
    for (const auto& c : cases)
    {
        setPlain (f.processor, ids::mix, c.mix);
        const auto image = f.paintFace();
        for (const auto& [index, isOther] : { std::pair { wet, c.wetOther }, std::pair { dry, c.dryOther } })
        {
            const auto area = drawing::readRect (texts[index]["box"]).toNearestInt();
            const auto shown = isOther ? other (index) : own (index);
            const auto hidden = isOther ? own (index) : other (index);
            EXPECT_EQ (f.editor->textColour (index), shown) << c.mix << " " << index;
            EXPECT_GT (pixelsNear (image, area, shown), 10) << c.mix << " " << index;
            // The tolerance is narrower than for the shown colour, so that blended pixels at the
            // glyph edges are less likely to be taken for the hidden one.
            EXPECT_EQ (pixelsNear (image, area, hidden, 4), 0) << c.mix << " " << index;
        }
    }
}

TEST_P (TapeFaceTexts, ALabelTakesItsModesColour)
{
    Fixture f;
    const auto variants = drawing::descriptionValue ("scene_json")["textVariants"];
    const int hard = textIndex ("Hard");
    // Read before the mode changes, since textColour answers for the current parameter values.
    const auto own = f.editor->textColour (hard);
    setPlain (f.processor, ids::saturationMode, 2.0f);
    // The table is nested by mode key, mode value and text index, so this is the colour of "Hard"
    // while the saturation mode is 2.
    const auto lit =
        drawing::parseRgb (variants["sat"]["2"][juce::Identifier (juce::String (hard))].toString());
    EXPECT_NE (own, lit);
    EXPECT_EQ (f.editor->textColour (hard), lit);
    const auto image = f.paintFace();
    EXPECT_GT (pixelsNear (image, drawing::readRect (sceneTexts()[hard]["box"]).toNearestInt(), lit), 10);
}

// Runs each TapeFaceTexts test once per theme, as the colours are looked up under the theme in
// force.
INSTANTIATE_TEST_SUITE_P (Themes, TapeFaceTexts, ::testing::ValuesIn (testing::allThemes));

TEST (TapeFace, TheDefaultsReadAsTheyShould)
{
    Fixture f;
    const struct
    {
        const char* id;
        const char* text;
    } cases[] = {
        { "output", "0.0 dB" }, { "inputGain", "0.0 dB" }, { "noise", "-60 dB" }, { "bias", "0.0" },
        { "mix", "100 %" },     { "drive", "20 %" },       { "flutter", "15 %" }, { "bump", "30 %" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (f.editor->faceText (readoutOf (c.id)), c.text) << c.id;
    // The defaults are round numbers and would not reveal how a value is rounded: noise goes to
    // whole decibels, bias to one decimal.
    EXPECT_EQ (readoutText (ids::noise, -47.6f), "-48 dB");
    EXPECT_EQ (readoutText (ids::bias, -0.27f), "-0.3");
}

TEST (TapeFace, TheDisplayFamilyIsTheEmbeddedBoldFaceAtItsSizeAndSpacing)
{
    const auto style = [] (const char* family, const char* weight)
    {
        // The var returned below shares ownership of this object by reference count, so it is not
        // deleted by hand.
        auto* object = new juce::DynamicObject();
        object->setProperty ("font", family);
        object->setProperty ("size", 44.0);
        object->setProperty ("weight", weight);
        object->setProperty ("spacing", 2.2);
        return juce::var (object);
    };
    const auto display = fontFromSpec (style ("Tape Display", "700"));
    EXPECT_TRUE (display.getTypefaceName().startsWith ("Inter")) << display.getTypefaceName();
    EXPECT_FLOAT_EQ (display.getHeight(), 44.0f);
    // The spacing is given in the units of the size while JUCE wants a proportion of the font
    // height: 2.2 / 44 = 0.05.
    EXPECT_FLOAT_EQ (display.getExtraKerningFactor(), 0.05f);
    const auto plain = fontFromSpec (style ("Noto Sans", "400"));
    EXPECT_FALSE (plain.getTypefaceName().startsWith ("Inter")) << plain.getTypefaceName();
    EXPECT_FLOAT_EQ (plain.getHeight(), 44.0f);
}

TEST (TapeFace, MeterLevelsReadMinusInfinityBelowMinus99)
{
    // The limit itself still reads as a number. NaN needs care, because a plain check for level <
    // -99 is false for it and would let it through to the number formatting.
    const struct
    {
        float level;
        const char* text;
    } cases[] = { { -120.0f, "-inf dB" },
                  { -100.0f, "-inf dB" },
                  { -99.01f, "-inf dB" },
                  { -99.0f, "-99.0 dB" },
                  { -6.02f, "-6.0 dB" },
                  { 3.0f, "3.0 dB" },
                  { std::numeric_limits<float>::quiet_NaN(), "-inf dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (levelText (c.level), c.text) << c.level;

    // The first meter readout shows the louder input, the second the louder output.
    Fixture f;
    // A peak of 0.5 is 20 × log10 (0.5) = -6.02 dB. The tick is needed because the editor's own
    // levels start at -120 and are only brought up to date there.
    f.play (0.5f);
    f.editor->tick();
    const int input = textIndex ({}, "tape.region.meters");
    EXPECT_EQ (f.editor->faceText (sceneTexts()[input]), "-6.0 dB");
    // Relies on the output readout directly following the input readout in the scene's list of
    // texts.
    EXPECT_EQ (f.editor->faceText (sceneTexts()[input + 1]), "-6.0 dB");
}

TEST (TapeFace, AMeterBarIsEmptyAtMinus60AndFullAtPlus6)
{
    // The scale spans 66 dB, so -27 fills (-27 + 60) / 66 = 0.5 of the bar, 50 of 100 rows. Levels
    // beyond either end are held at empty or full.
    const struct
    {
        float level;
        int filledRows;
    } cases[] = { { -120.0f, 0 }, { -60.0f, 0 }, { -27.0f, 50 }, { 6.0f, 100 }, { 20.0f, 100 } };
    for (const auto& c : cases)
    {
        // The image is cleared on creation, so red rows can only come from the bar.
        juce::Image image (juce::Image::ARGB, 10, 100, true);
        juce::Graphics g (image);
        Editor::paintMeterBar (g, { 0.0f, 0.0f, 10.0f, 100.0f }, c.level, juce::Colours::red);
        int filled = 0;
        for (int y = 0; y < 100; ++y)
            filled += image.getPixelAt (5, y) == juce::Colours::red;
        EXPECT_EQ (filled, c.filledRows) << c.level;
        if (filled > 0)
        {
            EXPECT_EQ (image.getPixelAt (5, 99), juce::Colours::red) << "filled from the bottom";
        }
    }
}

TEST (TapeFace, AStoredTapeTypeOutOfRangeShowsCassetteAndItsNoteOnce)
{
    Fixture f;
    // A state written with tape type 7.
    juce::MemoryBlock state;
    // The value is changed in the saved state and loaded back, so the editor meets it the way it
    // would meet a stored session.
    f.processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == ids::tapeType)
            parameter->setAttribute ("value", 7);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    f.processor.setStateInformation (changed.getData(), (int) changed.getSize());

    // The choice fields draw their own chevrons: their texts carry none.
    EXPECT_EQ (f.editor->faceText (sceneTexts()[textIndex ({}, "tape.parameter.tapeType.control")]),
               "Cassette");
    EXPECT_FALSE (f.editor->faceText (sceneTexts()[textIndex ({}, "tape.parameter.bumpHz.control")])
                      .containsChar ((juce::juce_wchar) 0x2304));
    // The note must belong to the type that is shown: index 3 is Cassette's, not the stored 7.
    EXPECT_EQ (f.editor->faceText (sceneTexts()[textIndex ({}, "tape.typeNote")]), tapeTypeNotes()[3]);
    const auto image = f.paintFace();
    // The counter describes the last paint, so the face has to be painted before it is read.
    EXPECT_EQ (f.editor->notesPainted(), 1);
    // The face's second note line stays empty: the paragraph is drawn from the first alone.
    int second = -1;
    // The search starts after the first note line and keeps the last match; -1 remains if the
    // scene has no further line.
    for (int i = textIndex ({}, "tape.typeNote") + 1; i < sceneTexts().size(); ++i)
        if (sceneTexts()[i]["owner"].toString() == "tape.typeNote")
            second = i;
    ASSERT_GE (second, 0);
    const auto colour = f.editor->textColour (second);
    // A wide tolerance makes this check for absence stricter, as faint pixels near the text's
    // colour would count too.
    EXPECT_EQ (pixelsNear (image, drawing::readRect (sceneTexts()[second]["box"]).toNearestInt(), colour, 30),
               0);
}

TEST (TapeFace, AnIdleFaceRepaintsNothingAndAChangeRepaintsItWhole)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> repainted;
    f.editor->repaintWatch = [&] (juce::Rectangle<int> area) { repainted.push_back (area); };
    f.editor->tick();
    ASSERT_EQ (repainted.size(), 1u) << "the first tick shows everything";
    EXPECT_EQ (repainted[0], f.editor->face().getLocalBounds());
    // These are ticks 2 to 10. They include the third ticks 3, 6 and 9, on which meters may
    // repaint, so the silence is not just a matter of timing.
    for (int i = 0; i < 9; ++i)
        f.editor->tick();
    EXPECT_EQ (repainted.size(), 1u) << "nothing moved";

    setPlain (f.processor, ids::drive, 0.7f);
    // This is tick 11, not a third tick: a changed parameter is shown at once, without waiting for
    // the meters' turn.
    f.editor->tick();
    ASSERT_EQ (repainted.size(), 2u);
    EXPECT_EQ (repainted[1], f.editor->face().getLocalBounds());
}

TEST (TapeFace, MovingMetersRepaintOnlyTheirRegionsEveryThirdTickAfterAQuarterDecibel)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> repainted;
    f.editor->repaintWatch = [&] (juce::Rectangle<int> area) { repainted.push_back (area); };
    f.editor->tick(); // tick 1: the whole face
    // The first tick's full repaint is dropped so that the comparisons below see meter areas
    // alone.
    repainted.clear();

    f.play (0.5f);
    f.editor->tick(); // tick 2
    EXPECT_TRUE (repainted.empty()) << "not a third tick";
    f.editor->tick(); // tick 3
    EXPECT_EQ (repainted, f.editor->meterRegions());
    for (const auto& area : repainted)
        EXPECT_LT (area.getWidth(), 200) << "a meter's own area";
    EXPECT_EQ (f.editor->meters()[0], juce::Decibels::gainToDecibels (0.5f));

    // Less than a quarter decibel moves nothing on screen.
    repainted.clear();
    // 0.499 lies only about 0.02 dB below 0.5. The three ticks that follow are 4 to 6, so tick 6
    // had its chance to repaint.
    f.play (0.499f);
    for (int i = 0; i < 3; ++i)
        f.editor->tick();
    EXPECT_TRUE (repainted.empty());

    // Silence falls 2 dB a tick and repaints again on the next third tick.
    f.play (0.0f);
    // Ticks 7 to 9 repaint once, on tick 9. By then the level has fallen three times by 2 dB, the
    // 6 dB expected below.
    for (int i = 0; i < 3; ++i)
        f.editor->tick();
    EXPECT_EQ (repainted, f.editor->meterRegions());
    EXPECT_NEAR (f.editor->meters()[0], juce::Decibels::gainToDecibels (0.499f) - 6.0f, 1e-3f);
}

TEST (TapeFace, TheLibraryOffersTheMainAndExtraPresetsWithTheRetiredOnesOnlyRedirecting)
{
    Fixture f;
    auto& library = f.editor->presetLibrary();
    juce::StringArray factory;
    for (const auto& entry : library.entries)
        if (entry.isFactory)
            factory.add (entry.name);
    EXPECT_EQ (factory, juce::StringArray ({ "Init", "Warm Studio Tape", "Clean Glue", "Vintage Cassette",
                                             "Tape Crush", "Studio B Warmth", "Vintage R-2 Saturation",
                                             "Lo-Fi Hiss Cassette", "Drum Bus Tape Glue", "Bass Tape Bump",
                                             "Over-Biased Bright" }));
    EXPECT_EQ (library.retired.size(), 3u);
    // The position in the factory list is used as the library's index, which holds only while no
    // user preset stands before the factory ones; the name check below would show a mismatch.
    EXPECT_TRUE (library.load (factory.indexOf ("Vintage Cassette")));
    EXPECT_NEAR (plainValue (f.processor, ids::output), -11.6f, 1e-4f)
        << "the shipped values, not the retired";
    EXPECT_EQ (plainValue (f.processor, ids::tapeType), 3.0f);
    EXPECT_EQ (library.currentName(), "Vintage Cassette");

    int size = 0;
    const char* data = presetListResource ("factorypresetsretired_json", size);
    const auto retired = juce::JSON::parse (juce::String::fromUTF8 (data, size))["retired"];
    // The count is asserted first, because a list that failed to parse would have size 0 and let
    // the loop pass without checking anything.
    ASSERT_EQ (retired.size(), 3);
    for (int i = 0; i < retired.size(); ++i)
    {
        EXPECT_TRUE (retired[i].hasProperty ("replacedBy")) << i;
        EXPECT_EQ (retired[i]["replacedBy"].toString(), "") << i;
    }
}

TEST (TapeFace, AUserPresetOfAnotherProductIsRefused)
{
    const auto folder = presets::userPresetFolder ("Tape");
    ASSERT_TRUE (folder.createDirectory());
    // An ASSERT inside a lambda leaves only the lambda, which must return void; the test itself
    // carries on after a failed write.
    const auto write = [&folder] (const char* file, const char* product, const char* name)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("product", product);
        object->setProperty ("name", name);
        object->setProperty ("category", "User");
        auto* values = new juce::DynamicObject();
        values->setProperty ("drive", 0.9);
        object->setProperty ("values", juce::var (values));
        object->setProperty ("extra", juce::var (new juce::DynamicObject()));
        ASSERT_TRUE (folder.getChildFile (file).replaceWithText (juce::JSON::toString (juce::var (object))));
    };
    // Apart from the name the two files differ only in their product, so that field alone can
    // explain why one is refused. Both are in place before the editor exists.
    write ("mine.cvpreset", "Tape", "Mine");
    write ("foreign.cvpreset", "Chorus", "Foreign");
    {
        // The inner scope destroys the editor and its library before the folder is deleted.
        Fixture f;
        juce::StringArray users;
        for (const auto& entry : f.editor->presetLibrary().entries)
            if (!entry.isFactory)
                users.add (entry.name);
        EXPECT_EQ (users, juce::StringArray ("Mine"));
    }
    folder.deleteRecursively();
}
} // namespace
} // namespace corvane::tape
