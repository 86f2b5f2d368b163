/*
 * Shows and changes theme, interface scale, tooltips and preset folder, reaching the rest of the
 * editor through the callbacks in `Context`. A click stores or forwards the new value, then
 * `refresh()` reads the state back from its source, so the page shows what took effect rather than
 * what was asked for. Opening the folder and rescanning do their disk work on a detached thread
 * and return to the message thread to finish. The flags `opening` and `rescanning` keep each of
 * these to one job at a time.
 */
#include "plugin/settings/SettingsPage.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "plugin/controls/SymbolText.h"
#include "plugin/editor/Appearance.h"

#include <thread>

namespace corvane::plugin
{
namespace
{
// A menu item id is the index here plus one. `buildScaleMenu` and `handleScaleMenuResult` both
// depend on that, so new steps need no other change.
constexpr int scalePercents[] = { 75, 100, 125, 150, 200 };

juce::Font regular (float size)
{
    return kit::defaultPluginContext().font (kit::FontRole::ui, size).getFont();
}

juce::Font bold (float size)
{
    return kit::defaultPluginContext().font (kit::FontRole::bold, size).getFont();
}

// Appends a down arrowhead as a hint that the chip opens a menu: 125 gives "125%", two spaces and
// the arrowhead.
juce::String scaleLabel (int percent)
{
    return juce::String (percent) + "%  " + juce::String::charToString ((juce::juce_wchar) 0x2304);
}
} // namespace

bool openInFileBrowser (const juce::File& folder)
{
    // xdg-open without a shell, so no path can become a command.
    juce::ChildProcess process;
    // The result says only that the process started, not that a window opened. The flags are 0
    // because its output is not read.
    return process.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
}

// Looked up anew on each paint, so a theme change needs only a repaint. Theme 1 and unknown values
// share the default colours.
SettingsPage::Palette SettingsPage::palette()
{
    switch (tokens::currentTheme())
    {
        case 0:
            return { juce::Colour (0xffeeeae3), juce::Colour (0xfff7f4ee), juce::Colour (0xff20383a),
                     juce::Colour (0xff7b8482), juce::Colour (0xffcbc8c0), juce::Colour (0xff236b61),
                     juce::Colour (0xffd6e9e3) };
        case 2:
            return { juce::Colour (0xff1e2933), juce::Colour (0xff343e3d), juce::Colour (0xfff2ece2),
                     juce::Colour (0xffcbc8bf), juce::Colour (0xff4e5857), juce::Colour (0xffa1d5c8),
                     juce::Colour (0xff245149) };
        default:
            return { juce::Colour (0xff1e2b33), juce::Colour (0xff283943), juce::Colour (0xffe1ebee),
                     juce::Colour (0xff8fa0a6), juce::Colour (0xff40535c), juce::Colour (0xff4acbc1),
                     juce::Colour (0xff23534e) };
    }
}

SettingsPage::Chip::Chip (const juce::String& buttonName, const juce::String& labelText)
    : juce::Button (buttonName)
    , label (labelText)
{
    setTitle (buttonName);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

void SettingsPage::Chip::setLabel (const juce::String& newLabel)
{
    // `refresh()` sets the label each time it runs, so an unchanged one returns without a repaint.
    if (newLabel == label)
        return;
    label = newLabel;
    repaint();
}

void SettingsPage::Chip::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void SettingsPage::Chip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto colours = palette();
    // A one-pixel outline is centred on its path, so insetting by half a pixel makes it cover
    // exactly the outermost pixel, from 0 to 1.
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    // Pressing darkens any chip, but hovering brightens only an unselected one, so the selected
    // fill stays recognisable under the mouse.
    auto fill = selected ? colours.selectedFill : colours.surface;
    if (down)
        fill = fill.darker (0.1f);
    else if (highlighted && !selected)
        fill = fill.brighter (0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (selected ? colours.accent : colours.line);
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    if (hasKeyboardFocus (false))
    {
        g.setColour (colours.accent);
        g.drawRoundedRectangle (getLocalBounds().toFloat().expanded (1.5f), 5.0f, 1.5f);
    }
    g.setColour (isEnabled() ? colours.ink : colours.mutedInk);
    const auto font = regular (13.0f);
    // The scale label's arrowhead lives in a symbol font; a label too long for the chip is cut.
    if (font.getStringWidthFloat (label) <= (float) getWidth())
        kit::resolveSymbolFonts (g, label, getLocalBounds().toFloat(), font, juce::Justification::centred,
                                 0.0f);
    else
    {
        g.setFont (font);
        g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
    }
}

SettingsPage::Switch::Switch (const juce::String& buttonName)
    : juce::Button (buttonName)
{
    setTitle (buttonName);
    // The button flips its own state before `onClick` runs, which is why `tooltipSwitchClicked`
    // can read the wanted value straight from the switch.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

void SettingsPage::Switch::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto colours = palette();
    const bool on = getToggleState();
    // Centres the 22-pixel track: at a height of 28 it starts at y 3.
    const float top = (float) (getHeight() - 22) / 2.0f;
    auto track = on ? colours.accent : colours.line;
    if (highlighted)
        track = track.brighter (0.08f);
    g.setColour (track);
    g.fillRoundedRectangle ({ 0.0f, top, 40.0f, 22.0f }, 11.0f);
    g.setColour (juce::Colours::white);
    // The 18-pixel knob keeps 2 pixels clear of the 40-pixel track at either end: it spans 2 to 20
    // when off and 20 to 38 when on.
    g.fillEllipse (on ? 20.0f : 2.0f, top + 2.0f, 18.0f, 18.0f);
    if (hasKeyboardFocus (false))
    {
        g.setColour (colours.accent);
        g.drawRoundedRectangle ({ -2.0f, top - 2.0f, 44.0f, 26.0f }, 13.0f, 1.5f);
    }
    g.setColour (colours.ink);
    g.setFont (regular (13.0f));
    // The text starts 10 pixels after the track, and the width is held at zero or more for a
    // switch narrower than 50 pixels.
    g.drawText (on ? "On" : "Off", juce::Rectangle<int> (50, 0, juce::jmax (0, getWidth() - 50), getHeight()),
                juce::Justification::centredLeft, true);
}

// Both actions go through `triggerClick()`, so a change made with a screen reader takes the same
// path as a mouse click and is saved too.
std::unique_ptr<juce::AccessibilityHandler> SettingsPage::Switch::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::toggleButton,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [this] { triggerClick(); })
            .addAction (juce::AccessibilityActionType::toggle, [this] { triggerClick(); }));
}

