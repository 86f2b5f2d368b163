/*
 * Supplies what an orchestral editor needs to run under test: an instrument with presets, a Player
 * wired to it, a scene assembled as JSON text and the constants that give the scene's targets
 * their actions. The parts are tied together by strings alone: a parameter id made in
 * addTestParameters turns up again in the presets, in the scene's records and in the rules and
 * rack of testConstants, so a rename has to be made in each of them. Colours come from
 * sceneColoursFor, which both the scene and the pixel tests read. The Player keeps references to
 * the instrument and the note log, which must outlive it.
 */
#pragma once

// A small instrument on the melodic base and a scene written here in three themes, with the
// editor constants over both, for the orchestral editor's tests and benchmarks.

#include "instrument/orchestral/Editor.h"

#include <atomic>
#include <bitset>
#include <cstdlib>
#include <string>

namespace corvane::orchestral::testing
{
// The order sets the choice index. "High" is index 2, the number used by the target
// "test.parameter.focus.2" and by the scene layer that depends on focus.
inline constexpr const char* focusNames[] = { "Low", "Middle", "High", "Top" };

inline void addTestParameters (plugin::Base::ParameterList& list)
{
    using juce::AudioParameterBool, juce::AudioParameterChoice, juce::AudioParameterFloat;
    // The length 4 is passed by hand because focusNames is a plain array of pointers; it has to
    // change along with the array.
    list.push_back (std::make_unique<AudioParameterChoice> (juce::ParameterID ("focus", 1), "Focus",
                                                            juce::StringArray (focusNames, 4), 0));
    list.push_back (
        std::make_unique<AudioParameterChoice> (juce::ParameterID ("articulation", 1), "Articulation",
                                                juce::StringArray { "Sustain", "Staccato", "Swell" }, 0));
    list.push_back (std::make_unique<AudioParameterBool> (juce::ParameterID ("legato", 1), "Legato", false));
    list.push_back (
        std::make_unique<AudioParameterFloat> (juce::ParameterID ("dynamics", 1), "Dynamics",
                                               juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 64.0f));
    list.push_back (std::make_unique<AudioParameterFloat> (
        juce::ParameterID ("tone", 1), "Tone", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
    list.push_back (
        std::make_unique<AudioParameterBool> (juce::ParameterID ("fxpower", 1), "FX power", true));
    // Each pass adds a switch and a choice, giving fxeq, fxeqtype, fxreverb and fxreverbtype, the
    // ids the rack stages in testConstants refer to.
    for (const char* stage : { "fxeq", "fxreverb" })
    {
        list.push_back (std::make_unique<AudioParameterBool> (juce::ParameterID (stage, 1), stage, true));
        list.push_back (std::make_unique<AudioParameterChoice> (
            juce::ParameterID (juce::String (stage) + "type", 1), juce::String (stage) + " type",
            juce::StringArray { "Warm", "Bright", "Hall" }, 0));
    }
    list.push_back (std::make_unique<AudioParameterChoice> (
        juce::ParameterID ("hall", 1), "Hall", juce::StringArray { "Concert Hall", "Chamber", "Studio" }, 0));
    list.push_back (
        std::make_unique<AudioParameterFloat> (juce::ParameterID ("reverb", 1), "Reverb",
                                               juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 30.0f));
}

inline shell::ShellSpec orchestralSpec()
{
    shell::ShellSpec spec;
    spec.title = "Orchestral Test";
    return spec;
}

// The parameters a preset covers. The effect, hall and reverb parameters are left out, and the
// values of each factory preset below use exactly these five ids.
inline const std::vector<juce::String> presetIds { "focus", "articulation", "legato", "dynamics", "tone" };

/** A preset folder of its own for as long as it lives, so no test sees another's presets or
    favourites. */
struct OwnPresetFolder
{
    OwnPresetFolder()
    {
        // createTempFile only picks an unused name, so the directory has to be made here. The root
        // member is already initialised when this body runs.
        root.createDirectory();
        // The environment belongs to the whole process, so the folder made last is the one in
        // force. setenv copies the text, which lets the temporary path string go at the end of the
        // statement.
        setenv ("CORVANE_PRESETS_DIR", root.getFullPathName().toRawUTF8(), 1);
        unsetenv ("CORVANE_PRESET_LIST_DIR");
    }
    ~OwnPresetFolder()
    {
        // The variable goes first, so it does not name a folder that is already deleted.
        unsetenv ("CORVANE_PRESETS_DIR");
        root.deleteRecursively();
    }

    const juce::File root = juce::File::createTempFile ("orchestral-presets");
};

/** The test instrument: its parameters, wheel words, panic flag and preset library. */
class TestInstrument : public melodic::Processor
{
public:
    // Members are built in the order of their declaration, so presetFolder has set the environment
    // before library is constructed, and library is destroyed before the folder is deleted. The
    // parameter state belongs to the base class and therefore exists by the time library asks for
    // it.
    TestInstrument()
        : melodic::Processor (orchestralSpec(), 1, 0, addTestParameters, 1)
        , presetFolder()
        , library (presets::ParameterSet (parameterState(), presetIds), "Orchestral Test")
    {
        setInstrumentId ("orchestraltest");
        // The values are plain ones, not normalised: focus is a choice index and dynamics is 64
        // out of 100. Presets differ only in focus and tone, so those two tell a test which one
        // was loaded.
        auto preset = [] (const char* name, const char* category, float focus, float tone)
        {
            presets::Preset p;
            p.name = name;
            p.category = category;
            p.isFactory = true;
            p.values = { { "focus", focus },
                         { "articulation", 0.0f },
                         { "legato", 0.0f },
                         { "dynamics", 64.0f },
                         { "tone", tone } };
            return p;
        };
        // The categories alternate, so the next "Lead" after "Bold Call" is two places on, and
        // stepping within a category gives a different result from stepping through the whole
        // list.
        library.addFactoryPresets ({ preset ("Bold Call", "Lead", 0, 10), preset ("Soft Bed", "Pad", 1, 20),
                                     preset ("Bright Call", "Lead", 2, 30), preset ("Deep Bed", "Pad", 3, 40),
                                     preset ("Last Call", "Lead", 1, 50) });
    }
    // Runs before the members above the base are destroyed, while the library and the preset
    // folder still exist.
    ~TestInstrument() override { stopLoader(); }

    // The fixtures construct the Editor directly from a Player and the constants, so the processor
    // offers none of its own.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    // Gives the plain value, for example 64 for dynamics. The id must be one that
    // addTestParameters made, because an unknown one yields a null pointer that is dereferenced
    // here.
    float raw (const juce::String& id) const { return parameterState().getRawParameterValue (id)->load(); }

    OwnPresetFolder presetFolder;
    presets::PresetLibrary library;
    // Pitch runs from 0 to 16383 and rests at its centre, 8192; modulation runs from 0 to 127 and
    // rests at 0.
    std::atomic<int> pitch { 8192 }, modulation { 0 };
    std::atomic<bool> panicRequested { false };
    // Separate from the "articulation" parameter: setting one does not move the other here.
    // Player::appendState passes this one on.
    std::atomic<int> articulationInUse { 0 };
};

/** Every note the keyboard queued, as "on 60" and "off 60". */
struct NoteLog
{
    // Note-ons also carry their velocity, as in "on 60 0.8"; note-offs have none.
    std::vector<juce::String> events;
    // Not derived from events: a test sets the bits itself to make a key look held from elsewhere.
    std::bitset<128> held;
};

// The callbacks capture both arguments by reference, so the returned Player is valid only as long
// as the instrument and the log are.
inline Player playerFor (TestInstrument& instrument, NoteLog& notes)
{
    // The first two fields are bound at once; the six empty ones are the callbacks assigned by
    // name below, so a new field in Player means a change here.
    Player player { instrument, instrument.library, {}, {}, {}, {}, {}, {} };
    // Each wheel is a reader and a writer over one atomic, so what a wheel component writes is
    // what it reads back when it paints.
    player.pitchWheel = { [&instrument] { return instrument.pitch.load(); },
                          [&instrument] (int v) { instrument.pitch.store (v); } };
    player.modulationWheel = { [&instrument] { return instrument.modulation.load(); },
                               [&instrument] (int v) { instrument.modulation.store (v); } };
    player.panic = [&instrument] { instrument.panicRequested.store (true); };
    player.playNote = [&notes] (int note, float velocity, bool off)
    {
        notes.events.push_back ((off ? "off " : "on ") + juce::String (note) +
                                (off ? "" : " " + juce::String (velocity)));
    };
    // The bitset's index operator does no range check, so key must lie between 0 and 127.
    player.keyHeld = [&notes] (int key) { return notes.held[(std::size_t) key]; };
    // Adds one value to the end and leaves those already in the vector as they are.
    player.appendState = [&instrument] (std::vector<float>& values)
    { values.push_back ((float) instrument.articulationInUse.load()); };
    return player;
}

/** Per theme: the face base, the value ink, the text role and the tab label colour. */
struct SceneColours
{
    juce::Colour base, ink, text, label;
};

// Any id other than the two named ones, "dark" among them, gets the last set. The three inks
// differ clearly, so a pixel painted with the wrong theme's ink fails its test.
inline SceneColours sceneColoursFor (const std::string& themeId)
{
    if (themeId == "dorvik")
        return { juce::Colour (0xffeeeae3), juce::Colour (0xffc0392b), juce::Colour (0xff2a2f36),
                 juce::Colour (0xff707070) };
    if (themeId == "dorvik-dark")
        return { juce::Colour (0xff1e2933), juce::Colour (0xff3fb8af), juce::Colour (0xffd4dce5),
                 juce::Colour (0xff909090) };
    return { juce::Colour (0xff1e2b33), juce::Colour (0xfff0a030), juce::Colour (0xffe6e9ec),
             juce::Colour (0xff808080) };
}

// A JSON array with all four channels from 0 to 255, alpha included: the "dorvik" ink becomes
// [192, 57, 43, 255].
inline std::string rgbaOf (juce::Colour c)
{
    return "[" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
           std::to_string (c.getBlue()) + ", " + std::to_string (c.getAlpha()) + "]";
}

// The same colour in CSS form, rgb(192, 57, 43). Alpha is dropped, so this suits opaque colours
// only.
inline std::string cssOf (juce::Colour c)
{
    return "rgb(" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
           std::to_string (c.getBlue()) + ")";
}

// Writes one theme as JSON by joining strings. Nothing is escaped, so labels and ids must not
// contain quotes or backslashes. The geometry is the same for each theme; only the colours taken
// from sceneColoursFor change.
inline std::string sceneTheme (const std::string& themeId)
{
    const auto c = sceneColoursFor (themeId);
    const auto fill = [] (juce::Colour colour)
    { return "{\"rgba\": " + rgbaOf (colour) + ", \"role\": \"\"}"; };
    // extra is pasted in just before the closing brace, so it must be empty or start with a comma.
    // The same holds for the text and knob helpers.
    const auto surface =
        [&] (double order, const std::string& bounds, juce::Colour colour, const std::string& extra)
    {
        return "{\"kind\": \"surface\", \"order\": " + std::to_string (order) + ", \"bounds\": " + bounds +
               ", \"background\": " + fill (colour) + ", \"radius\": 0" + extra + "}";
    };
    const auto text = [&] (double order, const std::string& words, const std::string& box,
                           juce::Colour colour, const std::string& extra)
    {
        // The line box is the box itself, so plain and readout texts land in the same place.
        juce::StringArray edges;
        // Takes the box apart again: "[20, 10, 50, 30]" gives four pieces that become x, y, width
        // and height once trimmed. A box with fewer than four numbers would leave some of those
        // fields without a value.
        edges.addTokens (juce::String (box).removeCharacters ("[]"), ",", "");
        return "{\"text\": \"" + words + "\", \"order\": " + std::to_string (order) +
               ", \"x\": " + edges[0].trim().toStdString() + ", \"y\": " + edges[1].trim().toStdString() +
               ", \"width\": " + edges[2].trim().toStdString() +
               ", \"height\": " + edges[3].trim().toStdString() + ", \"box\": " + box + ", \"colour\": \"" +
               cssOf (colour) + "\", \"font\": \"Inter\", \"size\": 24, \"weight\": \"700\"" + extra + "}";
    };
    // The first surface covers the whole 1536 by 1024 design in the theme's base colour, with
    // order 0 below the others.
    std::string layers = "[" + surface (0, "[0, 0, 1536, 1024]", c.base, "");
    // Shown only while the focus is "High" and while the "Pad" category is chosen.
    layers += ", " + surface (1, "[1400, 900, 40, 40]", juce::Colour (0xff00ff00),
                              ", \"when\": {\"param\": \"focus\", \"values\": [2]}");
    layers += ", " + surface (1, "[1450, 900, 40, 40]", juce::Colour (0xffff00ff),
                              ", \"when\": {\"param\": \"category\", \"values\": [2]}");
    // The effect strip's first stage: a blue label box.
    layers += ", " + surface (2, "[102.4, 829.44, 169.69, 33.65]", juce::Colour (0xff0000ff), "");
    layers += "]";

    std::string texts = "[";
    // Same order as tabIds in testConstants. Both loops over this array use it, one for the
    // captions and one for the click targets.
    const char* tabs[] = { "instrument", "mix", "fx", "performance", "settings" };
    for (int i = 0; i < 5; ++i)
    {
        // Tabs start at x = 20, 80, 140, 200 and 260, and a width of 50 leaves a gap of 10. The
        // targets repeat this formula so that each caption lies exactly on its button.
        const auto x = std::to_string (20 + 60 * i);
        texts += text (3, "MM", "[" + x + ", 10, 50, 30]", c.label,
                       ", \"owner\": \"test.unmapped." + std::string (tabs[i]) + "\"") +
                 ", ";
    }
    // The two readouts name their parameter in different ways: this one through its owner id, the
    // next through a knob field that holds "test.parameter.dynamics".
    texts +=
        text (4, "0", "[600, 300, 80, 30]", c.text,
              ", \"readout\": true, \"class\": \"inst-readout\", \"owner\": \"test.parameter.tone.value\"") +
        ", ";
    texts += text (4, "0", "[100, 400, 80, 30]", c.text,
                   ", \"readout\": true, \"knob\": \"test.parameter.dynamics\"") +
             ", ";
    // Written out in full because, unlike the records the text helper makes, it has no box field,
    // only the line's own x, y, width and height.
    texts += "{\"text\": \"\", \"order\": 4, \"readout\": true, \"owner\": \"test.unmapped.preset\", \"x\": "
             "20, \"y\": "
             "100, \"width\": 300, \"height\": 30, \"colour\": \"" +
             cssOf (c.text) + "\", \"font\": \"Inter\", \"size\": 24, \"weight\": \"700\"}";
    texts += "]";

    // Ring, knob and outer bounds are all the same rectangle, so a test can work out positions
    // from one set of numbers.
    const auto knob = [&] (const std::string& id, const std::string& parameter, const std::string& ring,
                           const std::string& extra)
    {
        return "{\"id\": \"" + id + "\", \"parameter\": \"" + parameter + "\", \"bounds\": " + ring +
               ", \"ringBounds\": " + ring + ", \"knobBounds\": " + ring +
               ", \"arc\": {\"width\": 4, \"ink\": " + fill (juce::Colour (0xff112233)) + "}" + extra + "}";
    };
    // Covers the different kinds of knob: ordinary ones, one marked disabled (tone) and one that
    // has no parameter. The dynamics ring is centred on x = 140, as is its readout, which lies
    // inside it.
    const auto knobs =
        "[" + knob ("test.parameter.dynamics.control", "dynamics", "[80, 380, 120, 120]", "") + ", " +
        knob ("test.parameter.tone.control", "tone", "[400, 200, 80, 80]", ", \"disabled\": true") + ", " +
        knob ("test.unmapped.dial", "", "[500, 200, 80, 80]", "") + ", " +
        knob ("test.parameter.reverb.control", "reverb", "[1000, 200, 80, 80]", "") + "]";

    const auto target =
        [] (const std::string& id, const std::string& label, const std::string& bounds, bool disabled)
    {
        return "{\"id\": \"" + id + "\", \"label\": \"" + label + "\", \"bounds\": " + bounds +
               ", \"disabled\": " + (disabled ? "true" : "false") + ", \"role\": \"button\"}";
    };
    // The disabled flag is data in the scene and does not mean that a target lacks an action:
    // these tabs are marked disabled, yet testConstants has showPage rules for three of them.
    std::string targets = "[";
    for (int i = 0; i < 5; ++i)
        targets += target ("test.unmapped." + std::string (tabs[i]), tabs[i],
                           "[" + std::to_string (20 + 60 * i) + ", 10, 50, 30]", true) +
                   ", ";
    // Ids under test.parameter name a parameter, those under test.unmapped do not. "Nothing yet"
    // matches no rule in testConstants, which gives the tests a target without an action.
    targets += target ("test.parameter.focus.2", "High", "[20, 200, 60, 30]", false) + ", " +
               target ("test.parameter.legato.control", "Legato", "[100, 200, 60, 30]", false) + ", " +
               target ("test.parameter.articulation.control", "Articulation", "[180, 200, 60, 30]", false) +
               ", " +
               target ("test.parameter.focus.previous", "Previous focus", "[260, 200, 30, 30]", false) +
               ", " + target ("test.parameter.focus.next", "Next focus", "[300, 200, 30, 30]", false) + ", " +
               target ("test.unmapped.preset-previous", "Previous preset", "[340, 50, 30, 30]", true) + ", " +
               target ("test.unmapped.preset-next", "Next preset", "[380, 50, 30, 30]", true) + ", " +
               target ("test.unmapped.preset-list", "Presets", "[420, 50, 60, 30]", true) + ", " +
               target ("test.unmapped.gear", "Preset actions", "[500, 50, 30, 30]", true) + ", " +
               target ("test.unmapped.panic", "Panic", "[540, 50, 30, 30]", true) + ", " +
               target ("test.unmapped.lead", "Lead", "[20, 600, 80, 30]", true) + ", " +
               target ("test.unmapped.pad", "Pad", "[20, 640, 80, 30]", true) + ", " +
               target ("test.unmapped.favourites", "Favourites", "[20, 680, 80, 30]", true) + ", " +
               target ("test.unmapped.nothing", "Nothing yet", "[20, 720, 80, 30]", true) + ", " +
               target ("test.unmapped.preset-search", "Search", "[20, 760, 200, 40]", true) + ", " +
               target ("test.unmapped.pitch-wheel", "Pitch", "[20, 860, 30, 120]", false) + ", " +
               target ("test.unmapped.mod-wheel", "Modulation", "[60, 860, 30, 120]", false) + "]";

    // A selector alone does not identify a record, since two of them are keyboards with different
    // bounds. ".inst-unknown" is one that the displays factory in testConstants answers with null.
    // Some bounds are fractional, such as x = 320.4, so placing them involves rounding.
    const auto displays =
        "[{\"id\": \"\", \"selector\": \".inst-brand h1\", \"bounds\": [1200, 10, 200, 40], \"fontSize\": "
        "32, "
        "\"colour\": \"" +
        cssOf (c.text) +
        "\"}, {\"id\": \"\", \"selector\": \".inst-keyboard\", \"bounds\": [320.4, 880, 1040, 120]}, "
        "{\"id\": "
        "\"test.keys\", \"selector\": \".inst-keyboard\", \"bounds\": [320, 700, 600, 60]}, {\"id\": \"x\", "
        "\"selector\": \".inst-unknown\", \"bounds\": [0, 0, 10, 10]}, {\"id\": "
        "\"test.parameter.reverb.slider\", "
        "\"selector\": \".inst-slider\", \"bounds\": [1100, 300, 200.4, 20]}]";

    // Reaches from x = 10.4 to 130.4 and from y = 590 to 810. That encloses the category targets,
    // while the search box starts inside it and extends to x = 220.
    const auto regions = "[{\"id\": \"test.region.library\", \"bounds\": [10.4, 590, 120, 220]}]";

    // The value ink, text and muted roles carry the same colours that sceneColoursFor hands to the
    // tests, so expected pixels need no second table.
    const auto roles = "{\"--kit-value-ink\": " + rgbaOf (c.ink) + ", \"--text\": " + rgbaOf (c.text) +
                       ", \"--muted\": " + rgbaOf (c.label) +
                       ", \"--edge-panel\": [0, 0, 0, 255], \"--edge-control\": "
                       "[0, 0, 0, 255]}";
    return "{\"roles\": " + roles + ", \"layers\": " + layers + ", \"texts\": " + texts +
           ", \"knobs\": " + knobs + ", \"targets\": " + targets + ", \"displays\": " + displays +
           ", \"regions\": " + regions + "}";
}

// The scene is built on the first call and shared by every later one. Being a static local it
// lives until the program exits, so the reference stays valid, and the function itself can serve
// as EditorConstants::scene.
inline const drawing::Scene& testScene()
{
    static const drawing::Scene scene (
        "{\"design\": [1536, 1024], \"themes\": {\"dorvik\": " + sceneTheme ("dorvik") +
            ", \"dark\": " + sceneTheme ("dark") + ", \"dorvik-dark\": " + sceneTheme ("dorvik-dark") + "}}",
        {}, false);
    return scene;
}

// The ids, labels and category names here have to match the text in sceneTheme and the parameters
// of addTestParameters; nothing checks this when compiling.
inline EditorConstants testConstants()
{
    using Match = TargetRule::Match;
    EditorConstants c;
    c.prefix = "test";
    c.productName = "Orchestral Test";
    c.productWord = "Test";
    c.scene = testScene;
    // The same range the keyboard tests use, with 52 white keys.
    c.lowestKey = 21;
    c.highestKey = 108;
    c.pageArea = { 310, 62, 1217, 722 };
    c.sizes = { 1050, 700, 700, 467, 1536, 1024, false };
    // The position in this list is the page number in the showPage rules below: instrument is 0,
    // fx is 2 and settings is 4.
    c.tabIds = { "test.unmapped.instrument", "test.unmapped.mix", "test.unmapped.fx",
                 "test.unmapped.performance", "test.unmapped.settings" };
    c.categories = { "Lead", "Pad", "User", "Favourites" };
    // The step rules stand before the shorter prefix "focus.", which also fits "focus.previous"
    // and "focus.next"; a search that stops at its first match would otherwise treat the arrows as
    // choices. The last number depends on the action, being the step for stepChoice and the page
    // for showPage.
    c.rules = {
        { Match::keyPrefix, "focus.previous", TargetAction::stepChoice, "focus", -1 },
        { Match::keyPrefix, "focus.next", TargetAction::stepChoice, "focus", +1 },
        { Match::keyPrefix, "focus.", TargetAction::setChoice, "focus", 0 },
        { Match::key, "legato.control", TargetAction::toggle, "", 0 },
        { Match::key, "articulation.control", TargetAction::choiceMenu, "articulation", 0 },
        { Match::id, "test.unmapped.preset-previous", TargetAction::previousPreset, "", 0 },
        { Match::id, "test.unmapped.preset-next", TargetAction::nextPreset, "", 0 },
        { Match::id, "test.unmapped.preset-list", TargetAction::presetList, "", 0 },
        { Match::id, "test.unmapped.gear", TargetAction::presetMenu, "", 0 },
        { Match::label, "Panic", TargetAction::panic, "", 0 },
        { Match::id, "test.unmapped.instrument", TargetAction::showPage, "", 0 },
        { Match::id, "test.unmapped.fx", TargetAction::showPage, "", 2 },
        { Match::id, "test.unmapped.settings", TargetAction::showPage, "", 4 },
        { Match::label, "Lead", TargetAction::category, "Lead", 0 },
        { Match::label, "Pad", TargetAction::category, "Pad", 0 },
        { Match::label, "Favourites", TargetAction::category, "Favourites", 0 },
        { Match::id, "test.unmapped.preset-search", TargetAction::focusSearch, "", 0 },
    };
    // juce::Range leaves out its end, so this covers the twelve notes 48 to 59.
    c.focusRange = [] { return juce::Range<int> (48, 60); };
    // Makes a component only for the slider record and gives it the record's id,
    // "test.parameter.reverb.slider", by which a test can find it. Null for any other selector
    // means that this factory has nothing to add.
    c.displays = [] (Editor&, const juce::var& record) -> std::unique_ptr<juce::Component>
    {
        if (record["selector"].toString() != ".inst-slider")
            return nullptr;
        auto slider = std::make_unique<juce::Slider>();
        slider->setComponentID (record["id"].toString());
        return slider;
    };
    plugin::FxRackPage::Stage eq;
    eq.label = "EQ";
    eq.powerId = "fxeq";
    eq.typeId = "fxeqtype";
    plugin::FxRackPage::Stage reverb;
    reverb.label = "Reverb";
    reverb.powerId = "fxreverb";
    reverb.typeId = "fxreverbtype";
    // One subtitle for each of the three choices of fxreverbtype, in the same order: "Warm" goes
    // with "Short", "Hall" with "Long".
    reverb.typeSubtitles = { "Short", "Bright", "Long" };
    // The strings "fxpower", "hall" and "reverb" are parameter ids from addTestParameters; the
    // capitalised ones are captions.
    c.rack = {
        "fxpower", { eq, reverb }, 4, "Hall and stage", "Hall", "hall", { { "Reverb", "reverb", {} } }
    };
    return c;
}
} // namespace corvane::orchestral::testing
