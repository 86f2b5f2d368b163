/*
 * Paints the arrange view into images and checks chosen pixels against theme colours, so both
 * layout and state show up as colour at known coordinates. The fixture builds a project, feeds
 * decoded audio to the view through a callback and keeps the engine's tempo and meter maps in step
 * with the project. Waveform peaks arrive through the message loop, so tests that look at them
 * wait for them before painting. Expected colours are looked up in the theme in force, which is
 * why a ScopedTheme is opened before `token` is used. Positions come from the view's own
 * rectangles and `tickToX` where possible.
 */
#include "app/views/arrange/tests/ArrangeViewFixture.h"

#include "app/project/timebase/MeterMap.h"
#include "app/project/wav/WavDecoding.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;

// Takes no theme argument: the answer depends on the theme in force at the call, so a ScopedTheme
// for the painted theme must be alive.
juce::Colour token (const char* name)
{
    return corvane::tokens::colour (name, 0);
}

// Picks the token name from the argument but its value from the theme in force, so both must be
// the same theme.
juce::Colour accentOf (corvane::tokens::Theme theme)
{
    return token (theme == 1 ? "--teal-light" : "--dorvik-primary");
}

// Right and bottom edges are exclusive, and an empty area counts 0. Used for text and waveforms,
// where the number of inked pixels matters and their exact places do not.
int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += pixelMatches (image, x, y, colour, tolerance) ? 1 : 0;
    return count;
}

/** Runs of columns in a row whose pixels are close to the colour. */
int runsLike (const juce::Image& image, int y, int x0, int x1, juce::Colour colour)
{
    int runs = 0;
    bool inside = false;
    for (int x = x0; x < x1; ++x)
    {
        const bool hit = pixelMatches (image, x, y, colour, 20);
        // Counts a run where a hit follows a miss: miss, hit, hit, miss, hit gives 2. A run that
        // begins at x0 counts because `inside` starts false, and marks that touch count as one, so
        // the caller needs a visible gap between them.
        runs += hit && !inside ? 1 : 0;
        inside = hit;
    }
    return runs;
}

// Has the sox command line tool write a 48 kHz stereo 16-bit file into the temp folder, then
// decodes it with the project's own WAV reader. Returns null if sox can't be started, takes longer
// than 20 seconds, or leaves a file the reader refuses. The name is the file name, so calls with
// the same name share one file.
std::shared_ptr<const DecodedSample> soxWav (const juce::String& name, const juce::StringArray& synth)
{
    const auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    juce::StringArray args {
        "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", wav.getFullPathName(), "synth"
    };
    // The effect's arguments must come last: sox reads what follows the output file as the effect
    // chain, so "2 sine 55 pad 2 0" makes two seconds of tone and then applies a pad effect.
    args.addArray (synth);
    juce::ChildProcess sox;
    if (!sox.start (args) || !sox.waitForProcessToFinish (20000))
        return nullptr;
    auto decoded = std::make_shared<DecodedSample>();
    juce::String error;
    if (!validateWavFile (wav, *decoded, error))
        return nullptr;
    return decoded;
}

/** The arrangement as someone might leave it mid-session: drums, a bass recording with a gain
    lane, muted strings, two sections, a loop and the playhead inside it. */
struct ArrangeViewPaint : public ArrangeViewFixture
{
    // Stands in for the audio store, keyed by asset id. Replacing an entry makes the view see new
    // audio for an unchanged asset.
    std::map<juce::String, std::shared_ptr<const DecodedSample>> decoded;
    juce::ValueTree drums, bass, strings, drumClip, audioClip, stringClip, gainLane;

    ArrangeViewPaint()
    {
        // An asset without an entry gets null, which the view sees as audio that isn't decoded.
        view.decodedSample = [this] (juce::ValueTree asset) -> std::shared_ptr<const DecodedSample>
        {
            const auto found = decoded.find (asset[ids::id].toString());
            return found != decoded.end() ? found->second : nullptr;
        };
    }

