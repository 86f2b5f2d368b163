/*
 * Tests the meter's editor together with a real processor, and the text functions on their own.
 * The fixture feeds audio straight into the processor, moves a clock of its own and then calls the
 * editor's tick, after which a test reads the view or paints the editor into an image. Nothing
 * reaches the view without such a tick, so a parameter change is followed by one before its effect
 * is checked. Pixel positions are written for the editor at 933 by 700, and the painting tests
 * also leave PNG files in the artifacts folder. The clipboard test needs a display and xclip.
 */
#include "effects/meter/editor/MeterEditor.h"
#include "effects/meter/MeterParameters.h"
#include "effects/meter/MeterProcessor.h"
#include "effects/meter/editor/MeterTexts.h"
#include "effects/meter/tests/MeterSignals.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ReferenceTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::meter
{
namespace
{
constexpr double rate = 48000.0;
// At 48 kHz this is 100 ms of audio, so ten blocks make one second.
constexpr int block = 4800;

/** A processor, its editor on a stand-in clock, and blocks of audio fed straight to the processor. */
struct MeterEditorTest : ::testing::Test
{
    MeterEditorTest() { open(); }

    // Also serves to reopen: the old editor goes first, then the processor is prepared again, and
    // only then is a new editor built on it. The clock is set after construction, so the
    // constructor itself does not see the fixture's time.
    void open()
    {
        editor.reset();
        processor.prepareToPlay (rate, block);
        editor = std::make_unique<Editor> (processor);
        editor->clock = [this] { return now; };
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        // The parameter takes a value from 0 to 1, hence the conversion from the plain one. No
        // gesture is begun or ended here, so this does not stand in for a user's change in the
        // gesture tests.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Blocks of the same samples on both channels, then one tick 50 ms later. */
    void play (const std::vector<float>& left, const std::vector<float>& right, int blocks = 1)
    {
        // Sized by the left channel, so the right one must not be longer.
        juce::AudioBuffer<float> buffer (2, (int) left.size());
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // Refilled for each block because processBlock may write to the buffer, and every
            // block has to start from the same samples.
            buffer.copyFrom (0, 0, left.data(), (int) left.size());
            buffer.copyFrom (1, 0, right.data(), (int) right.size());
            processor.processBlock (buffer, midi);
        }
        // One tick for all the blocks: audio time and clock time are separate here. Ten blocks are
        // a second of audio but move the clock by only 50 ms.
        tick();
    }

    void playSine (int blocks, double amplitude = 0.1)
    {
        // A block holds 99.7 cycles of 997 Hz, so the tone jumps in phase where one block meets
        // the next.
        const auto samples = testing::sine (rate, 997.0, amplitude, block);
        play (samples, samples, blocks);
    }

    void tick (double milliseconds = 50.0)
    {
        // The clock moves before the editor's tick, so that tick already sees the new time.
        now += milliseconds;
        editor->tick();
    }

    juce::Image paintAt (int width, tokens::Theme theme)
    {
        // Integer arithmetic keeps the proportions: 933 gives exactly 700, and 2332 gives 1749
        // because the fraction is dropped.
        editor->setSize (width, width * 700 / 933);
        return corvane::testing::paintInTheme (*editor, theme);
    }

    Processor processor;
    // Declared after the processor it refers to, so it is destroyed before it.
    std::unique_ptr<Editor> editor;
    double now = 1000.0;
};

TEST (MeterEditor, BeforeTheHostPreparesItWaitsForASupportedRate)
{
    // Uses its own processor because the fixture's is prepared in its constructor. A rate of 4000
    // Hz lies below the supported range and must read the same as no rate at all.
    Processor unprepared;
    Editor editor (unprepared);
    editor.tick();
    EXPECT_EQ (editor.view().status, "Waiting for a supported audio rate (8-384 kHz)");
    unprepared.prepareToPlay (4000.0, 512);
    editor.tick();
    EXPECT_EQ (editor.view().status, "Waiting for a supported audio rate (8-384 kHz)");
}

TEST_F (MeterEditorTest, TheStatusFollowsItsPrecedence)
{
    tick();
    EXPECT_EQ (editor->view().status, "Waiting for audio");
    playSine (5);
    EXPECT_EQ (editor->view().status, "Measuring input audio");

    // The clock now stands 700 ms past the tick inside playSine, and the next tick takes it to 800
    // ms. The two fall on either side of the 750 ms limit.
    tick (700.0);
    EXPECT_EQ (editor->view().status, "Measuring input audio");
    tick (100.0); // 750 ms after the last fresh readings
    EXPECT_EQ (editor->view().status, "No new audio - last measurement");
    // Five blocks of 100 ms.
    EXPECT_NEAR (editor->view().readings.elapsed, 0.5, 1e-9); // still shown

    // Pausing also clears the elapsed time, which alone would read "Waiting for audio", so this
    // shows that the pause is tested first.
    set (ids::bypass, 1.0f);
    tick();
    EXPECT_EQ (editor->view().status, "Analysis paused");
    EXPECT_EQ (editor->view().readings.elapsed, 0.0);
}

TEST_F (MeterEditorTest, RightOnAMonoTrackIsUnavailableAndShowsNothing)
{
    // The editor is closed before the layout changes, and open() then prepares the processor for
    // the single channel.
    editor.reset();
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    open();
    set (ids::source, 2.0f);
    // Built by hand because play() makes a two-channel buffer.
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    const auto samples = testing::sine (rate, 997.0, 0.1, block);
    for (int b = 0; b < 5; ++b)
    {
        buffer.copyFrom (0, 0, samples.data(), block);
        processor.processBlock (buffer, midi);
        tick();
    }
    // The elapsed time stays at zero here as well, so the missing input has to win over "Waiting
    // for audio".
    EXPECT_EQ (editor->view().status, "Right input unavailable");
    EXPECT_EQ (editor->view().readings.elapsed, 0.0);
    EXPECT_EQ (editor->view().readings.channels, 0);
}

TEST_F (MeterEditorTest, TheFooterCountsInvalidSamplesAndSaysWhatTheLoudnessIs)
{
    auto samples = testing::sine (rate, 997.0, 0.1, block);
    // Copied before the bad values go in, so the total is two NaNs on the left plus one infinity
    // on the right. Both kinds and both channels are thus seen to count.
    auto right = samples;
    samples[3] = samples[40] = std::numeric_limits<float>::quiet_NaN();
    right[7] = std::numeric_limits<float>::infinity();
    play (samples, right);
    EXPECT_EQ (statusLine (editor->view().status, editor->view().readings.nonFiniteCount),
               "Measuring input audio   |   3 invalid samples ignored   |   Loudness: ungated K-weighted "
               "estimate, not BS.1770 compliant");
}

TEST (MeterTexts, LoudnessAgainstTheTargetAndAtTheFloor)
{
    struct Case
    {
        double value;
        bool relative;
        bool isLoudness;
        const char* expected;
    };
    // Against the target of -23, -22.96 is 0.04 above and rounds to "0.0" without a plus, -23.03
    // rounds to zero from below and must lose its minus, and -23.06 is far enough down for "-0.1".
    // The value 5.0 marked as no loudness ignores the target.
    const Case cases[] = {
        { -20.0, true, true, "+3.0" },  { -22.96, true, true, "0.0" }, { -23.03, true, true, "0.0" },
        { -23.06, true, true, "-0.1" }, { -120.0, true, true, "--" },  { -22.96, false, true, "-23.0" },
        { -0.04, false, true, "0.0" },  { 5.0, true, false, "5.0" },   { -130.0, false, true, "" },
    };
    for (const auto& c : cases)
    {
        const auto text = loudnessText (c.value, true, c.isLoudness, c.relative, -23.0);
        // An absolute value at or below -120 is compared with the floor text instead of the
        // table's string, so the last case's string is never read. At the floor against the
        // target, the table's "--" does apply.
        EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 (c.value <= -120.0 && !c.relative
                                                                   ? "\xe2\x89\xa4 \xe2\x88\x92"
                                                                     "120"
                                                                   : c.expected)))
            << c.value;
        EXPECT_FALSE (text.startsWith ("-0.0")) << c.value;
    }
    EXPECT_EQ (loudnessText (-10.0, false, true, false, -23.0), "--");
    EXPECT_EQ (levelText (-120.0, true), juce::String (juce::CharPointer_UTF8 ("\xe2\x89\xa4 \xe2\x88\x92"
                                                                               "120")));
    EXPECT_EQ (levelText (-0.01, true), "0.0");
    EXPECT_EQ (levelText (-3.0, false), "--");
    EXPECT_EQ (elapsedText (3725.9), "01:02:05");
}

