#!/usr/bin/env python3
"""Builds a product's factory preset lists from its preset table.

Usage: build_factory_presets.py TABLE MAIN NAMESPACE EXTRA_JSON [RETIRED_JSON]

TABLE is tab-separated: list ("defaults", "main", "extra" or "retired"), name, category, the
values as id=number separated by spaces, then optional description, replacedBy and extra columns
(the extra as key=text separated by spaces, stored as the preset's "extra" object; a key ending in
"#", as "split#=55", stores its value as a number under the key without the "#"; one ending in
"[]", as "levels[]=0,-6", stores its comma-separated numbers as an array under the key without
the "[]"). The
"defaults" row holds every parameter of the lists, in order; every preset sets all of them, taking
the default where its row lists none. A "defaults" row naming a list adds parameters that only
that list's presets set. An id may hold ranges in braces, "p{1-3}s{01-16}", one id per number
(padded as the range's first number is); a value may be a comma-separated list, repeated over the
ids in turn. The main list becomes one compact line of JSON in MAIN, as source text
(NAMESPACE::mainFactoryPresets()) or, when MAIN ends in ".json", as an embedded document; the extra
and retired lists become indented JSON files. An optional "retiredWithout" row names, separated
by spaces, the ids the retired list does not store (parameters added after those presets were
retired). A value item "extra.key=text" is no parameter: it goes, as text, into the preset's
"extra" object under key (qDrums names the kit a preset was made for this way).
A "sparse" row names a list and, in its values column, ids that list's presets store
only where their row gives them. A "retiredFrom" row names a list: each retired preset then starts
from the values of that list's preset of its name (listed before it) and changes what its row gives.
"""
import itertools
import json
import re
import sys


def number(text):
    return float(text) if any(c in text for c in ".eE") else int(text)


def expand_ids(key):
    parts = re.split(r"\{(\d+)-(\d+)\}", key)
    choices = [[parts[0]]]
    for first, last, tail in zip(parts[1::3], parts[2::3], parts[3::3]):
        numbers = [str(n).zfill(len(first)) for n in range(int(first), int(last) + 1)]
        choices.append([n + tail for n in numbers])
    return ["".join(combination) for combination in itertools.product(*choices)]


def split_extra(text):
    """The row's values without its "extra.key=text" items, and those items as a dict."""
    kept, extra = [], {}
    for item in text.split():
        key, _, value = item.partition("=")
        if key.startswith("extra.") and len(key) > 6:
            extra[key[6:]] = value
        else:
            kept.append(item)
    return " ".join(kept), extra


def parse_extra_column(text):
    """The extra column's key=text items; a key ending in "#" holds a number, in "[]" numbers."""
    extra = {}
    for item in text.split():
        key, _, value = item.partition("=")
        if key.endswith("[]"):
            extra[key[:-2]] = [number(v) for v in value.split(",") if v]
        elif key.endswith("#"):
            extra[key[:-1]] = number(value)
        else:
            extra[key] = value
    return extra


def parse_values(text):
    values = {}
    for item in text.split():
        key, _, value = item.partition("=")
        numbers = [number(v) for v in value.split(",")]
        for index, name in enumerate(expand_ids(key)):
            values[name] = numbers[index % len(numbers)]
    return values


def parse_band_cells(cells, spec):
    """The ids and values of the band cells after a row's "|" marks."""
    pattern, types, marks, suffixes = spec
    values = {}
    for band, cell in enumerate(cells, 1):
        match = re.fullmatch(r"(off\s+)?(\S+)\s+(\S+)\s+(\S+)/(\S+)(?:\s+\((\S+)\))?", cell.strip())
        if not match or match.group(2) not in types or (match.group(6) and match.group(6) not in marks):
            raise ValueError("bad band cell %r" % cell)
        off, code, frequency, gain, q, mark = match.groups()
        prefix = pattern.replace("{n}", str(band))
        for suffix, value in zip(suffixes, (0 if off else 1, types[code], number(frequency), number(gain),
                                            number(q), marks[mark] if mark else 0)):
            values[prefix + suffix] = value
    return values


