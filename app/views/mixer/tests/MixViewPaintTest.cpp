/*
 * Checks how the mixer view looks: the fader scale and readout, the effect glyphs and their
 * curves, insert names and, by sampling pixels of painted images, the power buttons, fader thumb
 * and send arcs. The scale and glyph tests call static or free functions and need no view. The
 * others share a mixer that is filled in once by the fixture and painted theme by theme, with
 * expected colours looked up while the same theme is active. The last test writes one PNG per
 * theme for people to look at.
 */
#include "app/views/mixer/EffectGlyphs.h"
#include "app/views/mixer/tests/MixViewFixture.h"

#include "design/tokens/TokenLookup.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;

/** A mixer as a person would set one up: three tracks, two buses, effects and sends. */
struct MixViewPaint : public MixViewFixture
{
    PluginHost host;

    // The nodes and properties are written straight into the document's trees without undo. The
    // view learns of the inserts, sends and levels through the refresh at the end, which also runs
    // after the plug-in host is set.
    MixViewPaint()
    {
        view.setSize (900, 640);
        auto drums = addStrip ("drums", "track");
        auto bass = addStrip ("bass", "track");
        auto keys = addStrip ("keys", "track");
        addStrip ("verb", "bus");
        addStrip ("echo", "bus");
        addInsertNode (drums, "builtin:gain", "Multiband Comp");
        addInsertNode (drums, "builtin:lopass", "Tape Echo");
        addInsertNode (bass, "VST3-Room Verb-1a2b-3c4d");
        addInsertNode (keys, "builtin:gain", "Chorus");
        // The temporary is a second handle to the same node, as ValueTree copies share their data,
        // so setting the property on it changes the document.
        juce::ValueTree (keys.getChild (0)).setProperty (ids::bypassed, true, nullptr);
        juce::String error;
        doc().addSend (drums, "verb", -12.0, error);
        doc().addSend (keys, "echo", 6.0, error);
        bass.setProperty (ids::gain, -59.95, nullptr);
        bass.setProperty (ids::mute, true, nullptr);
        keys.setProperty (ids::pan, -1.0, nullptr);
        view.pluginHost = &host;
        view.refresh();
    }

    // Index counts within one strip's rack. Without a match the failure is recorded and the first
    // slot returned so that the test can carry on, which needs at least one slot in the view.
    // Fetch the slot again after a refresh, since the result refers to the view's own list.
    const MixView::InsertSlot& slotOf (const juce::String& stripId, int index)
    {
        for (const auto& slot : view.getInsertSlots())
            if (slot.strip == strip (stripId) && slot.index == index)
                return slot;
        ADD_FAILURE() << stripId << " " << index;
        return view.getInsertSlots().front();
    }
};

// The right and bottom edges are excluded, and an empty area counts zero. The tolerance of 24 lets
// pixels slightly blended with their surroundings count too.
int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += corvane::testing::pixelMatches (image, x, y, colour, 24) ? 1 : 0;
    return count;
}