TEST_F (MeterEditorTest, CopyReadingsPutsTheEmptyReadingsOnTheClipboard)
{
    // A tick without any audio, so every reading is still not valid while the target already shows
    // its default.
    tick();
    auto more = editor->moreMenu();
    more.answer (3);
    const juce::String expected = "Integrated: -- LUFS\nShort-term: -- LUFS\nMomentary: -- LUFS\n"
                                  "Loudness range: -- LU\nTarget: -14 LUFS\n";
    EXPECT_EQ (editor->readingsText(), expected);
    // Asking the display who owns the clipboard also sends it the ownership still queued here.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), expected);
    // Read back by another program while this one's message loop serves the selection; its output
    // goes to a file, since reading a pipe would hold up the loop it waits for.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-meter-clipboard", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("clipboard.txt");
    juce::ChildProcess xclip;
    // The shell does the redirection, and the flags of 0 ask for no pipe from the child.
    ASSERT_TRUE (xclip.start (
        juce::StringArray { "sh", "-c", "xclip -o -selection clipboard > '" + file.getFullPathName() + "'" },
        0))
        << "xclip is installed by tools/setup-debian.sh";
    // An X11 selection is handed over by the program that owns it, so this process must keep
    // handling messages while xclip asks for the text. Simply waiting for the child would leave
    // both stuck.
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return !xclip.isRunning(); }, 60000));
    // Read before the folder is deleted, and compared afterwards.
    const auto output = file.loadFileAsString();
    folder.deleteRecursively();
    EXPECT_EQ (output, expected);
}

