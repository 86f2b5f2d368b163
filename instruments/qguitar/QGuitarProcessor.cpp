/*
 * Connects the guitar's parameters to the shared guitar engine and manages its presets and saved
 * state. The constructor caches a pointer to each parameter value it needs, and readSettings later
 * turns those raw values into engine settings. Preset selections live in the libraries and are
 * written by name into the saved copy, while the cell label mode stays in the live state tree.
 * Chord, pattern and fret range queries read the same cached values, so they follow the parameters
 * without state of their own.
 */
#include "instruments/qguitar/QGuitarProcessor.h"

#include "instruments/guitar/EffectChain.h"
#include "instruments/qguitar/QGuitarParameters.h"

#include <algorithm>
#include <cmath>

namespace corvane::qguitar
{
namespace resources
{
// Only declared here; the namespace and parameter types must match the definition for it to link.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// These names are written into saved sessions, so changing one would lose that setting when an
// older session is loaded.
const juce::Identifier chainPresetKey ("chainPreset");
const juce::Identifier tonePresetKey ("tonePreset");
const juce::Identifier cellLabelsKey ("cellLabels");
constexpr double auditionHoldMs = 900.0;

/** The nearest index of a choice value, 0..n; int() truncates towards zero. */
int indexOf (float value, int n)
{
    // Here n is the last valid index, not the count. With n = 3, 1.6 becomes 2, -0.7 becomes 0 and
    // 7 becomes 3, so the result can index a table of n + 1 entries.
    return std::min (std::max ((int) (value + 0.5f), 0), n);
}

int roundHalfAway (double value)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return (int) std::lround (value);
}
} // namespace

const char* findPresetResource (const char* name, int& size)
{
    // Cleared first so that a null name reports a size of 0 along with the null pointer.
    size = 0;
    if (name == nullptr)
        return nullptr;
    return resources::getNamedResource (name, size);
}

shell::ShellSpec describeProduct()
{
    shell::ShellSpec spec;
    spec.title = "qGuitar";
    spec.outputDefaultDb = 0.0f;
    spec.subtitle = "Acoustic and electric guitar";
    spec.categories = { "Single-Coil", "Humbucker", "Steel" };
    spec.showHero = spec.showSourceCards = spec.showStrip = spec.showLogo = true;
    spec.stripKind = 1;
    spec.lowKey = 36;
    spec.highKey = 127;
    // MIDI keys of the open strings in standard tuning, lowest first. With 24 frets the top string
    // reaches key 88.
    spec.tuning = { 40, 45, 50, 55, 59, 64 };
    spec.fretCount = 24;
    return spec;
}

