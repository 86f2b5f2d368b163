/*
 * Keeps the editor's shown state in step with the processor and repaints only what changed. A 20
 * Hz timer takes the newest record, refuses it unless source, pause state and reset count still
 * match, smooths the spectrum and then compares hashes. A new global key repaints the whole
 * editor; otherwise a section is repainted when its own fingerprint has moved. The menu and the
 * controls write parameters, and the next tick reads them back into the shown state. Positions are
 * in design units, scaled by the editor's width.
 */
#include "effects/meter/editor/MeterEditor.h"

#include "effects/meter/MeterParameters.h"
#include "effects/meter/editor/MeterTexts.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::meter
{
namespace
{
/** The FNV-1a style fold of the shown values of one section or of the whole editor. */
struct Fingerprint
{
    std::uint64_t h = 0x14650fb0739d0383ull;

    // Each item goes in as one 64-bit word, and the multiplication makes the result depend on the
    // order of items as well as their values.
    void add (std::uint64_t item) { h = (h ^ item) * 0x100000001b3ull; }
    void add (const juce::String& text) { add ((std::uint64_t) text.hashCode64()); }
    // Counts whole steps, so that a change too small to see leaves the hash alone: with step 0.25,
    // both -10.05 and -9.95 give -40, while -9.8 gives -39. NaN and infinity share one fixed word,
    // since llround has no defined result for them.
    void add (double value, double step)
    {
        add (std::isfinite (value) ? (std::uint64_t) (std::int64_t) std::llround (value / step)
                                   : 0x7ff8000000000000ull);
    }
};

// One row of the table in resized; bounds are in design units.
struct ControlPlace
{
    juce::Component* control;
    juce::Rectangle<int> bounds;
};

// The blank has to carry the current source and reset count, or the timer's match test would
// replace it again on every tick. The rate is kept because the status text is made from it.
Readings emptyKeeping (double sampleRate, int source, std::uint64_t generation)
{
    Readings empty;
    empty.sampleRate = sampleRate;
    empty.source = source;
    empty.resetGeneration = generation;
    return empty;
}

// Needs some audio analysed since the last reset: a mono record then shows channel 0 and not
// channel 1.
bool channelShown (const Readings& r, int channel)
{
    return r.elapsed > 0.0 && channel < r.channels;
}
} // namespace

Editor::Editor (Processor& owner)
    : AudioProcessorEditor (owner)
    , meter (owner)
    , lookScope (*this)
{
    auto& state = owner.parameterState();
    const auto addBox = [&] (juce::ComboBox& box, const char* id, bool centred)
    {
        auto* parameter = state.getParameter (id);
        // Ids start at 1 because a JUCE combo box keeps 0 for no selection.
        box.addItemList (parameter->getAllValueStrings(), 1);
        box.setTitle (parameter->getName (64));
        if (centred)
            box.getProperties().set ("centred", true);
    };
    addBox (sourceBox, ids::source, false);
    addBox (scaleBox, ids::scale, false);
    addBox (ballisticsBox, ids::ballistics, false);
    addBox (averagingBox, ids::averaging, true);
    addBox (viewBox, ids::view, true);
    addBox (historyBox, ids::historyLength, true);
    resetButton.setButtonText ("Reset");
    moreButton.setButtonText (juce::CharPointer_UTF8 ("\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2"));
    moreButton.setTitle ("More loudness options");
    appearanceButton.setTitle ("Appearance settings");
    appearanceButton.getProperties().set ("gear", true);
    momentaryLegend.setTitle ("Show momentary trace");
    momentaryLegend.getProperties().set ("legend", true);
    targetLegend.setTitle ("Show target line");
    targetLegend.getProperties().set ("legend", true);
    pauseButton.setTitle ("Pause analysis");
    pauseButton.setTooltip ("Pause analysis; audio is always unchanged");

    for (auto* control : std::initializer_list<juce::Component*> {
             &sourceBox, &scaleBox, &ballisticsBox, &averagingBox, &viewBox, &historyBox, &resetButton,
             &moreButton, &appearanceButton, &momentaryLegend, &targetLegend, &pauseButton })
    {
        control->setLookAndFeel (&look);
        addAndMakeVisible (*control);
    }
    for (const auto& [box, id] :
         { std::pair { &sourceBox, ids::source }, std::pair { &scaleBox, ids::scale },
           std::pair { &ballisticsBox, ids::ballistics }, std::pair { &averagingBox, ids::averaging },
           std::pair { &viewBox, ids::view }, std::pair { &historyBox, ids::historyLength } })
        boxAttachments.push_back (std::make_unique<kit::PolledComboBoxAttachment> (state, id, *box));
    for (const auto& [button, id] :
         { std::pair<juce::Button*, const char*> { &momentaryLegend, ids::showMomentary },
           std::pair<juce::Button*, const char*> { &targetLegend, ids::showTarget },
           std::pair<juce::Button*, const char*> { &pauseButton, ids::bypass } })
        buttonAttachments.push_back (std::make_unique<kit::PolledButtonAttachment> (*button, state, id));

    resetButton.onClick = [this] { resetAnalysis(); };
    moreButton.onClick = [this] { showMoreMenu(); };
    appearanceButton.onClick = [this] { showAppearanceMenu(); };
    size.emplace (*this, owner.parameterState(),
                  plugin::EditorSize::Limits { designWidth, designHeight, 700, 525, 2332, 1750, true });
    startTimerHz (20);
    // JUCE calls resized only when the size really changes, so this call places the controls
    // whatever the lines above did.
    resized();
}

Editor::~Editor()
{
    // No tick may come once the parts it reads are being taken down.
    stopTimer();
    size.reset();
    // JUCE asserts in debug builds when a look and feel is destroyed while components still refer
    // to it, so each child lets go of it first.
    for (auto* control : getChildren())
        control->setLookAndFeel (nullptr);
    // The attachments were made with references to the buttons and boxes, so they go before them.
    buttonAttachments.clear();
    boxAttachments.clear();
}

void Editor::resized()
{
    // One factor serves both axes, so the layout depends on the editor keeping its aspect ratio.
    // At s = 2 the source box goes from 488, 37, 82, 30 to 976, 74, 164, 60.
    const float s = (float) getWidth() / (float) designWidth;
    const ControlPlace places[] = {
        { &sourceBox, { 488, 37, 82, 30 } },        { &scaleBox, { 581, 37, 82, 30 } },
        { &ballisticsBox, { 674, 37, 97, 30 } },    { &averagingBox, { 421, 86, 80, 27 } },
        { &viewBox, { 542, 86, 63, 27 } },          { &historyBox, { 528, 319, 82, 22 } },
        { &resetButton, { 780, 31, 53, 27 } },      { &moreButton, { 877, 84, 35, 27 } },
        { &appearanceButton, { 845, 31, 30, 30 } }, { &momentaryLegend, { 508, 352, 102, 16 } },
        { &targetLegend, { 508, 368, 104, 16 } },   { &pauseButton, { 881, 17, 37, 37 } },
    };
    for (const auto& place : places)
    {
        place.control->setBounds (
            place.bounds.toFloat().transformedBy (juce::AffineTransform::scale (s)).toNearestInt());
        place.control->getProperties().set ("scale", s);
    }
}

void Editor::lookAndFeelChanged()
{
    // The cache is emptied before the repaint, or texts drawn in the former look could be used
    // again.
    clearTextCache();
    lookScope.lookAndFeel().applyThemeColours();
    repaint();
}

// Gives the value in the parameter's own units, not 0 to 1: index 2 of the six targets is held as
// 0.4 and comes back as 2.
float Editor::plain (const char* id) const
{
    auto* parameter = meter.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void Editor::setParameter (const char* id, float plainValue)
{
    auto* parameter = meter.parameterState().getParameter (id);
    // Hosts expect a change made in an editor to sit between a begin and an end gesture, for
    // instance when they record automation.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

void Editor::resetAnalysis()
{
    // The request comes before the count is read, so the blank carries the new count. Records
    // published before the audio thread acts still carry the old one and are refused by
    // takeReadings, so old values cannot flash up after the reset.
    meter.requestReset();
    shown.readings =
        emptyKeeping (shown.readings.sampleRate, shown.readings.source, meter.resetRequestCount());
    // Makes the next spectrum replace the old band powers instead of easing away from them.
    shown.smoothed = false;
    shown.status = "Waiting for audio";
    repaintArea (getLocalBounds());
}

juce::String Editor::readingsText() const
{
    return meter::readingsText (shown.readings, shown.relative, targetLevel (shown.targetIndex));
}

plugin::MenuWithAnswer Editor::moreMenu()
{
    juce::PopupMenu targets;
    // Item ids are 100 plus the target index, so 104 is -23 LUFS; the answer below accepts 100 to
    // 105, which has to grow with the table.
    for (int i = 0; i < (int) targetLevels.size(); ++i)
        targets.addItem (100 + i, juce::String (juce::roundToInt (targetLevels[(std::size_t) i])) + " LUFS",
                         true, i == shown.targetIndex);
    plugin::MenuWithAnswer more;
    more.menu.addSubMenu ("Target", targets);
    more.menu.addItem (1, "Show loudness in LU (against target)", true, shown.relative);
    more.menu.addSeparator();
    more.menu.addItem (2, "Reset analysis");
    more.menu.addItem (3, "Copy readings");
    // The answer may arrive after the editor was closed; the SafePointer is null by then. Result 0
    // means the menu was dismissed without a choice.
    more.answer = [safe = juce::Component::SafePointer<Editor> (this)] (int result)
    {
        auto* editor = safe.getComponent();
        if (editor == nullptr || result == 0)
            return;
        if (result >= 100 && result <= 105)
            editor->setParameter (ids::target, (float) (result - 100));
        else if (result == 1)
            editor->setParameter (ids::relative, editor->shown.relative ? 0.0f : 1.0f);
        else if (result == 2)
            editor->resetAnalysis();
        else if (result == 3)
            juce::SystemClipboard::copyTextToClipboard (editor->readingsText());
    };
    return more;
}

void Editor::showMoreMenu()
{
    plugin::showMenuAsync (moreMenu(), moreButton);
}

void Editor::showAppearanceMenu()
{
    plugin::addThemeMenu (appearanceButton, *this);
}

// Taking a record removes it from the exchange even if it is refused here. With two resets
// requested, a record stamped 1 is dropped and the shown one stays. lastFresh moves only for
// accepted records, so the status sees how long none has fitted.
void Editor::takeReadings (bool paused, int source, double now)
{
    Readings fresh;
    if (!meter.takeReadings (fresh))
        return;
    if (fresh.resetGeneration == meter.resetRequestCount() && fresh.source == source &&
        fresh.paused == paused)
    {
        shown.readings = fresh;
        lastFresh = now;
    }
}

// Eases each band towards the newest spectrum, once per tick even when no new record came. It
// works in power, not in dB: halfway from -20 dB to 0 dB is a power of 0.505, which reads about -3
// dB.
void Editor::smoothSpectrum (double dt, int averaging)
{
    static constexpr double timeConstants[] = { 0.0, 0.12, 0.4, 1.2 };
    const double tau = timeConstants[juce::jlimit (0, 3, averaging)];
    // The share of the remaining distance covered in this tick: Medium, 0.4 s, at 50 ms gives
    // about 0.12. The first spectrum and Off give 1, an immediate jump. Limiting dt to 0.5 s keeps
    // Medium to about 0.71 after a long stall, and a clock that steps back gives 0.
    const double a =
        !shown.smoothed || tau <= 0.0 ? 1.0 : 1.0 - std::exp (-juce::jlimit (0.0, 0.5, dt) / tau);
    for (std::size_t b = 0; b < (std::size_t) Readings::bands; ++b)
    {
        const double target = std::pow (10.0, shown.readings.spectrum[b] / 10.0);
        auto& power = shown.bandPower[b];
        power = a == 1.0 ? target : power + (target - power) * a;
        // The lower limit keeps log10 away from zero and puts the lowest level at -120 dB, the
        // same as Readings::floorDb.
        shown.bandLevel[b] = (float) (10.0 * std::log10 (std::max (1e-12, power)));
    }
    shown.smoothed = true;
}

void Editor::timerCallback()
{
    // Both signs are needed: the switch tells of a pause before the audio thread has acted on it,
    // and the mirror tells of a host bypass, which sets no parameter.
    const bool paused = plugin::isOn (plain (ids::bypass)) || meter.pausedMirror();
    const int source = (int) plain (ids::source);
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    takeReadings (paused, source, now);

    const double previous = lastTick;
    lastTick = now;
    shown.viewIndex = (int) plain (ids::view);
    shown.targetIndex = juce::jlimit (0, 5, (int) plain (ids::target));
    shown.historyIndex = juce::jlimit (0, 3, (int) plain (ids::historyLength));
    shown.relative = plugin::isOn (plain (ids::relative));
    shown.showMomentary = plugin::isOn (plain (ids::showMomentary));
    shown.showTarget = plugin::isOn (plain (ids::showTarget));

    auto& r = shown.readings;
    // takeReadings checks only newly arrived records; this drops one accepted earlier that a
    // changed source, a pause or a reset has since made stale.
    if (paused || r.source != source || r.resetGeneration != meter.resetRequestCount())
        r = emptyKeeping (r.sampleRate, source, meter.resetRequestCount());

    // A negative previous is taken as no earlier tick, and 50 ms, one period of the timer, stands
    // in for the gap. Times are in milliseconds, the smoothing wants seconds.
    if (r.spectrumReady)
        smoothSpectrum (previous < 0.0 ? 0.05 : (now - previous) / 1000.0, (int) plain (ids::averaging));
    else
        shown.smoothed = false;

    // In the order of the "scale" choices: index 1, "90 dB", puts the floor at -90.
    static constexpr double floors[] = { -120.0, -90.0, -60.0 };
    shown.floorDb = floors[juce::jlimit (0, 2, (int) plain (ids::scale))];

    StatusInputs status;
    status.paused = paused;
    status.rightMissing = plain (ids::source) > 1.5f && meter.getTotalNumInputChannels() < 2;
    status.sampleRate = r.sampleRate;
    status.elapsed = r.elapsed;
    status.sinceFresh = now - lastFresh;
    shown.status = statusText (status);

    const auto key = globalKey();
    if (key != storedKey)
    {
        storedKey = key;
        // Everything is about to be repainted, so the section prints are brought up to date as
        // well; otherwise the next section pass would paint changed sections a second time.
        for (int section = 0; section < sectionCount; ++section)
            storedPrints[(std::size_t) section] = fingerprint (section);
        repaintArea (getLocalBounds());
        return;
    }
    // Sections are looked at on every second tick, ten times a second, and the slower ones on
    // every sixth, about three times a second. Ticks that repaint everything return before this
    // count.
    if (++tickCount % 2 != 0)
        return;
    for (int section = 0; section < sectionCount; ++section)
    {
        const bool fast = section == 0 || section == 3 || section == 4 || section == 5;
        if (!fast && tickCount % 6 != 0)
            continue;
        const auto print = fingerprint (section);
        if (print == storedPrints[(std::size_t) section])
            continue;
        storedPrints[(std::size_t) section] = print;
        repaintDesign (sectionArea (section));
    }
}

// Covers the status and the settings that bear on more than one section. A drawn value that is
// neither here nor in a section's fingerprint would be refreshed only when something else happens
// to repaint it.
std::uint64_t Editor::globalKey() const
{
    const auto& r = shown.readings;
    Fingerprint f;
    f.add (shown.status);
    f.add (shown.floorDb, 1.0);
    for (const int value :
         { shown.viewIndex, shown.targetIndex, shown.historyIndex, (int) shown.relative,
           (int) shown.showMomentary, (int) shown.showTarget, r.source, (int) r.spectrumReady })
        f.add ((std::uint64_t) value);
    f.add (r.resetGeneration);
    f.add (r.sampleRate, 1.0);
    f.add (r.nonFiniteCount);
    return f.h;
}

// The index is the case number in fingerprint. Each area has to enclose all that is drawn from
// that case's values, or parts of an old drawing stay on screen.
juce::Rectangle<float> Editor::sectionArea (int section)
{
    static const juce::Rectangle<float> areas[sectionCount] = {
        { 66, 120, 510, 155 }, { 630, 112, 288, 192 }, { 50, 352, 450, 112 },  { 660, 356, 236, 138 },
        { 18, 532, 172, 124 }, { 206, 528, 225, 135 }, { 443, 556, 170, 105 }, { 633, 560, 280, 105 },
    };
    return areas[juce::jlimit (0, sectionCount - 1, section)];
}

// Hashes values as they are shown, as finished text or in coarse steps, so a change that would not
// be visible costs no paint.
std::uint64_t Editor::fingerprint (int section) const
{
    const auto& r = shown.readings;
    const double target = targetLevel (shown.targetIndex);
    Fingerprint f;
    switch (section)
    {
        case 0:
            // The band levels count only once smoothed; before that they still hold an earlier
            // spectrum.
            if (r.spectrumReady && shown.smoothed)
                for (const float level : shown.bandLevel)
                    f.add (level, 0.2);
            f.add ((std::uint64_t) r.spectrumReady);
            break;
        case 1:
            f.add (loudnessText (r.integrated, r.elapsed > 0.0, true, shown.relative, target));
            f.add (loudnessText (r.shortTerm, r.shortTermValid, true, shown.relative, target));
            f.add (loudnessText (r.momentary, r.momentaryValid, true, shown.relative, target));
            f.add (loudnessText (r.loudnessRange, r.loudnessRangeValid, false, shown.relative, target));
            break;
        case 2:
            f.add ((std::uint64_t) r.historyCount);
            for (const float value : r.history)
                f.add (value, 0.1);
            break;
        case 3:
            for (int c = 0; c < 2; ++c)
            {
                const bool on = channelShown (r, c);
                const double truePeak = c == 0 ? r.truePeakLeft : r.truePeakRight;
                f.add ((std::uint64_t) on);
                f.add (levelText (truePeak, on));
                f.add (levelText (c == 0 ? r.peakLeft : r.peakRight, on));
                f.add (truePeak, 0.25);
                f.add (c == 0 ? r.rmsLeft : r.rmsRight, 0.25);
            }
            break;
        case 4:
            f.add ((std::uint64_t) r.stereoValid);
            f.add ((std::uint64_t) r.scopeCount);
            // Points beyond scopeCount are left out, so leftovers there cause no repaint.
            for (int i = 0; i < r.scopeCount; ++i)
            {
                f.add (r.scope[(std::size_t) i][0], 0.01);
                f.add (r.scope[(std::size_t) i][1], 0.01);
            }
            break;
        case 5:
            f.add ((std::uint64_t) r.stereoValid);
            f.add (widthText (r));
            f.add (correlationText (r));
            f.add (r.width, 0.5);
            f.add (r.correlation, 0.005);
            break;
        case 6:
            for (int c = 0; c < 2; ++c)
            {
                const bool on = channelShown (r, c);
                f.add ((std::uint64_t) on);
                f.add (levelText (c == 0 ? r.rmsLeft : r.rmsRight, on));
                f.add (levelText (c == 0 ? r.peakLeft : r.peakRight, on));
            }
            break;
        default:
            // Whole seconds, so 12.1 and 12.9 both give 12 and the running time causes at most one
            // repaint a second. The lower limit matters because converting a negative double to an
            // unsigned integer is undefined.
            f.add ((std::uint64_t) std::max (0.0, std::floor (r.elapsed)));
            f.add (r.sampleRate, 1.0);
            f.add ((std::uint64_t) r.channels);
            f.add ((std::uint64_t) (shown.status == "Analysis paused"));
            break;
    }
    return f.h;
}

void Editor::repaintDesign (juce::Rectangle<float> area)
{
    const float s = (float) getWidth() / (float) designWidth;
    // Rounds outwards, so that edges falling inside a pixel are redrawn too: at a scale of 1.1, x
    // from 66 to 576 becomes 72.6 to 633.6 and is repainted from 72 to 634.
    repaintArea (area.transformedBy (juce::AffineTransform::scale (s)).getSmallestIntegerContainer());
}

// Repaints asked for by the timer and by a reset pass through here, so repaintWatch sees their
// areas in editor pixels; a change of look repaints directly and is not reported.
void Editor::repaintArea (juce::Rectangle<int> area)
{
    if (repaintWatch)
        repaintWatch (area);
    repaint (area);
}
} // namespace corvane::meter
