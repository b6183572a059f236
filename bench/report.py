#!/usr/bin/env python3
"""Turns hardel_bench's JSON output into the table of bench/results.md.

A cost and its baseline are run in turns by one benchmark, so that other processes slow both
alike; their ratio is the median over the repetitions. Growth with the machine is judged on the
fastest repetition of each size: other processes only ever add time. A query judged on its
growth lists its sizes in turns on one processor instead (the processors of the VM this runs on
change speed for seconds at a time), and is judged on the medians. Exits with status 1 when a
limit is missed.

Usage: report.py results.json results.md [run-time.txt]
"""

import json
import re
import sys

SIZES = (1000, 10000, 100000)
LOAD_SIZES = (1000, 10000, 100000, 1000000)
SETS = (10, 100, 1000)
MOUNTS = (100, 1000, 10000)
TERMS = (500, 1000, 2000)
COMMANDS = ("list", "list_json", "query", "details", "storage", "check", "shell")


def load(path):
    """Times (ns) and counters by benchmark name, for the "min" and "median" aggregates; a
    benchmark run without repetitions counts for both."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times = {"min": {}, "median": {}, "max": {}}
    counters = {"min": {}, "median": {}, "max": {}}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        name = b.get("run_name", b["name"])
        for suffix in ("/real_time", "/manual_time"):
            name = name.replace(suffix, "")
        # Settings Google Benchmark writes into the name are not part of what is measured.
        name = re.sub(r"/(iterations|repeats|min_time|min_warmup_time):[^/]*", "", name)
        kind = b.get("aggregate_name")
        kinds = ("min", "median", "max") if kind is None else (kind,)
        for k in kinds:
            if k not in times or (kind is None and name in times[k]):
                continue
            times[k][name] = b["real_time"] * scale[b.get("time_unit", "ns")]
            counters[k][name] = {key: v for key, v in b.items() if isinstance(v, (int, float))}
    return data.get("context", {}), times, counters


def fmt_bytes(n):
    for unit, div in (("GB", 1e9), ("MB", 1e6), ("KB", 1e3)):
        if n >= div:
            return "%.3g %s" % (n / div, unit)
    return "%d bytes" % n


def fmt_time(ns):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= div:
            return "%.3g %s" % (ns / div, unit)
    return "%.3g ns" % ns


def main():
    if len(sys.argv) not in (3, 4):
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

    def ratio_spread(name):
        """Largest over smallest ratio of a pair over the repetitions."""
        lo, hi = counters["min"].get(name, {}), counters["max"].get(name, {})
        return hi.get("ratio", 0) / lo["ratio"] if lo.get("ratio") else 0

    for n in LOAD_SIZES:
        name = "load/first_allDevices_vs_QXmlStreamReader/%d" % n
        if n == 1000000 and name not in counters["median"]:
            continue  # left out of a shorter run
        a, b, r = pair(name)
        judged = n >= 100000
        teardown = counters["median"][name].get("teardown_ns", 0)
        processor = counters["median"][name].get("processor_ns", 0)
        baseline_processor = counters["median"][name].get("baseline_processor_ns", 0)
        cost = "Load and first Device::allDevices() (fresh thread) vs QXmlStreamReader tokenisation"
        value = "%.2f (teardown after it: %s" % (r, fmt_time(teardown))
        if processor and baseline_processor:
            # The loader tokenises beside the calling thread: its processor time says what both
            # threads took together.
            value += "; processor time %s vs %s: %.2f" % (fmt_time(processor), fmt_time(baseline_processor),
                                                           processor / baseline_processor)
        value += ")"
        if judged:
            row(cost, "{:,}".format(n), fmt_time(a), fmt_time(b), value, "≤ 1.3", r <= 1.3)
        else:
            rows.append((cost + " (not judged)", "{:,}".format(n), fmt_time(a), fmt_time(b), value, "", ""))
    for n in SIZES:
        a, b, r = pair("allDevices/repeat_held_vs_N_lookups_N_appends/%d" % n)
        row("Device::allDevices(), repeated, first list held, vs N hash look-ups + N list appends",
            "{:,}".format(n), fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 2", r <= 2)
    for n in SIZES:
        a, b, r = pair("allDevices/dropped_vs_N_QObjects_N_inserts/%d" % n)
        row("Device::allDevices(), nothing held, vs N QObjects + N hash insertions",
            "{:,}".format(n), fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 3", r <= 3)

    def in_turns(name, key, sizes):
        """A counter of each size of a cost measured for several sizes in turns (a query listed
        on machines of several sizes, a predicate built of several lengths): the medians over
        the repetitions."""
        c = counters["median"].get(name)
        if c is None:
            raise SystemExit("missing benchmark in %s: %s" % (sys.argv[1], name))
        return {n: c["%s_%d" % (key, n)] for n in sizes}

    per = in_turns("query/volume_property_evicted_in_turns", "ns_per_device", SIZES)
    spread = max(per.values()) / min(per.values())
    row("listFromQuery(\"StorageVolume.fsType == 'ext4'\"), time per device, caches evicted before each call, sizes in turns",
        " / ".join("{:,}".format(n) for n in SIZES), " / ".join(fmt_time(per[n]) for n in SIZES),
        "", "max/min %.2f" % spread, "≤ 1.3", spread <= 1.3)
    per = {n: need("query/volume_property/%d" % n) / n for n in SIZES}
    spread = max(per.values()) / min(per.values())
    rows.append(("the same, back to back (1,000 devices fit in the cache; not judged)",
                 " / ".join("{:,}".format(n) for n in SIZES), " / ".join(fmt_time(per[n]) for n in SIZES),
                 "", "max/min %.2f" % spread, "", ""))

    calls = in_turns("query/drives_in_use_in_turns", "ns_per_call", (10000, 100000))
    a, b = calls[100000], calls[10000]
    row("listFromQuery(\"StorageDrive.inUse == true\"), repeated, sizes in turns: t(100,000) / t(10,000)",
        "10,000 → 100,000", fmt_time(a), fmt_time(b), "%.2f" % (a / b), "≤ 13", a / b <= 13)
    if "query/drives_in_use_cold/100000" in t and "query/drives_in_use_cold/10000" in t:
        a, b = t["query/drives_in_use_cold/100000"], t["query/drives_in_use_cold/10000"]
        rows.append(("the same, first listing on a fresh registry (not judged)", "10,000 → 100,000",
                     fmt_time(a), fmt_time(b), "%.2f" % (a / b), "", ""))

    a, b, r = pair("parse/Predicate_fromString_vs_QJsonDocument")
    queries = int(counters["median"]["parse/Predicate_fromString_vs_QJsonDocument"].get("queries", 0))
    row("Predicate::fromString vs QJsonDocument::fromJson, %d queries" % queries, "",
        fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 1", r <= 1)

    name = "hotplug/large_set_vs_no_set/100000"
    if name in counters["median"]:
        a, b, r = pair(name)
        held = int(counters["median"][name].get("held_udis", 0))
        row("Hot-plug cycle with one result set of {:,} UDIs vs the same cycle with no set".format(held),
            "100,000", fmt_time(a), fmt_time(b), "%.2f (spread %.2f)" % (r, ratio_spread(name)), "≤ 2", r <= 2)
        previous = None
        for k in SETS:
            name = "hotplug/K_sets_vs_no_set/%d" % k
            a, b, r = pair(name)
            s_ = ratio_spread(name)
            per_set = (a - b) / k
            row("Hot-plug cycle with K result sets vs no set (10,000 devices); spread over the repetitions",
                "K = {:,}".format(k), fmt_time(a), fmt_time(b),
                "%.2f (%s per set; spread %.2f)" % (r, fmt_time(per_set), s_), "spread ≤ 1.3", s_ <= 1.3)
            if previous is not None:
                growth = (a - b) / previous
                row("the same: added cost t(K) − t(0) over that of K/10", "K = {:,}".format(k),
                    "", "", "%.2f" % growth, "≤ 13", growth <= 13)
            previous = a - b
    else:
        rows.append(("Hot-plug cycles with result sets: not measured (QML plug-in not built)", "", "", "", "", "", ""))

    per = {m: need("path/storageAccessFromPath/%d" % m) for m in MOUNTS}
    walk = {m: need("path/plain_walk/%d" % m) for m in MOUNTS}
    growth = max(per.values()) / min(per.values())
    row("Device::storageAccessFromPath per call (a walk over all mounts, for comparison)",
        " / ".join("{:,}".format(m) for m in MOUNTS) + " mounts",
        " / ".join(fmt_time(per[m]) for m in MOUNTS), " / ".join(fmt_time(walk[m]) for m in MOUNTS),
        "max/min %.2f" % growth, "≤ 2", growth <= 2)

    per = in_turns("predicate/or_of_N_terms_in_turns", "ns_per_build", TERMS)
    growth = counters["median"]["predicate/or_of_N_terms_in_turns"]["growth"]
    row("Building an OR of N terms with p = p \\| q, sizes in turns: t(%s) / t(%s) (linear: 4)"
        % ("{:,}".format(TERMS[-1]), "{:,}".format(TERMS[0])),
        " / ".join("{:,}".format(n) for n in TERMS), " / ".join(fmt_time(per[n]) for n in TERMS), "",
        "%.2f" % growth, "≤ 5", growth <= 5)

    for command in COMMANDS:
        name = "tool/%s_vs_bare_load/100000" % command
        if name not in counters["median"]:
            continue
        a, b, r = pair(name)
        c = counters["max"][name]
        row("hardel %s vs a process that only loads the machine (peak memory %s vs %s)"
            % (command.replace("_", " --"), fmt_bytes(c.get("peak_bytes", 0)), fmt_bytes(c.get("baseline_peak_bytes", 0))),
            "100,000", fmt_time(a), fmt_time(b), "%.2f" % r, "≤ 1.3", r <= 1.3)

    for n in (100000, 1000000):
        mem = counters["min"].get("memory/per_device/%d" % n)
        if not mem:
            continue
        text = mem.get("property_text_per_device", 0)
        trimmed = mem.get("rss_per_device_trimmed", 0)
        row("Memory per loaded device, resident after the heap is trimmed, beside its %.0f bytes of property text"
            % text, "{:,}".format(n), "%.0f bytes" % trimmed, "%.0f bytes" % text,
            "%.1f× the text" % (trimmed / text if text else 0), "≤ 1,200 bytes", trimmed <= 1200)
        for key, label in (("rss_per_device", "resident, as the process holds it after loading"),
                           ("heap_per_device", "heap in use"),
                           ("rss_per_device_listed", "resident with a Device handle held for each (trimmed)")):
            if key in mem:
                rows.append(("the same: %s" % label, "{:,}".format(n), "%.0f bytes" % mem[key], "", "", "reported", ""))

    lines = [
        "# Hardel benchmark results",
        "",
        "A cost and its baseline run in turns, iteration by iteration; their ratio is the median over the",
        "repetitions. Scaling is judged on the fastest repetition of each size, or, for the sizes of a",
        "query listed in turns on one processor, on the medians; the OR built of several lengths in",
        "turns on the median of its growth within a repetition.",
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
    if context.get("merged_runs"):
        lines.append("Runs: %s." % context["merged_runs"])
        lines.append("")
    if len(sys.argv) == 4:
        with open(sys.argv[3], encoding="utf-8") as f:
            lines.append("The full run (hardel_bench, every benchmark above, 1,000,000 devices included): %s." % f.read().strip())
        lines.append("")
    lines.append("Limits missed: %s." % ("; ".join(missed) if missed else "none"))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