    // The engine keeps its own copies of these maps, so this must run after the project is set up
    // and before a tick is converted to a playhead sample.
    void syncEngine()
    {
        engine.tempoMap = buildTempoMap (project());
        engine.meterMap = buildMeterMap (project());
    }

    // Registers the asset in the project and its audio in `decoded` under one id; the view needs
    // both to draw a waveform. Rate and frame count are taken from the audio, so the two can't
    // disagree.
    void addAudioAsset (const juce::String& id, const juce::String& name,
                        std::shared_ptr<const DecodedSample> audio)
    {
        juce::ValueTree asset (ids::ASSET);
        asset.setProperty (ids::id, id, nullptr);
        asset.setProperty (ids::kind, "audio", nullptr);
        asset.setProperty (ids::name, name, nullptr);
        asset.setProperty (ids::sampleRate, audio->sampleRate, nullptr);
        asset.setProperty (ids::frames, (juce::int64) audio->numFrames, nullptr);
        project().getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
        // Moved last, because the lines above still read from `audio`.
        decoded[id] = std::move (audio);
    }

    void addMarker (const juce::String& name, juce::int64 start, juce::int64 length,
                    const juce::String& colour)
    {
        // The markers node is created with the first marker and reused by later ones. The colour
        // is stored exactly as given, with or without a leading #.
        auto markers = project().getOrCreateChildWithName (ids::MARKERS, nullptr);
        juce::ValueTree marker (ids::MARKER);
        marker.setProperty (ids::name, name, nullptr);
        marker.setProperty (ids::start, start, nullptr);
        marker.setProperty (ids::length, length, nullptr);
        marker.setProperty (ids::color, colour, nullptr);
        markers.appendChild (marker, nullptr);
    }

    // Returns void because the ASSERT macros inside require it. The last steps depend on each
    // other: the maps are synced before the playhead is converted from ticks, and the peaks are
    // awaited once the clip that needs them is in place.
    void buildSession()
    {
        view.setSize (1216, 96 + 420 + 40);
        // A beat is 960 ticks, so 24 pixels per beat is 40 ticks per pixel: a 3840-tick bar is 96
        // pixels and the four-bar drum clip 384.
        view.pixelsPerBeat = 24.0;
        auto beat = doc().addPattern ("beat", "Beat", 3840, {});
        auto drumPart = doc().findOrAddPart (beat, "kit");
        // Sixteen steps of 240 ticks fill one bar. Steps 0, 4, 8 and 12 get pitch 36, the other
        // even steps 38, and the eight odd steps 42, the highest pitch, which the session test
        // counts.
        for (int step = 0; step < 16; ++step)
            doc().addNote (drumPart, step * 240, 120, step % 4 == 0 ? 36 : step % 2 == 0 ? 38 : 42, 100);
        auto chords = doc().addPattern ("chords", "Chords", 7680, "#8f5bd8");
        auto chordPart = doc().findOrAddPart (chords, "pad");
        for (int bar = 0; bar < 2; ++bar)
            for (const int pitch : { 60, 64, 67 })
                doc().addNote (chordPart, bar * 3840, 3600, pitch + bar * 2, 90);

        drums = addTrack ("Bass Drum");
        bass = addTrack ("Subway");
        strings = addTrack ("Strings");
        // The pattern is 3840 ticks long and the clip 15360, so it is drawn four times over.
        drumClip = addPatternClip (drums, "beat", 0, 15360);
        addPatternClip (drums, "beat", 19200, 7680);
        auto audio =
            soxWav ("arrange-bass.wav", { "4", "sine", "55", "tremolo", "1.5", "90", "fade", "0", "4", "1" });
        ASSERT_NE (audio, nullptr);
        addAudioAsset ("bass-take", "Bass take", audio);
        audioClip = doc().addAudioClip (bass, "bass-take", 3840, 0, audio->numFrames, 0.0);
        stringClip = addPatternClip (strings, "chords", 7680, 11520);
        ASSERT_TRUE (doc().setTrackMute (strings, true));

        // Lanes address a parameter by path: the mixer strip id between "mixer/" and "/gain". The
        // lane is created with one point at -6, and the loop below appends two more in tick order.
        gainLane = doc().addAutomationLane ("mixer/" + bass[ids::mixer].toString() + "/gain", "Volume", -6.0,
                                            "Add automation lane");
        for (const auto& [tick, value] : { std::pair<int, double> { 7680, -20.0 }, { 15360, 0.0 } })
        {
            juce::ValueTree point (ids::POINT);
            point.setProperty (ids::tick, tick, nullptr);
            point.setProperty (ids::value, value, nullptr);
            gainLane.appendChild (point, nullptr);
        }
        // Disabled so that the header has to show its OFF label. The lane is laid out because the
        // track is expanded, and expansion is recorded by strip id, not by track.
        gainLane.setProperty (ids::enabled, false, nullptr);
        view.expandedTracks.add (bass[ids::mixer].toString());

        addMarker ("Intro", 0, 15360, "#3a86ff");
        addMarker ("Drop", 15360, 15360, "e76f51");
        view.loopRange = [] { return std::optional<LoopRangeTicks> (LoopRangeTicks { 3840, 11520 }); };
        view.loopActive = [] { return true; };
        syncEngine();
        // Tick 10080 lies inside the loop from 3840 to 11520, 252 pixels into the lanes at this
        // zoom.
        engine.playheadSample = engine.tempoMap.ticksToSamples (10080, 48000.0);
        view.selectItem (stringClip);
        waitForPeaks();
    }

