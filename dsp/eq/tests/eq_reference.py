#!/usr/bin/env python3
"""Reference magnitude responses for the EQ engine's tests, computed apart from the engine.

Reads cases from the file named on the command line:
    case <sample rate> <analog 0|1>
    band <type> <frequency Hz> <gain dB> <Q>      (the values as handed to the setters; "nan" allowed)
    freqs <Hz> <Hz> ...
    end
and prints, for each case, one line of the cascade's magnitude in dB at those frequencies.

Coefficients follow R. Bristow-Johnson's Audio EQ Cookbook; scipy.signal.freqz evaluates them.
"""
import math
import sys

import numpy as np
from scipy.signal import freqz


def setter_values(frequency, gain, q):
    """The engine's replacements for values its setters refuse."""
    if math.isnan(frequency) or frequency <= 0:
        frequency = 1000.0
    if math.isnan(gain):
        gain = 0.0
    if math.isnan(q) or q <= 0:
        q = 0.7071067811865476
    return frequency, gain, q


def cookbook(band_type, frequency, gain, q, rate):
    frequency = min(max(frequency, 10.0), min(0.495 * rate, 24000.0))
    q = min(max(q, 0.05), 40.0)
    gain = min(max(gain, -30.0), 30.0)
    big_a = 10.0 ** (gain / 40.0)
    w0 = 2.0 * math.pi * frequency / rate
    cos_w, alpha = math.cos(w0), math.sin(w0) / (2.0 * q)
    root = 2.0 * math.sqrt(big_a) * alpha
    if band_type == 0:
        b = [1 + alpha * big_a, -2 * cos_w, 1 - alpha * big_a]
        a = [1 + alpha / big_a, -2 * cos_w, 1 - alpha / big_a]
    elif band_type == 1:
        b = [big_a * ((big_a + 1) - (big_a - 1) * cos_w + root),
             2 * big_a * ((big_a - 1) - (big_a + 1) * cos_w),
             big_a * ((big_a + 1) - (big_a - 1) * cos_w - root)]
        a = [(big_a + 1) + (big_a - 1) * cos_w + root,
             -2 * ((big_a - 1) + (big_a + 1) * cos_w),
             (big_a + 1) + (big_a - 1) * cos_w - root]
    elif band_type == 2:
        b = [big_a * ((big_a + 1) + (big_a - 1) * cos_w + root),
             -2 * big_a * ((big_a - 1) + (big_a + 1) * cos_w),
             big_a * ((big_a + 1) + (big_a - 1) * cos_w - root)]
        a = [(big_a + 1) - (big_a - 1) * cos_w + root,
             2 * ((big_a - 1) - (big_a + 1) * cos_w),
             (big_a + 1) - (big_a - 1) * cos_w - root]
    elif band_type == 3:
        b = [(1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2]
        a = [1 + alpha, -2 * cos_w, 1 - alpha]
    elif band_type == 4:
        b = [(1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2]
        a = [1 + alpha, -2 * cos_w, 1 - alpha]
    elif band_type == 5:
        b = [1, -2 * cos_w, 1]
        a = [1 + alpha, -2 * cos_w, 1 - alpha]
    else:
        b, a = [1, 0, 0], [1, 0, 0]
    return np.array(b) / a[0], np.array(a) / a[0]


def response_db(case):
    rate, analog, bands, frequencies = case
    total = np.ones(len(frequencies), dtype=complex)
    for band_type, frequency, gain, q in bands:
        frequency, gain, q = setter_values(frequency, gain, q)
        if analog and band_type in (0, 1, 2):
            q *= 1 + 0.04 * abs(gain)
        b, a = cookbook(band_type, frequency, gain, q, rate)
        _, h = freqz(b, a, worN=np.array(frequencies), fs=rate)
        total *= h
    return 20 * np.log10(np.maximum(np.abs(total), 1e-15))


def read_cases(path):
    cases, case = [], None
    with open(path) as source:
        for line in source:
            words = line.split()
            if not words:
                continue
            if words[0] == "case":
                case = [float(words[1]), words[2] == "1", [], []]
            elif words[0] == "band":
                case[2].append((int(words[1]), float(words[2]), float(words[3]), float(words[4])))
            elif words[0] == "freqs":
                case[3] = [float(w) for w in words[1:]]
            elif words[0] == "end":
                cases.append(tuple(case))
    return cases


if __name__ == "__main__":
    for each in read_cases(sys.argv[1]):
        print(" ".join(repr(float(v)) for v in response_db(each)))
