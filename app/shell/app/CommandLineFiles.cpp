/*
 * Finds the file a launch should open, either in this process's own argument list or in the single
 * command-line string of a later launch. Both searches strip quotes, resolve against a working
 * directory and stop at the first existing file; only the string search splits tokens and filters
 * by extension.
 */
#include "app/shell/app/CommandLineFiles.h"

#include <juce_events/juce_events.h>

namespace mirelo
{
namespace
{
juce::String withoutSurroundingQuotes (const juce::String& text)
{
    const auto first = text[0];
    // The length test leaves a lone quote character as it is; an empty quoted pair becomes an
    // empty string, which both callers skip.
    if (text.length() >= 2 && (first == '"' || first == '\'') && text.getLastCharacter() == first)
        return text.substring (1, text.length() - 1);
    return text;
}
} // namespace

juce::File fileFromArguments (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    for (const auto& argument : arguments)
    {
        if (argument.isEmpty() || argument.startsWithChar ('-'))
            continue;
        const auto path = withoutSurroundingQuotes (argument);
        if (path.isEmpty())
            continue;
        const auto file = workingDirectory.getChildFile (path);
        if (file.existsAsFile())
            return file;
    }
    return {};
}

juce::File fileFromCommandLine()
{
    return fileFromArguments (juce::JUCEApplicationBase::getCommandLineParameterArray(),
                              juce::File::getCurrentWorkingDirectory());
}

juce::File projectFileFromInstanceCommandLine (const juce::String& commandLine,
                                               const juce::File& workingDirectory)
{
    // Splitting keeps the quotes on a quoted run, so "/a b/x.krv" arrives as one token that still
    // needs them stripped.
    for (const auto& token : juce::StringArray::fromTokens (commandLine, " ", "\""))
    {
        const auto path = withoutSurroundingQuotes (token);
        if (path.isEmpty())
            continue;
        const auto file = workingDirectory.getChildFile (path);
        if (file.existsAsFile() && file.hasFileExtension ("krv;mirelo"))
            return file;
    }
    return {};
}
} // namespace mirelo
