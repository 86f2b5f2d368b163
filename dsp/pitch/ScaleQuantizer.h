#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::dsp
{
/** The degrees of scale `index` as a mask, bit d set for d semitones above the key. Chromatic,
    Custom and every index outside the table give all twelve bits. */
std::uint16_t scaleMask (int index);

/** The display name of scale `index`; "Chromatic" for an index outside the table. */
std::string_view scaleName (int index);

/** "C" ... "B" for any integer, reduced into one octave. */
std::string_view pitchClassName (int pitchClass);

/** Snaps a detected pitch to the nearest allowed note of a key and scale, or to one fixed note,
    keeping the note it chose last unless another is clearly nearer. */
class ScaleQuantizer
{
public:
    static constexpr int customScale = 14;

    struct Config
    {
        int mode = 0;                      ///< 1: always `note`; anything else: snap to the scale
        int key = 0;                       ///< tonic pitch class, stored reduced into 0 ... 11
        int scale = 0;                     ///< scale table index; customScale uses customMask
        std::uint16_t customMask = 0x0FFF; ///< bit d: d semitones above the key is allowed
        int note = 60;                     ///< MIDI note of fixed-note mode
        double referenceHz = 440.0;        ///< frequency of MIDI note 69
        double hysteresisCents = 25.0;     ///< bonus of the previous note, stored at least 0
    };

    /** Stores the configuration and forgets the previous note. Throws std::invalid_argument and
        keeps the stored configuration on a refusal. */
    void prepare (const Config& config);
    /** As prepare, keeping the previous note so that a parameter change keeps the hysteresis. */
    void configure (const Config& config);
    void reset() { previous = -1; }

    /** The allowed note chosen for a fractional MIDI note; `previousNote` -1 for none. */
    int nearestNote (double midiNote, int previousNote) const;
    /** Audio thread. The target frequency for a detected one, remembering the chosen note. */
    double quantize (double hz);
    /** The same without the note memory. */
    double snap (double hz) const;

    double hzToNote (double hz) const;
    double noteToHz (double note) const;

    int previousNote() const { return previous; }
    const Config& config() const { return stored; }

private:
    int chooseNote (double hz, int previousNote) const;

    Config stored;
    int previous = -1;
};
} // namespace corvane::dsp
