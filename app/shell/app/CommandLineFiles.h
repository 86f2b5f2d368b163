#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The first argument that names an existing file: arguments that are empty or begin with "-"
    are skipped, one pair of surrounding quotes is removed and a relative path is taken from
    workingDirectory. The empty file when none qualifies; the extension is not checked. */
juce::File fileFromArguments (const juce::StringArray& arguments, const juce::File& workingDirectory);

/** fileFromArguments on this process's parameters and working directory. Message thread. */
juce::File fileFromCommandLine();

/** The first token of a later launch's command line that names an existing ".krv" or ".mirelo"
    file (any letter case); tokens split at spaces, a double-quoted run staying one token. The
    empty file when none does. */
juce::File projectFileFromInstanceCommandLine (const juce::String& commandLine,
                                               const juce::File& workingDirectory);
} // namespace mirelo