// The base class gets extendLayout and so creates the parameters before the body runs, which is
// what lets the body look them up by id.
Processor::Processor()
    : guitar::Processor (describeProduct(), 3, extendLayout, 1, "qguitar",
                         { "Hollow Single-Coil", "Humbucker", "Steel Acoustic" },
                         { "sustain", "mute", "harmonic", "slide" }, std::make_unique<guitar::EffectChain>())
{
    auto& state = parameterState();
    // JUCE returns a null pointer for an unknown id, so these strings must match the layout.
    // Caching the pointers spares readSettings a lookup by string.
    const auto bind = [&state] (const char* id) { return state.getRawParameterValue (id); };
    values.pickup = bind ("pickup");
    values.pickupBlend = bind ("pickupBlend");
    values.articulation = bind ("articulation");
    values.playMode = bind ("playMode");
    values.dynamics = bind ("dynamics");
    values.palmMute = bind ("palmMute");
    values.accent = bind ("accent");
    values.humanize = bind ("humanize");
    values.timing = bind ("timing");
    values.autoPalmMute = bind ("autoPalmMute");
    values.velArticulation = bind ("velArticulation");
    values.realisticBehavior = bind ("realisticBehavior");
    values.patternPlay = bind ("patternPlay");
    values.pattern = bind ("pattern");
    values.swing = bind ("swing");
    values.feel = bind ("feel");
    values.compOn = bind ("compOn");
    values.compSustain = bind ("compSustain");
    values.compLevel = bind ("compLevel");
    values.driveOn = bind ("driveOn");
    values.driveGain = bind ("driveGain");
    values.driveTone = bind ("driveTone");
    values.chorusOn = bind ("chorusOn");
    values.chorusRate = bind ("chorusRate");
    values.chorusDepth = bind ("chorusDepth");
    values.delayOn = bind ("delayOn");
    values.delayTime = bind ("delayTime");
    values.delayMix = bind ("delayMix");
    values.ampOn = bind ("ampOn");
    values.ampModel = bind ("ampModel");
    values.cabOn = bind ("cabOn");
    values.cabModel = bind ("cabModel");
    values.roomOn = bind ("roomOn");
    values.room = bind ("room");
    values.roomMix = bind ("roomMix");
    values.tone = bind ("tone");
    values.presence = bind ("presence");
    values.width = bind ("width");
    values.fretRange = bind ("fretRange");
    values.chord = bind ("chord");
    values.inversion = bind ("inversion");
    values.voicing = bind ("voicing");
    // Slot 0 holds "step1", as the ids count from 1.
    for (std::size_t i = 0; i < values.steps.size(); ++i)
        values.steps[i] = bind (("step" + juce::String ((int) i + 1)).toRawUTF8());

    // Must happen before state is saved or restored, since those methods use the library pointers
    // without checking them.
    buildLibraries();

    // The first root containing a pack.json wins, so the order of the roots sets the priority. If
    // none has one, no pack path is set here.
    for (const auto& root : guitar::factoryLibraryRoots())
    {
        const auto pack = root.getChildFile ("corvane.factory.guitar.qguitar");
        if (pack.getChildFile ("pack.json").existsAsFile())
        {
            setPackPath (pack.getFullPathName());
            break;
        }
    }
}

Processor::~Processor()
{
    // Comes first, while the object is still whole; by the time the base destructor runs, this
    // class's members are already gone.
    stopLoader();
    compare.reset();
    tonePresets.reset();
    chainPresets.reset();
}

void Processor::buildLibraries()
{
    auto& state = parameterState();
    chainPresets = std::make_unique<presets::PresetLibrary> (presets::ParameterSet (state, chainPresetIds()),
                                                             "qGuitar-chain");
    chainPresets->addFactoryPresets (factoryChainPresets());
    // Tone preset 0 is built on chain preset 0 with the cab on, so the two initial selections
    // agree on the chain values.
    chainPresets->select (0);

    tonePresets =
        std::make_unique<presets::PresetLibrary> (presets::ParameterSet (state, tonePresetIds()), "qGuitar");
    tonePresets->addFactoryPresets (factoryTonePresets());
    const auto lists = presets::factoryPresetResources (findPresetResource);
    tonePresets->addFactoryLists ({ nullptr, 0 }, lists.extra, lists.retired);
    // Selected after the extra and retired lists are applied, so the index refers to the finished
    // library.
    tonePresets->select (0);

    compare = std::make_unique<presets::CompareSlots> (presets::ParameterSet (state, tonePresetIds()));
}

void Processor::getStateInformation (juce::MemoryBlock& destination)
{
    guitar::Processor::getStateInformation (destination);
}

