#!/usr/bin/env python3
"""The speed table from Google Benchmark's JSON files.

    python3 scripts/bench_table.py FILE.json...
    python3 scripts/bench_table.py --against DIR FILE.json...

Prints each row with what was measured, the goal and whether it is met, then one line with the
stress step and the per-part costs (the line other scripts read). With --against, DIR holds the
JSON files of another tree measured the same way: each row then shows that tree's figure and
the ratio of this tree's to it, and the stress line says the ratio too. A row whose benchmark
did not run says "not measured"."""
import glob
import json
import os
import sys

TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SCALED_BOTS = (20, 100, 300, 1000, 3000)
GRID_PARTS = ((600, "snakes:30/parts:20/scale:5"), (15000, "snakes:300/parts:50/scale:5"),
              (200000, "snakes:1000/parts:200/scale:20"))
NOT_MEASURED = "not measured"


def load(paths):
    runs = []
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                runs += json.load(f).get("benchmarks", [])
        except (OSError, ValueError) as e:
            print(f"bench_table: cannot read {path}: {e}", file=sys.stderr)
    return runs


class Runs:
    def __init__(self, runs):
        self.runs = runs
        self.errors = []

    def find(self, prefix):
        """The run whose name starts with prefix: its median where there were repetitions."""
        matches = [r for r in self.runs if r.get("run_name", r.get("name", "")).startswith(prefix)]
        medians = [r for r in matches if r.get("aggregate_name") == "median"]
        plain = [r for r in matches if r.get("run_type", "iteration") == "iteration"]
        run = (medians or plain or [None])[0]
        if run is None:
            self.errors.append(f"{prefix}: not run")
        elif run.get("error_occurred"):
            self.errors.append(f"{prefix}: {run.get('error_message', 'failed')}")
            run = None
        return run


def seconds(run):
    return run["real_time"] * TO_SECONDS[run.get("time_unit", "ns")]


def num(x, digits=0):
    return "?" if x is None else f"{x:.{digits}f}"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def measure(runs):
    """Every figure of the table, None where its benchmark did not run."""
    m = {}
    stress = runs.find("BM_SceneStress/workers:2/")
    m["stress_ms"] = seconds(stress) * 1e3 if stress else None
    m["stress_p99"] = stress["p99_ms"] if stress else None

    m["per_part"] = []
    for bots in SCALED_BOTS:
        if bots == 1000:
            run = stress
        elif bots == 3000:
            run = runs.find("BM_SceneStress3000/workers:2/")
        else:
            run = runs.find(f"BM_SceneScaled/bots:{bots}/workers:2/")
        m["per_part"].append(run["per_part_ns"] if run else None)

    def per_move(name):
        run = runs.find(name)
        return run["per_move"] * 1e9 if run else None

    m["grid"] = [per_move(f"BM_GridFixedStepMoves/{args}") for _, args in GRID_PARTS]
    m["anchor"] = [per_move(f"BM_GridAnchorMoves/{args}") for _, args in GRID_PARTS]

    food = runs.find("BM_NearestFood/bots:30/food:300/workers:2/")
    m["nearest_us"] = seconds(food) * 1e6 if food else None

    # Medians: a retry's reload frame (hundreds of ms) lands in one run's stretch and not the
    # other's, and moves a mean by more than the 5 % looked for.
    more = runs.find("BM_SceneStressFood/food:20000/workers:2/")
    m["more_food_ms"] = more["p50_ms"] if more else None
    m["stress_p50"] = stress["p50_ms"] if stress else None
    m["food_parts"] = (stress["parts"], more["parts"]) if stress and more else None

    big = runs.find("BM_SceneStress3000/workers:2/")
    m["per_part_bytes"] = None
    if stress and big and "rss_mib" in stress and big["parts"] > stress["parts"]:
        m["per_part_bytes"] = ((big["rss_mib"] - stress["rss_mib"]) * 1024 * 1024 /
                               (big["parts"] - stress["parts"]))
        m["rss"] = (stress["rss_mib"], big["rss_mib"])

    retry = runs.find("BM_SceneRetry/workers:2/")
    m["retry_ms"] = seconds(retry) * 1e3 if retry else None

    m["cpu"] = []
    for two, one in (("BM_SceneDefault/workers:2/", "BM_SceneDefault/workers:1/"),
                     ("BM_SceneStress/workers:2/", "BM_SceneStress/workers:1/"),
                     ("BM_SceneStress3000/workers:2/", "BM_SceneStress3000/workers:1/")):
        a, b = runs.find(two), runs.find(one)
        m["cpu"].append(ratio(a["cpu_ms"], b["cpu_ms"]) if a and b else None)

    headless = runs.find("BM_HeadlessMatch/workers:0/")
    m["game_x"] = headless["game_x"] if headless else None
    rss = runs.find("coil_headless_rss")
    m["headless_mib"] = rss["max_rss_kib"] / 1024 if rss else None
    return m


