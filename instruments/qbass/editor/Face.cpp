/*
 * Builds the instrument's drawn face from an embedded JSON layout and keeps it in step with the
 * processor. rebuild() picks the current theme's entries, places the controls in their regions,
 * wires the buttons and collects the sample looks and text colours that button families share. It
 * runs on construction, on a look change and when the string count changes. Between rebuilds
 * timerCallback() polls the processor and compares the result with the last tick to decide how
 * much to repaint. The free functions turn loosely typed layout values into rectangles, lengths
 * and colours, with a defined result for malformed ones.
 */
#include "instruments/qbass/editor/Face.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/FaceInk.h"

#include <cmath>

namespace corvane::qbass
{
namespace art
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// A missing or empty resource gives an empty string, so callers test the text and never handle the
// raw pointer or its size.
juce::String embeddedText (const char* (*lookup) (const char*, int&), const char* name)
{
    int size = 0;
    const auto* data = lookup (name, size);
    return data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Gives null both for a missing resource and for text that is not valid XML, so a logo drawable
// may be null.
std::unique_ptr<juce::Drawable> embeddedSvg (const char* name)
{
    const auto text = embeddedText (resources::getNamedResource, name);
    if (text.isEmpty())
        return nullptr;
    if (auto xml = juce::parseXML (text))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

juce::var parseLayout()
{
    // Text that does not parse gives a void var, which lookAndFeelChanged() detects with
    // isObject() before it rebuilds.
    return juce::JSON::parse (embeddedText (art::getNamedResource, "drawinglayout_json"));
}

using ink::entries;
using ink::token;

float lineWidth()
{
    return ink::metric ("--line");
}

bool containsPoint (juce::Rectangle<int> area, juce::Point<float> point)
{
    // Left and top edges are inside, right and bottom edges outside, so a point on the shared edge
    // of two adjoining regions belongs to only one of them.
    return point.x >= (float) area.getX() && point.y >= (float) area.getY() &&
           point.x < (float) area.getRight() && point.y < (float) area.getBottom();
}
} // namespace

juce::Rectangle<float> readRect (const juce::var& value)
{
    const auto* array = value.getArray();
    if (array == nullptr || array->size() != 4)
        return {};
    // Types are checked before converting, because a var holding text or a bool would otherwise
    // turn into a number without complaint: [0, 0, "12", 5] gives the empty rectangle.
    for (const auto& item : *array)
        if (!(item.isInt() || item.isInt64() || item.isDouble()))
            return {};
    return { (float) (*array)[0], (float) (*array)[1], (float) (*array)[2], (float) (*array)[3] };
}

juce::var layoutProperty (const juce::var& entry, const juce::Identifier& name)
{
    if (auto* object = entry.getDynamicObject())
        return object->getProperty (name);
    return {};
}

float layoutLength (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (float) value;
    // Text with no leading number gives 0, as does a void value, whose text is empty.
    return value.toString().trim().getFloatValue();
}

juce::Colour parseLayoutColour (const juce::String& text, juce::Colour fallback)
{
    const auto t = text.trim().toLowerCase();
    const auto channel = [] (const juce::String& part)
    { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (part.trim().getFloatValue())); };
    // Reads a fraction or a percentage into 0 to 1: "0.5" and "50%" both give 0.5, and "150%" is
    // held at 1.
    const auto unit = [] (const juce::String& part)
    {
        const auto p = part.trim();
        const auto v = p.getFloatValue();
        return juce::jlimit (0.0f, 1.0f, p.endsWithChar ('%') ? v / 100.0f : v);
    };
    if (t.startsWith ("rgb(") || t.startsWith ("rgba("))
    {
        // Commas, spaces and slashes all separate, so "rgb(10, 20, 30)" and "rgb(10 20 30 / 50%)"
        // take the same path; the second gives four parts and an alpha of 0.5. Empty parts between
        // neighbouring separators must go before the count is checked.
        auto parts = juce::StringArray::fromTokens (
            t.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false), ", /", {});
        parts.removeEmptyStrings();
        if (parts.size() != 3 && parts.size() != 4)
            return fallback;
        const auto alpha = parts.size() == 4 ? unit (parts[3]) : 1.0f;
        return juce::Colour (channel (parts[0]), channel (parts[1]), channel (parts[2]), alpha);
    }
    if (t.startsWith ("color(srgb"))
    {
        // Channels here are fractions, not 0 to 255: "color(srgb 1 0.5 0 / 0.25)" gives full red,
        // half green, no blue and a quarter alpha.
        auto parts = juce::StringArray::fromTokens (
            t.fromFirstOccurrenceOf ("srgb", false, false).upToLastOccurrenceOf (")", false, false), " /",
            {});
        parts.removeEmptyStrings();
        if (parts.size() != 3 && parts.size() != 4)
            return fallback;
        return juce::Colour::fromFloatRGBA (unit (parts[0]), unit (parts[1]), unit (parts[2]),
                                            parts.size() == 4 ? unit (parts[3]) : 1.0f);
    }
    if (t.startsWithChar ('#') && (t.length() == 7 || t.length() == 9) &&
        t.substring (1).containsOnly ("0123456789abcdef"))
    {
        // The text carries alpha last, while a packed juce::Colour carries it first. Six digits
        // therefore only need an opaque alpha put on top, but eight are taken apart: "#11223380"
        // gives red 0x11, green 0x22, blue 0x33 and alpha 0x80.
        const auto value = (juce::uint32) t.substring (1).getHexValue64();
        if (t.length() == 7)
            return juce::Colour (0xff000000u | value);
        return juce::Colour ((juce::uint8) (value >> 24), (juce::uint8) (value >> 16),
                             (juce::uint8) (value >> 8), (juce::uint8) value);
    }
    return fallback;
}

