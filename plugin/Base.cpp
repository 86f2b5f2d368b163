/*
 * Builds the parts of a plug-in that a host sees first: its buses, its parameters in a fixed order
 * and the bus layouts it accepts. The constructor calls makeBuses and makeParameterLayout while
 * the object is still being built, which works because both are static and use only their
 * arguments. The instrument flag and sidechain mode stored there later decide
 * isBusesLayoutSupported. The remaining overrides mostly give fixed answers.
 */
#include "plugin/Base.h"

#include "plugin/TextInputWatcher.h"
#include "plugin/parameters/ExactValues.h"

namespace corvane::plugin
{
// Members are initialised in the order the class declares them, so sidechainMode is settled, and
// is noSidechain for an instrument, before the parameter layout reads it. Declaring it after
// parameters would break that.
Base::Base (juce::String name, ParameterList parameterList, bool isInstrumentProduct,
            int requestedSidechainMode, LayoutExtender extender, bool externalByDefault)
    : juce::AudioProcessor (makeBuses (isInstrumentProduct, requestedSidechainMode))
    , productName (std::move (name))
    , instrument (isInstrumentProduct ? 1 : 0)
    , sidechainMode (isInstrumentProduct ? noSidechain : requestedSidechainMode)
    , parameters (*this, nullptr, "PARAMETERS",
                  makeParameterLayout (parameterList, sidechainMode, extender, externalByDefault))
{
    jassert (requestedSidechainMode >= noSidechain && requestedSidechainMode <= sidechainMonitor);
    // makeParameterLayout adds "sidechainSource" under the same condition, so the lookup finds it.
    // Without a sidechain the pointer stays null.
    if (sidechainMode != noSidechain)
        sidechainSource = parameters.getRawParameterValue ("sidechainSource");
    installTextInputWatcherAsync();
}

Base::~Base() = default;

juce::AudioProcessor::BusesProperties Base::makeBuses (bool isInstrumentProduct, int mode)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    BusesProperties buses;
    // withOutput and withInput return a changed copy, so each result has to be assigned back.
    buses = buses.withOutput ("Output", stereo, true);
    if (isInstrumentProduct)
        return buses;

    buses = buses.withInput ("Input", stereo, true);
    // The false leaves the sidechain bus off until the host enables it; the monitor output below
    // is treated the same way.
    if (mode == sidechainInput || mode == sidechainMonitor)
        buses = buses.withInput ("Sidechain", stereo, false);
    if (mode == sidechainMonitor)
        buses = buses.withOutput ("Sidechain Monitor", stereo, false);
    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout Base::makeParameterLayout (ParameterList& parameterList,
                                                                               int mode,
                                                                               LayoutExtender extender,
                                                                               bool externalByDefault)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto add = [&layout] (std::unique_ptr<juce::RangedAudioParameter> parameter)
    {
        // Every float maps its values and positions both ways exactly, so a restored state and a
        // typed text keep the value they give, however a product built the parameter.
        if (auto* number = dynamic_cast<juce::AudioParameterFloat*> (parameter.get()))
            number->range = exactRange (number->range);
        // The layout takes ownership here, so the range has to be exchanged before this line.
        layout.add (std::move (parameter));
    };
    // With an extender the product's own list comes first and the extender's follows the source.
    if (extender != nullptr)
        for (auto& parameter : parameterList)
            add (std::move (parameter));
    if (mode != noSidechain)
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "sidechainSource", 1 }, "Sidechain source",
            juce::StringArray { "Internal", "External" }, externalByDefault ? 1 : 0));
    ParameterList extended;
    if (extender != nullptr)
        extender (extended);
    // With an extender, the loop above has moved the product's parameters out and left null
    // pointers, which the check skips so that nothing is added twice. A product list of a, b and
    // an extender's c give a, b, "sidechainSource", c; without an extender the order is
    // "sidechainSource", a, b.
    for (auto* list : { &parameterList, &extended })
        for (auto& parameter : *list)
            if (parameter != nullptr)
                add (std::move (parameter));
    return layout;
}

const juce::String Base::getName() const
{
    return productName;
}
double Base::getTailLengthSeconds() const
{
    return 0.0;
}
bool Base::acceptsMidi() const
{
    return instrument != 0;
}
bool Base::producesMidi() const
{
    return false;
}
int Base::getNumPrograms()
{
    // JUCE expects at least one program even from a plug-in that has none to offer.
    return 1;
}
int Base::getCurrentProgram()
{
    return 0;
}
void Base::setCurrentProgram (int) {}
const juce::String Base::getProgramName (int)
{
    return "Default";
}
void Base::changeProgramName (int, const juce::String&) {}
void Base::describePlayback (PlaybackInfo&) {}

juce::AudioProcessorParameter* Base::getBypassParameter() const
{
    // getParameter returns null for an unknown ID, which is how a product without "bypass" reports
    // none.
    return parameters.getParameter ("bypass");
}

bool Base::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };
    const auto disabledMonoOrStereo = [&] (const juce::AudioChannelSet& set)
    { return set.isDisabled() || monoOrStereo (set); };

    // A layout without outputs is read as a disabled main output, which the next check refuses.
    const auto mainOutput = layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                         : layout.outputBuses.getReference (0);
    if (!monoOrStereo (mainOutput))
        return false;

    if (instrument != 0)
        return layout.inputBuses.isEmpty() && layout.outputBuses.size() == 1;

    // A disabled bus still counts as an entry: sidechainInput wants two inputs and one output,
    // sidechainMonitor two of each, even while the host has the sidechain switched off.
    const int inputsWanted = sidechainMode == noSidechain ? 1 : 2;
    const int outputsWanted = sidechainMode == sidechainMonitor ? 2 : 1;
    // The counts must be settled before the lines below, because getReference does not check its
    // index in a release build.
    if (layout.inputBuses.size() != inputsWanted || layout.outputBuses.size() != outputsWanted)
        return false;
    // Main input and output need the same width, so mono in with stereo out is refused.
    if (layout.inputBuses.getReference (0) != mainOutput)
        return false;
    // The sidechain may be off or differ in width from the main bus, such as a mono key on a
    // stereo track.
    if (sidechainMode != noSidechain && !disabledMonoOrStereo (layout.inputBuses.getReference (1)))
        return false;
    if (sidechainMode == sidechainMonitor && !disabledMonoOrStereo (layout.outputBuses.getReference (1)))
        return false;
    return true;
}
} // namespace corvane::plugin