def read_table(path):
    defaults, list_defaults, lists = None, {}, {"main": [], "extra": [], "retired": []}
    retired_without = set()
    sparse = {}
    retired_from = None
    band_cells = None
    with open(path, encoding="utf-8") as f:
        for line_number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            # A row may end after any column; the ones it leaves out are empty.
            kind, name, category, values, description, replaced_by, extra_column = (line.split("\t") + [""] * 7)[:7]
            if kind == "defaults" and name:
                list_defaults[name] = parse_values(values)
                continue
            if kind == "defaults":
                defaults = parse_values(values)
                continue
            if kind == "bandCells":
                band_cells = (name, {k: number(v) for k, _, v in (c.partition("=") for c in category.split())},
                              {k: number(v) for k, _, v in (c.partition("=") for c in values.split())},
                              description.split())
                continue
            if kind == "retiredWithout":
                retired_without = set(values.split())
                continue
            if kind == "sparse":
                sparse[name] = set(values.split())
                continue
            if kind == "retiredFrom":
                retired_from = name
                continue
            if kind not in lists or not name:
                raise SystemExit("%s:%d: a row needs a list and a name" % (path, line_number))
            if defaults is None:
                raise SystemExit("%s:%d: the defaults row comes first" % (path, line_number))
            values, extra = split_extra(values)
            values, *cells = values.split("|")
            if cells and band_cells is None:
                raise SystemExit("%s:%d: band cells need a bandCells row first" % (path, line_number))
            try:
                given = dict(parse_values(values), **(parse_band_cells(cells, band_cells) if cells else {}))
            except ValueError as error:
                raise SystemExit("%s:%d: %s" % (path, line_number, error))
            known = dict(defaults, **list_defaults.get(kind, {}))
            unknown = set(given) - set(known)
            if unknown:
                raise SystemExit("%s:%d: unknown ids %s" % (path, line_number, sorted(unknown)))
            if kind == "retired" and retired_from:
                earlier = [p for p in lists.get(retired_from, []) if p["name"] == name]
                if not earlier:
                    raise SystemExit("%s:%d: no %s preset named %s to retire" % (path, line_number, retired_from, name))
                given = dict(earlier[0]["values"], **given)
            stored = {key: default for key, default in known.items()
                      if (kind != "retired" or key not in retired_without)
                      and (key not in sparse.get(kind, ()) or key in given)}
            if kind == "retired" and set(given) - set(stored):
                raise SystemExit("%s:%d: a retired preset stores none of %s"
                                 % (path, line_number, sorted(retired_without)))
            entry = {"name": name, "category": category,
                     "values": {key: given.get(key, default) for key, default in stored.items()}}
            # The extra column's items and the row's "extra.key=text" values make one object.
            extra = dict(parse_extra_column(extra_column), **extra)
            if extra:
                entry["extra"] = extra
            if description:
                entry["description"] = description
            if kind == "retired":
                entry["replacedBy"] = replaced_by
            lists[kind].append(entry)
    return lists


def main():
    table, main_out, namespace, extra_json = sys.argv[1:5]
    retired_json = sys.argv[5] if len(sys.argv) > 5 else None
    lists = read_table(table)
    compact = json.dumps({"presets": lists["main"]}, separators=(",", ":"), ensure_ascii=True)
    with open(main_out, "w", encoding="utf-8") as f:
        if main_out.endswith(".json"):
            f.write(compact + "\n")
        else:
            f.write("// Generated by tools/build_factory_presets.py from %s. Do not edit.\n\n"
                    "namespace %s\n{\nconst char* mainFactoryPresets()\n{\n    return %s;\n}\n} // namespace %s\n"
                    % (table.split("/")[-1], namespace, json.dumps(compact), namespace))
    outputs = [(extra_json, {"presets": lists["extra"]})]
    if retired_json:
        outputs.append((retired_json, {"retired": lists["retired"]}))
    for path, document in outputs:
        with open(path, "w", encoding="utf-8") as f:
            f.write(json.dumps(document, indent=2) + "\n")


if __name__ == "__main__":
    main()
