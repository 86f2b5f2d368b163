#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::shell
{
/** Gives a text editor the shell's search-box look: "corvaneSearchField", single line, room for
    the magnifier, "Search..." in the faint colour and the accessible title "Search". */
void makeSearchField (juce::TextEditor& field);

/** The shell's left column: a search field, the category rows and a footer with a text and the
    logo. It holds no library logic: the owner installs the callbacks, and the field and rows
    exist on screen only once their callback is installed. Message thread. */
class Sidebar : public juce::Component
{
public:
    /** A row's click, focus and accessibility; the sidebar paints the row. */
    class CategoryButton : public juce::Button
    {
    public:
        explicit CategoryButton (const juce::String& name);
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    /** text is kept for the owner and not drawn. */
    Sidebar (std::vector<juce::String> categories, juce::String text, bool showLogo);

    void setSearchCallback (std::function<void (const juce::String&)> callback);
    void setCategoryCallback (std::function<void (int)> callback);

    /** An index outside the list selects no row; the callback is not called. */
    void setSelectedCategory (int index);
    int getSelectedCategory() const { return selected; }

    void setFooterText (const juce::String& text);
    const juce::String& getFooterText() const { return footerText; }
    const juce::String& getText() const { return text; }

    /** Icons by row; an empty path draws none. */
    void setCategoryIcons (std::vector<juce::Path> icons);

    void setScale (float newScale);

    juce::TextEditor& getSearchField() { return searchField; }
    CategoryButton& getCategoryButton (int index) { return *buttons[(size_t) index]; }
    int getNumCategories() const { return (int) buttons.size(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    juce::Rectangle<int> inner() const;
    int firstRowTop() const;

    std::vector<std::unique_ptr<CategoryButton>> buttons;
    std::function<void (const juce::String&)> searchCallback;
    std::function<void (int)> categoryCallback;
    std::vector<juce::String> categories;
    juce::String text;
    juce::String footerText { "No content installed" };
    std::vector<juce::Path> categoryIcons;
    bool showLogo = false;
    int selected = 0;
    juce::TextEditor searchField;
    float scale = 1.0f;
};
} // namespace corvane::shell
