/*
 * Drives a real processor and its editor without a host: clicks on targets, calls on the menu and
 * hold objects attached to them, ticks and audio blocks run by hand. Results are read back from
 * parameters, the processor's atomics, the areas reported to repaintWatch and painted images. The
 * tests build a new Fixture each, so no state passes between them. Pixel checks paint at one pixel
 * a design unit, which lets them use the painter's coordinates directly.
 */
#include "effects/vocoder/editor/VocoderEditor.h"

#include "effects/face/FaceValue.h"
#include "effects/vocoder/VocoderParameters.h"
#include "effects/vocoder/VocoderProcessor.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::vocoder
{
namespace
{
using corvane::testing::plainValue;
using corvane::testing::setPlain;

/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared before the editor, which holds a reference to it, so that it is destroyed after the
    // editor.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        // The sample rate and block size are set before the editor exists; play() sends blocks of
        // this same 256 samples.
        processor.prepareToPlay (48000.0, 256);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    // The editor goes while the processor is still whole. A test that has already reset it leaves
    // nothing to do here.
    ~Fixture() { editor.reset(); }

    drawing::Target& target (const juce::String& label, const juce::String& id = {})
    {
        auto* found = editor->findTarget (label, id);
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    // A real click in the middle of the target, so the binding made by the editor is exercised
    // along with the parameter.
    void press (const juce::String& label, const juce::String& id = {})
    {
        auto& t = target (label, id);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }

    // Calls a method of the object stored in the target's properties, which answers a menu or
    // starts a hold without opening a window or keeping a mouse button down. Methods that need no
    // argument still receive the default 0.
    void invoke (const juce::String& label, const char* property, const char* method, int argument = 0)
    {
        auto object = target (label).getProperties()[property];
        // Leaves just this helper when the object is missing; the calling test carries on with the
        // failure recorded.
        ASSERT_NE (object.getDynamicObject(), nullptr) << label;
        const juce::var value (argument);
        object.getDynamicObject()->invokeMethod (method, juce::var::NativeFunctionArgs (object, &value, 1));
    }

    /** One stereo block with a side chain, so the listen request is served or dropped. */
    void play (float level = 0.25f)
    {
        // Sized by the total of input channels, so the side chain's channels are filled along with
        // the main ones.
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 256);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // The listen mode sits above the bus bits in one word, so the shift drops the bus bits and
    // leaves 0 when nothing is listened to.
    int listenMode() const { return processor.routingStatus.load() >> plugin::Base::listenModeShift; }

    /** The face at one pixel a design unit. */
    juce::Image paintFace()
    {
        // The size of the whole design, so nothing is scaled and a design coordinate is also a
        // pixel coordinate.
        juce::Image image (juce::Image::ARGB, 1448, 1086, true);
        juce::Graphics g (image);
        // Called directly, so the knobs and other child components are not in the image.
        editor->paintDisplays (g);
        return image;
    }
};

/** How many pixels of the area differ between the two images. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return count;
}

juce::Colour displayColour (const char* name)
{
    const auto c = drawing::faceValue()[name];
    return corvane::testing::colourOfRgb (c);
}

// Checks that the scene's controls were built and bound, and that the canvas follows the editor's
// size.
TEST (VocoderEditor, TheFaceScalesIntoTheEditorWithItsControls)
{
    Fixture f;
    EXPECT_TRUE (f.processor.hasEditor());
    EXPECT_EQ (f.editor->face().getComponentID(), "vocoder.face");
    int knobs = 0, targets = 0;
    for (auto* child : f.editor->face().getChildren())
    {
        knobs += dynamic_cast<drawing::Knob*> (child) != nullptr;
        targets += dynamic_cast<drawing::Target*> (child) != nullptr;
    }
    EXPECT_EQ (knobs, 12);
    EXPECT_EQ (targets, 41);
    EXPECT_NE (f.editor->face().findChildWithID ("vocoder.region.analysis-band-bank"), nullptr);
    for (const auto& [width, height] : { std::pair { 933, 700 }, std::pair { 600, 450 } })
    {
        f.editor->setSize (width, height);
        // The smaller ratio wins so that the whole face fits. At 933 by 700 that is the width,
        // 0.6443 against 0.6446; at 600 by 450 both are 0.4144.
        const float scale = std::min ((float) width / 1448.0f, (float) height / 1086.0f);
        EXPECT_NEAR (f.editor->face().getTransform().mat00, scale, 1e-5f) << width;
    }
    // The disabled targets nothing binds stay so; the auditions are made usable.
    EXPECT_EQ (f.target ("Sidechain Routing").getTooltip(), "Not connected yet");
    EXPECT_FALSE (f.target ("Modulator input device").isEnabled());
    EXPECT_TRUE (f.target ("Carrier audition").isEnabled());
    EXPECT_TRUE (f.target ("Save preset").isEnabled()) << "the preset controls bind it";
    EXPECT_TRUE (f.target ("Save preset").getProperties().contains ("saveName"));
}

// A row with a label clicks a step target, and a row with typed text goes through applyEntry.
// Steps at the end of a range must stay there, 40 bands must become 32, and a text without a digit
// must change nothing.
TEST (VocoderEditor, StepsAndTypedEntriesStayInTheirRanges)
{
    Fixture f;
    const struct
    {
        const char* id;
        float start;
        const char* label;
        const char* typed;
        float expected;
    } cases[] = {
        { ids::bands, 32.0f, "Increase Bands", nullptr, 32.0f },
        { ids::bands, 24.0f, "Decrease Bands", nullptr, 16.0f },
        { ids::transpose, -24.0f, "Decrease Transpose", nullptr, -24.0f },
        { ids::transpose, 3.0f, "Increase Transpose", nullptr, 4.0f },
        { ids::bands, 16.0f, nullptr, "abc", 16.0f },
        { ids::bands, 16.0f, nullptr, "40", 32.0f },
        { ids::transpose, 0.0f, nullptr, "-5", -5.0f },
        { ids::transpose, 0.0f, nullptr, "-", 0.0f },
    };
    for (const auto& c : cases)
    {
        // Set anew for every row, so a row does not depend on the one before.
        setPlain (f.processor, c.id, c.start);
        if (c.label != nullptr)
            f.press (c.label);
        else
        {
            const bool bands = juce::String (c.id) == ids::bands;
            // The limits come from the caller, as applyEntry takes them as arguments: 8 to 32 for
            // bands, -24 to 24 for transpose.
            f.editor->applyEntry (c.id, c.typed, bands ? 8.0f : -24.0f, bands ? 32.0f : 24.0f);
        }
        EXPECT_EQ (plainValue (f.processor, c.id), c.expected) << (c.label != nullptr ? c.label : c.typed);
    }
}

// The rows run in order on one processor. The two Freeze rows rely on that: the first click turns
// it on, the second off.
TEST (VocoderEditor, TargetsSetTheirParametersInOneGestureEach)
{
    Fixture f;
    // Created before the first click so that it sees all the gestures.
    testing::ParameterGestures gestures (f.processor);
    const struct
    {
        const char* label;
        const char* id;
        float value;
    } cases[] = {
        { "Live Input", ids::sidechainSource, 0.0f },
        { "Sidechain", ids::sidechainSource, 1.0f },
        { "Square", ids::wave, 1.0f },
        { "Vintage", ids::character, 3.0f },
        { "Freeze", ids::freeze, 1.0f },
        { "Freeze", ids::freeze, 0.0f },
        { "MIDI Follow", ids::midiFollow, 0.0f },
        { "Scale / Chord Follow", ids::scaleFollow, 1.0f },
    };
    for (const auto& c : cases)
    {
        f.press (c.label);
        EXPECT_EQ (plainValue (f.processor, c.id), c.value) << c.label;
    }
    // One gesture a click, eight in all. Equal lists below show that the gestures closed in the
    // order they were opened.
    EXPECT_EQ (gestures.begun.size(), std::size (cases));
    EXPECT_EQ (gestures.ended, gestures.begun);

    // A choice target answers through its menu's item ids.
    f.invoke ("Scale", "menuChoice", "choose", 3);
    // Item ids lie one above the value, since 0 is what a dismissed menu answers: item 3 sets 2.
    EXPECT_EQ (plainValue (f.processor, ids::scale), 2.0f);
}

TEST (VocoderEditor, TheMoreControlsMenuListsTheCarriersAndBypassWithTicks)
{
    Fixture f;
    // Set before the menu is built, as the ticks are read from the finished menu.
    setPlain (f.processor, ids::carrier, 1.0f);
    auto menu = f.editor->moreControlsMenu();
    juce::StringArray items, ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
    {
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_EQ (items.joinIntoString ("|"),
               "1 Carrier: Internal carrier|2 Carrier: External main input|10 Bypass");
    EXPECT_EQ (ticked, juce::StringArray ("Carrier: External main input"));
    // Bypass is a toggle: this turns it on, and the same choice through the face at the end turns
    // it off.
    menu.answer (10);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
    // A menu closed without a choice answers 0, which must leave the parameter alone.
    menu.answer (0);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
    f.invoke ("More controls", "menuChoice", "choose", 1);
    EXPECT_EQ (plainValue (f.processor, ids::carrier), 0.0f);
    f.invoke ("More controls", "menuChoice", "choose", 10);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);
}

// Follows a hold through its two stages: the press sets the request at once, and the next block
// puts it in force. Release, a snapshot switch, a source click and closing the editor must all
// withdraw it.
TEST (VocoderEditor, HoldingAnAuditionListensUntilReleaseSwitchOrClose)
{
    Fixture f;
    f.play();
    // Read after a block, and it decides which request to expect: 1 with the monitor bus on, 2
    // without.
    const bool monitor = (f.processor.routingStatus.load() & plugin::Base::monitorOutputBit) != 0;
    const int expected = monitor ? 1 : 2;

    f.invoke ("Carrier audition", "holdToListen", "press");
    EXPECT_EQ (f.processor.listenSource.load(), 1);
    EXPECT_EQ (f.processor.listenRequest.load(), expected);
    // The mode is checked after this block, because the block is what serves the request.
    f.play();
    EXPECT_EQ (f.listenMode(), expected);
    f.invoke ("Carrier audition", "holdToListen", "release");
    EXPECT_EQ (f.processor.listenRequest.load(), 0);
    // No block has run since the release, so the mode itself must be cleared by the release and
    // not by the audio side.
    EXPECT_EQ (f.listenMode(), 0);

    f.invoke ("Modulator audition", "holdToListen", "press");
    EXPECT_EQ (f.processor.listenSource.load(), 0);
    EXPECT_EQ (f.processor.listenRequest.load(), expected);
    f.invoke ("Modulator audition", "holdToListen", "release");
    EXPECT_EQ (f.processor.listenRequest.load(), 0);

    f.invoke ("Carrier audition", "holdToListen", "press");
    // The hold is not released first; the click on another target has to end it.
    f.press ("Snapshot B");
    EXPECT_EQ (f.processor.listenRequest.load(), 0) << "a snapshot switch ends it";
    f.invoke ("Carrier audition", "holdToListen", "press");
    f.press ("Sidechain");
    EXPECT_EQ (f.processor.listenRequest.load(), 0) << "a source click ends it";

    f.invoke ("Carrier audition", "holdToListen", "press");
    f.play();
    EXPECT_EQ (f.listenMode(), expected);
    // Kept from before the close, to show that ending the hold clears the listen bits and leaves
    // the bus bits as they were.
    const int busBits = f.processor.routingStatus.load() & plugin::Base::routingBusBits;
    // Destroys the editor with the hold still in force, which its destructor must end.
    f.editor.reset();
    EXPECT_EQ (f.processor.listenRequest.load(), 0) << "closing the editor during a hold ends it";
    EXPECT_EQ (f.processor.routingStatus.load(), busBits);
    // A further block must not bring the listening back.
    f.play();
    EXPECT_EQ (f.listenMode(), 0);
}

TEST (VocoderEditor, AHoldAsksForTheMonitorBusWhenItIsOnElseForTheMainOutput)
{
    Fixture f;
    for (const auto& [status, request] : { std::pair { plugin::Base::monitorOutputBit, 1 },
                                           std::pair { plugin::Base::sidechainInputBit, 2 } })
    {
        // Stored by hand, with no block played in this test, so the press sees exactly this word.
        f.processor.routingStatus.store (status);
        f.invoke ("Carrier audition", "holdToListen", "press");
        EXPECT_EQ (f.processor.listenRequest.load(), request) << status;
        f.invoke ("Carrier audition", "holdToListen", "release");
        EXPECT_EQ (f.processor.listenRequest.load(), 0);
        EXPECT_EQ (f.processor.routingStatus.load(), status) << "the bus bits stay";
    }
}

TEST (VocoderEditor, TheBandsEntryOpensFilledAndReturnSetsTheClampedNumber)
{
    Fixture f;
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    // The id is needed because the view button of the band bank is labelled "Bands" too.
    f.press ("Bands", "vocoder.parameter.bands.control");
    juce::TextEditor* entry = nullptr;
    // The box appears while messages run, so they are pumped until it is found. ASSERT stops the
    // test here if it is not, before entry is used.
    ASSERT_TRUE (testing::runMessagesUntil (
        [&entry]
        {
            // Call-out boxes are looked for among the desktop's windows. A child that is not a
            // text editor sets entry back to null and the search goes on.
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* box =
                        dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                    for (auto* child : box->getChildren())
                        if ((entry = dynamic_cast<juce::TextEditor*> (child)) != nullptr)
                            return true;
            return false;
        }));
    EXPECT_EQ (entry->getText(), "24");
    entry->setText ("40");
    // Calls the handler that the Return key would run.
    entry->onReturnKey();
    EXPECT_EQ (plainValue (f.processor, ids::bands), 32.0f);
    // The box closes through messages as well, so they must run before it is gone. The entry goes
    // with it and is not touched from here on.
    EXPECT_TRUE (testing::runMessagesUntil (
        []
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)) !=
                    nullptr)
                    return false;
            return true;
        }))
        << "Return closes the box";
}

// Checks a parameter along with the name, since a name alone would not show that the preset was
// applied.
TEST (VocoderEditor, BothPresetLibrariesAndThePresetOptions)
{
    Fixture f;
    EXPECT_EQ (f.editor->mainPresetLibrary().entries.size(), 13u);
    EXPECT_EQ (f.editor->carrierPresetLibrary().entries.size(), 6u);
    f.invoke ("Preset options", "menuChoice", "choose", 1);
    EXPECT_EQ (f.editor->mainPresetLibrary().currentName(), "Robot Voice");
    EXPECT_EQ (plainValue (f.processor, ids::bands), 16.0f);
    f.invoke ("Preset options", "menuChoice", "choose", 2);
    EXPECT_EQ (f.editor->mainPresetLibrary().currentName(), "Init");
    f.invoke ("Carrier preset", "menuChoice", "choose", 4);
    EXPECT_EQ (f.editor->carrierPresetLibrary().currentName(), "Detuned Saw");
    EXPECT_EQ (plainValue (f.processor, ids::detune), 40.0f);
}

TEST (VocoderEditor, ViewSwitchesRepaintTheFaceAndMetersOnlyTheirDisplays)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    // The first tick has no earlier state to compare with and repaints the whole face; taking it
    // here gives the later ticks a baseline.
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1448, 1086));
    areas.clear();
    // Six ticks contain two of the third ticks on which the meters are compared.
    for (int i = 0; i < 6; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()) << "nothing moved";

    f.press ("Spectrum");
    EXPECT_EQ (f.editor->view(), 1);
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1448, 1086));
    areas.clear();

    // A level change reaches the displays on the next third tick, grown by 28.
    f.processor.modulatorLevelMeter.store (0.5f);
    // Three ticks in a row contain exactly one third tick, wherever the count stands.
    for (int i = 0; i < 3; ++i)
        f.editor->tick();
    // Without the margin of 28 on every side these are the meter at 39, 421 sized 72 by 188 and
    // the bank at 329, 299 sized 632 by 296.
    const std::vector<juce::Rectangle<int>> displays { { 11, 393, 128, 244 }, { 301, 271, 688, 352 } };
    auto sorted = areas;
    // Sorted by x so that the check does not depend on the order in which the displays are
    // repainted.
    std::sort (sorted.begin(), sorted.end(), [] (auto a, auto b) { return a.getX() < b.getX(); });
    EXPECT_EQ (sorted, displays);
    areas.clear();
    for (int i = 0; i < 6; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()) << "the held level is unchanged";
    // From 0.5 to 0.505 is about 0.09 dB, too little to repaint; 0.6 further down is about 1.6 dB
    // and must.
    f.processor.modulatorLevelMeter.store (0.505f);
    for (int i = 0; i < 6; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()) << "less than a quarter decibel";
    f.processor.modulatorLevelMeter.store (0.6f);
    for (int i = 0; i < 3; ++i)
        f.editor->tick();
    EXPECT_EQ (areas.size(), 2u);
}

TEST (VocoderEditor, TheIdleBankIsTallestAtTheLowBandsAndFormantsDrawsItsLine)
{
    Fixture f;
    // No block has been played, so the bank shows its idle shape, here in eight wide slots that
    // are easy to sample.
    setPlain (f.processor, ids::bands, 8.0f);
    f.editor->tick();
    const auto image = f.paintFace();
    const auto low = displayColour ("bandLow");
    // Bank origin 329, 299; chart x 52 .. 614; eight slots of 70.25.
    const auto slot = [] (int i) { return juce::Rectangle<int> (329 + 52 + 70 * i + 14, 299 + 30, 40, 248); };
    // The first idle bar has level 0.78 and is about 193 units tall, the eighth has 0.26 and is
    // about 64, which leaves ample room for the margin of 500.
    EXPECT_GT (testing::pixelsNear (image, slot (0), low, 23),
               testing::pixelsNear (image, slot (7), low, 23) + 500);

    // Formants is Spectrum with a dashed line at 316 + 2 × formant.
    setPlain (f.processor, ids::formant, 50.0f);
    // The formant is already set, so the two images differ in the view alone.
    f.press ("Spectrum");
    const auto spectrum = f.paintFace();
    f.press ("Formants");
    const auto formants = f.paintFace();
    const int x = 329 + 316 + 100;
    // The line is one unit wide and centred on a pixel edge, so it touches two columns. Its dashes
    // cover 150 of the 248 rows, which makes about 300 pixels, between the limits of 150 and 793.
    const int line = differingPixels (spectrum, formants, { x - 2, 299 + 30, 4, 248 });
    EXPECT_GT (line, 150);
    EXPECT_LT (line, 4 * 248 * 8 / 10) << "dashed, not solid";
    // Left of the line both views must draw the same curve and fill, pixel for pixel.
    EXPECT_EQ (differingPixels (spectrum, formants, { 329, 299 + 30, x - 2 - 329, 248 }), 0);
}

TEST (VocoderEditor, EachViewDrawsItsOwnBank)
{
    Fixture f;
    std::vector<juce::Image> views;
    for (const auto* label : { "Bands", "Spectrum", "Formants", "Phonemes" })
    {
        // The region's id picks the view button and not the number field that shares the label
        // "Bands".
        f.press (label, "vocoder.region.analysis-band-bank");
        views.push_back (f.paintFace().getClippedImage ({ 329, 299, 632, 296 }));
    }
    // Compares the six pairs once each. The images are already clipped to the bank, so their area
    // starts at 0, 0.
    for (size_t a = 0; a < views.size(); ++a)
        for (size_t b = a + 1; b < views.size(); ++b)
            EXPECT_GT (differingPixels (views[a], views[b], { 0, 0, 632, 296 }), 100) << a << " and " << b;
}

// Five moves between one press and one release must reach the host as a single gesture, not one a
// move.
TEST (VocoderEditor, ADragOnTheMixKnobIsOneGesture)
{
    Fixture f;
    drawing::Knob* mix = nullptr;
    for (auto* child : f.editor->face().getChildren())
        if (auto* knob = dynamic_cast<drawing::Knob*> (child);
            knob != nullptr && child->getComponentID().contains ("mix"))
            mix = knob;
    ASSERT_NE (mix, nullptr);
    testing::ParameterGestures gestures (f.processor);
    const auto from = mix->slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (mix->slider, from);
    // The moves go 8 to 40 pixels down from the same start point, and down lowers the value.
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (mix->slider, from, from.translated (0.0f, 8.0f * (float) i));
    testing::mouseUp (mix->slider, from, from.translated (0.0f, 40.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
    EXPECT_LT (plainValue (f.processor, ids::mix), 100.0f);
}

// Also writes an image for each theme and size to the artifacts folder, so the faces can be looked
// at after a run.
TEST (VocoderEditor, TheFacePaintsInEveryThemeAndSize)
{
    Fixture f;
    const juce::File artifacts (CORVANE_VOCODER_ARTIFACTS);
    artifacts.createDirectory();
    std::vector<juce::Colour> backgrounds;
    for (const auto& [width, height] : { std::pair { 933, 700 }, std::pair { 600, 450 } })
    {
        f.editor->setSize (width, height);
        for (const auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*f.editor, theme);
            testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + "-" +
                                                              juce::String (width) + ".png"));
            EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
            // Keeps the theme current while the expected colour is looked up, so that it belongs
            // to the theme just painted.
            const testing::ScopedTheme scoped (theme);
            const auto face = drawing::Scene::themeRole (vocoderScene().root, "--face");
            EXPECT_TRUE (testing::pixelMatches (image, 3, height - 3, face, 6)) << theme << " " << width;
            // Taken at one size, so the first two entries come from two different themes and not
            // from one theme at two sizes.
            if (width == 933)
                backgrounds.push_back (image.getPixelAt (3, height - 3));
        }
    }
    EXPECT_NE (backgrounds[0], backgrounds[1]);
}
} // namespace
} // namespace corvane::vocoder