TEST (MixViewScale, TheFaderScaleFollowsItsMarks)
{
    struct Case
    {
        double db;
        float position;
    };
    // Position 1 is the top and 0 the bottom of the travel. The marks are counted in 193 steps
    // from the top: 0 dB is 25 steps down, so 168 / 193 or about 0.870. Levels outside -60 to +6
    // are held at the ends.
    const Case cases[] = { { 6.0, 1.0f },
                           { 0.0, 1.0f - 25.0f / 193.0f },
                           { -12.0, 1.0f - 79.0f / 193.0f },
                           { -48.0, 1.0f - 179.5f / 193.0f },
                           { -60.0, 0.0f },
                           { -90.0, 0.0f },
                           { 12.0, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (MixView::faderPositionForDb (c.db), c.position, 1e-5f) << c.db;
}

TEST (MixViewScale, TheReadoutShowsMinusInfinityAtTheBottom)
{
    struct Case
    {
        double db;
        const char* text;
    };
    // The switch to the infinity sign lies at -59.95 and not at -60: from there down a reading
    // with one decimal would round to -60.0. Positive levels get no plus sign.
    const Case cases[] = { { -59.95, "-\xe2\x88\x9e" }, { -60.0, "-\xe2\x88\x9e" },
                           { -59.94, "-59.9" },         { 0.0, "0.0" },
                           { -12.5, "-12.5" },          { 3.0, "3.0" } };
    // The text holds UTF-8 bytes, so it has to be wrapped before it becomes a juce::String, which
    // expects plain ASCII from a bare char pointer.
    for (const auto& c : cases)
        EXPECT_EQ (MixView::readoutText (c.db), juce::String (juce::CharPointer_UTF8 (c.text))) << c.db;
}

TEST (MixViewGlyphs, NamesPickTheFirstMatchingKeywordGroup)
{
    struct Case
    {
        const char* name;
        bool matches;
        EffectGlyph glyph;
    };
    // Keywords match anywhere inside the name, so "sequencer" counts as EQ through its second and
    // third letters. The order of the groups settles names with several keywords: transient comes
    // before EQ, and drive before delay for "tape echo".
    const Case cases[] = {
        { "Multiband Comp", true, EffectGlyph::eq }, // the EQ group is tested before the compressor
        { "Tape Echo", true, EffectGlyph::drive },
        { "Sequencer", true, EffectGlyph::eq },
        { "Transient Shaper EQ", true, EffectGlyph::transient },
        { "Phaser", true, EffectGlyph::flanger },
        { "Shimmer", true, EffectGlyph::reverb },
        { "Room", false, EffectGlyph::eq },
    };
    for (const auto& c : cases)
    {
        EffectGlyph glyph {};
        // The lookup is given lower-case text. When it returns false the glyph it leaves behind
        // has no meaning, so it is compared on a match alone.
        EXPECT_EQ (glyphForName (juce::String (c.name).toLowerCase(), glyph), c.matches) << c.name;
        if (c.matches)
        {
            EXPECT_EQ (glyph, c.glyph) << c.name;
        }
    }
}

TEST (MixViewGlyphs, TheTableKeepsEachShapesTellingValues)
{
    struct Case
    {
        EffectGlyph glyph;
        int x;
        float y;
    };
    // The x runs from 0 to 100, so a table needs 101 samples. These points pin starts, ends and
    // turning points, where a changed formula shows first.
    const Case cases[] = {
        { EffectGlyph::eq, 0, 18.90f },          { EffectGlyph::eq, 45, 9.20f },
        { EffectGlyph::eq, 100, 19.15f },        { EffectGlyph::transient, 1, 23.94f },
        { EffectGlyph::transient, 4, 24.26f },   { EffectGlyph::compressor, 5, 20.81f },
        { EffectGlyph::compressor, 100, 6.00f }, { EffectGlyph::chorus, 20, 8.29f },
        { EffectGlyph::flanger, 30, 21.57f },    { EffectGlyph::chorus, 100, 14.07f },
        { EffectGlyph::reverb, 50, 21.97f },     { EffectGlyph::drive, 25, 13.46f },
        { EffectGlyph::delay, 2, 24.39f },       { EffectGlyph::delay, 100, 14.56f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (glyphSamples (c.glyph)[(size_t) c.x], c.y, 0.01f) << (int) c.glyph << " at " << c.x;

    // The curves have to stay within a height of 30. The flanger is not in this list, so its
    // samples are not held to that range here.
    for (const auto glyph :
         { EffectGlyph::eq, EffectGlyph::transient, EffectGlyph::compressor, EffectGlyph::chorus,
           EffectGlyph::reverb, EffectGlyph::drive, EffectGlyph::delay })
        for (const float y : glyphSamples (glyph))
            EXPECT_TRUE (y >= 0.0f && y <= 30.0f) << (int) glyph;
    const auto& delay = glyphSamples (EffectGlyph::delay);
    // From x = 70 on the delay curve must have settled into a band 1.4 high.
    for (size_t x = 70; x <= 100; ++x)
        EXPECT_TRUE (delay[x] >= 14.4f && delay[x] <= 15.8f) << x;
}

TEST_F (MixViewPaint, InsertNamesComeFromTheNodeTheListOrTheShortenedUid)
{
    // This insert has no name of its own and the known list is empty, so the name is cut out of
    // the uid: the format in front and the two codes behind are dropped.
    EXPECT_EQ (view.insertDisplayName (slotOf ("bass", 0).insert), "Room Verb");
    EXPECT_EQ (view.insertDisplayName (slotOf ("drums", 0).insert), "Multiband Comp");
    auto builtin = slotOf ("drums", 0).insert;
    // The handle shares its node with the document, so the view sees the name disappear without a
    // refresh.
    builtin.removeProperty (ids::name, nullptr);
    EXPECT_EQ (view.insertDisplayName (builtin), "builtin:gain");
}

TEST_F (MixViewPaint, AMissingPluginInsertShowsAHighlightPowerButton)
{
    for (const auto theme : allThemes)
    {
        // The expected colour is read under the same theme that is then painted; theme 1 takes its
        // highlight from a different token than the others.
        corvane::testing::ScopedTheme scoped (theme);
        const auto highlight = theme == 1 ? corvane::tokens::colour ("--violet-light", 0)
                                          : corvane::tokens::colour ("--dorvik-coral", 0);
        const auto image = paintInTheme (view, theme);
        const auto& missing = slotOf ("bass", 0);
        const auto& present = slotOf ("drums", 0);
        // Four matching pixels are enough because the button is drawn in thin strokes. The
        // built-in insert is the control: none of its pixels may match.
        EXPECT_GE (pixelsLike (image, missing.bypassBounds.expanded (2), highlight), 4) << theme;
        EXPECT_EQ (pixelsLike (image, present.bypassBounds.expanded (2), highlight), 0) << theme;
    }
    // Without a plug-in host the same insert counts as available.
    view.pluginHost = nullptr;
    EXPECT_TRUE (view.isInsertAvailable (slotOf ("bass", 0).insert));
}

TEST_F (MixViewPaint, TheThumbAtZeroDecibelsSitsAQuarterOfTheScaleDown)
{
    const auto& master = record ("mix-master");
    const int travel = master.fader.getHeight() - 26;
    // The same 13 px end margins and 0 dB mark as in the scale, counted up from the bottom stop.
    // With a travel of 193 px this would be 168 px up, or 25 px below the top stop.
    const int centreY = master.fader.getBottom() - 13 - (int) std::lround (travel * (1.0 - 25.0 / 193.0));
    const int x = master.fader.getCentreX() + 7; // on the thumb, beside the groove
    for (const auto theme : allThemes)
    {
        const auto image = paintInTheme (view, theme);
        corvane::testing::ScopedTheme scoped (theme);
        const auto surface = corvane::tokens::colour ("--surface", 0);
        // The thumb must cover its computed centre, while 20 px above and below the bare surface
        // shows. Together the three samples catch a thumb that is drawn too far away.
        EXPECT_FALSE (corvane::testing::pixelMatches (image, x, centreY, surface, 6)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, x, centreY + 20, surface, 6)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, x, centreY - 20, surface, 6)) << theme;
    }
}

TEST_F (MixViewPaint, KnobArcsShowTheSendLevel)
{
    // drums sends to verb at -12 dB: an arc left of the knob; keys has no send to verb: no arc.
    for (const auto theme : allThemes)
    {
        const auto image = paintInTheme (view, theme);
        const auto withSend = record ("drums").sendKnobA.getCentre();
        // Knob A addresses verb, the first bus, on both strips. The bass strip has no sends at
        // all, so the same spot beside its knob must lack the strip's colour.
        const auto withoutSend = record ("bass").sendKnobA.getCentre();
        const auto colourDrums = juce::Colour (record ("drums").colour);
        const auto colourBass = juce::Colour (record ("bass").colour);
        // r + 2.5 = 18 px out, left of the centre (-90 degrees).
        const int dx = -18, dy = 0;
        EXPECT_TRUE (
            corvane::testing::pixelMatches (image, withSend.x + dx, withSend.y + dy, colourDrums, 90))
            << theme;
        EXPECT_FALSE (
            corvane::testing::pixelMatches (image, withoutSend.x + dx, withoutSend.y + dy, colourBass, 90))
            << theme;
    }
}

TEST_F (MixViewPaint, LookupsOfTheKnownListAreCachedAcrossPaints)
{
    juce::PluginDescription verb;
    verb.pluginFormatName = "VST3";
    verb.name = "Room Verb";
    verb.fileOrIdentifier = "/plugins/Room Verb.vst3";
    // The format, the name and this id agree with the bass insert's uid, "VST3-Room
    // Verb-1a2b-3c4d", which is how the insert finds its plug-in.
    verb.uniqueId = 0x3c4d;
    host.getKnownPlugins().addType (verb);
    // The known list has changed since the fixture's refresh, so the view is refreshed before it
    // paints. The insert must then still count as available after two paints.
    view.refresh();
    paintInTheme (view, 1);
    paintInTheme (view, 1);
    EXPECT_TRUE (view.isInsertAvailable (slotOf ("bass", 0).insert));
}

TEST_F (MixViewPaint, ScreenshotsInEveryTheme)
{
    juce::File folder (CORVANE_MIXER_ARTIFACTS);
    folder.createDirectory();
    select ("drums");
    engine.meters.raise (record ("drums").meterSlot, 0.8f);
    engine.meters.raise (record ("keys").meterSlot, 0.45f);
    engine.meters.raise (record ("mix-master").meterSlot, 0.6f);
    // Raising a level changes the engine's cell; the view shows it after this update.
    view.updateMeters();
    view.isSoloed = [] (juce::String id) { return id == "keys"; };
    view.dropTargetIndex = 1;
    for (const auto theme : allThemes)
    {
        // Strip colours come from the theme's palette when the strips are rebuilt.
        corvane::testing::ScopedTheme scoped (theme);
        view.refresh();
        const auto image = paintInTheme (view, theme);
        const auto file =
            folder.getChildFile ("mixer-" + juce::String (corvane::tokens::themeId (theme)) + ".png");
        // JUCE's file stream opens an existing file at its end, so an image from an earlier run
        // would otherwise stay in front of the new one.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream)) << theme;
    }
}
} // namespace
} // namespace mirelo::testing
