/*
 * Lays out and paints a column whose rows are buttons that draw nothing: resized() places the
 * buttons for clicks and focus, while paint() draws the same rows itself. Both start from inner()
 * and step down by the same scaled heights, so a changed height or gap has to change in both or
 * clicks miss the drawn rows. A click runs the button's handler, which stores the selection and
 * then calls the owner. Setters store their value and ask for a repaint, with a new layout first
 * where positions depend on it.
 */
#include "instrument/shell/Sidebar.h"

#include "design/app/ControlProperties.h"
#include "design/tokens/Palette.h"
#include "instrument/shell/ShellDrawing.h"

namespace corvane::shell
{
namespace palette = mirelo::palette;

// Run again from lookAndFeelChanged(), since the editor keeps the faint colour it was given here
// until told otherwise.
void makeSearchField (juce::TextEditor& field)
{
    field.getProperties().set (mirelo::properties::searchField, true);
    field.setMultiLine (false);
    field.setIndents (32, 8);
    field.setTextToShowWhenEmpty ("Search...", palette::faint);
    field.setTitle ("Search");
}

Sidebar::CategoryButton::CategoryButton (const juce::String& name)
    : juce::Button (name)
{
    setTitle (name);
}

Sidebar::Sidebar (std::vector<juce::String> names, juce::String sidebarText, bool withLogo)
    : categories (std::move (names))
    , text (std::move (sidebarText))
    , showLogo (withLogo)
{
    addAndMakeVisible (searchField);
    makeSearchField (searchField);
    searchField.onTextChange = [this]
    {
        // Looked up at each change, so the owner can install, replace or remove the callback at
        // any time.
        if (searchCallback)
            searchCallback (searchField.getText());
    };
    // Reads the member, because names has been moved from by now.
    for (int i = 0; i < (int) categories.size(); ++i)
    {
        auto button = std::make_unique<CategoryButton> (categories[(size_t) i]);
        addAndMakeVisible (*button);
        button->onClick = [this, i]
        {
            // Without a callback a click leaves the selection as it was.
            if (!categoryCallback)
                return;
            // A copy, so a callback that replaces itself still runs whole.
            const auto callback = categoryCallback;
            // Stored before the call, so a callback asking getSelectedCategory() already gets row
            // i.
            selected = i < (int) buttons.size() ? i : -1;
            repaint();
            callback (i);
        };
        button->onStateChange = [this] { repaint(); };
        buttons.push_back (std::move (button));
    }
}

void Sidebar::setSearchCallback (std::function<void (const juce::String&)> callback)
{
    searchCallback = std::move (callback);
    searchField.setVisible (searchCallback != nullptr);
    // Showing or hiding the field moves the rows by 46 units, so they are placed anew.
    resized();
    repaint();
}

void Sidebar::setCategoryCallback (std::function<void (int)> callback)
{
    categoryCallback = std::move (callback);
    for (auto& button : buttons)
        button->setVisible (categoryCallback != nullptr);
    resized();
    repaint();
}

void Sidebar::setSelectedCategory (int index)
{
    // With three rows, 7 becomes -1, which no row index equals, so paint() highlights nothing.
    selected = index >= 0 && index < (int) buttons.size() ? index : -1;
    repaint();
}

void Sidebar::setFooterText (const juce::String& newText)
{
    if (newText != footerText)
        footerText = newText;
    repaint();
}

void Sidebar::setCategoryIcons (std::vector<juce::Path> icons)
{
    categoryIcons = std::move (icons);
    repaint();
}

void Sidebar::setScale (float newScale)
{
    scale = newScale;
    resized();
    repaint();
}

void Sidebar::lookAndFeelChanged()
{
    makeSearchField (searchField);
    repaint();
}

juce::Rectangle<int> Sidebar::inner() const
{
    return getLocalBounds().reduced (scaled (14.0f, scale));
}

void Sidebar::resized()
{
    auto area = inner();
    if (searchCallback)
    {
        searchField.setBounds (area.getX(), area.getY(), area.getWidth(), scaled (32.0f, scale));
        // 32 for the field and 14 below it: at scale 1 the first row starts at 14 + 46 = 60, the
        // next at 60 + 34 + 2 = 96.
        area.removeFromTop (juce::jmin (area.getHeight(), scaled (46.0f, scale)));
    }
    else
    {
        searchField.setBounds ({});
    }
    for (auto& button : buttons)
    {
        if (categoryCallback)
            button->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), scaled (34.0f, scale))));
        else
            button->setBounds ({});
        area.removeFromTop (juce::jmin (area.getHeight(), scaled (2.0f, scale)));
    }
}

