#pragma once

#include "plugin/PlaybackInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace corvane::plugin
{
/** The audio processor base of every plug-in of the suite: product name, bus set and the bus
    layouts a host may choose, the parameter tree "PARAMETERS" with the optional "sidechainSource"
    parameter, one program, state saving and restoring, and the product's "bypass" as the host's
    bypass. Processing, bypass handling, smoothing and the editor belong to each product. */
class Base : public juce::AudioProcessor
{
public:
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    /** Appends the parameters that follow "sidechainSource"; may be null. */
    using LayoutExtender = void (*) (ParameterList&);

    /** Sidechain modes of an effect. */
    enum SidechainMode : int
    {
        noSidechain = 0,     ///< "Input" → "Output"
        sidechainInput = 1,  ///< adds the input "Sidechain"
        sidechainMonitor = 2 ///< adds the input "Sidechain" and the output "Sidechain Monitor"
    };

    /** Takes over the parameters (whatever is left in the vector afterwards is deleted) and posts
        the installation of the text-input watcher to the message thread. An instrument has no
        input and no sidechain, whatever sidechainMode says. Any thread. */
    Base (juce::String productName, ParameterList parameters, bool instrument, int sidechainMode,
          LayoutExtender extender, bool externalByDefault);
    ~Base() override;

    /** The bus set of a product; only effects get inputs and sidechain buses. */
    static BusesProperties makeBuses (bool instrument, int sidechainMode);

    /** "sidechainSource" (when there is a sidechain), then the product's parameters; with an
        extender the product's parameters, "sidechainSource", then the extender's. */
    static juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout (ParameterList& parameters,
                                                                                    int sidechainMode,
                                                                                    LayoutExtender extender,
                                                                                    bool externalByDefault);

    /** The parameter tree "PARAMETERS". */
    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& parameterState() const noexcept { return parameters; }

    /** Raw value of "sidechainSource" (0 "Internal", 1 "External"), or null without a sidechain.
        Read it on the audio thread. */
    const std::atomic<float>* sidechainSourceValue() const noexcept { return sidechainSource; }

    bool isInstrument() const noexcept { return instrument != 0; }
    int getSidechainMode() const noexcept { return sidechainMode; }

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Saves the parameter tree, marked with the product name ("product") and with the product's
        "playback" description as its last child, in JUCE's binary XML form. Whatever thread the
        host calls it on. */
    void getStateInformation (juce::MemoryBlock& destination) override;

    /** Replaces the parameter tree with a saved one of this product; a state that is damaged (cut,
        with bytes behind it, not one whole tree), oversized, not a parameter tree of this framework
        or another product's is ignored and the parameters stay as they are. Whatever thread the
        host calls it on. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The parameter tree inside a saved state, still marked with its "product", when
        setStateInformation would take it; an invalid tree when it would ignore it. Any thread. */
    juce::ValueTree stateTreeOf (const void* data, int sizeInBytes) const;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** The parameter "bypass" when the product has one, so a host shows one bypass switch and
        drives the product's own; otherwise none, and the host's wrapper adds its own bypass. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** Fills the description saved as the "playback" child; empty in the base. Called from
        getStateInformation, on whichever thread the host saves state. */
    virtual void describePlayback (PlaybackInfo& info);

    /** Ends any listening: no request, and no listen mode in routingStatus (bits 3 and up
        cleared, the bus bits kept). Any thread. */
    void endListening() noexcept
    {
        listenRequest.store (0);
        routingStatus.fetch_and (routingBusBits);
    }

    /** routingStatus bits: "sidechainSource" External, sidechain input enabled, monitor output
        enabled; the listen mode in force is (routingStatus >> listenModeShift). */
    static constexpr int externalKeyBit = 1, sidechainInputBit = 2, monitorOutputBit = 4;
    static constexpr int routingBusBits = 7, listenModeShift = 3;

    /** A level the product publishes after each block. Written on the audio thread. */
    std::atomic<float> keyLevel { 0.0f };
    /** The listen mode an editor asks for while a listen button is held: 0 none, 1 on the
        monitor output, 2 in place of the main output. Written on the message thread; the audio
        thread drops a request it cannot serve. */
    std::atomic<int> listenRequest { 0 };
    /** The bus bits and the listen mode in force, rewritten by the audio thread once per block. */
    std::atomic<int> routingStatus { 0 };

protected:
    /** Adds the product's own keys ("packPath", "presetName" …) to the copy of the tree being
        saved, so a save never writes the live tree. Called from getStateInformation after
        "playback" was appended; empty in the base. */
    virtual void addToSavedState (juce::ValueTree& savedCopy);

    /** Writes or reads a key of the live parameter tree under the lock that the save's copy and
        the restore take, so a save on the host's thread never sees a half-written tree. Never on
        the audio thread. */
    void setStateProperty (const juce::Identifier& key, const juce::var& value);
    void removeStateProperty (const juce::Identifier& key);
    juce::var stateProperty (const juce::Identifier& key) const;

private:
    /** A tree naming this product, or, from before the name was saved, one that sets at least one
        parameter of this product's own. */
    bool isStateOfThisProduct (const juce::ValueTree& tree) const;

    juce::String productName;
    int instrument = 0;
    int sidechainMode = noSidechain;
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float>* sidechainSource = nullptr;
    mutable juce::CriticalSection stateKeysLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Base)
};
} // namespace corvane::plugin
