/*
 * Builds the multiband editor, lays it out in design units on one scaled face and keeps it in step
 * with the processor by polling at 20 Hz. The constructor makes the children before it sets ready,
 * which lets resized and lookAndFeelChanged do their work. A tick runs refreshBands, which updates
 * the shared capture and passes the even and third ticks on to plots and meters. Selecting a band
 * stores it in the processor, where the plots pick it up when they refresh. Listening ends on
 * reset, a band switch, a new sidechain source, or when the editor is hidden or closed.
 */
#include "effects/multiband/editor/MultibandEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "plugin/ResourceSets.h"
#include "plugin/drawing/BandParameterId.h"
#include "plugin/editor/ThemeMenu.h"

#include <cmath>

namespace corvane::multiband
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// Names one float control. In bandRows the suffix is joined to a band by bandParameterId; in
// globalRows in the constructor it is the whole parameter ID.
struct FloatRow
{
    const char* suffix;
    const char* name;
    const char* unit;
};

// Threshold to gain in the strip, knee and range in the compressor panel, the key filter's three
// in the sidechain panel.
constexpr std::array<FloatRow, 10> bandRows { { { "threshold", "Threshold", "dB" },
                                                { "ratio", "Ratio", ":1" },
                                                { "attack", "Attack", "ms" },
                                                { "release", "Release", "ms" },
                                                { "gain", "Gain", "dB" },
                                                { "knee", "Knee", "dB" },
                                                { "range", "Range", "dB" },
                                                { "frequency", "Freq", "Hz" },
                                                { "q", "Q", "" },
                                                { "keyGain", "Gain", "dB" } } };
constexpr const char* soloTexts[] = { "L", "LM", "HM", "H" };
constexpr float soloX[] = { 1127.796875f, 1163.796875f, 1207.421875f, 1254.625f };
constexpr float soloWidth[] = { 36.0f, 43.625f, 47.203125f, 36.0f };
// In the same order as the titles in the constructor, as one index picks both.
constexpr const char* sectionIds[] = { "-compressor", "-sidechain", "-gain-reduction", "-transfer-curve" };
// IDs start at 1 because a combo box takes 0 to mean that nothing is selected. They are not the
// processor's request numbers; listenChanged translates.
constexpr int listenOff = 1, listenKey = 2, listenMain = 3;
} // namespace

// A null component gives null just like one of another type, so the menu's answer can pass in what
// a SafePointer holds without a test of its own.
Editor* editorFromComponent (juce::Component* component)
{
    return dynamic_cast<Editor*> (component);
}