TEST_F (MeterEditorTest, MenuAnswersSetTheTargetAndRelativeInOneGestureAndNothingAfterClosing)
{
    tick();
    corvane::testing::ParameterGestures gestures (processor);
    editor->moreMenu().answer (104);
    EXPECT_EQ (processor.parameterState()
                   .getParameter (ids::target)
                   ->convertFrom0to1 (processor.parameterState().getParameter (ids::target)->getValue()),
               4.0f);
    editor->moreMenu().answer (1);
    EXPECT_GT (processor.parameterState().getParameter (ids::relative)->getValue(), 0.5f);
    // One gesture for the target and one for the relative switch, each begun and ended once.
    EXPECT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.ended.size(), 2u);

    // This menu is taken while the editor lives and answered after it is gone. The target must
    // stay at the 4 chosen above, and no reset may reach the processor.
    auto late = editor->moreMenu();
    editor.reset();
    late.answer (100);
    late.answer (2);
    EXPECT_EQ (processor.parameterState()
                   .getParameter (ids::target)
                   ->convertFrom0to1 (processor.parameterState().getParameter (ids::target)->getValue()),
               4.0f);
    EXPECT_EQ (processor.resetRequestCount(), 0u);
}

TEST_F (MeterEditorTest, AChoiceInAComboBoxIsOneGesture)
{
    auto* box =
        dynamic_cast<juce::ComboBox*> (corvane::testing::findComponent (*editor, "Spectrum averaging"));
    ASSERT_NE (box, nullptr);
    corvane::testing::ParameterGestures gestures (processor);
    // The synchronous notification runs the listeners before the call returns, so the parameter
    // can be checked on the next line.
    box->setSelectedItemIndex (0, juce::sendNotificationSync); // as a click on "Off" chooses it
    EXPECT_EQ (processor.parameterState().getParameter (ids::averaging)->getValue(), 0.0f);
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
}

