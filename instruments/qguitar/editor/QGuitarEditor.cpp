/*
 * Builds qGuitar's editor over a described scene: displays become live components, targets get
 * actions or menus, and sample texts are replaced by current values. User choices go to the
 * processor, its parameters or one of its preset libraries, and most then repaint the face. Before
 * the neck paints, refreshState caches the chord and scale choices that cellMark reads for the
 * cells. The display components belong to the regions list, while the editor keeps plain pointers
 * to those it must reach later. mixState and collectLiveRegions condense what is shown into hashes
 * and values that change with it.
 */
#include "instruments/qguitar/editor/QGuitarEditor.h"

#include "instruments/guitar/Player.h"
#include "instruments/guitar/editor/FaceEditor.h"
#include "instruments/guitar/editor/FretboardView.h"
#include "instruments/guitar/editor/HorizontalSlider.h"
#include "instruments/guitar/editor/StepBoard.h"
#include "instruments/qguitar/QGuitarProcessor.h"
#include "instruments/qguitar/editor/PianoView.h"
#include "instruments/qguitar/editor/QGuitarPages.h"
#include "instruments/qguitar/editor/QGuitarRack.h"
#include "plugin/controls/ScaleViewNames.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Layers.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/presets/PresetMenu.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::qguitar
{
Painter::Painter (const juce::String& id, Paint paintFunction)
    : paintWith (std::move (paintFunction))
{
    setComponentID (id);
    // Clicks pass through to whatever lies under the painted area, so a display laid over a
    // control does not block it.
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

void Painter::paint (juce::Graphics& g)
{
    if (paintWith)
        paintWith (g, getLocalBounds().toFloat());
}

namespace
{
constexpr std::uint64_t hashPrime = 0x100000001b3ull;
// Counted from 0, these are the places of the two tabs in pageTabIds. They are used both to
// install the page factories and to show the pages, so a change in the tab order has to be made
// here too.
constexpr int fxPage = 3;
constexpr int settingsPage = 5;

/** One open chord of the chord buttons, strings listed from the high E down. */
struct ChordShape
{
    // The root is a pitch class, with C as 0 and A as 9, and is compared with note numbers modulo
    // 12. In frets, -1 is a muted string and 0 an open one; in fingers, 0 means that no finger
    // number is shown.
    int root;
    bool minor;
    std::array<int, 6> frets, fingers;
};

// The chord parameter, 0 to 5, indexes this table, so the order is C, A minor, F, G, E minor, D
// minor. A further chord also needs the two clamps to 5 raised and a matching chord from
// guitar::buildChord, which supplies the chord tones for the neck.
constexpr std::array<ChordShape, 6> chordShapes { {
    { 0, false, { 0, 1, 0, 2, 3, -1 }, { 0, 1, 0, 2, 3, 0 } },
    { 9, true, { 0, 1, 2, 2, 0, -1 }, { 0, 1, 3, 2, 0, 0 } },
    { 5, false, { 1, 1, 2, 3, 3, 1 }, { 1, 1, 2, 4, 3, 1 } },
    { 7, false, { 3, 0, 0, 0, 2, 3 }, { 3, 0, 0, 0, 1, 2 } },
    { 4, true, { 0, 0, 0, 2, 2, 0 }, { 0, 0, 0, 2, 1, 0 } },
    { 2, true, { 1, 3, 2, 0, -1, -1 }, { 1, 3, 2, 0, 0, 0 } },
} };

// Semitones above the root. refreshState adds the chord's root and wraps at 12 to get the pitch
// classes of the scale.
constexpr std::array<int, 5> pentatonicMajor { 0, 2, 4, 7, 9 }, pentatonicMinor { 0, 3, 5, 7, 10 };
constexpr std::array<int, 7> scaleMajor { 0, 2, 4, 5, 7, 9, 11 }, scaleMinor { 0, 2, 3, 5, 7, 8, 10 };
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

guitar::FretboardView::Config neckConfig()
{
    guitar::FretboardView::Config config;
    config.frets = 24;
    config.proportional = false;
    config.stringSpacing = 24.0f;
    config.top = 0.0f;
    config.nutWidth = 25.816326f;
    config.marker = 18.0f;
    config.wire = 2.0f;
    config.stringOffset = 11.0f;
    config.inlayCentre = 66.0f;
    config.inlayDiameter = 16.0f;
    // The open strings run from the high E, 64, down to the low E, 40, the same order as the frets
    // and fingers of a ChordShape. cellMark uses the neck's row directly as an index into those
    // arrays, so the two orders must agree.
    config.openNotes = { 64, 59, 55, 50, 45, 40 };
    config.inlayFrets = { 3, 5, 7, 9, 12, 15, 17, 19, 21, 24 };
    config.background = juce::Colour (0xff2b2523);
    config.fretWire = juce::Colour (0xff8c8a84);
    config.nut = juce::Colour (0xffd4b886);
    config.stringLight = juce::Colour (0xffd9d9d2);
    config.stringDark = juce::Colour (0xff8e8e88);
    config.inlay = juce::Colour (0xff8a8d8b);
    config.label = juce::Colour (0xffcfc7bb);
    return config;
}

// The floor of -60 dB also stands for zero and negative levels, whose logarithm would not be a
// usable number. A level of 1 gives 0 dB, 0.1 gives -20 dB, and anything at or below 0.001 gives
// -60 dB.
double levelDb (float level)
{
    return level > 0.0f ? std::max (-60.0, 20.0 * std::log10 ((double) level)) : -60.0;
}

// Keeps two kinds of state: the octave shift, which lives here and is not written to a parameter,
// and a cache of parameter values for the neck, renewed on its paint. Everything else is read from
// the processor when it is needed.
class Editor : public guitar::FaceEditor
{
public:
    explicit Editor (Processor& product)
        : FaceEditor (product, { &qguitarScene, "qguitar.face", 933, 700, 600, 450 })
        , guitar (product)
    {
        // The page area and both page factories are set before build runs. Calling build from this
        // constructor rather than the base one also matters: virtual calls made during base
        // construction would not reach the overrides below.
        pageArea = { 326, 110, 1100, 554 };
        pageStack.pageBounds = pageArea;
        pages().pages[settingsPage].factory = [this]
        {
            return makeSettingsPage (guitar, sizeKeeper(),
                                     [safe = juce::Component::SafePointer<Editor> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->face().repaint();
                                     });
        };
        pages().pages[fxPage].factory = [this] { return makeFxPage(); };
        build();
    }

    ~Editor() override
    {
        // The keyboard lets its note go while the processor is still there.
        if (keyboard != nullptr)
            keyboard->release();
    }

    void lookAndFeelChanged() override
    {
        // The base class goes first, so the displays are recoloured after its own handling of the
        // change.
        FaceEditor::lookAndFeelChanged();
        retheme();
    }

    /** The effect rack over the upper face, its tone preset buttons reaching this editor. */
    std::unique_ptr<juce::Component> makeFxPage()
    {
        // The buttons can be called at any later time, so they hold a SafePointer, which turns
        // null when the editor is deleted. The name then reads as empty and the other callbacks do
        // nothing.
        const juce::Component::SafePointer<Editor> safe (this);
        RackButtons buttons;
        buttons.tonePresetName = [safe]
        { return safe != nullptr ? safe->guitar.toneLibrary().currentName() : juce::String(); };
        buttons.chooseTonePreset = [safe] (juce::Component& at, juce::Rectangle<int>)
        {
            if (safe != nullptr)
                presets::showPresetMenu (at, safe->guitar.toneLibrary(), safe->redraw(), {});
        };
        buttons.saveTonePreset = [safe] (juce::Component&, juce::Rectangle<int>)
        {
            if (safe != nullptr)
                presets::showSaveDialog (*safe, safe->guitar.toneLibrary(), safe->redraw());
        };
        buttons.manageTonePresets = [safe] (juce::Component& at, juce::Rectangle<int> area)
        {
            if (safe != nullptr)
                plugin::showMenuAsync (safe->manageTonePresets(), at, area);
        };
        return std::make_unique<plugin::FxRackPage> (guitar.parameterState(),
                                                     rackDescription (std::move (buttons)));
    }

    /** "Delete " and each user tone preset, or "No saved presets"; then "Show the presets folder". */
    plugin::MenuWithAnswer manageTonePresets()
    {
        return { manageTonePresetsMenu (guitar.toneLibrary()),
                 answered (
                     [] (Editor& e, int id)
                     {
                         // A menu closed without a choice answers 0, which must not reach the code
                         // that acts on a preset.
                         if (id <= 0)
                             return;
                         // The settings page's opener: the system file browser.
                         applyManageChoice (e.guitar.toneLibrary(), id, {});
                         e.face().repaint();
                     }) };
    }

private:
    using Answer = void (*) (Editor&, int);

    /** A menu answer that does nothing once this editor is gone. */
    std::function<void (int)> answered (Answer answer)
    {
        // The answer is a plain function pointer, so the lambdas passed in cannot capture this and
        // have to work through the Editor reference they are given. That matters because a popup
        // menu answers asynchronously, possibly after the window has closed.
        return [safe = juce::Component::SafePointer<Editor> (this), answer] (int id)
        {
            if (safe != nullptr)
                answer (*safe, id);
        };
    }

    std::function<void()> redraw()
    {
        // Handed to preset menus and dialogs as their change callback. Those can finish after the
        // editor is deleted, so the pointer is checked at the time of the call.
        return [safe = juce::Component::SafePointer<Editor> (this)]
        {
            if (safe != nullptr)
                safe->face().repaint();
        };
    }

    juce::Colour role (const char* name) const
    {
        return drawing::Scene::themeRole (qguitarScene().root, name);
    }

    float raw (const char* id) const
    {
        // An id without a parameter reads as 0 instead of dereferencing null, so a mistyped id
        // shows up as a control stuck at its lowest choice or off.
        auto* value = guitar.parameterState().getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    }
    int rounded (const char* id, int low, int high) const
    {
        // Rounds before clamping, so 1.6 becomes 2, and the result can index a table whose size
        // matches the limits, such as the six chord shapes.
        return std::clamp ((int) std::lround (raw (id)), low, high);
    }
    // The cap at 2 keeps the result inside the three-entry photo and name tables, which list the
    // sources in the same order.
    int sourceIndex() const { return std::min ((int) guitar.firstEnabledSource(), 2); }
    bool lit (int note) const
    {
        return note >= 0 && note < 128 && (guitar.isHeldKey (note) || guitar.isSounding (note));
    }

    guitar::StepBoard::Style stepStyle() const
    {
        guitar::StepBoard::Style style;
        style.bars = false;
        style.track = role ("--edge-control");
        style.fill = style.knob = style.dot = style.playhead = role ("--kit-value-ink");
        // Transparent cells leave the face behind the board visible, so only the track, fill,
        // knob, dot and playhead add colour.
        style.cell = style.accent = style.rest = juce::Colours::transparentBlack;
        return style;
    }

    /** The displays' colours from the current theme (the neck and keyboard read theirs as they paint). */
    void retheme()
    {
        // The step board and blend slider were given fixed colours when they were made, so they
        // need the new ones pushed to them. Either pointer is null if the theme changes before the
        // display exists or if the scene has none.
        const auto ink = role ("--kit-value-ink");
        if (steps != nullptr)
            steps->setStyle (stepStyle());
        if (blend != nullptr)
            blend->setColours (ink, role ("--edge-control"), ink);
        face().repaint();
    }

    // Displays ---------------------------------------------------------------------------------

    void buildDisplay (const juce::var& display) override
    {
        // The selector text in the scene decides which component is made, and the scene's bounds
        // place it. The strings must match the scene exactly: an unmatched selector produces no
        // component at all.
        const auto selector = display["selector"].toString();
        const auto bounds = drawing::readRect (display["bounds"]).toNearestInt();
        std::unique_ptr<juce::Component> component;
        if (selector == ".gtr-photo")
            component = std::make_unique<Painter> ("qguitar.display.source-photo",
                                                   [this] (juce::Graphics& g, juce::Rectangle<float> r)
                                                   { paintPhoto (g, r); });
        else if (selector == ".gtr-blend input")
        {
            const auto ink = role ("--kit-value-ink");
            auto slider = std::make_unique<guitar::HorizontalSlider> (guitar.parameterState(), "pickupBlend",
                                                                      ink, role ("--edge-control"), ink);
            // The plain pointer is taken before the unique_ptr is moved on, since the moved-from
            // pointer would be null. The same order is used for the meter, step board, neck and
            // keyboard.
            blend = slider.get();
            component = std::move (slider);
        }
        else if (selector == ".gtr-meter")
        {
            auto painter = std::make_unique<Painter> ("qguitar.display.meter",
                                                      [this] (juce::Graphics& g, juce::Rectangle<float> r)
                                                      { paintMeter (g, r); });
            meter = painter.get();
            component = std::move (painter);
        }
        else if (selector == ".gtr-steps")
        {
            auto board = std::make_unique<guitar::StepBoard> (guitar, guitar.parameterState(), stepStyle());
            steps = board.get();
            component = std::move (board);
        }
        else if (selector == ".gtr-neck")
        {
            auto neck = std::make_unique<guitar::FretboardView> (guitar, neckConfig());
            // The predicate reads the range each time it is asked, so a changed fret range needs
            // no rebuilding of the neck. paintFretNumbers applies the same two limits, which keeps
            // the printed numbers in line with the allowed frets.
            neck->fretAllowed = [this] (int fret)
            { return fret >= guitar.fretRangeFirst() && fret <= guitar.fretRangeLast(); };
            neck->labelMode = [this] { return guitar.cellLabels(); };
            neck->activeColour = [this] { return role ("--kit-value-ink"); };
            // cellMark relies on the cached chord, view and tone sets, so the refresh has to come
            // before the cells are marked. Without it the neck would show the previous chord or
            // scale.
            neck->beforePaint = [this] { refreshState(); };
            neck->markFor = [this] (int row, int fret, int note) { return cellMark (row, fret, note); };
            fretboard = neck.get();
            component = std::move (neck);
        }
        else if (selector == ".gtr-fret-numbers")
            component = std::make_unique<Painter> ("qguitar.display.fret-numbers",
                                                   [this] (juce::Graphics& g, juce::Rectangle<float> r)
                                                   { paintFretNumbers (g, r); });
        else if (selector == ".gtr-diagram")
            component = std::make_unique<Painter> ("qguitar.display.chord-diagram",
                                                   [this] (juce::Graphics& g, juce::Rectangle<float> r)
                                                   { paintDiagram (g, r); });
        else if (selector == ".gtr-piano")
        {
            // The keyboard asks for its base note on each use, so an octave shift takes effect
            // without remaking it. With shifts from -3 to 3 the base runs from 12 to 84, and the
            // highest white key is then 84 + 23 = 107, inside the MIDI range.
            auto piano = std::make_unique<PianoView> (guitar, [this] { return 48 + 12 * octaveShift; });
            piano->activeColour = [this] { return role ("--kit-value-ink"); };
            keyboard = piano.get();
            component = std::move (piano);
        }
        if (component == nullptr)
            return;
        // Ownership moves into regions here. The plain pointers stored above stay valid because
        // moving a unique_ptr does not move the component it owns.
        auto& added = *regions.emplace_back (std::move (component));
        face().addAndMakeVisible (added);
        added.setBounds (bounds);
    }

    void paintPhoto (juce::Graphics& g, juce::Rectangle<float> r) const
    {
        static const char* const files[] = { "qguitar-source-hollow.png", "qguitar-source-humbucker.png",
                                             "qguitar-source-acoustic.png" };
        const auto name = drawing::artResourceName (files[sourceIndex()]);
        int size = 0;
        const char* data = findFaceResource (name.toRawUTF8(), size);
        if (data == nullptr)
            return;
        // The image cache avoids decoding the file again on each repaint. A resource that is
        // absent or cannot be decoded leaves the area unpainted.
        const auto image = juce::ImageCache::getFromMemory (data, size);
        if (!image.isValid())
            return;
        // The saved state is restored when this function returns, so the rounded clip does not
        // affect later drawing.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (r, 4.0f);
        g.reduceClipRegion (clip);
        // The larger of the two ratios makes the photo fill the area, with the excess cut off
        // evenly by the clip. A 400 by 200 image in a 100 by 100 area has ratios 0.5 and 0.25, so
        // it is drawn 200 by 100 and loses 50 on each side.
        const float scale =
            std::max (r.getHeight() / (float) image.getHeight(), r.getWidth() / (float) image.getWidth());
        const auto drawn =
            juce::Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale)
                .withCentre (r.getCentre());
        g.drawImage (image, drawn);
    }

    void paintMeter (juce::Graphics& g, juce::Rectangle<float> r) const
    {
        const auto ink = role ("--kit-value-ink"), well = role ("--plugin-display-well");
        for (int row = 0; row < 2; ++row)
        {
            const double db = levelDb (guitar.meter (row));
            // Maps -60 dB to 0 and 0 dB to the full width, with louder levels held there. In an
            // area 78 wide, -30 dB gives 39, which lights the seven segments starting at 0 to 36.
            // Silence lights none, as the comparison below is strict.
            const float litWidth = (float) std::clamp (db / 60.0 + 1.0, 0.0, 1.0) * r.getWidth();
            for (int j = 0; j < 13; ++j)
            {
                g.setColour (litWidth > 6.0f * (float) j ? ink : well);
                g.fillRect (
                    juce::Rectangle<float> (6.0f * (float) j, 14.0f * (float) row + 6.0f, 4.0f, 8.0f));
            }
        }
    }

    void paintFretNumbers (juce::Graphics& g, juce::Rectangle<float> r) const
    {
        g.setColour (role ("--text"));
        g.setFont (juce::Font (13.0f));
        // The width is split into 25 equal columns, column 0 for the open strings and one for each
        // of 24 frets, to match the unproportional neck. In a width of 1000, fret 12 is centred at
        // 12.5 / 25 of it, which is 500.
        for (const int fret : { 1, 3, 5, 7, 9, 12, 15, 17, 19, 21, 24 })
            if (fret >= guitar.fretRangeFirst() && fret <= guitar.fretRangeLast())
                g.drawText (juce::String (fret),
                            juce::Rectangle<float> (((float) fret + 0.5f) / 25.0f * r.getWidth() - 20.0f,
                                                    0.0f, 40.0f, r.getHeight()),
                            juce::Justification::centred);
    }

    void paintDiagram (juce::Graphics& g, juce::Rectangle<float> r) const
    {
        // The diagram is laid out on a grid 100 units wide and e is the size of one unit, so
        // lines, dots and text boxes grow together with the area.
        const float e = r.getWidth() / 100.0f;
        // Reads the parameter rather than the cached chord, which is renewed only when the neck
        // paints and could still hold the previous choice here.
        const auto& shape = chordShapes[(std::size_t) rounded ("chord", 0, 5)];
        const bool hints = raw ("fingerHints") > 0.5f;
        g.setColour (role ("--text"));
        for (int i = 0; i < 6; ++i)
        {
            const float x = (18.0f + 12.8f * (float) i) * e;
            g.drawLine (x, 24.0f * e, x, 96.0f * e, 1.0f);
        }
        // Five lines bound four frets, from y 24 to 96, which is also where the strings begin and
        // end. The first is drawn thicker as the nut.
        for (int i = 0; i < 5; ++i)
        {
            const float y = (24.0f + 18.0f * (float) i) * e;
            g.drawLine (18.0f * e, y, 82.0f * e, y, i == 0 ? 2.6f : 1.2f);
        }
        for (int i = 0; i < 6; ++i)
        {
            // The diagram runs from the low E on the left to the high E on the right, while the
            // shapes list the high E first, hence the reversed index.
            const auto row = (std::size_t) (5 - i);
            const int fret = shape.frets[row], finger = shape.fingers[row];
            const float x = (18.0f + 12.8f * (float) i) * e;
            // The colour is set again for each string because a finger number leaves the
            // background colour selected. Without this, the strings after a numbered dot would get
            // invisible marks.
            g.setColour (role ("--text"));
            if (fret < 0)
                g.drawText ("x", juce::Rectangle<float> (x - 5.0f * e, 4.0f * e, 10.0f * e, 16.0f * e),
                            juce::Justification::centred);
            else if (fret == 0)
                g.drawEllipse (x - 3.5f * e, 10.0f * e, 7.0f * e, 7.0f * e, 1.0f);
            else
            {
                // The half step puts the dot between two fret lines: fret 2 gives 1.5 * 18 + 24 =
                // 51, midway between the lines at 42 and 60. Only frets 1 to 4 fall inside the
                // grid, which the present shapes respect.
                const auto dot = juce::Rectangle<float> (11.0f * e, 11.0f * e)
                                     .withCentre ({ x, (((float) fret - 0.5f) * 18.0f + 24.0f) * e });
                g.fillEllipse (dot);
                if (hints && finger > 0)
                {
                    g.setColour (role ("--bg"));
                    g.setFont (juce::Font (10.0f * e, juce::Font::bold));
                    g.drawText (juce::String (finger), dot.withSizeKeepingCentre (12.0f * e, 12.0f * e),
                                juce::Justification::centred);
                }
            }
        }
    }

    // Fretboard highlights ---------------------------------------------------------------------

    void refreshState()
    {
        // Takes one snapshot of the parameters for a whole paint of the neck, so the cells agree
        // with each other even if a parameter changes meanwhile.
        chord = rounded ("chord", 0, 5);
        boardView = rounded ("boardView", 0, 2);
        scaleView = rounded ("scaleView", 0, 2);
        noteGuide = raw ("noteGuide") > 0.5f;
        // The strum preview counts only while pattern play is on as well.
        strumPreview = raw ("strummingPreview") > 0.5f && raw ("patternPlay") > 0.5f;
        fingerHints = raw ("fingerHints") > 0.5f;
        chordTones.fill (false);
        std::array<int, 8> notes {};
        const int count = guitar::buildChord (chord, 0, 1, notes.data());
        // Reduces each note to a pitch class, so a chord tone is marked in every octave. Adding 12
        // before the second remainder keeps a negative note in 0 to 11, where a plain remainder
        // would index before the array.
        for (int i = 0; i < count; ++i)
            chordTones[(std::size_t) (((notes[(std::size_t) i] % 12) + 12) % 12)] = true;
        scaleTones.fill (false);
        // Scale view 2 shows just the chord's own tones, so the copy has to follow the loop that
        // fills them. View 1 uses the five-note scale and view 0 the seven-note one.
        if (scaleView == 2)
        {
            scaleTones = chordTones;
            return;
        }
        // The chord's quality picks the major or minor scale and its root shifts it. For A minor
        // in view 1, root 9 plus 0, 3, 5, 7 and 10 gives the pitch classes 9, 0, 2, 4 and 7.
        const auto& shape = chordShapes[(std::size_t) chord];
        const auto mark = [this, &shape] (int interval)
        { scaleTones[(std::size_t) ((shape.root + interval) % 12)] = true; };
        if (scaleView == 1)
            for (const int interval : shape.minor ? pentatonicMinor : pentatonicMajor)
                mark (interval);
        else
            for (const int interval : shape.minor ? scaleMinor : scaleMajor)
                mark (interval);
    }

    guitar::FretboardView::Mark cellMark (int row, int fret, int note) const
    {
        guitar::FretboardView::Mark mark;
        mark.colour = juce::Colour (0xff53e3e6);
        const auto& shape = chordShapes[(std::size_t) chord];
        const int pitch = ((note % 12) + 12) % 12;
        const bool root = pitch == shape.root;
        // Board views 1 and 2 mark by pitch class all over the neck, kind 3 for the root and 2 for
        // other tones. Any other view falls through to the single chord shape, where the exact
        // string and fret count.
        if (boardView == 1 || boardView == 2)
        {
            const auto& tones = boardView == 1 ? chordTones : scaleTones;
            if (tones[(std::size_t) pitch])
                mark.kind = root ? 3 : 2;
            return mark;
        }
        // The shape is drawn if either the note guide or the strum preview asks for it. The row
        // check protects the six-entry arrays below.
        if (!(noteGuide || strumPreview) || row < 0 || row > 5)
            return mark;
        const int shapeFret = shape.frets[(std::size_t) row];
        // A muted string has no cell to mark. For the C shape, row 1 matches at fret 1 alone, and
        // row 5, the low E, matches nowhere.
        if (shapeFret == -1 || shapeFret != fret)
            return mark;
        // Fretted cells get kind 1 and, with hints on, the finger number. An open string gets the
        // same kind 3 that the tone views use for a root, whatever its pitch.
        if (fret > 0)
        {
            mark.kind = 1;
            const int finger = shape.fingers[(std::size_t) row];
            if (fingerHints && finger > 0)
                mark.label = juce::String (finger);
        }
        else
            mark.kind = 3;
        return mark;
    }

    // Targets ----------------------------------------------------------------------------------

    void bindAction (drawing::Target& target, std::function<void()> action)
    {
        target.resetState();
        target.action = std::move (action);
    }

    void bindMenu (drawing::Target& target, plugin::MenuWithAnswer (Editor::*make)())
    {
        // Offers the menu's answer by item id, without opening the menu, beside the click action
        // below. Both routes build the menu anew, so ticks and preset entries match the state at
        // that moment rather than at binding time.
        target.getProperties().set ("menuChoice",
                                    guitar::menuChoice (
                                        [safe = juce::Component::SafePointer<Editor> (this), make] (int id)
                                        {
                                            if (safe != nullptr)
                                                ((*safe).*make)().answer (id);
                                        }));
        bindAction (target,
                    [this, make, where = &target] { plugin::showMenuAsync ((this->*make)(), *where); });
    }

    presets::PresetControls controlsFor (presets::PresetLibrary& library)
    {
        // Both libraries are given the same compare store, so it is the library passed in that
        // decides which presets the bound buttons work on.
        presets::PresetControls controls;
        controls.library = &library;
        controls.compare = &guitar.compareStore();
        controls.changed = redraw();
        return controls;
    }

    bool wireTarget (drawing::Target& target, const juce::String& id, const juce::String& label) override
    {
        // The id is tested before the labels, since targets in this group belong to the chain
        // library, while the labels handled further down mostly reach the tone library. Moving
        // this test lower could let a shared label bind to the wrong library.
        if (id == "qguitar.preset")
        {
            if (label == "Favourite preset")
            {
                bindAction (target, [this] { toggleFavourite (guitar.chainLibrary()); });
                return true;
            }
            return target.bindPresetAction (label, *this, controlsFor (guitar.chainLibrary()));
        }
        if (label == "Compare A" || label == "Compare B")
            return target.bindPresetAction (label, *this, controlsFor (guitar.toneLibrary()));
        if (label == "Preset options")
            bindMenu (target, &Editor::chainMenu);
        else if (label == "Tone preset")
            bindAction (target, [this, where = &target]
                        { presets::showPresetMenu (*where, guitar.toneLibrary(), redraw(), {}); });
        else if (label == "Favourite tone preset")
            bindAction (target, [this] { toggleFavourite (guitar.toneLibrary()); });
        else if (label == "Save Preset" + ellipsis || label == "Save As" + ellipsis)
            bindAction (target, [this] { presets::showSaveDialog (*this, guitar.toneLibrary(), redraw()); });
        else if (label == "Manage Presets" + ellipsis)
            bindMenu (target, &Editor::manageTonePresets);
        else if (label == "Previous source" || label == "Next source")
        {
            // Going back is done by adding 2 modulo 3, which avoids a negative remainder: source 0
            // goes to 2 and source 2 to 1.
            const int step = label == "Next source" ? 1 : 2;
            bindAction (target,
                        [this, step]
                        {
                            guitar.soloSource ((std::size_t) ((sourceIndex() + step) % 3));
                            face().repaint();
                        });
        }
        else if (label == "Pattern options" || label == "Edit pattern")
            bindMenu (target, &Editor::stepMenu);
        else if (label == "Fretboard settings" || label == "Fretboard options")
            bindMenu (target, &Editor::cellLabelMenu);
        else if (label == "Scale View")
            bindMenu (target, &Editor::scaleViewMenu);
        else if (label == "Audition chord")
            bindAction (target, [this] { guitar.auditionChord(); });
        else if (label == "Octave down" || label == "Octave up")
        {
            const int step = label == "Octave up" ? 1 : -1;
            target.action = [this, step]
            {
                // A mouse note held during the shift is still let go correctly, because the
                // keyboard remembers the note number and not the key position.
                octaveShift = std::clamp (octaveShift + step, -3, 3);
                face().repaint();
            };
        }
        else if (label == "Library page")
            bindAction (target, [this] { pages().show (0); });
        else if (id == "qguitar.unmapped.fx-page")
            bindAction (target, [this] { pages().show (fxPage); });
        else if (id == "qguitar.unmapped.settings-page")
            bindAction (target, [this] { pages().show (settingsPage); });
        else
            return false;
        return true;
    }

    void toggleFavourite (presets::PresetLibrary& library)
    {
        // A negative index means that no library entry is current, so there is nothing to mark.
        if (library.current >= 0)
            library.toggleFavourite (library.current);
        face().repaint();
    }

    // Menus ------------------------------------------------------------------------------------

    plugin::MenuWithAnswer stepMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Reset steps to the pattern");
        menu.addItem (2, "Clear all steps");
        menu.addItem (3, "Light every step");
        return { menu, answered (
                           [] (Editor& e, int id)
                           {
                               // Item 1 restores the levels of the selected pattern, while items 2
                               // and 3 write 0 or 80 to step1 through step8. A dismissed menu
                               // returns before the repaint.
                               if (id == 1)
                                   e.guitar.applyPatternSteps ((int) std::lround (e.raw ("pattern")));
                               else if (id == 2 || id == 3)
                                   for (int i = 1; i <= 8; ++i)
                                       e.setParameterValue ("step" + juce::String (i),
                                                            id == 2 ? 0.0f : 80.0f);
                               else
                                   return;
                               e.face().repaint();
                           }) };
    }

    plugin::MenuWithAnswer cellLabelMenu()
    {
        juce::PopupMenu menu;
        menu.addSectionHeader ("Cell labels");
        // Item ids are the mode plus 1, since a popup menu reserves 0 for being dismissed.
        // Choosing "Note names" answers 3 and stores mode 2.
        const int mode = guitar.cellLabels();
        menu.addItem (1, "None", true, mode == 0);
        menu.addItem (2, "Fret numbers", true, mode == 1);
        menu.addItem (3, "Note names", true, mode == 2);
        return { menu, answered (
                           [] (Editor& e, int id)
                           {
                               if (id < 1 || id > 3)
                                   return;
                               e.guitar.setCellLabels (id - 1);
                               e.face().repaint();
                           }) };
    }

    plugin::MenuWithAnswer scaleViewMenu()
    {
        juce::PopupMenu menu;
        const int current = rounded ("scaleView", 0, 2);
        for (int i = 0; i < 3; ++i)
            menu.addItem (i + 1, scaleViewName (i), true, i == current);
        return { menu, answered (
                           [] (Editor& e, int id)
                           {
                               if (id < 1 || id > 3)
                                   return;
                               e.setParameterValue ("scaleView", (float) (id - 1));
                               // cellMark uses the scale tones only in board view 2, so the view
                               // is switched too. Otherwise a choice made in another view would
                               // change nothing on the neck.
                               e.setParameterValue ("boardView", 2.0f);
                           }) };
    }

    plugin::MenuWithAnswer chainMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Save chain as preset...");
        menu.addItem (2, "Reset chain to Studio Guitar Stack");
        return { menu, answered (
                           [] (Editor& e, int id)
                           {
                               if (id == 1)
                                   presets::showSaveDialog (e, e.guitar.chainLibrary(), e.redraw());
                               else if (id == 2 && !e.guitar.chainLibrary().entries.empty())
                               {
                                   // The reset loads whatever entry is first, so that entry has to
                                   // stay the one named in the menu text. The check for an empty
                                   // list keeps index 0 valid.
                                   e.guitar.chainLibrary().load (0);
                                   e.face().repaint();
                               }
                           }) };
    }

    // Readouts and repainting ------------------------------------------------------------------

    bool drawReadout (juce::Graphics& g, const juce::var& text) override
    {
        // Live readouts are recognised by class, owner or the sample text in the scene, so
        // rewording a sample such as "C3" would leave it static. The octave label adds 3 to the
        // shift: 0 shows C3, the keyboard's note 48, and -3 shows C0. The plain "0" is replaced
        // only below y 940, since the same text may stand elsewhere on the face. Returning false
        // reports the text as not drawn here.
        const auto content = text["text"].toString();
        if (text["class"].toString().contains ("kit-preset-name"))
            drawing::paintWideCentredText (g, text, guitar.chainLibrary().currentName());
        else if (text["owner"].toString().endsWith ("unmapped.tone-preset"))
            drawing::paintSceneText (g, text,
                                     guitar.toneLibrary().currentName() +
                                         juce::String (juce::CharPointer_UTF8 (" \xe2\x8c\x84")),
                                     false, juce::Justification::centredLeft);
        else if (content == "Hollow Single-Coil" || content == "Humbucker" || content == "Steel Acoustic")
        {
            // Any of the three sample names is replaced by that of the current source, in the same
            // order as the photo files.
            static const char* const names[] = { "Hollow Single-Coil", "Humbucker", "Steel Acoustic" };
            drawing::paintWideCentredText (g, text, names[sourceIndex()]);
        }
        else if (content == "C3")
            drawing::paintSceneText (g, text, "C" + juce::String (octaveShift + 3), false,
                                     juce::Justification::centredLeft);
        else if (content == "0" && (double) text["y"] > 940.0)
            drawing::paintSceneText (g, text, juce::String (octaveShift), false,
                                     juce::Justification::centred);
        else
            return false;
        return true;
    }

    void mixState (std::uint64_t& h) override
    {
        // Multiplying after each value makes the result depend on order as well as content, so two
        // values that swap places still change the hash.
        const auto mix = [&h] (std::uint64_t v) { h = (h ^ v) * hashPrime; };
        mix ((std::uint64_t) guitar.chainLibrary().currentName().hashCode64());
        mix ((std::uint64_t) guitar.toneLibrary().currentName().hashCode64());
        // Adding 8 turns shifts of -3 to 3 into 5 to 11, which keeps the value positive before the
        // conversion to unsigned.
        mix ((std::uint64_t) (octaveShift + 8));
        mix ((std::uint64_t) guitar.firstEnabledSource());
        mix ((std::uint64_t) guitar.cellLabels());
        mix (guitar.isPackInstalled() ? 1u : 0u);
    }

    void collectLiveRegions (std::vector<LiveRegion>& live) override
    {
        const auto add = [&live] (juce::Component* component, std::uint64_t value)
        {
            if (component == nullptr)
                return;
            // The margin of 6 on each side includes drawing that reaches slightly past the
            // component's bounds.
            const auto r = component->getBounds().expanded (6);
            live.push_back ({ r.getX(), r.getY(), r.getWidth(), r.getHeight(), value });
        };
        const int step = guitar.currentPatternStep();
        // No running pattern gives -1, and any other step wraps to 0 to 7. Adding 2 below yields 1
        // when stopped and 2 to 9 when playing, so step 10 counts as 2 and gives 4.
        const std::int64_t s = step < 0 ? -1 : step % 8;
        // The neck's value changes with the held notes and with the pattern step, so it also moves
        // on when a step advances under unchanged notes.
        if (fretboard != nullptr)
            add (fretboard, (fretboard->heldNotesHash() ^ (std::uint64_t) (s + 2)) * hashPrime);
        if (keyboard != nullptr)
            add (keyboard, keyboard->keysHash());
        if (meter != nullptr)
        {
            // Levels become whole decibels from 0 to 66, so a change too small to alter the
            // rounded level leaves the value as it was.
            const auto scaled = [this] (int channel) {
                return (std::int64_t) std::lround (std::clamp (levelDb (guitar.meter (channel)), -60.0, 6.0) +
                                                   60.0);
            };
            // The offset keeps equal channels from cancelling out. Without it any matching pair
            // would give 0; with it, 30 and 30 give 127 ^ 30 = 97, while 31 and 31 give 128 ^ 31 =
            // 159.
            add (meter, (std::uint64_t) ((scaled (1) + 97) ^ scaled (0)) * hashPrime);
        }
        add (steps, (std::uint64_t) (s + 2));
    }

    juce::StringArray pageTabIds() override
    {
        // The position of a tab is its page number: the library is 0, which its button passes to
        // show, and the effect and settings pages are fxPage and settingsPage.
        return { "qguitar.button.library-page",  "qguitar.unmapped.engine-page",
                 "qguitar.unmapped.chords-page", "qguitar.unmapped.fx-page",
                 "qguitar.unmapped.motion-page", "qguitar.unmapped.settings-page" };
    }

    std::vector<juce::Rectangle<int>> coverRegions() override { return { { 177, 469, 149, 194 } }; }

    void parameterSet (const juce::String& parameterId) override
    {
        // Choosing a pattern replaces the eight step levels, including any that were edited by
        // hand. The step menu's reset item makes the same call to get them back.
        if (parameterId == "pattern")
            guitar.applyPatternSteps ((int) std::lround (raw ("pattern")));
    }

    Processor& guitar;
    int octaveShift = 0;
    // These fields, the flags and the tone sets below are written by refreshState alone. Code that
    // can run outside the neck's paint should read the parameters instead.
    int chord = 0, boardView = 0, scaleView = 0;
    bool noteGuide = true, strumPreview = false, fingerHints = false;
    // Indexed by pitch class, with C at 0.
    std::array<bool, 12> chordTones {}, scaleTones {};
    // None of these pointers owns its component, and each stays null if the scene has no matching
    // display, so they are checked or passed to code that accepts null.
    guitar::HorizontalSlider* blend = nullptr;
    guitar::StepBoard* steps = nullptr;
    guitar::FretboardView* fretboard = nullptr;
    PianoView* keyboard = nullptr;
    Painter* meter = nullptr;
};
} // namespace

juce::AudioProcessorEditor* createEditor (Processor& processor)
{
    // Ownership passes to the caller, as JUCE expects of a newly created editor.
    return new Editor (processor);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The namespace is needed: inside this member function the plain name would find the member
    // itself, which takes no argument.
    return qguitar::createEditor (*this);
}
} // namespace corvane::qguitar