// The order at the end matters: children first, then ready, then selectBand, resized and
// refreshBands, and the timer last, so that no tick meets a child that hasn't been made.
Editor::Editor (Processor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , look (kit::StyleContext::app ({}, {}))
    , capture (p.capture)
{
    lookScope.emplace (*this);
    auto& tree = processor.parameterState();
    footer.setInterceptsMouseClicks (false, false);
    footer.setComponentID ("multiband.region.footer");

    sidechainSource = std::make_unique<mbui::Choice> (tree, "sidechainSource", "Sidechain");
    detection = std::make_unique<mbui::Choice> (tree, "detection", "Detection");
    processing = std::make_unique<mbui::Choice> (tree, "processing", "Processing");
    power = std::make_unique<mbui::Toggle> (tree, "bypass", "Bypass", "POWER");
    link = std::make_unique<mbui::Toggle> (tree, "link", "Link Bands", "LINK");
    autoMakeup = std::make_unique<mbui::Toggle> (tree, "autoMakeup", "Auto Makeup", "");
    reset.setButtonText ("Reset");
    crossoverPanel =
        std::make_unique<mbui::Panel> ("CROSSOVER & DYNAMICS DISPLAY", "multiband.region.crossover-display");
    plot = std::make_unique<DrawingPlot> (processor, DrawingPlot::overview, capture);
    globalMeterPanel = std::make_unique<mbui::Panel> ("", "multiband.region.global-meters");
    bandMeterPanel = std::make_unique<mbui::Panel> ("BAND 1 METERS", "multiband.region.band-meters");
    globalMeter = std::make_unique<DrawingMeters> (true);
    bandMeter = std::make_unique<DrawingMeters> (false);
    globalPanel = std::make_unique<mbui::Panel> ("GLOBAL CONTROLS", "multiband.region.global-controls");

    tooltips.emplace (this, 500);
    size.emplace (*this, tree,
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 525, 350, defaultWidth,
                                               defaultHeight, false });

    setComponentID ("multiband.editor");
    setLookAndFeel (&look);
    look.applyColours();
    face.setComponentID ("multiband.face");
    addAndMakeVisible (face);
    // Several of these only pass through the face, since adding a component to a second parent
    // takes it away from the first. Processing, link and auto makeup move on to globalPanel, and
    // the header later takes its own. The bounds in resized refer to the parent a component ends
    // up in.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             sidechainSource.get(), detection.get(), processing.get(), power.get(), link.get(),
             autoMakeup.get(), &listen, &reset, &settings, crossoverPanel.get(), globalMeterPanel.get(),
             bandMeterPanel.get(), globalPanel.get() })
        face.addAndMakeVisible (c);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { processing.get(), link.get(), autoMakeup.get() })
        globalPanel->addAndMakeVisible (c);
    crossoverPanel->addAndMakeVisible (*plot);
    crossoverPanel->addSubPanel (*plot);
    plot->setComponentID ("multiband.display.spectrum");

    for (int k = 0; k < 3; ++k)
    {
        // The parameters cross1 to cross3 must exist, because the handle is given a reference.
        auto* parameter = tree.getParameter ("cross" + juce::String (k + 1));
        handles[(size_t) k] = std::make_unique<mbui::SplitHandle> (*parameter, k,
                                                                   [this]
                                                                   {
                                                                       // Moves the handles and redraws the plot at once,
                                                                       // without waiting for a tick to notice the new
                                                                       // crossover.
                                                                       plot->updateCurve();
                                                                       plot->repaint();
                                                                   });
        plot->setHandle (k, handles[(size_t) k].get());
        plot->addAndMakeVisible (*handles[(size_t) k]);
    }
    plot->updateCurve();

    globalMeterPanel->addAndMakeVisible (*globalMeter);
    bandMeterPanel->addAndMakeVisible (*bandMeter);
    globalMeter->setComponentID ("multiband.meter.global");
    bandMeter->setComponentID ("multiband.meter.band");
    globalMeter->setTooltip (
        "GLOBAL GR is the maximum observed band reduction, not broadband loudness change.");

    reset.setComponentID ("multiband.reset");
    reset.onClick = [this]
    {
        // Listening ends before the settings change, and the refresh at the end shows the defaults
        // without waiting for the timer.
        clearListen();
        processor.resetToDefaults();
        refreshBands();
    };
    settings.style = mbui::ActionButton::gear;
    settings.setTitle ("Settings");
    settings.setTooltip ("Appearance and presets");
    settings.setComponentID ("multiband.appearance");
    settings.onClick = [this] { plugin::showMenuAsync (appearanceMenu(), settings, &look); };

    // The box doesn't own this look, so the destructor has to take it off again before fieldLook
    // is destroyed.
    listen.setLookAndFeel (&fieldLook);
    listen.setComponentID ("multiband.audition.source");
    listen.setName ("Listen");
    listen.setTitle ("Listen");
    listen.addItem ("Off", listenOff);
    listen.addItem ("Filtered key", listenKey);
    listen.addItem ("Main output", listenMain);
    listen.setSelectedId (listenOff, juce::dontSendNotification);
    listen.onChange = [this] { listenChanged(); };
    // Listening doesn't carry over to another source; it has to be chosen again.
    sidechainSource->box.onChange = [this] { clearListen(); };

    for (int i = 0; i < 4; ++i)
    {
        auto& b = bands[(size_t) i];
        const juce::String n (i + 1), name (mbui::bandName (i));
        const auto id = [i] (const char* suffix) { return plugin::bandParameterId (i, suffix); };
        b.strip = std::make_unique<mbui::Panel> ("", "multiband.region.band-" + n);
        face.addAndMakeVisible (*b.strip);
        b.select = std::make_unique<DrawingBandButton>();
        b.select->band = i;
        b.select->setButtonText (n + "  " + name);
        b.select->setComponentID ("multiband.band-select." + n);
        b.select->setTitle ("Select " + name);
        b.select->onClick = [this, i] { selectBand (i); };
        b.strip->addAndMakeVisible (*b.select);
        // This toggle and headerSolo are bound to the same parameter, through which each follows
        // the other.
        b.solo = std::make_unique<mbui::Toggle> (tree, id ("solo"), "Solo " + name, "S");
        b.strip->addAndMakeVisible (*b.solo);
        b.headerSolo = std::make_unique<mbui::Toggle> (tree, id ("solo"), "Solo " + name, soloTexts[i]);
        b.headerSolo->action.setComponentID ("multiband.global-solo." + n);
        face.addAndMakeVisible (*b.headerSolo);
        b.bypass = std::make_unique<mbui::Toggle> (tree, id ("bypass"), "Band " + n + " bypass", "ON");
        b.strip->addAndMakeVisible (*b.bypass);
        b.gainBar = std::make_unique<DrawingGainBar>();
        b.gainBar->band = i;
        b.strip->addAndMakeVisible (*b.gainBar);

        b.detail =
            std::make_unique<mbui::Panel> ("BAND " + n + juce::String::fromUTF8 (" \xe2\x80\x93 ") + name,
                                           "multiband.region.band-detail-" + n);
        face.addAndMakeVisible (*b.detail);
        const juce::String titles[] = { "COMPRESSOR", "SIDECHAIN (BAND " + n + ")", "GAIN REDUCTION",
                                        "TRANSFER CURVE" };
        for (int s = 0; s < 4; ++s)
        {
            b.sections[(size_t) s] =
                std::make_unique<mbui::Panel> (titles[s], "multiband.region.band-" + n + sectionIds[s]);
            b.detail->addAndMakeVisible (*b.sections[(size_t) s]);
            b.detail->addSubPanel (*b.sections[(size_t) s]);
        }
        auto& compressor = *b.sections[0];
        auto& sidechain = *b.sections[1];
        // A row's index decides its home and is also what resized lays out by: 0 to 4 go in the
        // strip, 5 and 6 in the compressor, 7 to 9 in the sidechain. A row inserted in the middle
        // would shift all those after it.
        for (size_t c = 0; c < bandRows.size(); ++c)
        {
            auto& control = b.controls[c];
            control = std::make_unique<mbui::FloatControl> (tree, id (bandRows[c].suffix), bandRows[c].name,
                                                            bandRows[c].unit);
            control->compact = c >= 7;
            (c < 5 ? *b.strip : c < 7 ? compressor : sidechain).addAndMakeVisible (*control);
        }
        b.detector = std::make_unique<mbui::Choice> (tree, id ("detector"), "Detector");
        compressor.addAndMakeVisible (*b.detector);
        b.character = std::make_unique<juce::ComboBox> ("Character");
        // Choice 0 gets item ID 1. The list is filled before the attachment is made, so there is
        // an item to select for the current value. If the parameter isn't a choice, the box stays
        // empty.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id ("character"))))
            b.character->addItemList (choice->choices, 1);
        b.character->setTitle ("Character");
        b.character->setComponentID ("multiband.character." + n);
        b.character->setLookAndFeel (&fieldLook);
        b.characterAttachment =
            std::make_unique<kit::PolledComboBoxAttachment> (tree, id ("character"), *b.character);
        b.characterCaption = std::make_unique<DrawingCaption> ("Character");
        b.characterCaption->setComponentID ("multiband.character-caption." + n);
        compressor.addAndMakeVisible (*b.character);
        compressor.addAndMakeVisible (*b.characterCaption);
        b.sidechain =
            std::make_unique<mbui::Toggle> (tree, id ("sidechain"), "Band " + n + " sidechain enabled", "");
        b.filter = std::make_unique<mbui::Choice> (tree, id ("filter"), "Filter");
        sidechain.addAndMakeVisible (*b.sidechain);
        sidechain.addAndMakeVisible (*b.filter);
        const char* kinds[] = { "history", "transfer", "key-filter" };
        mbui::Panel* homes[] = { b.sections[2].get(), b.sections[3].get(), &sidechain };
        // d + 1 is the DrawingPlot mode, as mode 0 is the overview. kinds and homes must keep the
        // order of the modes: history, transfer, key filter.
        for (int d = 0; d < 3; ++d)
        {
            auto& display = b.displays[(size_t) d];
            display = std::make_unique<DrawingPlot> (processor, d + 1, capture);
            display->setComponentID ("multiband.display." + juce::String (kinds[d]) + "." + n);
            homes[d]->addAndMakeVisible (*display);
            homes[d]->addSubPanel (*display);
        }
    }

    const FloatRow globalRows[] = { { "mix", "Mix", "%" },
                                    { "lookahead", "Lookahead", "ms" },
                                    { "output", "Output Trim", "dB" } };
    const int labelWidths[] = { 25, 78, 86 };
    for (int g = 0; g < 3; ++g)
    {
        globals[(size_t) g] = std::make_unique<mbui::FloatControl> (tree, globalRows[g].suffix,
                                                                    globalRows[g].name, globalRows[g].unit);
        globals[(size_t) g]->isInline = true;
        globals[(size_t) g]->labelWidth = labelWidths[g];
        face.addAndMakeVisible (*globals[(size_t) g]);
    }

    header.setComponentID ("multiband.region.header");
    // Only the header's children take clicks; elsewhere they pass through to what lies beneath.
    header.setInterceptsMouseClicks (false, true);
    face.addAndMakeVisible (header);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             sidechainSource.get(), detection.get(), &listen, &reset, &settings, power.get() })
        header.addAndMakeVisible (c);
    for (auto& b : bands)
        header.addAndMakeVisible (*b.headerSolo);

    strips.setComponentID ("multiband.region.band-strips");
    strips.setInterceptsMouseClicks (false, true);
    // The strips are 240 high but their holder only 218. Clipped to the holder, they would lose
    // their lowest 22 units.
    strips.setPaintingIsUnclipped (true);
    face.addAndMakeVisible (strips);
    for (auto& b : bands)
    {
        strips.addAndMakeVisible (*b.strip);
        b.detail->setVisible (false);
    }
    face.addAndMakeVisible (footer);
    processing->isInline = true;

    // Must be set before the calls below: without it resized returns at once and the children get
    // no bounds.
    ready = true;
    loadLogo();
    // The selected band lives in the processor, so an editor opened again comes back to it.
    selectBand (juce::jlimit (0, 3, processor.listenBand.load()));
    resized();
    refreshBands();
    // A tick lasts 50 ms, so even ticks come about every 100 ms and third ones every 150 ms.
    startTimerHz (20);
}