TEST_F (MeterEditorTest, AveragingOffShowsEachSpectrumAndTheFirstAfterAResetIsUnsmoothed)
{
    set (ids::averaging, 3.0f); // slow
    playSine (10, 0.1);
    // Kept as a copy because later ticks replace the view's spectrum.
    const auto loud = editor->view().readings.spectrum;
    ASSERT_TRUE (editor->view().readings.spectrumReady);
    EXPECT_EQ (editor->view().bandLevel, loud); // the first spectrum, whatever the averaging
    // The loudest band is followed because the fall from amplitude 0.1 to 0.01, 20 dB, shows most
    // clearly where the tone lies.
    const auto peak = (std::size_t) (std::max_element (loud.begin(), loud.end()) - loud.begin());
    playSine (10, 0.01);
    EXPECT_GT (editor->view().bandLevel[peak],
               editor->view().readings.spectrum[peak] + 1.0f); // still falling

    // After a reset there is no earlier spectrum to average with, so even the slow setting must
    // show the next one exactly as measured.
    editor->resetAnalysis();
    playSine (10, 0.01);
    EXPECT_EQ (editor->view().bandLevel, editor->view().readings.spectrum);

    set (ids::averaging, 0.0f);
    // With averaging off, the jump back up by 20 dB has to appear in full at one tick.
    playSine (10, 0.1);
    EXPECT_EQ (editor->view().bandLevel, editor->view().readings.spectrum);
}

TEST_F (MeterEditorTest, AnIdleEditorRepaintsNothingAndNewReadingsRepaintOnlyTheirSections)
{
    std::vector<std::pair<int, juce::Rectangle<int>>> areas; // tick, area
    int ticks = 0;
    editor->repaintWatch = [&] (juce::Rectangle<int> r) { areas.emplace_back (ticks, r); };
    // Lets the readings and the first repaints settle. What was recorded up to here is then
    // dropped, so only repaints without new audio count.
    playSine (50);
    tick();
    areas.clear();
    for (int t = 0; t < 12; ++t)
        tick (20.0); // well within the 750 ms after which the status changes
    EXPECT_TRUE (areas.empty());

    std::vector<juce::Rectangle<int>> sections;
    for (int section = 0; section < Editor::sectionCount; ++section)
        sections.push_back (Editor::sectionArea (section).getSmallestIntegerContainer());
    // The loop counts with the variable the callback records, so each area carries the number of
    // its tick. The tone moves from 3000 to 14500 Hz in steps of 500, giving the spectrum
    // something new to show every time.
    for (ticks = 0; ticks < 24; ++ticks)
    {
        const auto other = testing::sine (rate, 3000.0 + 500.0 * ticks, 0.1, block);
        play (other, other);
    }
    ASSERT_FALSE (areas.empty());
    bool spectrumRepainted = false;
    // Starting at -10 lets a first repaint at tick 0 pass, since the gap of 10 exceeds both
    // limits. A section repainted twice within one tick has a gap of 0 and fails.
    std::vector<int> lastTick (sections.size(), -10);
    for (const auto& [tick, area] : areas)
    {
        const auto found = std::find (sections.begin(), sections.end(), area);
        ASSERT_NE (found, sections.end()) << area.toString(); // never the whole editor
        const auto section = (std::size_t) (found - sections.begin());
        const bool fast = section == 0 || section == 3 || section == 4 || section == 5;
        spectrumRepainted = spectrumRepainted || section == 0;
        // Fast sections at most every second tick, slow ones every sixth.
        EXPECT_GE (tick - lastTick[section], fast ? 2 : 6) << "section " << section;
        lastTick[section] = tick;
    }
    EXPECT_TRUE (spectrumRepainted);
}