// Selections are saved by name, not by index, so they do not depend on the order of the presets.
void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    guitar::Processor::addToSavedState (savedCopy);
    // Into the copy the host gets: the live tree stays the audio side's.
    savedCopy.setProperty (chainPresetKey, chainPresets->selectedName(), nullptr);
    savedCopy.setProperty (tonePresetKey, tonePresets->selectedName(), nullptr);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    guitar::Processor::setStateInformation (data, sizeInBytes);
    // Fetched only after the base class has restored the state. A ValueTree is a shared handle, so
    // the removals below change the live tree and not a copy.
    auto tree = parameterState().state;
    const auto labels = tree.getProperty (cellLabelsKey);
    // State without this property gives mode 0, and an out-of-range number is clamped, so 7 loads
    // as 2.
    cellLabelMode.store (std::clamp (labels.isVoid() ? 0 : (int) labels, 0, 2));
    // Both names have to be read before their properties are removed.
    const auto chainName = tree.getProperty (chainPresetKey).toString();
    const auto toneName = tree.getProperty (tonePresetKey).toString();
    // The libraries hold the selections from here on; each save writes them into its copy.
    tree.removeProperty (chainPresetKey, nullptr);
    tree.removeProperty (tonePresetKey, nullptr);
    chainPresets->restoreSelection (chainName);
    tonePresets->restoreSelection (toneName);
}

int Processor::currentArticulation() const
{
    return indexOf (raw (values.articulation), 3);
}

void Processor::readSettings (guitar::EngineSettings& s)
{
    const auto on = [this] (const std::atomic<float>* value) { return raw (value) > 0.5f; };
    s.compOn = on (values.compOn);
    s.driveOn = on (values.driveOn);
    s.chorusOn = on (values.chorusOn);
    s.delayOn = on (values.delayOn);
    s.ampOn = on (values.ampOn);
    s.roomOn = on (values.roomOn);
    s.realistic = on (values.realisticBehavior);
    s.patternPlay = on (values.patternPlay);
    s.autoPalmMute = on (values.autoPalmMute);
    s.velArticulation = on (values.velArticulation);

    s.compSustain = raw (values.compSustain);
    s.compLevel = raw (values.compLevel);
    s.driveGain = raw (values.driveGain);
    s.driveTone = raw (values.driveTone);
    s.chorusRate = raw (values.chorusRate);
    s.chorusDepth = raw (values.chorusDepth);
    s.delayTime = raw (values.delayTime);
    s.delayMix = raw (values.delayMix);
    s.roomMix = raw (values.roomMix);
    s.dynamics = raw (values.dynamics);
    s.accent = raw (values.accent);
    s.humanize = raw (values.humanize);
    s.timing = raw (values.timing);
    s.swing = raw (values.swing);
    s.palmMute = raw (values.palmMute);

    s.ampModel = indexOf (raw (values.ampModel), 3);
    // One field carries both switch and model: -1 means the cab is off, 0 to 3 pick the model.
    s.cab = on (values.cabOn) ? indexOf (raw (values.cabModel), 3) : -1;
    s.room = indexOf (raw (values.room), 3);
    // Maps 0 to 100 onto 0 to 200, so the default of 50 gives 100.
    s.width = raw (values.width) * 2.0;

    // Averages pickup position (0, 0.5 or 1) and blend into 0 to 1. The defaults, middle pickup
    // and 40 %, give 0.45, hence brightness 0.525, eqLow 0.25 and eqMid -0.3. At 0.5 both EQ terms
    // are zero, and towards the bridge lows fall while mids rise.
    const double mix = (indexOf (raw (values.pickup), 2) * 0.5 + raw (values.pickupBlend) / 100.0) * 0.5;
    s.brightness = mix * 0.5 + 0.3;
    s.eqLow = (0.5 - mix) * 5.0;
    s.eqMid = (mix - 0.5) * 6.0;
    // 50 is neutral and the ends of the range give -6 and +6.
    s.eqTone = (raw (values.tone) - 50.0) * 0.12;
    s.eqPresence = (raw (values.presence) - 50.0) * 0.12;

    s.playMode = indexOf (raw (values.playMode), 4);
    s.feel = indexOf (raw (values.feel), 2);

    const auto& style = patternStyles()[(std::size_t) indexOf (raw (values.pattern), 7)];
    s.syncToHost = true;
    s.tempo = 120.0;
    s.gate = style.gate;
    s.stepsPerBeat = style.stepsPerBeat;
    s.downOnly = style.downOnly;
    // Strum takes its mode from the pattern style, the other play modes from this table: Pick
    // gives 1, Fingerstyle 3, Lead 6 and Riff 5.
    static constexpr std::array<int, 5> modeOfPlay { 0, 1, 3, 6, 5 };
    s.patternMode = s.playMode == 0 ? style.strumNoteChoice : modeOfPlay[(std::size_t) s.playMode];

    for (std::size_t i = 0; i < values.steps.size(); ++i)
    {
        const double level = raw (values.steps[i]);
        // Levels below 1 become velocity 0. From there up the scale starts near 21, so quiet steps
        // stay audible: 1 gives 21, 80 gives 104 and 100 gives 125.
        s.stepVelocity[i] = level < 1.0 ? 0 : std::clamp (roundHalfAway (level * 1.05 + 20.0), 2, 127);
    }

    s.baseArticulation = indexOf (raw (values.articulation), 3);
    // These are indexes into the "articulation" choices, in the same order as the names passed to
    // the base constructor: 1 mute, 2 harmonic, 3 slide. The ghost value -1 matches none of them.
    s.muteArticulation = 1;
    s.softArticulation = 2;
    s.legatoArticulation = 3;
    s.ghostArticulation = -1;
    s.articulationLowKey[2] = 52;  // harmonics from key 52 up
    s.articulationHighKey[3] = 79; // slides up to key 79

    s.chordNoteCount =
        guitar::buildChord (indexOf (raw (values.chord), 5), indexOf (raw (values.inversion), 2),
                            indexOf (raw (values.voicing), 2), s.chordNotes.data());
}