Editor::~Editor()
{
    listen.setLookAndFeel (nullptr);
    for (auto& b : bands)
        b.character->setLookAndFeel (nullptr);
    // Comes before setLookAndFeel (nullptr), which leads to lookAndFeelChanged; with ready still
    // set, that would load the logo and repaint in the middle of the teardown.
    ready = false;
    stopTimer();
    // Otherwise the processor would be left listening with no editor to switch it off.
    clearListen();
    setLookAndFeel (nullptr);
    PaintCulling::forget (*this);
    size.reset();
    tooltips.reset();
    logo.reset();
    // The plots refer to the capture and the attachment is tied to its combo box, so both go here,
    // while those still exist.
    for (auto& b : bands)
    {
        for (auto& d : b.displays)
            d.reset();
        b.characterAttachment.reset();
    }
}

// Sets the box to Off without a notification, so that listenChanged isn't called in turn.
void Editor::clearListen()
{
    processor.endListening();
    listen.setSelectedId (listenOff, juce::dontSendNotification);
}

// Filtered key asks for 1 and Main output for 2. Off, or no selection at all, goes through
// endListening instead of storing a number.
void Editor::listenChanged()
{
    const int item = listen.getSelectedId();
    if (item == listenKey)
        processor.listenRequest.store (1);
    else if (item == listenMain)
        processor.listenRequest.store (2);
    else
        processor.endListening();
}