TEST_F (MeterEditorTest, ARepaintOfTheSpectrumLeavesEveryOtherPanelUntouched)
{
    playSine (50);
    auto image = paintAt (933, 1);
    // A plain assignment of a juce::Image shares its pixels, so the comparison needs a real copy.
    const auto before = image.createCopy();
    // A different tone at a higher level changes the readings, so a panel that painted outside the
    // clip would be likely to show new content.
    const auto other = testing::sine (rate, 5000.0, 0.3, block);
    play (other, other, 10);
    {
        juce::Graphics g (image);
        // Stands in for a partial repaint: the whole editor paints again over the old image, but
        // only the spectrum's area may change.
        g.reduceClipRegion (Editor::sectionArea (0).getSmallestIntegerContainer());
        editor->paintEntireComponent (g, true);
    }
    int changedInside = 0;
    const auto inside = Editor::sectionArea (0).getSmallestIntegerContainer();
    // Every second pixel in each direction is enough and keeps the loop to a quarter of the image.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const bool same = image.getPixelAt (x, y) == before.getPixelAt (x, y);
            if (inside.contains (x, y))
                changedInside += same ? 0 : 1;
            else
                ASSERT_TRUE (same) << x << ", " << y;
        }
    EXPECT_GT (changedInside, 20);
}

/** How many pixels of the area differ clearly from colour. */
int pixelsAwayFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return area.getWidth() * area.getHeight() - corvane::testing::pixelsNear (image, area, colour, 24);
}