    // Peaks are delivered on the message loop, so the wait has to run messages; a plain sleep
    // would never see them. It stops as soon as they are cached and fails after 200 rounds.
    void waitForPeaks (const juce::String& assetId = "bass-take")
    {
        for (int i = 0; i < 200 && view.cachedPeaksFor (assetId) == nullptr; ++i)
            corvane::testing::runMessages (10);
        ASSERT_NE (view.cachedPeaksFor (assetId), nullptr);
    }

    // Compares tree handles by identity, so two clips with equal properties are still told apart.
    // The reference points into the view's current layout; fetch it again after a relayout.
    const ArrangeView::ClipRow& rowOf (const juce::ValueTree& item)
    {
        for (const auto& clip : view.getClips())
            if (clip.item == item)
                return clip;
        // ADD_FAILURE records the miss without returning, since ASSERT macros can't be used in a
        // function that returns a value.
        ADD_FAILURE() << "no clip row";
        return view.getClips().front();
    }

    /** The view as the theme builds it, toolbar included, painted and kept as a screenshot. */
    juce::Image shoot (const juce::String& name, corvane::tokens::Theme theme)
    {
        // The theme must be in force before the look-and-feel change is sent, so that child
        // components such as the toolbar pick up its colours. It ends on return, so a test opens
        // its own scope before looking up expected colours.
        corvane::testing::ScopedTheme scoped (theme);
        view.sendLookAndFeelChange();
        auto image = paintInTheme (view, theme);
        const auto folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("arrange");
        folder.createDirectory();
        corvane::testing::writePng (
            image,
            folder.getChildFile (name + "-" + juce::String (corvane::tokens::themeId (theme)) + ".png"));
        return image;
    }
};

