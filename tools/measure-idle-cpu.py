#!/usr/bin/env python3
"""Measures the idle CPU cost of the built application in each workspace view.

For each view it starts the executable under its own Xvfb display with a fresh HOME (the demo
project loaded, nothing playing, no input), waits for its window and a settling time, then reads
the process's CPU time from /proc/<pid>/stat over the measuring window and prints the share of
one core. A measurement, not a test: the figures depend on the machine and its load.
Usage: measure-idle-cpu.py [executable] [--seconds 20] [--settle 5] [--views arrange,patterns,mix]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

DEFAULT_EXECUTABLE = Path(__file__).resolve().parent.parent / "build/app/shell/Corvane_artefacts/Release/Corvane"
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def free_display():
    for number in range(400, 600):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return number
    sys.exit("no free X display number")


def wait_for_window(pid, env, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^Corvane"],
                               env=env, capture_output=True, text=True)
        if found.stdout.strip():
            return True
        time.sleep(0.2)
    return False


def measure(executable, view, seconds, settle):
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    home = Path(tempfile.mkdtemp(prefix="corvane-idle-"))
    app = None
    try:
        while not Path(f"/tmp/.X11-unix/X{display}").exists():
            time.sleep(0.05)
        env = {k: v for k, v in os.environ.items() if not k.startswith("CORVANE_")}
        env.update(DISPLAY=f":{display}", HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
                   CORVANE_DEMO="1", CORVANE_VIEW=view)
        app = subprocess.Popen([str(executable)], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_window(app.pid, env, 60):
            return None
        time.sleep(settle)
        start_cpu, start = cpu_seconds(app.pid), time.monotonic()
        time.sleep(seconds)
        return 100.0 * (cpu_seconds(app.pid) - start_cpu) / (time.monotonic() - start)
    finally:
        if app is not None:
            app.kill()
            app.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable", nargs="?", default=str(DEFAULT_EXECUTABLE))
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--views", default="arrange,patterns,mix")
    args = parser.parse_args()
    for view in args.views.split(","):
        share = measure(args.executable, view, args.seconds, args.settle)
        print(f"{view:10s} " + ("no window" if share is None else f"{share:5.2f} % of one core"))


if __name__ == "__main__":
    main()
