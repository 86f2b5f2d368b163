/*
 * Paints the rows of the results and packs lists and the pack card, and turns clicks and drags on
 * rows into callbacks, filter changes and drag descriptions. The models keep no rows of their own:
 * they read the browser's results and shownPacks at each call, so each row index is checked
 * against the current size first. A click on a result only reports its id through a callback. A
 * click on a pack changes the browser's packFilter and cardPack, then has refreshResults rebuild
 * both lists.
 */
#include "app/views/browser/AppBrowser.h"

#include "app/views/common/TextMetrics.h"
#include "app/views/common/ViewColours.h"

#include <cmath>
#include <regex>

namespace mirelo
{
namespace
{
juce::Font roleFont (const char* role, float height)
{
    return corvane::tokens::font (role, height);
}

juce::String detailsText (const CatalogueEntry& entry)
{
    juce::String text;
    if (entry.tempo > 0)
        text << entry.tempo << " BPM";
    // The middle dot goes in only between a tempo and a key. It is written as UTF-8 bytes and
    // needs CharPointer_UTF8, since a juce::String built from a plain char pointer expects ASCII.
    if (entry.key.isNotEmpty())
        text << (text.isNotEmpty() ? juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) : juce::String())
             << entry.key;
    return text;
}
} // namespace

int AppBrowser::CatalogueModel::getNumRows()
{
    return (int) browser.results.size();
}

void AppBrowser::CatalogueModel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    // A ListBox can ask for rows past the last one, and those stay blank.
    if (!juce::isPositiveAndBelow (row, (int) browser.results.size()))
        return;
    const auto& entry = browser.results[(size_t) row];

    g.setColour (tokenColour (selected ? "--selected" : "--surface"));
    // The box stops 4 short of the row's height, which leaves the gap between rows: 26 of 30.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) (h - 4), 4.0f);
    g.setColour (tokenColour (selected ? "--blue-light" : "--edge"));
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 5, 0), 4.0f, 1.0f);

    g.setColour (tokenColour ("--text"));
    g.drawRoundedRectangle (9.0f, 7.0f, 16.0f, 12.0f, 2.0f, 1.5f);
    g.drawLine (13.0f, 8.0f, 13.0f, 18.0f, 1.0f);
    g.drawLine (18.0f, 8.0f, 18.0f, 18.0f, 1.0f);

    const auto font = roleFont ("app-ui-font", 12.0f);
    g.setFont (font);
    const auto details = detailsText (entry);
    // m is the room kept for the details, with 8 as the gap before them. In a row 300 wide with
    // details 60 wide, m is 68: the title runs from 35 to 198, the details from 198 to 266, and
    // the star is centred at 281. Without details m is 0 and the title may run to 266.
    const int m = details.isNotEmpty() ? (int) std::lround (measureTextWidth (font, details)) + 8 : 0;
    g.drawText (entry.title, 35, 0, w - m - 69, h - 4, juce::Justification::centredLeft, true);
    if (m > 0)
    {
        g.setColour (tokenColour ("--muted"));
        g.drawText (details, w - m - 34, 0, m, h - 4, juce::Justification::centredRight, false);
    }

    juce::Path star;
    // For a row 30 high the centre is at (30 - 18) / 2 + 7 = 13, the middle of the 26 high box.
    star.addStar ({ (float) w - 19.0f, (float) (h - 18) / 2.0f + 7.0f }, 5, 3.08f, 7.0f, 0.0f);
    if (browser.favourites.contains (entry.id))
    {
        g.setColour (tokenColour ("--teal-light"));
        g.fillPath (star);
    }
    else
    {
        g.setColour (tokenColour ("--muted"));
        g.strokePath (star, juce::PathStrokeType (1.0f));
    }
}

