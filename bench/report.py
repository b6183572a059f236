#!/usr/bin/env python3
"""Turns hardel_bench's JSON output into the table of bench/results.md.

Each cost is judged against its limit, using the fastest repetition of each benchmark: other
processes on the machine only ever add time, so the minimum is the steadiest estimate, and a
cost and its baseline come from the same run. Exits with status 1 when a limit is missed.

Usage: report.py results.json results.md
"""

import json
import sys

SIZES = (1000, 10000, 100000)
SETS = (10, 100, 1000)


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times, counters = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit("benchmark failed: %s: %s" % (b["name"], b.get("error_message")))
        name = b.get("run_name", b["name"]).replace("/real_time", "")
        name = name.split("/iterations:")[0]
        kind = b.get("aggregate_name")
        if kind not in (None, "min"):
            continue
        ns = b["real_time"] * scale[b.get("time_unit", "ns")]
        # Without repetitions there is one plain entry per benchmark; with them, the "min" one.
        if kind == "min" or name not in times:
            times[name] = ns
            counters[name] = {k: v for k, v in b.items() if isinstance(v, (int, float))}
    return data.get("context", {}), times, counters


def fmt_time(ns):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= div:
            return "%.3g %s" % (ns / div, unit)
    return "%.3g ns" % ns


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    context, t, counters = load(sys.argv[1])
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

    for n in SIZES:
        a, b = need("load/FakeManager/%d" % n), need("load/baseline_QDomDocument/%d" % n)
        row("Load a machine file: FakeManager vs QDomDocument::setContent", "{:,}".format(n),
            fmt_time(a), fmt_time(b), "%.2f" % (a / b), "≤ 1.5", a / b <= 1.5)
    for n in SIZES:
        base = need("load/baseline_QDomDocument/%d" % n)
        parts = [("load/part_FakeMachineFile_check/%d" % n, "the checks before parsing"),
                 ("load/part_QDomDocument_keeping_white_space/%d" % n, "the parse with white space kept")]
        if all(name in t for name, _ in parts):
            rows.append(("  of which: %s; %s (not judged)" % tuple(label for _, label in parts), "{:,}".format(n),
                         " / ".join(fmt_time(t[name]) for name, _ in parts), fmt_time(base),
                         " / ".join("%.2f" % (t[name] / base) for name, _ in parts), "", ""))
    for variant, label in (("first", "first call"), ("repeat_held", "repeated, first list held")):
        for n in SIZES:
            a = need("allDevices/%s/%d" % (variant, n))
            b = need("allDevices/baseline_2N_QObjects_N_inserts/%d" % n)
            row("Device::allDevices(), %s, vs 2N QObjects + N hash insertions" % label,
                "{:,}".format(n), fmt_time(a), fmt_time(b), "%.2f" % (a / b), "≤ 3", a / b <= 3)

    # Back to back, the smallest machine stays in the processor's last-level cache and the
    # larger ones do not: that difference is the cache's size, not the library's. The limit is
    # judged with the caches evicted before each call, as the rest of an application would.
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

    for variant, label in (("drives_in_use", "repeated"), ("drives_in_use_cold", "first, on a fresh registry")):
        a, b = need("query/%s/100000" % variant), need("query/%s/10000" % variant)
        row("listFromQuery(\"StorageDrive.inUse == true\"), %s: t(100,000) / t(10,000)" % label,
            "10,000 → 100,000", fmt_time(a), fmt_time(b), "%.2f" % (a / b), "≤ 13", a / b <= 13)

    a, b = need("parse/Predicate_fromString"), need("parse/baseline_QJsonDocument")
    queries = int(counters["parse/Predicate_fromString"].get("queries", 0))
    row("Predicate::fromString vs QJsonDocument::fromJson, %d queries" % queries, "",
        fmt_time(a), fmt_time(b), "%.2f" % (a / b), "≤ 1", a / b <= 1)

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

    mem = counters.get("memory/per_device/100000", {})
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
        "Fastest of the repetitions for each benchmark; each cost beside its baseline from the same run.",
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