SettingsPage::SettingsPage (Context contextToUse)
    : context (std::move (contextToUse))
{
    setOpaque (true);
    setTitle (context.title.isEmpty() ? juce::String ("Settings") : context.title + " settings");
    setComponentID ("app.settings-page");

    for (auto* chip : { &darkChip, &dorvikChip, &dorvikDarkChip, &scaleChip, &folderChip, &rescanChip })
        addAndMakeVisible (chip);
    // The numbers are theme values and must agree with the comparisons in `refresh()`.
    darkChip.onClick = [this] { applyThemeHere (1); };
    dorvikChip.onClick = [this] { applyThemeHere (0); };
    dorvikDarkChip.onClick = [this] { applyThemeHere (2); };
    scaleChip.onClick = [this] { showScaleMenu(); };
    folderChip.onClick = [this] { openPresetFolder(); };
    rescanChip.onClick = [this] { rescanPresets(); };

    addAndMakeVisible (tooltipSwitch);
    tooltipSwitch.onClick = [this] { tooltipSwitchClicked(); };

    // Callbacks in the context may be empty. This one falls back to the system's file browser, so
    // `opener` can be called without a check.
    opener =
        context.openFolder ? context.openFolder : std::function<bool (const juce::File&)> (openInFileBrowser);
    // Comes last because it sets the state of the controls added above.
    refresh();
}

SettingsPage::~SettingsPage() = default;