void AppBrowser::CatalogueModel::clickRow (int row, int x, int y, int width)
{
    if (!juce::isPositiveAndBelow (row, (int) browser.results.size()))
        return;
    // A copy, because the callback may lead to a refresh that replaces results.
    const auto id = browser.results[(size_t) row].id;
    // The target is larger than the drawn star: in a row 300 wide it covers x 270 to 291 and y 2
    // to 23. A click there with no favourite callback set does nothing and does not activate the
    // entry.
    const bool onStar = width - 30 <= x && x < width - 8 && 2 <= y && y < 24;
    if (onStar && browser.onFavouriteToggled)
        browser.onFavouriteToggled (id);
    else if (!onStar && browser.onItemActivated)
        browser.onItemActivated (id);
}

void AppBrowser::CatalogueModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    const auto* list = browser.getCatalogueList();
    // The star is placed from the row's right end, so the click needs the width the rows are drawn
    // with, not the browser's.
    clickRow (row, event.x, event.y, list != nullptr ? list->getVisibleRowWidth() : 0);
}

juce::var AppBrowser::CatalogueModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Only a single row can be dragged; the void result for other selections keeps the list from
    // starting a drag.
    if (rows.size() != 1 || !juce::isPositiveAndBelow (rows[0], (int) browser.results.size()))
        return {};
    return browserDragDescription (browser.results[(size_t) rows[0]]);
}

int AppBrowser::PacksModel::getNumRows()
{
    return (int) browser.shownPacks.size();
}

void AppBrowser::PacksModel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool)
{
    if (!juce::isPositiveAndBelow (row, (int) browser.shownPacks.size()))
        return;
    const auto& pack = browser.shownPacks[(size_t) row];
    // The highlight follows the browser's filter. The list's own selection, the unnamed last
    // argument, is ignored.
    if (pack.id == browser.packFilter)
    {
        g.setColour (tokenColour ("--selected"));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    }
    g.setColour (tokenColour ("--teal-light"));
    g.drawRect (juce::Rectangle<float> (8.0f, 4.0f, 10.0f, 10.0f), 1.0f);
    g.setColour (tokenColour ("--text"));
    g.setFont (roleFont ("app-ui-font", 12.0f));
    g.drawText (pack.title, 29, 0, w - 35, h, juce::Justification::centredLeft, true);
}

void AppBrowser::PacksModel::clickRow (int row)
{
    if (!juce::isPositiveAndBelow (row, (int) browser.shownPacks.size()))
        return;
    const auto id = browser.shownPacks[(size_t) row].id;
    // A second click on the same pack lifts the filter, but the card goes on showing that pack.
    browser.packFilter = browser.packFilter == id ? juce::String() : id;
    browser.cardPack = id;
    browser.packsList.repaint();
    browser.card.repaint();
    browser.refreshResults();
}

void AppBrowser::PacksModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    clickRow (row);
}

juce::var AppBrowser::PacksModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (rows.size() != 1 || !juce::isPositiveAndBelow (rows[0], (int) browser.shownPacks.size()))
        return {};
    return "library:pack:" + browser.shownPacks[(size_t) rows[0]].id;
}

AppBrowser::PackCard::PackCard (AppBrowser& owner)
    : browser (owner)
{
}