// Bounds are whole numbers, so the fraction of x goes into a transform and the width is rounded up
// to make room for it. x 84.5 with width 60 becomes left 84, width 61 and a shift of 0.5. Only x
// keeps its fraction; y and h are rounded.
void Editor::layOutFractional (juce::Component& c, float x, float y, float w, float h)
{
    const float left = std::floor (x);
    c.setBounds ((int) left, juce::roundToInt (y), (int) std::ceil (w + (x - left)), juce::roundToInt (h));
    c.setTransform (juce::AffineTransform::translation (x - left, 0.0f));
}

void Editor::resized()
{
    // The size keeper resizes the editor before the children exist.
    if (!ready)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    // One factor serves both directions, so proportions hold, and largestScale limits it. The
    // space left over is split evenly, with the offset rounded so that the face starts on a whole
    // pixel.
    scale = juce::jmin (w / (float) designWidth, h / (float) designHeight, largestScale);
    face.setBounds (0, 0, designWidth, designHeight);
    face.setTransform (juce::AffineTransform::scale (scale).translated (
        (float) juce::roundToInt ((w - (float) designWidth * scale) / 2.0f),
        (float) juce::roundToInt ((h - (float) designHeight * scale) / 2.0f)));

    // From here on bounds are design units within the parent and don't vary with the window.
    // listen at x 1003 in a header that starts at 24 is at 1027 on the face, just where paint
    // writes its caption, so the two have to move together.
    header.setBounds (24, 20, 1488, 78);
    crossoverPanel->setBounds (20, 114, 1170, 342);
    plot->setBounds (11, 33, 1148, 300);
    globalMeterPanel->setBounds (1200, 114, 316, 342);
    globalMeter->setBounds (9, 13, 298, 316);
    strips.setBounds (20, 466, 1496, 218);
    bandMeterPanel->setBounds (1284, 696, 232, 220);
    bandMeter->setBounds (13, 46, 206, 165);
    globalPanel->setBounds (20, 928, 1496, 58);
    // These three are children of the face, not of globalPanel, so y 931 is 3 units below the
    // panel's top at 928. autoMakeup, link and processing do belong to the panel and count from
    // its corner.
    globals[0]->setBounds (221, 931, 156, 52);
    globals[1]->setBounds (401, 931, 209, 52);
    globals[2]->setBounds (1260, 931, 217, 52);
    footer.setBounds (36, 996, 1464, 17);
    sidechainSource->setBounds (718, 5, 122, 68);
    detection->setBounds (856, 5, 131, 68);
    listen.setBounds (1003, 31, 85, 42);
    reset.setBounds (1285, 21, 69, 37);
    settings.setBounds (1365, 20, 40, 38);
    power->setBounds (1424, 0, 64, 78);
    autoMakeup->setBounds (614, 13, 156, 32);
    link->setBounds (794, 12, 141, 34);
    processing->setBounds (959, 12, 257, 34);

    for (int i = 0; i < 4; ++i)
    {
        auto& b = bands[(size_t) i];
        // A width of 368 every 376 units leaves gaps of 8, and the fourth strip ends at 1496, the
        // width of the holder.
        b.strip->setBounds (i * 376, 0, 368, 240);
        // The four details share one place; selectBand shows one of them and hides the others.
        b.detail->setBounds (20, 696, 1256, 220);
        b.select->setBounds (15, 15, 246, 34);
        b.solo->setBounds (273, 15, 34, 34);
        b.bypass->setBounds (319, 15, 34, 34);
        b.gainBar->setBounds (14, 64, 340, 26);
        for (int j = 0; j < 5; ++j)
            layOutFractional (*b.controls[(size_t) j], 15.0f + 69.5f * (float) j, 102.0f, 60.0f,
                              j == 1 ? 105.0f : 125.0f);
        // soloX counts from the face, so the header's left edge of 24 is taken off.
        layOutFractional (*b.headerSolo, soloX[i] - 24.0f, 31.0f, soloWidth[i], 42.0f);
        // The bounds were rounded up, so the exact width is passed along: the first button has 37
        // units of bounds for a width of 36.
        b.headerSolo->action.getProperties().set ("multiband.paint-width", soloWidth[i]);
        b.sections[0]->setBounds (9, 36, 282, 194);
        b.sections[1]->setBounds (299, 36, 306, 194);
        b.sections[2]->setBounds (613, 36, 330, 194);
        b.sections[3]->setBounds (951, 36, 296, 194);
        b.controls[5]->setBounds (13, 46, 60, 125);
        b.controls[6]->setBounds (85, 46, 60, 125);
        b.detector->setBounds (157, 46, 112, 56);
        b.characterCaption->setBounds (157, 110, 112, 20);
        b.character->setBounds (157, 134, 112, 32);
        b.sidechain->setBounds (265, 9, 28, 28);
        b.filter->setBounds (13, 43, 78, 56);
        b.displays[2]->setBounds (13, 105, 78, 62);
        b.controls[7]->setBounds (100, 48, 48, 119);
        b.controls[8]->setBounds (157, 68, 48, 99);
        b.controls[9]->setBounds (214, 48, 48, 119);
        b.displays[0]->setBounds (13, 46, 304, 114);
        // The design area here is 258 by 144, so the height sets the scale and some space is left
        // at the sides. The other two displays have exactly their design size.
        b.displays[1]->setBounds (13, 46, 270, 124);
    }
}