Editor::Face::Face (Processor& owner)
    : Face (owner, parseLayout())
{
}

// Accepts any layout, including a void one. The search box, pages and history are set up once here
// and outlive every rebuild, whereas the controls come from rebuild(). The timer starts last, so
// the first tick finds the history and the built string count in place.
Editor::Face::Face (Processor& owner, juce::var layoutDescription)
    : processor (owner)
    , themeLink (*this, {})
    , tooltips (this, 500)
    , layout (std::move (layoutDescription))
    , pageStack (*this)
{
    int size = 0;
    if (const auto* png = art::getNamedResource ("ampcab_png", size); png != nullptr && size > 0)
        ampImage = juce::ImageFileFormat::loadFrom (png, (size_t) size);
    lightLogo = embeddedSvg ("logolight_svg");
    darkLogo = embeddedSvg ("logodark_svg");

    pageStack.pageBounds = pageArea();
    compare = std::make_unique<presets::CompareSlots> (processor.presetLibrary().parameters);
    history = std::make_unique<presets::History> (processor.presetLibrary().parameters, 100, 300.0);

    searchBox.setMultiLine (false);
    searchBox.setTextToShowWhenEmpty ("Search presets", token ("--muted"));
    searchBox.onTextChange = [this]
    {
        filterPresetList();
        repaint();
    };
    addAndMakeVisible (searchBox);
    // The box starts empty and reports no change, so the first list has to be read by an explicit
    // call.
    filterPresetList();

    registerPages();
    pageStack.pageChanged = [this] (int)
    {
        for (auto& button : buttons)
            button->repaint();
    };

    rebuild();
    startTimerHz (timerHz);
}

Editor::Face::~Face()
{
    // The timer stops first because a tick uses the history, the buttons and the frets, all
    // released below. The preview note is ended next, while the processor can still be told to
    // release it.
    stopTimer();
    stopPreviewNote();
    folderChooser.reset();
    // An open mixer is attached to this processor, which the host may delete next.
    if (mixerLauncher != nullptr)
        mixerLauncher->close();
    mixerLauncher.reset();
    // Regions are only parents; the vectors own the controls inside them. Deleting a region
    // detaches its children without deleting them, so this order destroys each control once.
    regions.clear();
    buttonLooks.clear();
    buttonTextColours.clear();
    notes.clear();
    texts.clear();
    character.reset();
    frets.clear();
    knobs.clear();
    buttons.clear();
    searchBox.onTextChange = nullptr;
    history.reset();
    compare.reset();
}