TEST_F (ArrangeViewPaint, TheSessionInEveryTheme)
{
    buildSession();
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (corvane::tokens::themeId (theme));
        const auto image = shoot ("session", theme);
        corvane::testing::ScopedTheme scoped (theme);

        // Marker ink: the text colour on the light theme, the background colour on the dark ones.
        const auto markerX = view.tickToX (15360);
        EXPECT_TRUE (pixelMatches (image, markerX + 9, 82, token (theme == 0 ? "--text" : "--bg"), 40));
        EXPECT_TRUE (pixelMatches (image, markerX + 60, 90, juce::Colour (0xffe76f51), 8));

        // Clip outlines lift the clip colour on the dark themes and sink it on the light one.
        const auto& drumRow = rowOf (drumClip);
        // The tolerance of 40 for the outline is wide, so the brightness comparison further down
        // settles that the outline moved in the right direction from the clip colour.
        const auto outline = image.getPixelAt (drumRow.bounds.getCentreX(), drumRow.bounds.getY());
        const auto expected = theme == 0 ? drumRow.colour.darker (0.35f) : drumRow.colour.brighter (0.35f);
        EXPECT_TRUE (pixelMatches (image, drumRow.bounds.getCentreX(), drumRow.bounds.getY(), expected, 40))
            << outline.toDisplayString (true);
        if (theme == 0)
            EXPECT_LT (outline.getPerceivedBrightness(), drumRow.colour.getPerceivedBrightness());
        else
            EXPECT_GT (outline.getPerceivedBrightness(), drumRow.colour.getPerceivedBrightness());

        // Four passes of the drum pattern: eight hats a bar along the highest pitch's row.
        const auto hats = drumRow.bounds.getY() + 25;
        const auto ink = theme == 0 ? drumRow.colour.darker (0.45f) : drumRow.colour.brighter (0.45f);
        EXPECT_EQ (runsLike (image, hats, drumRow.bounds.getX() + 5, drumRow.bounds.getRight() - 5, ink), 32);

        // The waveform fills the middle of the audio clip's band.
        const auto& audioRow = rowOf (audioClip);
        // Waveforms use the same ink rule as notes: darker than the clip colour on the light
        // theme, brighter on the others.
        const auto audioInk = theme == 0 ? audioRow.colour.darker (0.45f) : audioRow.colour.brighter (0.45f);
        EXPECT_GT (pixelsLike (image,
                               { audioRow.bounds.getX() + 5, audioRow.bounds.getY() + 24,
                                 audioRow.bounds.getWidth() - 10, audioRow.bounds.getHeight() - 30 },
                               audioInk, 30),
                   1000);

        // The muted track's mute button is lit, the others' are not.
        const auto& tracks = view.getTracks();
        EXPECT_TRUE (pixelMatches (image, tracks[2].muteBox.getX() + 4, tracks[2].muteBox.getY() + 4,
                                   token ("--selected"), 6));
        EXPECT_TRUE (pixelMatches (image, tracks[0].muteBox.getX() + 4, tracks[0].muteBox.getY() + 4,
                                   token ("--surface"), 6));

        // "Strings" picks no icon: an outlined square in the third clip colour instead, its edge
        // half over the selected header.
        const auto squareEdge = token ("--selected").interpolatedWith (ArrangeView::clipPalette()[2], 0.5f);
        EXPECT_TRUE (pixelMatches (image, 44, tracks[2].header.getY() + 16, squareEdge, 30));

        // The disabled gain lane says OFF in the faint colour.
        ASSERT_EQ (view.getAutomationLanes().size(), 1u);
        // Narrowed to the last 40 pixels of the header, less 12 at top and bottom, so that other
        // text in the header can't make up the count.
        const auto& lane = view.getAutomationLanes().front();
        EXPECT_GT (pixelsLike (image,
                               lane.header.withTrimmedLeft (lane.header.getWidth() - 40).reduced (0, 12),
                               token ("--faint"), 40),
                   8);

        // Bar numbers every fourth bar; bars between have grid-coloured ticks only.
        const auto ruler = view.getRuler();
        EXPECT_TRUE (
            pixelMatches (image, view.tickToX (3840 * 4), ruler.getBottom() - 3, token ("--edge"), 6));
        EXPECT_TRUE (
            pixelMatches (image, view.tickToX (3840 * 5), ruler.getBottom() - 3, token ("--grid"), 6));

        // The loop band is lit, and the playhead runs through the lanes.
        EXPECT_TRUE (pixelMatches (image, view.tickToX (6000), ruler.getBottom() - 1, accentOf (theme), 40));
        const auto playColour = theme == 1 ? token ("--text") : token ("--dorvik-coral");
        // The bottom 40 pixels are the footer, so 45 up is still in the lanes. The second check,
        // at y 89, is above them, where the head is drawn.
        EXPECT_TRUE (pixelMatches (image, view.tickToX (10080), view.getHeight() - 45, playColour, 6));
        EXPECT_TRUE (pixelMatches (image, view.tickToX (10080) + 1, 89, playColour, 40)) << "the head";
    }
}

