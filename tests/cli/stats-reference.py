#!/usr/bin/env python3
"""The figures of the evaluation tools that mbgen stats gives, worked out again from their
definitions in the README, for one table and one frequency list, and compared with what
mbgen stats --json gave for the set gb2312.

usage: stats-reference.py DUMP FREQ STATS_JSON COMMIT_RULE FREQ_COUNTS

DUMP is the UTF-8 listing of `mbgen dump TABLE.mb` (the entries in the table's order),
FREQ a list of WORD<TAB>COUNT lines, STATS_JSON the output of `mbgen stats TABLE.mb --freq
FREQ --charset gb2312 --json` with the rule and the way of counting given here. Prints each
figure that differs and exits 1 if any does.
"""
import json
import math
import sys


def gb2312_hanzi():
    """The hanzi of GB 2312's rows 16-87."""
    chars = []
    for row in range(0xB0, 0xF8):
        for cell in range(0xA1, 0xFF):
            try:
                chars.append(bytes([row, cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def read_dump(path):
    """The entries (word, code) in the table's order: a line of [Text] is the word, its
    code in the keys of UsedCodes, and after a blank an optional second code."""
    keys = ""
    entries = []
    in_text = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not in_text:
                if line.startswith("UsedCodes="):
                    keys = line[len("UsedCodes="):]
                in_text = line == "[Text]"
                continue
            head = line.split(" ")[0]
            cut = len(head)
            while cut > 1 and head[cut - 1] in keys:
                cut -= 1
            entries.append((head[:cut], head[cut:]))
    return entries


def read_counts(path, split):
    counts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            word, n = fields[0], int(fields[1])
            if len(word) == 1 or split:
                for c in word:
                    counts[c] = counts.get(c, 0) + n
    return counts


# libchai's keyboard: columns from the centre, rows from the digits.
FINGER_OF_COLUMN = ["index", "index", "middle", "ring", "pinky", "pinky", "pinky"]
PLACES = {}
for hand, rows in (("left", ["54321", "trewq", "gfdsa", "bvcxz"]),
                   ("right", ["67890-=", "yuiop[]", "hjkl;'", "nm,./"])):
    for r, keys in enumerate(rows):
        for col, key in enumerate(keys):
            PLACES[key] = (hand, FINGER_OF_COLUMN[col], r, col)


def place(key):
    return PLACES.get(key.lower()) if key != " " else None


def pair_flags(a, b):
    pa, pb = place(a), place(b)
    flags = set()
    if pa is None or pb is None:
        return flags
    if pa[0] != pb[0]:
        return {"differentHands"}
    flags.add("sameHand")
    same_key = a.lower() == b.lower()
    if same_key:
        flags.add("sameKey")
    if pa[1] == pb[1] and not same_key:
        flags.add("sameFinger")
        rows, cols = abs(pa[2] - pb[2]), abs(pa[3] - pb[3])
        if rows >= 2:
            flags.add("bigJump")
        if rows == 1 or (rows == 0 and cols == 1):
            flags.add("smallJump")
    for p, q in ((pa, pb), (pb, pa)):
        if p[1] == "pinky" and q[1] in ("pinky", "ring", "middle"):
            flags.add("pinky")
        if p[1] in ("middle", "ring") and p[2] >= q[2] + 2:
            flags.add("awkward")
    return flags


def read_data(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(line.split("\t"))
    return rows


def main():
    dump, freq, stats_json, rule, counting = sys.argv[1:6]
    data = sys.argv[6] if len(sys.argv) > 6 else "data"
    entries = read_dump(dump)
    counts = read_counts(freq, counting == "split")
    equivalence = {row[0]: float(row[1]) for row in read_data(data + "/pair_equivalence.txt")}
    loads = {row[0]: (float(row[1]) / 100, float(row[2]), float(row[3]))
             for row in read_data(data + "/key_distribution.txt")}

    longest = max(len(code) for word, code in entries)
    entries_at = {}
    position = []
    for word, code in entries:
        entries_at[code] = entries_at.get(code, 0) + 1
        position.append(entries_at[code])

    # Each character's entries, in the table's order.
    of_character = {}
    for i, (word, code) in enumerate(entries):
        if len(word) == 1:
            of_character.setdefault(word, []).append(i)

    def choose(indices):
        full = indices[0]
        for i in indices:
            if len(entries[i][1]) > len(entries[full][1]):
                full = i
        firsts = [i for i in indices if position[i] == 1]
        best = full
        if firsts:
            best = firsts[0]
            for i in firsts:
                if len(entries[i][1]) < len(entries[best][1]):
                    best = i
        short = indices[0]
        for i in indices:
            if len(entries[i][1]) < len(entries[short][1]):
                short = i
        return full, best, short

    def commits(i):
        code = entries[i][1]
        if rule == "all":
            return True
        if rule == "none":
            return False
        if rule == "unique":
            return len(code) == longest and entries_at[code] == 1
        return len(code) == longest

    def typed(i):
        code, p = entries[i][1], position[i]
        if p == 1:
            return code if commits(i) else code + " "
        if p == 2:
            return code + ";"
        if p == 3:
            return code + "'"
        return code + str(p % 10)

    def data_key(k):
        return "_" if k == " " else k.lower()

    W = 0
    sums = {}

    def add(name, value):
        sums[name] = sums.get(name, 0) + value

    at_full = {}
    gains = []
    key_counts = {}
    for c in gb2312_hanzi():
        if c not in of_character:
            continue
        full, best, short = choose(of_character[c])
        code_full = entries[full][1]
        at_full.setdefault(code_full, []).append(counts.get(c, 0))
        w = counts.get(c, 0)
        if w == 0:
            continue
        W += w
        tf, tb, ts = typed(full), typed(best), typed(short)
        for k in range(len(tf) - 1):
            add("eqFull", w * equivalence.get(data_key(tf[k]) + data_key(tf[k + 1]), 0))
        add("pairsFull", w * (len(tf) - 1))
        add("pairs", w * (len(tb) - 1))
        for k in range(len(tb) - 1):
            add("eqBest", w * equivalence.get(data_key(tb[k]) + data_key(tb[k + 1]), 0))
            for flag in pair_flags(tb[k], tb[k + 1]):
                add(flag, w)
        for k in range(len(tb) - 2):
            if tb[k] == tb[k + 1] == tb[k + 2] and place(tb[k]) is not None:
                add("triple", w)
        for key in tb:
            add("keystrokes", w)
            p = place(key)
            if p is not None:
                add(p[0], w)
            if key == " ":
                add("thumb", w)
            key_counts[data_key(key)] = key_counts.get(data_key(key), 0) + w
        code_best = entries[best][1]
        if code_best != code_full:
            if len(code_best) <= 3 and len(code_best) < len(code_full):
                add("len" + str(len(code_best)), w)
        elif position[best] == 1:
            add("fullFirst", w)
        else:
            add("fullNotFirst", w)
        if position[full] > 1:
            add("fullNotFirstTable", w)
        s, f = len(ts), len(tf)
        add("atFull", w * f)
        if s < f and s < longest:
            gains.append((-(w * (f - s)), ord(c), w * (f - s)))
    gains.sort()

    def share(a, b):
        return sums.get(a, 0) / b if b else None

    strokes = sums["keystrokes"]
    deviation = 0
    for key, (ideal, below, above) in loads.items():
        p = key_counts.get(key, 0) / strokes
        deviation += above * (p - ideal) if p > ideal else below * (ideal - p)
    by_count = sum(sum(ws) - max(ws) for ws in at_full.values())

    def curve(n):
        gained = sum(g[2] for g in gains[:n])
        return (sums["atFull"] - gained) / W

    largest = max(len(ws) for ws in at_full.values())
    expected = {
        "typedKeysPerCharacter": strokes / W,
        "equivalence": {"full": sums["eqFull"] / sums["pairsFull"],
                        "best": sums["eqBest"] / sums["pairs"]},
        "fingering": {name: share(name, sums["pairs"]) for name in
                      ["sameHand", "differentHands", "sameFinger", "bigJump", "smallJump",
                       "pinky", "awkward", "triple", "sameKey"]},
        "hands": {"left": share("left", strokes), "right": share("right", strokes),
                  "bias": (sums.get("left", 0) - sums.get("right", 0)) /
                          (sums.get("left", 0) + sums.get("right", 0)),
                  "thumb": share("thumb", strokes)},
        "keyLoadDeviation": deviation,
        "lengthShares": {"1": share("len1", W), "2": share("len2", W), "3": share("len3", W),
                         "fullFirst": share("fullFirst", W),
                         "fullNotFirst": share("fullNotFirst", W)},
        "fullCodeSelectionRate": {"tableOrder": share("fullNotFirstTable", W),
                                  "frequencyOrder": by_count / W},
        "shortCodeEfficiency": {"eligible": len(gains),
                                "curve": {"0": curve(0), "100": curve(100), "500": curve(500),
                                          "1000": curve(1000), "all": curve(len(gains))}},
    }
    expected_group = {"size": largest,
                      "codes": sorted(code for code, ws in at_full.items()
                                      if len(ws) == largest) if largest > 1 else []}

    with open(stats_json, encoding="utf-8") as f:
        document = json.load(f)
    table = document["tables"][0]
    gb = next(s for s in table["charsets"] if s["name"] == "gb2312")
    failures = []

    def compare(path, want, got):
        if isinstance(want, dict):
            if not isinstance(got, dict) or set(want) != set(got):
                failures.append(f"{path}: keys {sorted(want)} against {got}")
                return
            for k in want:
                compare(path + "." + k, want[k], got[k])
        elif isinstance(want, (list, int)) and not isinstance(want, bool) and \
                not isinstance(want, float):
            if want != got:
                failures.append(f"{path}: {want} against {got}")
        elif not math.isclose(want, got, rel_tol=1e-9, abs_tol=1e-12):
            failures.append(f"{path}: {want!r} against {got!r}")

    if table.get("commitRule") != rule:
        failures.append(f"commitRule: {rule} against {table.get('commitRule')}")
    compare("largestGroup", expected_group, gb["largestGroup"])
    frequency = gb["frequency"]
    for name, want in expected.items():
        compare(name, want, frequency[name])
    print(f"typed {W}, pairs {sums['pairs']}, eligible {len(gains)}, "
          f"largest group {largest}; {len(failures)} differences")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