void Editor::paint (juce::Graphics& g)
{
    PaintCulling::begin (g, *this);
    if (darkTheme())
    {
        // In the dark theme these panels cover what is behind them, so the background leaves their
        // areas out. A hidden strip or detail doesn't count, or it would leave a hole.
        std::vector<juce::Component*> opaque { crossoverPanel.get(), globalMeterPanel.get(),
                                               bandMeterPanel.get(), globalPanel.get() };
        for (auto& b : bands)
            for (auto* panel : { b.strip.get(), b.detail.get() })
                if (panel->isVisible())
                    opaque.push_back (panel);
        // getLocalArea gives editor coordinates, with the face's scale included, so this has to
        // happen before addTransform.
        for (auto* panel : opaque)
            g.excludeClipRegion (getLocalArea (panel, panel->getLocalBounds()));
        // When only those panels needed painting, no background is left to draw.
        if (g.isClipEmpty())
            return;
    }
    // Covers the whole editor, including the margins beside the scaled face.
    g.fillAll (tokenColour ("--bg"));
    const auto transform = face.getTransform();
    g.addTransform (transform);
    paintSurfaceFill (g, { 0.0f, 0.0f, (float) designWidth, (float) designHeight });
    // The transform multiplies the scale in again, so the corners stay at 16 pixels whatever the
    // size: at a scale of 0.5 the radius is 32 units.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) designWidth, (float) designHeight, 16.0f / scale);
    // Everything after this lies in the top 110 design units and is skipped together. Anything
    // drawn lower down belongs before this test.
    if (PaintCulling::isClean (
            *this, juce::Rectangle<float> (0.0f, 0.0f, 1536.0f, 110.0f).transformedBy (transform)))
        return;
    if (logo != nullptr)
        logo->draw (g, 1.0f, juce::AffineTransform::scale (0.47557002f).translated (24.0f, 20.003258f));
    g.setColour (tokenColour ("--edge"));
    g.drawLine (334.0f, 22.0f, 334.0f, 86.0f, 1.0f);
    g.setColour (tokenColour ("--text"));
    auto title = titleFont (34.0f);
    // The factor is a share of the font height, so at 34 it takes half a unit off the space after
    // each letter.
    title.setExtraKerningFactor (-0.5f / 34.0f);
    g.setFont (title);
    g.drawText ("Corvane Multiband", juce::Rectangle<float> (363.0f, 26.0f, 362.0f, 41.0f),
                juce::Justification::centredLeft, false);
    g.setFont (uiFont (15.0f));
    g.drawText ("Listen", juce::Rectangle<float> (1027.0f, 25.0f, 85.0f, 20.0f),
                juce::Justification::centredLeft, false);
    g.drawText ("Global Solo", juce::Rectangle<float> (1128.0f, 25.0f, 180.0f, 20.0f),
                juce::Justification::centredLeft, false);
}

