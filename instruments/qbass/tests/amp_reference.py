#!/usr/bin/env python3
"""Reference magnitude responses for the bass amp models' filters, computed apart from the stage.

Reads cases from the file named on the command line:
    case <sample rate>
    stage highpass|lowpass <frequency Hz> <Q>
    stage lowshelf|highshelf <frequency Hz> <gain dB>
    stage peak <frequency Hz> <gain dB> <Q>
    freqs <Hz> <Hz> ...
    end
and prints, for each case, one line of the cascade's magnitude in dB at those frequencies.

The filters are R. Bristow-Johnson's Audio EQ Cookbook designs, the shelves with slope S = 1;
scipy.signal.freqz evaluates them.
"""
import math
import sys

import numpy as np
from scipy.signal import freqz


def cookbook(words, rate):
    kind, frequency = words[0], float(words[1])
    w0 = 2.0 * math.pi * frequency / rate
    cos_w, sin_w = math.cos(w0), math.sin(w0)
    if kind in ("highpass", "lowpass"):
        alpha = sin_w / (2.0 * float(words[2]))
        if kind == "lowpass":
            b = [(1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2]
        else:
            b = [(1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2]
        a = [1 + alpha, -2 * cos_w, 1 - alpha]
    elif kind == "peak":
        big_a = 10.0 ** (float(words[2]) / 40.0)
        alpha = sin_w / (2.0 * float(words[3]))
        b = [1 + alpha * big_a, -2 * cos_w, 1 - alpha * big_a]
        a = [1 + alpha / big_a, -2 * cos_w, 1 - alpha / big_a]
    else:
        big_a = 10.0 ** (float(words[2]) / 40.0)
        alpha = sin_w / 2.0 * math.sqrt((big_a + 1.0 / big_a) * (1.0 / 1.0 - 1.0) + 2.0)
        root = 2.0 * math.sqrt(big_a) * alpha
        if kind == "lowshelf":
            b = [big_a * ((big_a + 1) - (big_a - 1) * cos_w + root), 2 * big_a * ((big_a - 1) - (big_a + 1) * cos_w),
                 big_a * ((big_a + 1) - (big_a - 1) * cos_w - root)]
            a = [(big_a + 1) + (big_a - 1) * cos_w + root, -2 * ((big_a - 1) + (big_a + 1) * cos_w),
                 (big_a + 1) + (big_a - 1) * cos_w - root]
        elif kind == "highshelf":
            b = [big_a * ((big_a + 1) + (big_a - 1) * cos_w + root), -2 * big_a * ((big_a - 1) + (big_a + 1) * cos_w),
                 big_a * ((big_a + 1) + (big_a - 1) * cos_w - root)]
            a = [(big_a + 1) - (big_a - 1) * cos_w + root, 2 * ((big_a - 1) - (big_a + 1) * cos_w),
                 (big_a + 1) - (big_a - 1) * cos_w - root]
        else:
            raise ValueError(kind)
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
                    b, a = cookbook(stage, rate)
                    _, h = freqz(b, a, worN=frequencies, fs=rate)
                    total *= h
                out.append(" ".join("%.6f" % (20.0 * math.log10(abs(v))) for v in total))
    print("\n".join(out))


if __name__ == "__main__":
    main()