juce::Image AppBrowser::PackCard::makeArt (const juce::String& backgroundImage)
{
    std::vector<juce::Colour> stops;
    // Takes only rgb() with digits, commas and spaces; rgba() and decimal values do not match and
    // add no colour.
    const std::regex rgb ("rgb\\([0-9, ]+\\)");
    const auto text = backgroundImage.toStdString();
    for (auto it = std::sregex_iterator (text.begin(), text.end(), rgb); it != std::sregex_iterator(); ++it)
    {
        const auto parts = juce::StringArray::fromTokens (
            juce::String (it->str()).retainCharacters ("0123456789,"), ",", {});
        // Each part is held to 0 to 255 before the narrowing cast, so 300 becomes 255 and does not
        // wrap to 44.
        if (parts.size() == 3)
            stops.push_back (juce::Colour ((juce::uint8) juce::jlimit (0, 255, parts[0].getIntValue()),
                                           (juce::uint8) juce::jlimit (0, 255, parts[1].getIntValue()),
                                           (juce::uint8) juce::jlimit (0, 255, parts[2].getIntValue())));
    }
    const int n = (int) stops.size();
    if (n < 2)
        return {};

    constexpr int size = 66;
    // The image is not cleared, as the loops below write each pixel.
    juce::Image art (juce::Image::RGB, size, size, false);
    const juce::Image::BitmapData pixels (art, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Clockwise from the top, the seam a quarter of a half-turn past it.
            double t = std::atan2 (x - 32.5, 32.5 - y) / juce::MathConstants<double>::twoPi - 0.125;
            // Wraps the turn into 0 to 1. Straight up is 0 - 0.125, which becomes 0.875; to the
            // right is 0.25 - 0.125 = 0.125.
            t -= std::floor (t);
            // Spreads the n stops over n - 1 equal spans. With three stops, t = 0.875 gives p =
            // 1.75: 75% of the way from stop 1 to stop 2. The min below keeps the index in range
            // should t round up to 1.
            const double p = (n - 1) * t;
            const int i = (int) p;
            const auto colour =
                stops[(size_t) i].interpolatedWith (stops[(size_t) std::min (i + 1, n - 1)], (float) (p - i));
            pixels.setPixelColour (x, y, colour);
        }
    return art;
}

void AppBrowser::PackCard::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const int w = getWidth();
    g.setColour (tokenColour ("--panel"));
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (tokenColour ("--edge"));
    g.drawRoundedRectangle (b.reduced (0.5f), 4.0f, 1.0f);

    const CatalogueEntry* pack = nullptr;
    // Looks through all packs, not shownPacks, so the card keeps its pack while a search hides the
    // row. If ids repeat, the last one is shown.
    for (const auto& candidate : browser.packs)
        if (candidate.id == browser.cardPack)
            pack = &candidate;
    if (pack == nullptr)
    {
        g.setColour (tokenColour ("--muted"));
        g.setFont (roleFont ("app-ui-font", 12.0f));
        // The margin shrinks with a very small card, so the area never gets a negative size.
        const auto area =
            getLocalBounds().reduced (std::min (6, getWidth() / 2), std::min (6, getHeight() / 2));
        g.drawText ("No installed packs", area, juce::Justification::centredLeft, true);
        return;
    }

    // Made at the first paint that needs it and then kept, so a later change of the scene's
    // colours shows only once artImage is reset. A null result leaves the art out, and the next
    // paint tries again.
    if (artImage.isNull())
        artImage = makeArt (browser.packArtBackground());
    if (artImage.isValid())
        g.drawImageAt (artImage, 6, 10);

    // A four-pointed star around (39, 43), the centre of the 66 pixel artwork drawn at (6, 10).
    juce::Path spark;
    spark.startNewSubPath (39.0f, 18.0f);
    for (const auto& [x, y] : { std::pair { 44.0f, 38.0f },
                                { 64.0f, 43.0f },
                                { 44.0f, 48.0f },
                                { 39.0f, 68.0f },
                                { 34.0f, 48.0f },
                                { 14.0f, 43.0f },
                                { 34.0f, 38.0f } })
        spark.lineTo (x, y);
    spark.closeSubPath();
    g.setColour (tokenColour ("--black"));
    g.fillPath (spark);

    g.setColour (tokenColour ("--text"));
    g.setFont (roleFont ("app-ui-bold-font", 12.0f));
    // The text starts 10 right of the artwork's edge at 72 and ends 6 before the card's: on a card
    // 240 wide it runs from 82 to 234.
    g.drawText (pack->title, 82, 19, w - 88, 18, juce::Justification::centredLeft, true);
    g.setColour (tokenColour ("--muted"));
    g.setFont (roleFont ("app-ui-font", 11.0f));
    g.drawText (pack->detail, 82, 36, w - 88, 15, juce::Justification::centredLeft, true);
    g.drawText (juce::String (pack->count) + " sources", 82, 51, w - 88, 15, juce::Justification::centredLeft,
                true);
}
} // namespace mirelo