void Editor::lookAndFeelChanged()
{
    // The constructor's own setLookAndFeel already leads here; at that point it does applyColours
    // and loadLogo itself.
    if (!ready)
        return;
    look.applyColours();
    loadLogo();
    repaint();
}

// Leaves logo null when the drawing isn't found or can't be read, and paint then goes without it.
// The footer gets a copy, as each drawable has a single owner.
void Editor::loadLogo()
{
    int bytes = 0;
    const char* name = tokens::currentTheme() == 0 ? "logolight_svg" : "logodark_svg";
    const char* data = plugin::findInResourceSets ({ resources::getNamedResource }, name, bytes);
    logo = data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) bytes) : nullptr;
    footer.logo = logo != nullptr ? logo->createCopy() : nullptr;
    footer.repaint();
}

// b must be 0 to 3. Listening ends before the new band is stored, so that it doesn't jump to a
// band nobody asked to hear.
void Editor::selectBand (int b)
{
    clearListen();
    processor.listenBand.store (b);
    for (int i = 0; i < 4; ++i)
    {
        auto& band = bands[(size_t) i];
        band.detail->setVisible (i == b);
        band.select->setToggleState (i == b, juce::dontSendNotification);
        const auto accent = tokenColour (mbui::bandToken (i)).getARGB();
        // Repaints a strip only if its selection or accent differs, so a switch normally costs two
        // repaints: the old band's and the new one's.
        if (band.strip->selected != (i == b) || band.strip->accent != accent)
        {
            band.strip->selected = i == b;
            band.strip->accent = accent;
            band.strip->repaint();
        }
    }
    const auto title = "BAND " + juce::String (b + 1) + " METERS";
    if (bandMeterPanel->title != title)
    {
        bandMeterPanel->title = title;
        bandMeterPanel->repaint();
    }
    refreshBands();
}