// Replaces all theme-dependent controls, so pointers and references to the old buttons, knobs,
// frets or regions dangle afterwards. The order matters: regions exist before anything is placed
// in them, buildFretNotes() fills the notes and texts before they are read, and buttons are wired
// before their looks are collected.
void Editor::Face::rebuild()
{
    // The fret being held is about to be destroyed and could no longer release its note.
    stopPreviewNote();

    buttons.clear();
    knobs.clear();
    frets.clear();
    character.reset();
    regions.clear();

    // timerCallback() compares the processor with this count; if it were not updated here, every
    // later tick would rebuild again.
    builtStrings = processor.stringCount();
    themeLayout =
        layout["themes"][juce::Identifier (juce::String (tokens::themeId (tokens::currentTheme())))];

    for (const auto& entry : entries (themeLayout, "regions"))
    {
        auto& region = *regions.emplace_back (std::make_unique<juce::Component>());
        region.setComponentID (entry["id"].toString());
        region.setBounds (readRect (entry["bounds"]).toNearestInt());
        // The region itself lets clicks through, while the controls inside it still receive them.
        region.setInterceptsMouseClicks (false, true);
        addAndMakeVisible (region);
    }

    const auto& buttonEntries = entries (themeLayout, "buttons");
    for (int i = 0; i < buttonEntries.size(); ++i)
    {
        // Each entry makes exactly one button, in order, because the texts name their owner by
        // this index; leaving one out would shift the texts of all later buttons.
        auto& button = *buttons.emplace_back (std::make_unique<DrawingButton> (*this, buttonEntries[i], i));
        placeInRegion (button, readRect (buttonEntries[i]["bounds"]));
    }

    for (const auto& entry : entries (themeLayout, "knobs"))
    {
        auto& knob = *knobs.emplace_back (std::make_unique<DrawingKnob> (*this, entry));
        placeInRegion (knob, readRect (entry["bounds"]));
    }

    characterTrack = {};
    for (const auto& guide : entries (themeLayout, "guides"))
        if (guide["kind"].toString().contains ("character-track"))
            characterTrack = readRect (guide["bounds"]);
    if (characterTrack.getWidth() > 0.0f && characterTrack.getHeight() > 0.0f)
    {
        character = std::make_unique<CharacterControl> (*this);
        // The control is 24 units high whatever the track's height, centred on it: a track from y
        // 100 to 106 gets a control from 91 to 115. When several guides match, the last one sets
        // the track.
        placeInRegion (*character, { characterTrack.getX(), characterTrack.getCentreY() - 12.0f,
                                     characterTrack.getWidth(), 24.0f });
    }

    buildFretNotes();
    for (const auto& entry : notes)
    {
        auto& fret = *frets.emplace_back (std::make_unique<Fret> (*this, entry));
        placeInRegion (fret, readRect (entry["bounds"]));
    }

    meterRects.clear();
    meterArea = {};
    ++rebuildCount;
    juce::Rectangle<float> well, area;
    const auto grow = [&area] (juce::Rectangle<float> r) { area = area.isEmpty() ? r : area.getUnion (r); };
    const auto inset = lineWidth();
    // The order of the guides matters: each meter takes the inside of the latest well before it,
    // not its own bounds. A meter with no earlier well adds an empty rectangle. Both kinds enlarge
    // the area that is repainted when a level changes.
    for (const auto& guide : entries (themeLayout, "guides"))
    {
        const auto bounds = readRect (guide["bounds"]);
        if ((bool) guide["meterWell"])
        {
            well = { bounds.getX() + inset, bounds.getY() + inset,
                     std::max (0.0f, bounds.getWidth() - 2.0f * inset),
                     std::max (0.0f, bounds.getHeight() - 2.0f * inset) };
            grow (bounds);
        }
        else if ((bool) guide["meter"])
        {
            grow (bounds);
            meterRects.push_back (well);
        }
    }
    if (!area.isEmpty())
        meterArea = area.getSmallestIntegerContainer().expanded (2);

    // Restarted before the wiring pass, or the count would run on from the previous rebuild.
    presetRowCounter = 0;
    for (auto& button : buttons)
        wireButton (*button);

    for (auto& button : buttons)
        if (button->entry["unmapped"].toString() == "Source search")
        {
            // The editor lies over the drawn search button, leaving 34 units free at its left and
            // 3 above and below: a 200 x 30 button gives a 166 x 24 box. The box survives
            // rebuilds, so its colours are set again for the new theme, and it is raised above the
            // new controls without taking the keyboard focus.
            const auto b = readRect (button->entry["bounds"]);
            searchBox.setBounds (juce::Rectangle<float> (b.getX() + 34.0f, b.getY() + 3.0f,
                                                         std::max (b.getWidth() - 34.0f, 0.0f),
                                                         std::max (b.getHeight() - 6.0f, 0.0f))
                                     .toNearestInt());
            searchBox.setFont (kit::pluginUiFont (15.0f, false).getFont());
            for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                             juce::TextEditor::focusedOutlineColourId })
                searchBox.setColour (id, juce::Colours::transparentBlack);
            searchBox.setColour (juce::TextEditor::textColourId, token ("--text"));
            searchBox.setColour (juce::TextEditor::highlightColourId,
                                 token ("--teal-light").withAlpha (0.35f));
            searchBox.setColour (juce::CaretComponent::caretColourId, token ("--teal-light"));
            searchBox.setTextToShowWhenEmpty ("Search presets", token ("--muted"));
            searchBox.toFront (false);
        }

    // The layout draws each button in one state only, so a button that changes state needs a
    // sample from its family. The first entry found for each kind and state is kept; in each pair,
    // first is selected and second is unselected.
    buttonLooks.clear();
    for (auto& button : buttons)
    {
        if (!button->wired || button->kind.isEmpty() || !button->isOn)
            continue;
        auto& looks = buttonLooks[button->kind];
        auto& look = (bool) button->entry["selected"] ? looks.first : looks.second;
        if (look.isVoid())
            look = button->entry;
    }

    buttonTextColours.clear();
    for (const auto& text : texts)
    {
        const int owner = (int) text["ownerButton"];
        if (owner < 0 || owner >= (int) buttons.size())
            continue;
        const auto& button = *buttons[(size_t) owner];
        if (!button.wired || button.kind.isEmpty() || !button.isOn)
            continue;
        const auto colour = parseLayoutColour (text["foreground"].toString(), token ("--text"));
        auto found = buttonTextColours.find (button.kind);
        // Both states start as the plain text colour, so a state without a sample text keeps it.
        // Unlike the looks, a later text of the same kind and state replaces an earlier one.
        if (found == buttonTextColours.end())
            found =
                buttonTextColours.emplace (button.kind, std::make_pair (token ("--text"), token ("--text")))
                    .first;
        (text["role"].toString() == "selected" ? found->second.first : found->second.second) = colour;
    }

    // Comes after all placing, since the page stack must get the new components in place of the
    // destroyed ones.
    coverPageArea();
    repaint();
}