TEST_F (ArrangeViewPaint, SevenDraggedFilesShowSixGhostLanes)
{
    // Seven lanes of 72 pixels need 504, and 600 are available, so a missing seventh lane shows
    // the limit of six and not a lack of room.
    view.setSize (1172, 96 + 600 + 40);
    view.refreshFromProject();
    view.externalFileCount = 7;
    view.externalFilePosition = { 500, 200 };
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (corvane::tokens::themeId (theme));
        const auto image = shoot ("file-drag", theme);
        corvane::testing::ScopedTheme scoped (theme);
        const auto lanes = view.getLaneArea();
        const auto edge = lanes.getX() + 3;
        for (int j = 0; j < 6; ++j)
            EXPECT_TRUE (pixelMatches (image, edge, lanes.getY() + 72 * j + 30, accentOf (theme), 40)) << j;
        // The seventh lane would start at 432. This samples 40 pixels into it, below the 20-pixel
        // strip where the "+1 tracks" text is looked for next.
        EXPECT_FALSE (pixelMatches (image, edge, lanes.getY() + 72 * 6 + 40, accentOf (theme), 40));
        EXPECT_GT (pixelsLike (image, { lanes.getX(), lanes.getY() + 432, lanes.getWidth(), 20 },
                               accentOf (theme), 60),
                   10)
            << "+1 tracks";
    }
}

TEST_F (ArrangeViewPaint, AnEmptyArrangementInvitesDrops)
{
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (corvane::tokens::themeId (theme));
        const auto image = shoot ("empty", theme);
        corvane::testing::ScopedTheme scoped (theme);
        const auto lanes = view.getLaneArea();
        // The invitation is looked for in a strip 400 by 20 around the middle of the lanes. A
        // count of inked pixels is enough, so the wording may change without breaking this.
        EXPECT_GT (pixelsLike (image, lanes.withSizeKeepingCentre (400, 20), token ("--faint"), 40), 20);
        EXPECT_TRUE (pixelMatches (image, 80, 150, token ("--panel"), 4)) << "no header rows";
        EXPECT_TRUE (pixelMatches (image, 600, view.getHeight() - 30, token ("--surface"), 4)) << "footer";
        EXPECT_GT (pixelsLike (image, view.getAddTrackButton(), token ("--muted"), 60), 5);
    }
}

