#!/usr/bin/env python3
"""Writes a zip from a JSON description, for the DAWproject import tests.

Each member has a "name" and one of "text", "file" (a path to copy), "zeros" (that many zero
bytes, streamed) or nothing (an empty member). "stored" keeps it uncompressed, "symlink" marks it
as a link, and "declare" overwrites the uncompressed size in both headers afterwards, so the
archive can lie about what it holds.
"""
import json
import struct
import sys
import zipfile


def write_member(archive, member):
    info = zipfile.ZipInfo(member["name"], date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_STORED if member.get("stored") else zipfile.ZIP_DEFLATED
    if member.get("symlink"):
        info.create_system = 3
        info.external_attr = 0o120777 << 16
    if "zeros" in member:
        chunk = bytes(1 << 20)
        remaining = member["zeros"]
        with archive.open(info, "w") as out:
            while remaining > 0:
                out.write(chunk[: min(remaining, len(chunk))])
                remaining -= len(chunk)
        return
    if "file" in member:
        with open(member["file"], "rb") as source:
            data = source.read()
    else:
        data = member.get("text", "").encode("utf-8")
    archive.writestr(info, data)


def patch_sizes(path, declared):
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        end = data.rfind(b"PK\x05\x06")
        count, size, offset = struct.unpack_from("<HII", data, end + 10)
        pos = offset
        for _ in range(count):
            name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
            name = data[pos + 46 : pos + 46 + name_len].decode("utf-8")
            local = struct.unpack_from("<I", data, pos + 42)[0]
            if name in declared:
                struct.pack_into("<I", data, pos + 24, declared[name])
                struct.pack_into("<I", data, local + 22, declared[name])
            pos += 46 + name_len + extra_len + comment_len
        f.seek(0)
        f.write(data)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        members = json.load(f)
    with zipfile.ZipFile(sys.argv[2], "w") as archive:
        for member in members:
            write_member(archive, member)
    declared = {m["name"]: m["declare"] for m in members if "declare" in m}
    if declared:
        patch_sizes(sys.argv[2], declared)


if __name__ == "__main__":
    main()
