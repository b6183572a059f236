#!/usr/bin/env python3
"""Turns hardel_bench's JSON output into the table of bench/results.md.

A cost and its baseline are run in turns by one benchmark, so that other processes slow both
alike; their ratio is the median over the repetitions. Growth with the machine is judged on the
fastest repetition of each size: other processes only ever add time. Exits with status 1 when a
limit is missed.

Usage: report.py results.json results.md
"""

import json
import sys

SIZES = (1000, 10000, 100000)
SETS = (10, 100, 1000)


def load(path):
    """Times (ns) and counters by benchmark name, for the "min" and "median" aggregates; a
    benchmark run without repetitions counts for both."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times = {"min": {}, "median": {}}
    counters = {"min": {}, "median": {}}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        name = b.get("run_name", b["name"])
        for suffix in ("/real_time", "/manual_time"):
            name = name.replace(suffix, "")
        name = name.split("/iterations:")[0].split("/repeats:")[0]
        kind = b.get("aggregate_name")
        kinds = ("min", "median") if kind is None else (kind,)
        for k in kinds:
            if k not in times or (kind is None and name in times[k]):
                continue
            times[k][name] = b["real_time"] * scale[b.get("time_unit", "ns")]
            counters[k][name] = {key: v for key, v in b.items() if isinstance(v, (int, float))}
    return data.get("context", {}), times, counters


def fmt_time(ns):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= div:
            return "%.3g %s" % (ns / div, unit)
    return "%.3g ns" % ns


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    context, times, counters = load(sys.argv[1])
    t = times["min"]
    rows = []
    missed = []

    def row(cost, n, measured, baseline, value, limit, ok):
        rows.append((cost, n, measured, baseline, value, limit, "ok" if ok else "**missed**"))
        if not ok:
            missed.append("%s (%s)" % (cost, n))

    def need(name):
        if name not in t:
            raise SystemExit("missing benchmark in %s: %s" % (sys.argv[1], name))
        return t[name]

    def pair(name):
        """Measured and baseline per iteration, and their ratio: medians over the repetitions
        of a pair run in turns."""
        c = counters["median"].get(name)
        if c is None or "ratio" not in c:
            raise SystemExit("missing paired benchmark in %s: %s" % (sys.argv[1], name))
        return c["measured_ns"], c["baseline_ns"], c["ratio"]

    for n in SIZES:
        a, b, r = pair("load/FakeManager_vs_QDomDocument/%d" % n)
        row("Load a machine file: FakeManager vs QDomDocument::setContent", "{:,}".format(n),
            fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 1.5", r <= 1.5)
    for variant, label in (("first", "first call"), ("repeat_held", "repeated, first list held")):
        for n in SIZES:
            a, b, r = pair("allDevices/%s_vs_2N_QObjects_N_inserts/%d" % (variant, n))
            row("Device::allDevices(), %s, vs 2N QObjects + N hash insertions" % label,
                "{:,}".format(n), fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 3", r <= 3)

    per = {n: need("query/volume_property_evicted/%d" % n) / n for n in SIZES}
    spread = max(per.values()) / min(per.values())
    row("listFromQuery(\"StorageVolume.fsType == 'ext4'\"), time per device, caches evicted before each call",
        " / ".join("{:,}".format(n) for n in SIZES), " / ".join(fmt_time(per[n]) for n in SIZES),
        "", "max/min %.2f" % spread, "≤ 1.3", spread <= 1.3)
    per = {n: need("query/volume_property/%d" % n) / n for n in SIZES}
    spread = max(per.values()) / min(per.values())
    rows.append(("the same, back to back (1,000 devices fit in the cache; not judged)",
                 " / ".join("{:,}".format(n) for n in SIZES), " / ".join(fmt_time(per[n]) for n in SIZES),
                 "", "max/min %.2f" % spread, "", ""))

    a, b = need("query/drives_in_use/100000"), need("query/drives_in_use/10000")
    row("listFromQuery(\"StorageDrive.inUse == true\"), repeated: t(100,000) / t(10,000)",
        "10,000 → 100,000", fmt_time(a), fmt_time(b), "%.2f" % (a / b), "≤ 13", a / b <= 13)
    if "query/drives_in_use_cold/100000" in t and "query/drives_in_use_cold/10000" in t:
        a, b = t["query/drives_in_use_cold/100000"], t["query/drives_in_use_cold/10000"]
        rows.append(("the same, first listing on a fresh registry (not judged)", "10,000 → 100,000",
                     fmt_time(a), fmt_time(b), "%.2f" % (a / b), "", ""))

    a, b, r = pair("parse/Predicate_fromString_vs_QJsonDocument")
    queries = int(counters["median"]["parse/Predicate_fromString_vs_QJsonDocument"].get("queries", 0))
    row("Predicate::fromString vs QJsonDocument::fromJson, %d queries" % queries, "",
        fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 1", r <= 1)

    base = need("hotplug/cycle/0")
    previous = None
    for k in SETS:
        a = need("hotplug/cycle/%d" % k)
        per_set = (a - base) / k
        if previous is None:
            rows.append(("Hot-plug cycle (unplug + plug) with K result sets", "K = {:,}".format(k),
                         fmt_time(a), fmt_time(base), "%s per set" % fmt_time(per_set), "", ""))
        else:
            growth = a / previous
            row("Hot-plug cycle (unplug + plug) with K result sets: t(K) / t(K/10)", "K = {:,}".format(k),
                fmt_time(a), fmt_time(base), "%.2f (%s per set)" % (growth, fmt_time(per_set)),
                "≤ 13", growth <= 13)
        previous = a

    mem = counters["min"].get("memory/per_device/100000", {})
    for key, label in (("rss_per_device", "resident, as the process holds it after loading"),
                       ("rss_per_device_trimmed", "resident after the heap is trimmed (malloc_trim)"),
                       ("heap_per_device", "heap in use"),
                       ("rss_per_device_listed", "resident with a Device handle held for each (trimmed)")):
        if key in mem:
            rows.append(("Memory per loaded device at N = 100,000: %s" % label, "100,000",
                         "%.0f bytes" % mem[key], "", "", "reported", ""))

    lines = [
        "# Hardel benchmark results",
        "",
        "A cost and its baseline run in turns, iteration by iteration; their ratio is the median over the",
        "repetitions. Scaling is judged on the fastest repetition of each size.",
        "Host: %s, %s CPUs at %s MHz; Hardel built %s with Qt %s; result sets: %s; machine seed %s."
        % (context.get("host_name", "?"), context.get("num_cpus", "?"), context.get("mhz_per_cpu", "?"),
           context.get("hardel_build_type", "?"), context.get("qt_version", "?"), context.get("query_sets", "?"),
           context.get("machine_seed", "?")),
        "",
        "| Cost | N | Measured | Baseline | Ratio | Limit | |",
        "|---|---|---|---|---|---|---|",
    ]
    lines += ["| %s |" % " | ".join(r) for r in rows]
    lines.append("")
    lines.append("Limits missed: %s." % ("; ".join(missed) if missed else "none"))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