TEST_F (ArrangeViewPaint, PatternPreviewsFollowLoopAndClipStart)
{
    // One note at tick 0 of a 3840-tick pattern; a lane area 1000 pixels wide at one pixel per
    // 48 ticks, so a 15360-tick clip is 320 pixels and its band 310.
    view.pixelsPerBeat = 20.0;
    doc().addPattern ("p", "P", 3840, "#40c0a0");
    auto part = doc().findOrAddPart (
        project().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, "p"), "c");
    doc().addNote (part, 0, 480, 60, 100);
    auto track = addTrack ("Keys");
    // Expected positions are given in clip ticks, and the number of entries is also the number of
    // notes that must appear.
    struct Case
    {
        bool loop;
        juce::int64 clipStart;
        std::vector<juce::int64> starts; ///< clip ticks where bars begin
    };
    // With a clip start of 960 the note at pattern tick 0 is already past, so a looping clip first
    // shows it at 3840 - 960 = 2880 and then every 3840. Without looping it never comes round
    // again, hence the empty list.
    const Case cases[] = {
        { true, 0, { 0, 3840, 7680, 11520 } },
        { false, 0, { 0 } },
        { true, 960, { 2880, 6720, 10560, 14400 } },
        { false, 960, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.loop ? "loop " : "no loop ") + juce::String (c.clipStart));
        auto item = addPatternClip (track, "p", 0, 15360, c.loop);
        item.setProperty (ids::clipStart, c.clipStart, nullptr);
        view.refreshFromProject();
        const auto image = paintInTheme (view, 1);
        corvane::testing::ScopedTheme scoped (1);
        const auto& row = view.getClips().front();
        const auto ink = row.colour.brighter (0.45f);
        // The last pixel row of the preview band: 24 down to its top, plus its height of the
        // clip's less 30, minus 1.
        const auto baseline = row.bounds.getY() + 24 + row.bounds.getHeight() - 30 - 1;
        const auto bx0 = row.bounds.getX() + 5;
        const auto bw = row.bounds.getWidth() - 10;
        EXPECT_EQ (runsLike (image, baseline, bx0, bx0 + bw, ink), (int) c.starts.size());
        for (const auto start : c.starts)
        {
            // Exact halves go to the even pixel: tick 3840 falls at 77.5 and becomes 78, while
            // 11520 falls at 232.5 and becomes 232. The checks 2 pixels to either side leave room
            // for a one-pixel difference in rounding.
            const auto x = bx0 + (int) std::nearbyint ((double) bw * (double) start / 15360.0);
            EXPECT_TRUE (pixelMatches (image, x + 2, baseline, ink, 20)) << start;
            EXPECT_FALSE (pixelMatches (image, x - 2, baseline, ink, 20)) << start;
        }
        // The next case takes the front row as its clip, so this one has to be gone by then.
        doc().removeFromParent (item);
    }
}

