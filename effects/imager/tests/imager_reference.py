#!/usr/bin/env python3
"""Reference band magnitudes for the Imager engine's tests, computed apart from the engine.

Reads cases from the file named on the command line:
    case <sample rate> <crossover Hz> <crossover Hz> <crossover Hz>
    freqs <Hz> <Hz> ...
and prints, for each case, four lines: the Low, Low-Mid, High-Mid and High band's magnitude in dB at
those frequencies. Each crossover is a Linkwitz-Riley pair, scipy's second-order Butterworth low-pass
and high-pass each applied twice; a band is its path through the three crossovers.
"""
import sys

import numpy as np
from scipy.signal import butter, freqz


def squared(kind, cutoff, rate, freqs):
    b, a = butter(2, cutoff, btype=kind, fs=rate)
    _, h = freqz(b, a, worN=freqs, fs=rate)
    return np.abs(h) ** 2


def main(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    for head, freqs_line in zip(lines[0::2], lines[1::2]):
        rate, xovers = float(head[1]), [float(v) for v in head[2:5]]
        freqs = np.array([float(v) for v in freqs_line[1:]])
        low = [squared("lowpass", x, rate, freqs) for x in xovers]
        high = [squared("highpass", x, rate, freqs) for x in xovers]
        bands = [low[0], high[0] * low[1], high[0] * high[1] * low[2], high[0] * high[1] * high[2]]
        for band in bands:
            print(" ".join("%.12f" % v for v in 20.0 * np.log10(np.maximum(band, 1e-300))))


if __name__ == "__main__":
    main(sys.argv[1])
