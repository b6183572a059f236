#!/usr/bin/env python3
"""Merges hardel_bench JSON outputs: a later run's benchmarks replace the same-named ones of the
earlier runs, everything else is kept. The context is the first run's, with "merged_runs" set to
the note given, which report.py prints under the table.

Usage: merge.py out.json "note on the runs" first.json later.json...
"""

import json
import sys


def run_name(b):
    return b.get("run_name", b["name"])


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    out, note, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(paths[0], encoding="utf-8") as f:
        merged = json.load(f)
    for path in paths[1:]:
        with open(path, encoding="utf-8") as f:
            later = json.load(f)
        replaced = {run_name(b) for b in later["benchmarks"]}
        merged["benchmarks"] = [b for b in merged["benchmarks"] if run_name(b) not in replaced]
        merged["benchmarks"] += later["benchmarks"]
    merged["context"]["merged_runs"] = note
    with open(out, "w", encoding="utf-8") as f:
        json.dump(merged, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
