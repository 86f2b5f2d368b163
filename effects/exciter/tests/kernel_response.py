#!/usr/bin/env python3
"""Prints the gain in dB of the FIR taps in the file (one a line) at the normalised frequency given
(cycles per sample), by scipy.signal.freqz."""
import math
import sys

from scipy.signal import freqz

taps = [float(line) for line in open(sys.argv[1]) if line.strip()]
frequency = float(sys.argv[2])
_, response = freqz(taps, worN=[2.0 * math.pi * frequency])
print("%.6f" % (20.0 * math.log10(abs(response[0]))))