TEST_F (MeterEditorTest, PanelsPaintTheirGridsLabelsAndUnitsInEveryTheme)
{
    const auto artifacts = juce::File (CORVANE_METER_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto theme : corvane::testing::allThemes)
    {
        SCOPED_TRACE (theme);
        set (ids::scale, 2.0f); // 60 dB
        tick();
        auto image = paintAt (933, theme);
        corvane::testing::writePng (image, artifacts.getChildFile ("meter-" + juce::String (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // The plain plot background, taken between two grid lines. No audio is played, so no trace
        // crosses this column.
        const auto well = image.getPixelAt (100, 200);
        for (const int level : { -60, -45, -30, -15, 0 })
        {
            // The 60 dB span 143 pixels, from 269 at the bottom to 126 at the top; -30 falls on
            // 197.5 and rounds to 198.
            const int y = (int) std::round (269.0 - (level + 60.0) / 60.0 * 143.0);
            EXPECT_NE (image.getPixelAt (100, y), well) << level;
        }
        // Row 251 is halfway between the lines for -60 at 269 and -45 at 233, so it must be bare.
        EXPECT_EQ (image.getPixelAt (100, (int) std::round (269.0 - 7.5 / 60.0 * 143.0)), well);

        // The units under the three loudness tiles and in the corner, "LUFS" then "LU".
        const juce::Rectangle<int> units[] = { { 633, 185, 137, 15 },
                                               { 776, 185, 137, 15 },
                                               { 633, 280, 137, 15 } };
        const auto tileWell = image.getPixelAt (640, 200);
        const juce::Rectangle<int> corner (832, 91, 32, 15);
        const auto panel = image.getPixelAt (820, 98);
        std::vector<int> absolute;
        for (const auto& unit : units)
            absolute.push_back (pixelsAwayFrom (image, unit, tileWell));
        const int cornerAbsolute = pixelsAwayFrom (image, corner, panel);
        set (ids::relative, 1.0f);
        tick();
        image = paintAt (933, theme);
        for (size_t i = 0; i < std::size (units); ++i)
        {
            const int lu = pixelsAwayFrom (image, units[i], tileWell);
            EXPECT_GT (lu, 10) << i;
            // "LU" has half the letters of "LUFS", so its ink must drop clearly; the check above
            // makes sure that something is still drawn.
            EXPECT_LT (lu, absolute[i] * 3 / 4) << i;
        }
        EXPECT_LT (pixelsAwayFrom (image, corner, panel), cornerAbsolute * 3 / 4);
        // Set back so that the next theme again starts its measurement with "LUFS".
        set (ids::relative, 0.0f);

        // The logo differs from the plain background around it.
        const auto background = image.getPixelAt (5, 5);
        EXPECT_GT (pixelsAwayFrom (image, { 19, 17, 168, 42 }, background), 200);

        set (ids::scale, 2.0f);
        tick();
        const auto large = paintAt (2332, theme);
        ASSERT_EQ (large.getWidth(), 2332);
        const float s = 2332.0f / 933.0f;
        const auto largeWell = large.getPixelAt (250, 500);
        for (const int level : { -60, -45, -30, -15, 0 })
        {
            // The added half aims at the middle of the line's row before scaling. Level 0 is at
            // row 126, and 126.5 times about 2.5 gives 316, inside the thicker line.
            const double y = std::round (269.0 - (level + 60.0) / 60.0 * 143.0) + 0.5;
            EXPECT_NE (large.getPixelAt (250, (int) (y * s)), largeWell) << level;
        }
        corvane::testing::writePng (large,
                                    artifacts.getChildFile ("meter-large-" + juce::String (theme) + ".png"));
    }
}

TEST_F (MeterEditorTest, ShowsItsNameInTheHeaderAndTheFooterWithItsVersion)
{
    editor->setSize (933, 700);
    // The name is listed twice, for the header and for the footer. The version is spelled out, so
    // a new version number needs a change here.
    EXPECT_EQ (corvane::testing::textsNotShown (*editor, { "CorVane Meter", "CorVane Meter", "v0.6.0" }), "");
}

TEST_F (MeterEditorTest, FrequencyLabelsEndAtTheTopOfTheRate)
{
    for (const auto& [sampleRate, drawnUpTo, notDrawnFrom] :
         { std::tuple { 44100.0, 554, 600 }, std::tuple { 8000.0, 489, 530 } })
    {
        SCOPED_TRACE (sampleRate);
        // Prepared anew under the open editor, so the tick has to pick up the changed rate.
        processor.prepareToPlay (sampleRate, 512);
        tick();
        const auto image = paintAt (933, 1);
        const auto well = image.getPixelAt (100, 200);
        EXPECT_GT (pixelsAwayFrom (image, { drawnUpTo, 277, 30, 12 }, well), 5);
        // The width is worked out so that the bare strip ends at x 609 for both rates: 9 pixels
        // from 600, or 79 from 530.
        EXPECT_EQ (pixelsAwayFrom (image, { notDrawnFrom, 277, 600 - notDrawnFrom + 9, 12 }, well), 0);
    }
}

TEST_F (MeterEditorTest, SilenceReadsTheFloorInCharactersTheFontsHold)
{
    const std::vector<float> silence ((std::size_t) block, 0.0f);
    // Four seconds of digital silence still count as measured time, so the level must read the
    // floor and not stay blank.
    play (silence, silence, 40);
    ASSERT_GT (editor->view().readings.elapsed, 0.0);
    const auto artifacts = juce::File (CORVANE_METER_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto theme : corvane::testing::allThemes)
        corvane::testing::writePng (
            paintAt (933, theme), artifacts.getChildFile ("meter-silence-" + juce::String (theme) + ".png"));
    EXPECT_EQ (levelText (editor->view().readings.truePeakLeft, true), floorText());

    // The metadata's last row, "Mode  Live", sits whole inside its panel (bottom edge at 662).
    const auto image = paintAt (933, 1);
    // The reference colour comes from just below the row's text.
    const auto panel = image.getPixelAt (700, 657);
    const auto inkRows = [&] (int top, int bottom)
    {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 637; x < 909; ++x)
                ink += !corvane::testing::pixelMatches (image, x, y, panel, 40);
        return ink;
    };
    EXPECT_GT (inkRows (636, 656), 20) << "the row is drawn";
    // The strip stops short of 662 so that the panel's own border is not counted as ink.
    EXPECT_EQ (inkRows (656, 661), 0) << "nothing of it reaches the panel's edge";
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "\"" << floorText() << "\" shows whole";
}

TEST_F (MeterEditorTest, TheHistoryWaitsForTwoPointsAndAFullOneSpansThePlot)
{
    const auto teal = juce::Colour (0xff47dbcb);
    // After 0.4 s there is a single point, and a line needs two, so no pixel of the trace's colour
    // may appear yet.
    playSine (4);
    ASSERT_EQ (editor->view().readings.historyCount, 1);
    auto image = paintAt (933, 1);
    EXPECT_EQ (corvane::testing::pixelsNear (image, { 54, 357, 440, 101 }, teal, 30), 0);
    // With the first four this makes 144 blocks, 14.4 s, by which the history holds its full 128
    // points.
    playSine (140);
    ASSERT_EQ (editor->view().readings.historyCount, 128);
    image = paintAt (933, 1);
    juce::File (CORVANE_METER_ARTIFACTS).createDirectory();
    corvane::testing::writePng (image,
                                juce::File (CORVANE_METER_ARTIFACTS).getChildFile ("meter-measuring.png"));
    EXPECT_GT (corvane::testing::pixelsNear (image, { 54, 357, 12, 101 }, teal, 30), 0); // the oldest end
    // The newest end: this strip closes at x 494, the same right edge as the whole area searched
    // above.
    EXPECT_GT (corvane::testing::pixelsNear (image, { 482, 357, 12, 101 }, teal, 30), 0);
}

TEST_F (MeterEditorTest, ALeftOnlySignalLiesOnTheRisingDiagonalOfTheScope)
{
    const auto samples = testing::sine (rate, 997.0, 0.8, block);
    // The constant is about 78 dB below the left channel's peak of 0.8, too small to pull the
    // trace visibly off the diagonal.
    std::vector<float> right (samples.size(), 1.0e-4f); // enough energy for a stereo reading
    play (samples, right, 2);
    ASSERT_TRUE (editor->view().readings.stereoValid);
    const auto image = paintAt (933, 1);
    const auto teal = juce::Colour (0xff47dbcb);
    // Up and right of the centre, and down and left; never on the other diagonal.
    EXPECT_GT (corvane::testing::pixelsNear (image, { 115, 570, 10, 10 }, teal, 60), 0);
    // The four boxes lie evenly around a centre near (104, 593), two on each diagonal.
    EXPECT_GT (corvane::testing::pixelsNear (image, { 83, 607, 10, 10 }, teal, 60), 0);
    EXPECT_EQ (corvane::testing::pixelsNear (image, { 83, 570, 10, 10 }, teal, 60), 0);
    EXPECT_EQ (corvane::testing::pixelsNear (image, { 115, 607, 10, 10 }, teal, 60), 0);
}

TEST_F (MeterEditorTest, OpensAtItsSizeScalesWithinItsLimitsAndClosesRepeatedly)
{
    EXPECT_EQ (editor->getWidth(), 933);
    EXPECT_EQ (editor->getHeight(), 700);
    // Each round destroys the current editor and builds another on the same processor.
    for (int i = 0; i < 3; ++i)
        open();
    EXPECT_TRUE (editor->isResizable());
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The limits are 0.75 and 2.5 times the opening size, in whole pixels: 699.75 becomes 700 and
    // 2332.5 becomes 2332.
    EXPECT_EQ (limits->getMinimumWidth(), 700);
    EXPECT_EQ (limits->getMinimumHeight(), 525);
    EXPECT_EQ (limits->getMaximumWidth(), 2332);
    EXPECT_EQ (limits->getMaximumHeight(), 1750);
    // Children scale with the editor.
    editor->setSize (1866, 1400);
    // At twice the opening size the expected bounds are double those at 933 by 700, which would be
    // (488, 37, 82, 30).
    EXPECT_EQ (corvane::testing::findComponent (*editor, "Source")->getBounds(),
               juce::Rectangle<int> (976, 74, 164, 60));
}
} // namespace
} // namespace corvane::meter
