#!/usr/bin/env python3
"""Measures the idle CPU cost of the built application in each workspace view.

For each view it starts the executable under its own Xvfb display with a fresh HOME (the demo
project loaded, nothing playing, no input), waits for its window and a settling time, then reads
the process's CPU time from /proc/<pid>/stat over the measuring window and prints the share of
one core. With --jack the application plays into a JACK server of its own (the dummy driver at
its defaults, 48 kHz and 1024 frames) instead of running without a device. A measurement, not a test: the figures
depend on the machine and its load.
Usage: measure-idle-cpu.py [executable] [--seconds 20] [--settle 5] [--views arrange,patterns,mix]
                           [--jack]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from html import escape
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


def start_jack(name):
    """jackd with the dummy driver under its own name; None when it does not answer."""
    server = subprocess.Popen(["jackd", "-r", "-n", name, "-d", "dummy"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1")
    end = time.monotonic() + 20
    while time.monotonic() < end and server.poll() is None:
        if subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0:
            return server
        time.sleep(0.1)
    server.kill()
    server.wait()
    return None


def write_jack_settings(home):
    """The audio settings of a user who chose the JACK server's output."""
    state = ('<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="" '
             'audioDeviceRate="48000.0" audioDeviceBufferSize="1024"/>')
    folder = home / ".config" / "Corvane"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "Corvane-Audio.settings").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
        f'  <VALUE name="audioDeviceStateXml" val="{escape(state, quote=True)}"/>\n</PROPERTIES>\n')


def measure(executable, view, seconds, settle, jack):
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    home = Path(tempfile.mkdtemp(prefix="corvane-idle-"))
    app = None
    server = None
    jack_name = f"corvane-idle-{os.getpid()}-{display}"
    try:
        if jack:
            server = start_jack(jack_name)
            if server is None:
                return None
            write_jack_settings(home)
        while not Path(f"/tmp/.X11-unix/X{display}").exists():
            time.sleep(0.05)
        env = {k: v for k, v in os.environ.items() if not k.startswith("CORVANE_")}
        env.update(DISPLAY=f":{display}", HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
                   CORVANE_DEMO="1", CORVANE_VIEW=view)
        if jack:
            env.update(JACK_DEFAULT_SERVER=jack_name, JACK_NO_START_SERVER="1")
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
        if server is not None:
            server.terminate()
            server.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable", nargs="?", default=str(DEFAULT_EXECUTABLE))
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--views", default="arrange,patterns,mix")
    parser.add_argument("--jack", action="store_true", help="play into a dummy JACK server")
    args = parser.parse_args()
    for view in args.views.split(","):
        share = measure(args.executable, view, args.seconds, args.settle, args.jack)
        print(f"{view:10s} " + ("no window" if share is None else f"{share:5.2f} % of one core"))


if __name__ == "__main__":
    main()
