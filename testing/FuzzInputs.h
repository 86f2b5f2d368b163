#pragma once

#include <juce_core/juce_core.h>

namespace corvane::testing
{
/** The inputs that once broke a reader, kept in testing/data/fuzz-inputs; each file's name starts
    with the reader it is for and ends with the fault it caused. They seed that reader's fuzzer and
    feed its regression test. */
inline juce::File fuzzInputsFolder()
{
    return juce::File (CORVANE_TEST_DATA_DIR).getChildFile ("fuzz-inputs");
}

/** The kept inputs whose names start with the prefix, in name order. */
inline juce::Array<juce::File> fuzzInputs (const juce::String& prefix)
{
    auto files = fuzzInputsFolder().findChildFiles (juce::File::findFiles, false, prefix + "*");
    files.sort();
    return files;
}
} // namespace corvane::testing
