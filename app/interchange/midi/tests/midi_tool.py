#!/usr/bin/python3
"""Test helper: writes Standard MIDI Files from a JSON description and dumps files as JSON,
through an independent MIDI library, so fixtures and exports are not judged by our own code.

  midi_tool.py write FILES.json  FILES: [{"path", "division", "format", "tracks": [[event, ...]]}]
                                 event: {"type", "time" (absolute ticks), ...mido fields}
  midi_tool.py dump FILE.mid     prints {"format", "division", "tracks": [[event, ...]]}
"""
import json
import sys

import mido


def write(files_path):
    with open(files_path) as f:
        files = json.load(f)
    for description in files:
        out = mido.MidiFile(type=description.get("format", 1), ticks_per_beat=description.get("division", 480))
        for events in description["tracks"]:
            track = mido.MidiTrack()
            now = 0
            for event in sorted(events, key=lambda e: e["time"]):
                fields = {k: v for k, v in event.items() if k not in ("type", "time")}
                delta = event["time"] - now
                now = event["time"]
                if event["type"] in ("set_tempo", "time_signature", "key_signature", "track_name",
                                     "text", "end_of_track", "marker"):
                    track.append(mido.MetaMessage(event["type"], time=delta, **fields))
                else:
                    track.append(mido.Message(event["type"], time=delta, **fields))
            out.tracks.append(track)
        out.save(description["path"])


def dump(path):
    midi = mido.MidiFile(path)
    tracks = []
    for track in midi.tracks:
        now = 0
        events = []
        for message in track:
            now += message.time
            entry = message.dict()
            entry["time"] = now
            events.append(entry)
        tracks.append(events)
    json.dump({"format": midi.type, "division": midi.ticks_per_beat, "tracks": tracks}, sys.stdout)


if __name__ == "__main__":
    {"write": write, "dump": dump}[sys.argv[1]](sys.argv[2])