// Can be called at any time on the message thread, as it only copies current state into the
// controls and the tooltip setting.
void SettingsPage::refresh()
{
    const auto theme = tokens::currentTheme();
    darkChip.setSelected (theme == 1);
    dorvikChip.setSelected (theme == 0);
    dorvikDarkChip.setSelected (theme == 2);

    const auto appearance = loadAppearance();
    // Sent without notification, since otherwise the switch would run its click handler and save
    // the value just loaded.
    tooltipSwitch.setToggleState (appearance.tooltips, juce::dontSendNotification);
    setTooltipsEnabled (appearance.tooltips);

    // Without a scale callback the page shows 100%.
    scaleChip.setLabel (scaleLabel (context.currentScale ? context.currentScale() : 100));

    const auto path = context.presetFolder ? context.presetFolder().getFullPathName() : juce::String();
    if (path != location)
        location = path;

    // Tests the flags as well as the callbacks, so a refresh in the middle of a job does not
    // enable its chip early.
    rescanChip.setEnabled (context.rescan && !rescanning);
    folderChip.setEnabled (context.presetFolder && !opening);
    repaint();
}

void SettingsPage::applyThemeHere (tokens::Theme theme)
{
    // Saving comes first: if it fails, the theme in use and the selected chip stay as they are.
    if (!saveTheme (theme))
        return;
    applyThemeFor (theme,
                   [this]
                   {
                       if (auto* top = getTopLevelComponent())
                       {
                           // Sent from the top-level component so that the whole window hears of
                           // the new look, not just this page.
                           top->sendLookAndFeelChange();
                           top->repaint();
                       }
                       if (context.onThemeChanged)
                           context.onThemeChanged();
                   });
    refresh();
}

// Steps above `largest` are listed but disabled. With a largest of 130 and a current scale of 100,
// the items 75, 100 and 125 can be chosen, 150 and 200 cannot, and 100 is ticked. A current scale
// between the steps ticks nothing.
juce::PopupMenu SettingsPage::buildScaleMenu (int largest, int current)
{
    juce::PopupMenu menu;
    for (int i = 0; i < (int) std::size (scalePercents); ++i)
        menu.addItem (i + 1, juce::String (scalePercents[i]) + "%", largest >= scalePercents[i],
                      current == scalePercents[i]);
    return menu;
}

void SettingsPage::showScaleMenu()
{
    // Without a limit callback the largest is taken as 100, which leaves only 75 and 100
    // available.
    const int largest = context.largestScale ? context.largestScale() : 100;
    const int current = context.currentScale ? context.currentScale() : 100;
    // The menu answers later, and the page may have been deleted by then. The pointer turns null
    // in that case and the choice is dropped.
    juce::Component::SafePointer<SettingsPage> page (this);
    buildScaleMenu (largest, current)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scaleChip),
                        [page] (int itemId)
                        {
                            if (page != nullptr)
                                page->handleScaleMenuResult (itemId);
                        });
}

void SettingsPage::handleScaleMenuResult (int itemId)
{
    // Id 0 means the menu was dismissed.
    if (itemId < 1 || itemId > (int) std::size (scalePercents) || !context.setScale)
        return;
    int percent = scalePercents[itemId - 1];
    // The limit is asked for again because it may have dropped while the menu was open. Item 4
    // stands for 150, but with a limit now at 130 the scale is set to 130.
    if (context.largestScale)
        percent = juce::jmin (percent, context.largestScale());
    context.setScale (percent);
    refresh();
}

void SettingsPage::tooltipSwitchClicked()
{
    const bool wanted = tooltipSwitch.getToggleState();
    if (saveTooltips (wanted))
    {
        setTooltipsEnabled (wanted);
        tooltipSwitch.setToggleState (wanted, juce::dontSendNotification);
    }
    else
        tooltipSwitch.setToggleState (tooltipsEnabled(), juce::dontSendNotification);
}

void SettingsPage::openPresetFolder()
{
    if (opening || !context.presetFolder)
        return;
    // Set before the thread starts, so a second click returns at the check above until the job has
    // reported back.
    opening = true;
    folderChip.setEnabled (false);
    // Asked for here, on the message thread, and copied into the worker, which then needs nothing
    // from the page.
    const auto folder = context.presetFolder();
    juce::Component::SafePointer<SettingsPage> page (this);
    std::thread (
        [folder, page]
        {
            bool isFolder = false;
            if (folder != juce::File())
            {
                // A preset folder that does not exist yet is created. If that fails, or the path
                // is empty, nothing is opened, but the chip is still released below.
                if (!folder.isDirectory())
                    folder.createDirectory();
                isFolder = folder.isDirectory();
            }
            juce::MessageManager::callAsync (
                [folder, page, isFolder]
                {
                    // The page is looked at only here, back on the message thread where components
                    // are deleted. If it is gone, the folder is not opened either.
                    if (page == nullptr)
                        return;
                    if (isFolder)
                        page->opener (folder);
                    // Cleared before `refresh()`, which derives the chip's enabled state from it.
                    page->opening = false;
                    page->refresh();
                });
        })
        .detach();
}

