#!/usr/bin/env python3
"""Reference magnitude responses for the tone stage's tests, computed apart from the stage.

Reads cases from the file named on the command line:
    case <sample rate>
    stage lowpass|highpass|bandpass <frequency Hz> <Q>
    stage tilt <gain dB>
    freqs <Hz> <Hz> ...
    end
and prints, for each case, one line of the cascade's magnitude in dB at those frequencies.

The filters are R. Bristow-Johnson's Audio EQ Cookbook designs (the band-pass with constant skirt
gain, peak gain Q); the tilt is a first-order split at 1 kHz, highs times A and lows divided by A.
scipy.signal.freqz evaluates them.
"""
import math
import sys

import numpy as np
from scipy.signal import freqz


def cookbook(kind, frequency, q, rate):
    w0 = 2.0 * math.pi * frequency / rate
    cos_w, sin_w = math.cos(w0), math.sin(w0)
    alpha = sin_w / (2.0 * q)
    if kind == "lowpass":
        b = [(1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2]
    elif kind == "highpass":
        b = [(1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2]
    elif kind == "bandpass":
        b = [sin_w / 2, 0.0, -sin_w / 2]
    else:
        raise ValueError(kind)
    a = [1 + alpha, -2 * cos_w, 1 - alpha]
    return np.array(b), np.array(a)


def tilt(gain_db, rate):
    big_a = 10.0 ** (gain_db / 20.0)
    k = 1.0 - math.exp(-2.0 * math.pi * 1000.0 / rate)
    # y = A (x - lp) + lp / A with lp the one-pole low-pass k / (1 - (1 - k) z^-1).
    b = [big_a + (1.0 / big_a - big_a) * k, -big_a * (1.0 - k)]
    a = [1.0, -(1.0 - k)]
    return np.array(b), np.array(a)


def main():
    out = []
    rate, stages, frequencies = 0.0, [], []
    with open(sys.argv[1]) as source:
        for line in source:
            words = line.split()
            if not words:
                continue
            if words[0] == "case":
                rate, stages, frequencies = float(words[1]), [], []
            elif words[0] == "stage":
                stages.append(words[1:])
            elif words[0] == "freqs":
                frequencies = [float(w) for w in words[1:]]
            elif words[0] == "end":
                total = np.ones(len(frequencies), dtype=complex)
                for stage in stages:
                    if stage[0] == "tilt":
                        b, a = tilt(float(stage[1]), rate)
                    else:
                        b, a = cookbook(stage[0], float(stage[1]), float(stage[2]), rate)
                    _, h = freqz(b, a, worN=np.array(frequencies), fs=rate)
                    total *= h
                db = 20 * np.log10(np.maximum(np.abs(total), 1e-15))
                out.append(" ".join(repr(float(v)) for v in db))
    print("\n".join(out))


if __name__ == "__main__":
    main()