def rows(m, other):
    """(row, now, primary figure, other's text, other's figure, goal, met) for each row."""
    o = other or {}
    out = []

    def row(name, text, value, goal, met, other_text=None, other_value=None):
        out.append((name, text, value, goal, met, other_text, other_value))

    def listed(xs, digits=0, unit=" ns"):
        if all(x is None for x in xs):
            return NOT_MEASURED
        return " / ".join(num(x, digits) for x in xs) + unit

    def stress_text(d):
        if d.get("stress_ms") is None:
            return NOT_MEASURED
        return f"{num(d['stress_ms'], 1)} ms (p99 {num(d['stress_p99'], 1)})"

    s = m["stress_ms"]
    row("stress step, 1000 bots / 10000 food (workers 2)", stress_text(m), s,
        "<= 8 ms mean, p99 <= 12 ms (quiet cores)", None if s is None else s <= 8 and m["stress_p99"] <= 12,
        stress_text(o) if other else None, o.get("stress_ms"))
    r = ratio(s, o.get("stress_ms"))
    row("stress step against the other tree", NOT_MEASURED if r is None else f"{r:.2f}x", None,
        "<= 0.5x", None if r is None else r <= 0.5)

    pp = m["per_part"]
    met = None
    if None not in pp:
        met = pp[0] <= 150 and pp[3] <= 1.3 * pp[0] and pp[4] <= 1.3 * pp[3]
    row("per part per step, 20/100/300/1000/3000 bots", listed(pp), pp[0],
        "<= 150 ns at 20; 1000 <= 1.3x 20; 3000 <= 1.3x 1000", met,
        listed(o["per_part"]) if other else None, o["per_part"][0] if other else None)

    g, a = m["grid"], m["anchor"]
    rs = [ratio(x, y) for x, y in zip(g, a)]
    text = listed(g, 1)
    if text != NOT_MEASURED and any(x is not None for x in rs):
        text += " (" + " / ".join(num(x, 2) for x in rs) + "x the anchor)"
    row("grid upkeep per move, 600/15k/200k parts", text, g[2], "<= 1.2x the erase-shift anchor at each",
        None if None in rs else all(x <= 1.2 for x in rs), listed(o["grid"], 1) if other else None,
        o["grid"][2] if other else None)

    f = m["nearest_us"]
    row("nearest food, 30 bots x 300 food (workers 2)", NOT_MEASURED if f is None else f"{num(f, 1)} us", f,
        "<= 5 us", None if f is None else f <= 5,
        (NOT_MEASURED if o.get("nearest_us") is None else f"{num(o['nearest_us'], 1)} us") if other else None,
        o.get("nearest_us"))

    def more_food(d):
        if d.get("more_food_ms") is None or d.get("stress_p50") is None:
            return NOT_MEASURED, None
        cost = 100 * (d["more_food_ms"] / d["stress_p50"] - 1)
        # More food grows the snakes too: the parts on the field say by how much.
        parts = d["food_parts"]
        return (f"{cost:+.1f} % (median {num(d['more_food_ms'], 1)} vs {num(d['stress_p50'], 1)} ms; "
                f"{parts[1] / 1000:.1f}k vs {parts[0] / 1000:.1f}k parts)", cost)

    text, cost = more_food(m)
    other_text, other_cost = more_food(o) if other else (None, None)
    row("adding 10000 food to the stress scene", text, None, "<= 5 % of its step",
        None if cost is None else cost <= 5, other_text, None)

    def memory(d):
        b = d.get("per_part_bytes")
        if b is None:
            return NOT_MEASURED
        return f"{b:.0f} B ({d['rss'][0]:.0f} -> {d['rss'][1]:.0f} MiB)"

    b = m["per_part_bytes"]
    row("resident memory per body part, 3000 vs 1000 bots", memory(m), b, "<= 200 B",
        None if b is None else b <= 200, memory(o) if other else None, o.get("per_part_bytes"))

    t = m["retry_ms"]
    row("retry of the 1000-bot scene (the reload frame)", NOT_MEASURED if t is None else f"{num(t, 0)} ms", t,
        "<= 50 ms", None if t is None else t <= 50,
        (NOT_MEASURED if o.get("retry_ms") is None else f"{num(o['retry_ms'], 0)} ms") if other else None,
        o.get("retry_ms"))

    c = m["cpu"]
    row("CPU per step, workers 2 vs 1, at 20/1000/3000 bots", listed(c, 2, "x"), None, "<= 1.1x at each",
        None if None in c else all(x <= 1.1 for x in c), listed(o["cpu"], 2, "x") if other else None, None)

    x = m["game_x"]
    row("headless default match, game s per wall s", NOT_MEASURED if x is None else f"{num(x)}x real time", x,
        ">= 100x", None if x is None else x >= 100,
        (NOT_MEASURED if o.get("game_x") is None else f"{num(o['game_x'])}x real time") if other else None,
        o.get("game_x"))

    mib = m["headless_mib"]
    row("headless resident memory, coil --headless --seconds 60", NOT_MEASURED if mib is None else
        f"{num(mib, 1)} MiB", mib, "about 16 MiB (<= 17)", None if mib is None else mib <= 17,
        (NOT_MEASURED if o.get("headless_mib") is None else f"{num(o['headless_mib'], 1)} MiB")
        if other else None, o.get("headless_mib"))
    return out