// Works in two steps: the job does the slow scan on the worker and returns a function, which then
// applies the result on the message thread.
void SettingsPage::rescanPresets()
{
    if (rescanning || !context.rescan)
        return;
    rescanning = true;
    rescanChip.setEnabled (false);
    // Copied so that the worker can run the job even if the page and its context are deleted
    // meanwhile.
    auto job = context.rescan;
    juce::Component::SafePointer<SettingsPage> page (this);
    std::thread (
        [job, page]
        {
            auto apply = job();
            juce::MessageManager::callAsync (
                [page, apply]
                {
                    // Without the page the finished scan is discarded and never applied.
                    if (page == nullptr)
                        return;
                    if (apply)
                        apply();
                    page->rescanning = false;
                    page->refresh();
                });
        })
        .detach();
}

void SettingsPage::paint (juce::Graphics& g)
{
    const auto colours = palette();
    const int width = getWidth();
    // The page is declared opaque, so it has to fill its whole area itself.
    g.fillAll (colours.background);

    g.setColour (colours.ink);
    g.setFont (bold (18.0f));
    g.drawText ("Settings", juce::Rectangle<int> (18, 11, width - 35, 28), juce::Justification::centredLeft,
                true);

    // Starting at x 18 with a width of `width - 35`, the line ends 17 pixels short of the right
    // edge, level with the location box.
    g.setColour (colours.line);
    g.fillRect (18, 44, width - 35, 1);

    g.setColour (colours.ink);
    g.setFont (bold (13.0f));
    const std::pair<const char*, int> rows[] = { { "Theme", 65 },
                                                 { "Interface scale", 113 },
                                                 { "Tooltips", 160 } };
    for (const auto& [text, y] : rows)
        g.drawText (text, juce::Rectangle<int> (30, y, 144, 24), juce::Justification::centredLeft, true);

    g.setColour (colours.line);
    g.fillRect (18, 208, width - 35, 1);

    g.setColour (colours.ink);
    g.setFont (bold (14.0f));
    g.drawText ("Preset folder", juce::Rectangle<int> (30, 220, 144, 24), juce::Justification::centredLeft,
                true);
    g.setColour (colours.mutedInk);
    g.setFont (regular (13.0f));
    g.drawText ("Location", juce::Rectangle<int> (30, 255, 144, 24), juce::Justification::centredLeft, true);

    const auto box = locationBox.toFloat().reduced (0.5f);
    g.setColour (colours.surface);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (colours.line);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setColour (colours.mutedInk);
    // Leaves 10 pixels at either side. A path too long for the box is cut with an ellipsis.
    g.drawText (location, locationBox.reduced (10, 0), juce::Justification::centredLeft, true);
}

// Fixed positions that must move together with the labels in `paint`. Each row shares a centre
// line: the "Theme" label at y 65 is 24 high and its chips at y 63 are 28 high, so both are
// centred on 77.
void SettingsPage::resized()
{
    darkChip.setBounds (182, 63, 95, 28);
    dorvikChip.setBounds (286, 63, 95, 28);
    dorvikDarkChip.setBounds (390, 63, 105, 28);
    scaleChip.setBounds (182, 111, 95, 28);
    tooltipSwitch.setBounds (182, 158, 120, 28);
    // Takes the width left over: a page 500 wide gives 301, ending at x 483. The box never gets
    // narrower than 60.
    locationBox = { 182, 253, juce::jmax (60, getWidth() - 199), 28 };
    folderChip.setBounds (182, 291, 112, 28);
    rescanChip.setBounds (303, 291, 91, 28);
}

void SettingsPage::visibilityChanged()
{
    // Theme, scale or folder may have changed elsewhere while the page was hidden, so they are
    // read again when it appears.
    if (isShowing())
        refresh();
}
} // namespace corvane::plugin