// The centre alone decides the parent, so a control that crosses a region's edge still goes to one
// region, the first that matches. Its position then becomes relative to that region: with a region
// at (388, 99), a control at (400, 120) lands at (12, 21). With no match it becomes a child of the
// face and keeps its design coordinates.
void Editor::Face::placeInRegion (juce::Component& component, juce::Rectangle<float> design)
{
    const auto centre = design.getCentre();
    for (auto& region : regions)
        if (containsPoint (region->getBounds(), centre))
        {
            region->addAndMakeVisible (component);
            component.setBounds (
                design.translated ((float) -region->getX(), (float) -region->getY()).toNearestInt());
            return;
        }
    addAndMakeVisible (component);
    component.setBounds (design.toNearestInt());
}

// Looks only at direct children: a region is covered as a whole, along with its controls. The
// centre test leaves out components that merely reach into the page area. The pages and the
// tooltip window are children too and must be passed over, or the stack would be told to treat its
// own pages as covered.
void Editor::Face::coverPageArea()
{
    std::vector<juce::Component*> covered;
    const auto area = pageArea();
    for (auto* child : getChildren())
    {
        if (dynamic_cast<plugin::SettingsPage*> (child) != nullptr ||
            dynamic_cast<plugin::ScaledPage*> (child) != nullptr ||
            dynamic_cast<juce::TooltipWindow*> (child) != nullptr)
            continue;
        const auto b = child->getBounds();
        const juce::Point<int> centre (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2);
        if (area.contains (centre))
            covered.push_back (child);
    }
    pageStack.setCoveredComponents (std::move (covered));
}

