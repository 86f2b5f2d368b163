#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Forwards to the stream that holds an archive and remembers whether any write failed; the
    zip builder does not look at the results of its writes. */
class CheckedOutputStream : public juce::OutputStream
{
public:
    explicit CheckedOutputStream (juce::OutputStream& destination)
        : target (destination)
    {
    }

    bool failed() const noexcept { return writeFailed; }

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const auto ok = !writeFailed && target.write (data, numBytes);
        writeFailed = writeFailed || !ok;
        return ok;
    }

private:
    juce::OutputStream& target;
    bool writeFailed = false;
};
} // namespace mirelo