TEST_F (ArrangeViewPaint, OverlaysFollowTheirStates)
{
    addTrack ("Lead");
    addTrack ("Keys");
    syncEngine();
    view.refreshFromProject();
    const auto lanes = view.getLaneArea();
    const auto ruler = view.getRuler();
    const auto W = view.getWidth();
    // `setUp` runs once per case and `check` once per painted theme, so a check must not change
    // the view.
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        std::function<void (const juce::Image&, juce::Colour accent)> check;
    };
    const Case cases[] = {
        { "a loop within one pixel is one pixel wide",
          [this] { view.loopRange = [] {
                       return std::optional<LoopRangeTicks> ({ 9600, 9601 });
                   }; },
          [this, &ruler] (const juce::Image& image, juce::Colour)
          {
              // The loop is a single tick long and would round to nothing, so the painter has to
              // widen it to one pixel. `loopActive` is not set in this test, which is why the band
              // is in the faint colour and not the accent.
              const auto x = view.tickToX (9600);
              const auto faint = token ("--faint");
              EXPECT_GT (pixelsLike (image, { x, ruler.getBottom() - 10, 1, 10 }, faint, 60), 5);
              EXPECT_EQ (pixelsLike (image, { x + 2, ruler.getBottom() - 10, 1, 10 }, faint, 20), 0);
          } },
        { "the playhead scrolled past is not drawn",
          [this]
          {
              // 22 pixels past: the head would sit over the track headers.
              engine.playheadSample = 0;
              view.scrollTick = 3560;
              // `scrollTick` is set directly, so the layout must be rebuilt by hand before
              // positions mean anything. The assertion then confirms that the playhead is where
              // this case needs it.
              view.relayout();
              ASSERT_EQ (view.tickToX (0), view.getLaneArea().getX() - 22);
          },
          [&lanes] (const juce::Image& image, juce::Colour)
          {
              // Over the headers the band above the lanes stays plain: no head there.
              const juce::Rectangle<int> band { 0, 80, lanes.getX() - 1, 15 };
              // Every pixel of the band has to match the background, so even a faint trace of the
              // head fails.
              EXPECT_EQ (pixelsLike (image, band, token ("--bg"), 3), band.getWidth() * band.getHeight());
          } },
        { "the playhead at the right edge is drawn",
          [this, W]
          {
              // Places the playhead at x = W, one column past the last visible one. What can be
              // seen at W - 1 is its glow, so a painter that skipped the playhead at the edge
              // would leave plain background.
              engine.playheadSample = engine.tempoMap.ticksToSamples (view.xToTick (W), 48000.0);
              ASSERT_EQ (view.tickToX (view.xToTick (W)), W);
          },
          [W] (const juce::Image& image, juce::Colour)
          { EXPECT_FALSE (pixelMatches (image, W - 1, 400, token ("--bg"), 3)) << "its glow"; } },
        { "a dragged pattern lights its lane", [this] { view.patternDropLane = 1; },
          [this] (const juce::Image& image, juce::Colour accent)
          {
              const auto lane = view.getTracks()[1].lane;
              EXPECT_TRUE (pixelMatches (image, lane.getX() + 300, lane.getY(), accent, 6));
              EXPECT_FALSE (
                  pixelMatches (image, lane.getX() + 300, view.getTracks()[0].lane.getY(), accent, 30));
          } },
        { "a track being moved shows where it lands",
          [this] {
              view.reorderDrag = { view.getTracks()[0].track, true, 1 };
          },
          [this] (const juce::Image& image, juce::Colour accent)
          { EXPECT_TRUE (pixelMatches (image, 90, view.getTracks()[1].header.getY(), accent, 6)); } },
        { "an import shows its progress over the ruler",
          [this] { view.audioImport = { true, 1, 4, "kick.wav", controller.getGeneration(), 1 }; },
          [&ruler] (const juce::Image& image, juce::Colour accent)
          {
              // One file of four is done, so the bar ends a quarter of the way along the ruler:
              // accent 2 pixels before that point, the unfilled colour 2 pixels after.
              const auto y = ruler.getBottom() - 2;
              EXPECT_TRUE (pixelMatches (image, ruler.getX() + ruler.getWidth() / 4 - 2, y, accent, 6));
              EXPECT_TRUE (
                  pixelMatches (image, ruler.getX() + ruler.getWidth() / 4 + 2, y, token ("--raised"), 6));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto playhead = engine.playheadSample.load();
        c.setUp();
        for (const auto theme : { 1, 0 })
        {
            const auto image = paintInTheme (view, theme);
            corvane::testing::ScopedTheme scoped (theme);
            c.check (image, accentOf (theme));
        }
        // Undoes whatever a case may have set, so the cases don't depend on their order. The
        // relayout comes last because it has to see the restored scroll position.
        view.loopRange = nullptr;
        view.patternDropLane = -1;
        view.reorderDrag = {};
        view.audioImport = {};
        view.scrollTick = 0;
        engine.playheadSample = playhead;
        view.relayout();
    }
}

TEST_F (ArrangeViewPaint, AHalfHiddenWaveformShowsTheFramesInView)
{
    // Two seconds of silence, then two of a loud tone: with the first half scrolled out on the
    // left, the part in view is all tone.
    auto audio = soxWav ("arrange-half.wav", { "2", "sine", "55", "pad", "2", "0" });
    ASSERT_NE (audio, nullptr);
    ASSERT_EQ (audio->numFrames, 4 * 48000);
    addAudioAsset ("half", "Half", audio);
    auto track = addTrack ("Take");
    auto item = doc().addAudioClip (track, "half", 0, 0, audio->numFrames, 0.0);
    syncEngine();
    view.pixelsPerBeat = 60.0; // 8 beats at 120 bpm: 480 pixels
    // Four beats at 60 pixels are 240 pixels, exactly the silent half of the 480-pixel clip. The
    // row keeps its full bounds and starts 240 pixels left of the lanes.
    view.scrollTick = 4 * 960;
    view.refreshFromProject();
    waitForPeaks ("half");
    const auto& row = rowOf (item);
    ASSERT_EQ (row.bounds.getX(), view.getLaneArea().getX() - 240);

    const auto image = paintInTheme (view, 1);
    corvane::testing::ScopedTheme scoped (1);
    const auto ink = row.colour.brighter (0.45f);
    const auto top = row.bounds.getY() + 24;
    const auto bh = row.bounds.getHeight() - 30;
    // A row 2 pixels inside the highest reach of a full-scale wave, 0.43 of the band height above
    // its middle. In a band 60 high that is 30 - 25 + 2 = 7 pixels from the top, where loud audio
    // leaves ink and silence does not.
    const auto nearTop = top + bh / 2 - (int) (bh * 0.43f) + 2;
    const auto lanes = view.getLaneArea();
    // If the painter started from the clip's first frame instead of the first one in view, these
    // columns would show the silence.
    for (const auto x : { lanes.getX() + 4, lanes.getX() + 60, lanes.getX() + 120, lanes.getX() + 200 })
        EXPECT_TRUE (pixelMatches (image, x, nearTop, ink, 30)) << x;
    // Unscrolled, the same clip starts silent.
    view.scrollTick = 0;
    // The relayout makes `row` out of date, so the row is looked up again below. `nearTop` stays
    // usable because the scroll is horizontal. Now 60 pixels in is silence and 300 is tone.
    view.relayout();
    const auto whole = paintInTheme (view, 1);
    const auto& unscrolled = rowOf (item);
    EXPECT_FALSE (pixelMatches (whole, unscrolled.bounds.getX() + 60, nearTop, ink, 30));
    EXPECT_TRUE (pixelMatches (whole, unscrolled.bounds.getX() + 300, nearTop, ink, 30));
}

TEST_F (ArrangeViewPaint, PeaksArriveOncePerAssetAndOnlyForTheirDocument)
{
    auto audio = soxWav ("arrange-peaks.wav", { "1", "sine", "220" });
    ASSERT_NE (audio, nullptr);
    int applied = 0;
    view.peaksApplied = [&applied] { ++applied; };
    addAudioAsset ("loop", "Loop", audio);
    auto track = addTrack ("Loops");
    doc().addAudioClip (track, "loop", 0, 0, audio->numFrames, 0.0);
    doc().addAudioClip (track, "loop", 7680, 0, audio->numFrames, 0.0);
    syncEngine();
    view.refreshFromProject();
    // The cache is keyed by asset, so two clips on "loop" share one entry. It is still pending
    // here because no messages have run since the refresh.
    ASSERT_EQ (view.getPeakCache().getEntries().size(), 1u);
    EXPECT_TRUE (view.getPeakCache().getEntries().at ("loop").pending);
    waitForPeaks ("loop");
    EXPECT_EQ (applied, 1) << "two clips, one job";
    // The callback hands back the same decoded object, so the refresh must start no new job. The
    // messages that follow give an unwanted one time to show up.
    view.refreshAndRepaint();
    corvane::testing::runMessages (50);
    EXPECT_EQ (applied, 1) << "the same audio is not built again";

    // A job still on its way when another project opens: its result is dropped.
    decoded["loop"] = soxWav ("arrange-peaks-2.wav", { "1", "sine", "330" });
    // New audio under the same id starts another job, and the project is replaced before any
    // message runs, so its result is still outstanding at that moment.
    view.refreshAndRepaint();
    openNewProject();
    view.refreshFromProject();
    // Runs messages long enough for the late result to arrive. The count staying at 1 then means
    // it was discarded, and the empty cache that nothing of the old project was kept.
    for (int i = 0; i < 20; ++i)
        corvane::testing::runMessages (10);
    EXPECT_EQ (applied, 1);
    EXPECT_TRUE (view.getPeakCache().getEntries().empty());
    EXPECT_EQ (view.cachedPeaksFor ("loop"), nullptr);
}
} // namespace
} // namespace mirelo::testing