// Runs on the timer and also directly after a reset, a band switch or a theme choice. Each call
// advances tick, so such a call moves the even and third ticks forward by one.
void Editor::refreshBands()
{
    ++tick;
    const bool even = tick % 2 == 0, third = tick % 3 == 0;
    // Has to come before the plots, which compare the capture's generation when they refresh and
    // would otherwise notice it a tick late.
    capture.update (even);
    plot->refresh (even, third);
    globalMeter->refresh (processor, even);
    bandMeter->refresh (processor, even);
    const auto snapshot = processor.readSettings();
    // The range texts show the crossovers as set, without the limits by sample rate that the plot
    // applies.
    const std::array<double, 5> edges { 20.0, snapshot.crossovers[0], snapshot.crossovers[1],
                                        snapshot.crossovers[2], 20000.0 };
    for (int i = 0; i < 4; ++i)
    {
        auto& b = bands[(size_t) i];
        const auto range = frequencyText (edges[(size_t) i]) + juce::String::fromUTF8 (" \xe2\x80\x93 ") +
                           frequencyText (edges[(size_t) i + 1]);
        if (b.select->rangeText != range)
        {
            b.select->rangeText = range;
            b.select->repaint();
        }
        if (b.detail->subtitle != range)
        {
            b.detail->subtitle = range;
            b.detail->repaint();
        }
        auto& bar = *b.gainBar;
        const float latest = processor.bandReduction[(size_t) i].load();
        // A change on an odd tick is remembered until the next even one, where it is repainted
        // only if the value differs from the one shown. With 3.0 shown, 3.5 on an odd tick and 3.0
        // again on the even one set dirty, but no repaint follows.
        if (latest != bar.latestReduction)
            bar.dirty = true;
        bar.latestReduction = latest;
        if (even && bar.dirty)
        {
            bar.dirty = false;
            if (bar.shownReduction != latest)
            {
                bar.shownReduction = latest;
                bar.repaint();
            }
        }
        b.detector->setEnabled (snapshot.detection == 0);
        // The plots of all four bands are called; those in hidden details return at once.
        for (auto& d : b.displays)
            d->refresh (even, third);
    }
    autoMakeup->setEnabled (!snapshot.upward);
    // shown holds the settings of the last such repaint, so any changed setting repaints the whole
    // editor once.
    if (snapshot != shown)
    {
        shown = snapshot;
        repaint();
    }
}

plugin::MenuWithAnswer Editor::appearanceMenu()
{
    auto made = plugin::themeMenu (*this);
    made.menu.addSeparator();
    made.menu.addItem (4, "Default");
    // Wraps the theme menu's answer, whose copy is taken before it is replaced. The menu is shown
    // asynchronously, so the editor may be gone when the answer comes; the SafePointer is null
    // then. Item 0 means the menu was closed without a choice.
    made.answer =
        [themes = made.answer, safe = juce::Component::SafePointer<juce::Component> (this)] (int item)
    {
        auto* editor = editorFromComponent (safe.getComponent());
        if (editor == nullptr || item == 0)
            return;
        // Tested before the theme answer sees the number, so 4 has to stay out of the IDs that
        // themeMenu uses.
        if (item == 4)
        {
            editor->processor.resetToDefaults();
            return;
        }
        themes (item);
        // Looked up again, because the theme answer has run other code in between and the earlier
        // pointer may no longer hold.
        if (auto* still = editorFromComponent (safe.getComponent()))
            still->refreshBands();
    };
    return made;
}

void Editor::timerCallback()
{
    // Ends listening while the editor is out of sight. The refresh below still runs, as the
    // overview carries on when hidden.
    if (!isShowing())
        clearListen();
    // Filtered key can be chosen only while the bit of value 4 is set. Disabling the item doesn't
    // undo a selection already made.
    listen.setItemEnabled (listenKey, (processor.routingStatus.load() & 4) != 0);
    refreshBands();
}
} // namespace corvane::multiband