void Editor::Face::startPreviewNote (int note)
{
    if (processor.midiOnly())
        return;
    // Ends the previous note first, since only one can be remembered in previewNote and an
    // overwritten one would never be released.
    stopPreviewNote();
    previewNote = note;
    processor.playNote (note, 0.8f, false);
    repaint();
}

void Editor::Face::stopPreviewNote()
{
    // -1 means no preview is sounding, so repeated calls send nothing to the processor.
    if (previewNote < 0)
        return;
    processor.playNote (previewNote, 0.0f, true);
    previewNote = -1;
    repaint();
}

// Fills texts and notes from the theme, and for five strings lays the fretboard out anew. The
// height the drawn notes span is divided into five equal rows, while the columns come from the
// entries of string 0. With a span from 100 to 300 each row is 40 high and the fifth starts at
// 260. Any other string count takes the notes unchanged.
void Editor::Face::buildFretNotes()
{
    texts.clear();
    notes.clear();
    for (const auto& text : entries (themeLayout, "text"))
        texts.add (text);
    const auto& layoutNotes = entries (themeLayout, "notes");
    if (builtStrings != 5)
    {
        for (const auto& note : layoutNotes)
            notes.add (note);
        return;
    }

    float top = 0.0f, bottom = 0.0f;
    bool first = true;
    std::map<int, std::pair<float, float>> columns;
    for (const auto& note : layoutNotes)
    {
        const auto b = readRect (note["bounds"]);
        // The first note sets both limits; comparing it with the initial 0 would pin the top to 0.
        top = first ? b.getY() : std::min (top, b.getY());
        bottom = first ? b.getBottom() : std::max (bottom, b.getBottom());
        first = false;
        if ((int) note["string"] == 0)
            columns[(int) note["fret"]] = { b.getX(), b.getWidth() };
    }
    const auto h = (bottom - top) / 5.0f;
    fiveStringTop = top;
    fiveStringRow = h;
    // MIDI notes of the open strings from the top row down, each five semitones below the last;
    // row 4 at fret 2 gives 23 + 2 = 25.
    static constexpr int openNotes[] = { 43, 38, 33, 28, 23 };
    for (int row = 0; row < 5; ++row)
        for (const auto& [fret, column] : columns)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", "qbass.note." + juce::String (row) + "." + juce::String (fret));
            object->setProperty (
                "bounds", juce::Array<juce::var> { column.first, top + (float) row * h, column.second, h });
            object->setProperty ("note", openNotes[row] + fret);
            object->setProperty ("string", row);
            object->setProperty ("fret", fret);
            notes.add (juce::var (object));
        }

    static const juce::StringArray names { "G", "D", "A", "E" };
    for (int i = 0; i < texts.size(); ++i)
    {
        const auto b = readRect (texts[i]["bounds"]);
        const int row = names.indexOf (texts[i]["text"].toString());
        // The same letters may occur elsewhere on the face, so only labels left of x 300 and
        // beside the fretboard are moved.
        if (row < 0 || b.getX() >= 300.0f || b.getY() < top - 10.0f || b.getY() >= bottom)
            continue;
        const auto moveTo = [&] (juce::var entry, float rowCentre)
        {
            // Copied because a var shares its object with the theme layout; moving the label in
            // place would change the layout itself, and the next rebuild would start from shifted
            // positions. The baseline moves by the same distance as the box.
            auto copy = entry.getDynamicObject()->clone();
            const auto y = rowCentre * h + top - b.getHeight() / 2.0f;
            copy->setProperty ("bounds", juce::Array<juce::var> { b.getX(), y, b.getWidth(), b.getHeight() });
            if ((bool) entry["baselineValid"])
                copy->setProperty ("baseline", (float) entry["baseline"] + (y - b.getY()));
            return juce::var (copy.get());
        };
        const auto original = texts[i];
        texts.set (i, moveTo (original, (float) row + 0.5f));
        if (row == 3)
        {
            // The fifth label is made from the E label as it was before its move, so its baseline
            // is shifted once, not twice. Stepping i past the inserted entry keeps the loop from
            // visiting it.
            auto low = moveTo (original, 4.5f);
            low.getDynamicObject()->setProperty ("id", "qbass.text.low-b");
            low.getDynamicObject()->setProperty ("text", "B");
            texts.insert (++i, low);
        }
    }
}