void Sidebar::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
    g.setColour (palette::grid);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());

    const auto area = inner();
    if (categoryCallback)
    {
        // Takes the same steps as resized(), down to the 46 units that are removed only with a
        // search callback.
        auto rows = area;
        if (searchCallback)
            rows.removeFromTop (juce::jmin (rows.getHeight(), scaled (46.0f, scale)));
        const auto corner = (float) scaled (6.0f, scale);
        g.setFont (juce::Font (13.0f * scale));
        for (int i = 0; i < (int) buttons.size(); ++i)
        {
            const auto row = rows.removeFromTop (juce::jmin (rows.getHeight(), scaled (34.0f, scale)));
            rows.removeFromTop (juce::jmin (rows.getHeight(), scaled (2.0f, scale)));
            if (i == selected)
            {
                g.setColour (palette::accent.withAlpha (0.16f));
                g.fillRoundedRectangle (row.toFloat(), corner);
            }
            const auto colour = i == selected ? palette::valueText : palette::muted;
            auto textArea = row;
            textArea.removeFromLeft (juce::jmin (textArea.getWidth(), scaled (10.0f, scale)));
            // The icon list may be shorter than the row list. A row without an icon starts its
            // text 10 units in, one with an icon 10 + 18 + 6 = 34.
            if (i < (int) categoryIcons.size() && !categoryIcons[(size_t) i].isEmpty())
            {
                const auto box =
                    textArea.removeFromLeft (juce::jmin (textArea.getWidth(), scaled (18.0f, scale)));
                const auto side = (float) scaled (14.0f, scale);
                const auto square =
                    juce::Rectangle<float> (side, side).withCentre (box.toFloat().getCentre());
                const auto& icon = categoryIcons[(size_t) i];
                g.setColour (colour);
                g.strokePath (icon, juce::PathStrokeType (juce::jmax (1.2f * scale, 1.0f)),
                              icon.getTransformToScaleToFit (square, true));
                textArea.removeFromLeft (juce::jmin (textArea.getWidth(), scaled (6.0f, scale)));
            }
            if (buttons[(size_t) i]->hasKeyboardFocus (false))
            {
                g.setColour (palette::valueText);
                g.drawRoundedRectangle (row.toFloat().reduced (1.0f), corner, 1.0f);
            }
            // Set again, since the highlight or the focus outline may have changed the current
            // colour.
            g.setColour (colour);
            g.drawText (categories[(size_t) i], textArea, juce::Justification::centredLeft, false);
        }
    }

    // With a logo and an inner area ending at 486, scale 1 puts the footer's top at 382, its text
    // at 396 to 414 and the logo at 448 to 486.
    auto footer = area.withTop (area.getBottom() -
                                juce::jmin (area.getHeight(), scaled (showLogo ? 104.0f : 60.0f, scale)));
    footer.removeFromTop (juce::jmin (footer.getHeight(), scaled (14.0f, scale)));
    if (footerText.isNotEmpty())
    {
        g.setColour (readableFaint());
        g.setFont (juce::Font (11.0f * scale));
        g.drawText (footerText, footer.withHeight (juce::jmin (footer.getHeight(), scaled (18.0f, scale))),
                    juce::Justification::topLeft, false);
    }
    if (showLogo)
        drawLogo (g, footer.removeFromBottom (juce::jmin (footer.getHeight(), scaled (38.0f, scale))), scale);
}
} // namespace corvane::shell