// Uses the same rounding and limits as readSettings, so it returns the chord the engine is given.
// Only the first count entries of the buffer are copied.
std::vector<int> Processor::chordNotes() const
{
    std::array<int, 8> notes {};
    const int count =
        guitar::buildChord (indexOf (raw (values.chord), 5), indexOf (raw (values.inversion), 2),
                            indexOf (raw (values.voicing), 2), notes.data());
    return { notes.begin(), notes.begin() + count };
}

void Processor::auditionChord()
{
    const auto nearest = [this] (const std::atomic<float>* value) { return roundHalfAway (raw (value)); };
    std::array<int, 8> notes {};
    const int count = guitar::buildChord (nearest (values.chord), nearest (values.inversion),
                                          nearest (values.voicing), notes.data());
    previewChord ({ notes.begin(), notes.begin() + count }, auditionHoldMs);
}

void Processor::applyPatternSteps (int index)
{
    // An out-of-range index is clamped and so picks the first or last style.
    const auto& style = patternStyles()[(std::size_t) std::clamp (index, 0, 7)];
    for (int i = 1; i <= 8; ++i)
    {
        auto* parameter = parameterState().getParameter ("step" + juce::String (i));
        if (parameter == nullptr)
            continue;
        // Every step gets its own begin and end, so the host can record the change as a complete
        // edit of that parameter.
        parameter->beginChangeGesture();
        // The host side works in 0 to 1, while style levels are in percent, so they are converted
        // first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (style.levels[(std::size_t) i - 1]));
        parameter->endChangeGesture();
    }
}

// Writes the mode twice: the atomic serves readers, and the tree property is what
// setStateInformation reads back after a reload.
void Processor::setCellLabels (int mode)
{
    const int clamped = std::clamp (mode, 0, 2);
    cellLabelMode.store (clamped);
    parameterState().state.setProperty (cellLabelsKey, clamped, nullptr);
}

// Shares its index and limit with fretRangeLast, so the two describe the same range: choice 3
// gives 5 here and 12 there.
int Processor::fretRangeFirst() const
{
    return fretRanges()[(std::size_t) indexOf (raw (values.fretRange), 4)].first;
}

int Processor::fretRangeLast() const
{
    return fretRanges()[(std::size_t) indexOf (raw (values.fretRange), 4)].last;
}
} // namespace corvane::qguitar