void Editor::Face::lookAndFeelChanged()
{
    ++rebuildCount;
    if (layout.isObject())
        rebuild();
    // The editor's inset around the face depends on the theme, so it has to scale the face again
    // even though the window size is unchanged.
    if (auto* parent = getParentComponent())
        parent->resized();
    repaint();
}

juce::Colour Editor::Face::buttonTextColour (const juce::String& kind, bool selected) const
{
    const auto found = buttonTextColours.find (kind);
    if (found == buttonTextColours.end())
        return token ("--text");
    return selected ? found->second.first : found->second.second;
}

// The result is also void when the family has a sample for the other state only.
juce::var Editor::Face::buttonLook (const juce::String& kind, bool selected) const
{
    const auto found = buttonLooks.find (kind);
    if (found == buttonLooks.end())
        return {};
    return selected ? found->second.first : found->second.second;
}

// Packs both levels into one number, channel 0 in the higher bits, in half-decibel steps above -48
// dB. A gain of 0.5 is about -6 dB and gives 84, full level gives 96 and silence 0. Smaller
// movements leave the key unchanged and so cause no repaint.
std::uint64_t Editor::Face::meterKey() const
{
    std::uint64_t key = 0;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto level = processor.meterLevel (channel);
        const auto db =
            level > 0.0f ? std::max (-48.0f, juce::Decibels::gainToDecibels (level, -48.0f)) : -48.0f;
        key = (key << 16) | (std::uint64_t) (juce::roundToInt ((db + 48.0f) * 2.0f) & 0xffff);
    }
    return key;
}

void Editor::Face::timerCallback()
{
    history->tick (juce::Time::getMillisecondCounterHiRes());
    if ((int) processor.presetLibrary().entries.size() != listedPresets)
        filterPresetList();

    if (processor.stringCount() != builtStrings)
    {
        rebuild();
        repaint();
        // The controls have just been replaced and the face will repaint whole, so the finer
        // comparisons wait for the next tick.
        return;
    }

    const auto snapshot = processor.snapshotStatus();
    std::array<bool, 5> nowAvailable {};
    // A slot counts as available only with a pack installed and at least one source in it; slots
    // beyond the snapshot's end stay false.
    for (size_t i = 0; i < nowAvailable.size(); ++i)
        nowAvailable[i] = processor.isPackInstalled() && i < snapshot.faceSlots.size() &&
                          !snapshot.faceSlots[i].sources.empty();

    std::bitset<128> held;
    for (int key = 0; key < 128; ++key)
        held[(size_t) key] = processor.isKeyDown (key);
    const auto meters = meterKey();

    const auto backdropNow = backdropKey();
    // firstPass forces one full refresh, because the starting values may already equal the real
    // ones, for example with no pack, and the buttons would then never get their enabled state.
    if (firstPass || nowAvailable != available || visibleRows != refreshedRows ||
        backdropNow != lastBackdropKey)
    {
        firstPass = false;
        available = nowAvailable;
        refreshedRows = visibleRows;
        lastBackdropKey = backdropNow;
        for (auto& button : buttons)
        {
            if (!button->wired || !button->isAvailable)
                continue;
            const auto ok = button->isAvailable();
            button->setEnabled (ok);
            button->setTooltip (ok ? button->description
                                   : juce::String ("Not available for the loaded sound"));
        }
        // The whole face is repainted here, so the meter and key states are recorded as shown;
        // otherwise the next tick would repaint them again.
        lastMeterKey = meters;
        lastHeld = held;
        repaint();
        return;
    }

    if (meters != lastMeterKey)
    {
        lastMeterKey = meters;
        if (!meterArea.isEmpty())
            repaint (meterArea);
    }
    if (held != lastHeld)
    {
        // Only keys that differ are repainted: going from 40 held to 40 and 43 held touches just
        // the frets of note 43. The range check comes first because indexing a bitset beyond its
        // size is undefined.
        const auto changed = held ^ lastHeld;
        lastHeld = held;
        for (auto& fret : frets)
        {
            const auto n = fret->note();
            if (n >= 0 && n < 128 && changed[(size_t) n])
                if (auto* parent = fret->getParentComponent())
                    parent->repaint (fret->getBounds().expanded (18));
        }
    }
}
} // namespace corvane::qbass
