#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** What a file chooser is asked to show. */
struct FileChooserRequest
{
    juce::String title;
    juce::File start;      ///< the folder, or the file name to suggest when saving
    juce::String patterns; ///< such as "*.krv;*.mirelo"
    bool saving = false;   ///< a save dialog rather than an open dialog
    bool warnOverwrite = false;
};

/** The questions, warnings and file choosers of the project's file life, all asynchronous: each
    call returns at once and its answer arrives later on the message thread. Tests answer them
    without a display; the application uses JuceProjectDialogs. */
class ProjectDialogs
{
public:
    enum class Icon
    {
        question,
        warning,
        information
    };

    virtual ~ProjectDialogs() = default;

    /** A box with the buttons in the given order. onButton receives the index of the pressed
        button, or the last index when the box was closed without a choice. */
    virtual void showMessageBox (juce::Component* parent, Icon icon, const juce::String& title,
                                 const juce::String& text, const juce::StringArray& buttons,
                                 std::function<void (int)> onButton) = 0;

    /** A file chooser; onResult receives the chosen file, or the empty file when cancelled. A new
        chooser replaces (and closes) the previous one. */
    virtual void chooseFile (const FileChooserRequest& request,
                             std::function<void (juce::File)> onResult) = 0;

    /** A box without icon or message holding one text field named "value". onButton receives the
        index of the pressed button (the last when the box was closed) and the field's text. */
    virtual void askText (juce::Component* parent, const juce::String& title, const juce::String& initialText,
                          const juce::StringArray& buttons,
                          std::function<void (int, const juce::String&)> onButton);

    /** A warning with the single button "OK", owned by no component. */
    void showWarning (const juce::String& title, const juce::String& text)
    {
        showMessageBox (nullptr, Icon::warning, title, text, { "OK" }, nullptr);
    }
};

/** The application's dialogs: JUCE's asynchronous alert windows and the operating system's file
    choosers. */
class JuceProjectDialogs final : public ProjectDialogs
{
public:
    void showMessageBox (juce::Component* parent, Icon icon, const juce::String& title,
                         const juce::String& text, const juce::StringArray& buttons,
                         std::function<void (int)> onButton) override;
    void chooseFile (const FileChooserRequest& request, std::function<void (juce::File)> onResult) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace mirelo
