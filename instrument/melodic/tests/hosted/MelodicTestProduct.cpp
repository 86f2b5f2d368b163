// The melodic processor as it stands, with one source and the pack a test names.

#include "instrument/melodic/Processor.h"

namespace
{
class MelodicTestProduct : public corvane::melodic::Processor
{
public:
    MelodicTestProduct()
        : Processor (describe(), 1, 0, nullptr, 1)
    {
        setInstrumentId ("melodictest");
        setPackPath (juce::SystemStats::getEnvironmentVariable ("CORVANE_MELODIC_TEST_PACK", {}));
    }
    ~MelodicTestProduct() override { stopLoader(); }

private:
    static corvane::shell::ShellSpec describe()
    {
        corvane::shell::ShellSpec spec;
        spec.title = "Melodic Test Product";
        return spec;
    }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MelodicTestProduct();
}