def main(args):
    against = None
    if len(args) >= 2 and args[0] == "--against":
        against = args[1]
        args = args[2:]
    runs = Runs(load(args))
    m = measure(runs)
    other = None
    if against is not None:
        other = measure(Runs(load(sorted(glob.glob(os.path.join(against, "*.json"))))))

    table = []
    for name, now, value, goal, met, other_text, other_value in rows(m, other):
        cells = [name, now]
        if other is not None:
            r = ratio(value, other_value)
            cells += [other_text or "", "" if r is None else f"{r:.2f}x"]
        cells += [goal, "?" if met is None else ("yes" if met else "no")]
        table.append(cells)
    header = ["row", "now"] + (["other tree", "ratio"] if other is not None else []) + ["goal", "met"]
    widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header) - 1)]
    line = lambda cells: "  ".join(c.ljust(w) for c, w in zip(cells, widths + [0])).rstrip()
    print(line(header))
    for cells in table:
        print(line(cells))
    for e in runs.errors:
        print(f"missing: {e}")
    vs = ""
    if other is not None:
        r = ratio(m["stress_ms"], other["stress_ms"])
        vs = f" ({num(r, 2)}x of the other tree)"
    print(f"stress: {num(m['stress_ms'], 1)} ms per step{vs}; per part at 20/100/300/1000/3000 bots: "
          + " ".join(num(p) for p in m["per_part"]) + " ns")


if __name__ == "__main__":
    main(sys.argv[1:])
