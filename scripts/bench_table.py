#!/usr/bin/env python3
"""The speed table from Google Benchmark's JSON files: python3 scripts/bench_table.py FILE.json...

Prints each row with what was measured, the goal and whether it is met, then one line
with the stress step and the per-part costs (the line other scripts read)."""
import json
import sys

TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SCALED_BOTS = (20, 100, 300, 1000)
GRID_PARTS = ((600, "snakes:30/parts:20/scale:5"), (15000, "snakes:300/parts:50/scale:5"),
              (200000, "snakes:1000/parts:200/scale:20"))
GRID_GOALS_NS = (22, 28, 68)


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


def main(paths):
    runs = Runs(load(paths))
    rows = []

    stress = runs.find("BM_SceneStress/workers:2/")
    mean_ms = seconds(stress) * 1e3 if stress else None
    p99_ms = stress["p99_ms"] if stress else None
    rows.append(("one fixed step, stress scene (1000 bots, workers 2)",
                 f"{num(mean_ms, 1)} ms (p99 {num(p99_ms, 1)})", "<= 10 ms mean, p99 <= 14 ms",
                 None if stress is None else mean_ms <= 10 and p99_ms <= 14))

    per_part = []
    for bots in SCALED_BOTS:
        run = stress if bots == 1000 else runs.find(f"BM_SceneScaled/bots:{bots}/workers:2/")
        per_part.append(run["per_part_ns"] if run else None)
    known = [p for p in per_part if p is not None]
    met = None
    if len(known) == len(per_part):
        met = max(known) <= 150 and max(known) <= 1.2 * min(known)
    rows.append(("cost per body part per step, 20/100/300/1000 bots",
                 " / ".join(num(p) for p in per_part) + " ns", "<= 150 ns each, within 20 %", met))

    grid = []
    for _, args in GRID_PARTS:
        run = runs.find(f"BM_GridFixedStepMoves/{args}")
        grid.append(run["per_move"] * 1e9 if run else None)
    met = None
    if None not in grid:
        met = all(g <= 1.2 * goal for g, goal in zip(grid, GRID_GOALS_NS))
    rows.append(("grid upkeep per part move, 600/15k/200k parts", " / ".join(num(g, 1) for g in grid) + " ns",
                 "<= 1.2x of " + " / ".join(str(g) for g in GRID_GOALS_NS) + " ns", met))

    food = runs.find("BM_NearestFood/bots:30/food:300/workers:2/")
    food_us = seconds(food) * 1e6 if food else None
    rows.append(("nearest food, 30 bots x 300 food (workers 2)", f"{num(food_us, 1)} us", "<= 5 us",
                 None if food is None else food_us <= 5))

    all_workers = runs.find("BM_SceneDefault/workers:0/")
    one_worker = runs.find("BM_SceneDefault/workers:1/")
    ratio = None
    if all_workers and one_worker and one_worker["cpu_ms"] > 0:
        ratio = all_workers["cpu_ms"] / one_worker["cpu_ms"]
    now = "?"
    if ratio is not None:
        now = (f"{ratio:.2f}x ({all_workers['cpu_ms'] * 1e3:.0f} vs "
               f"{one_worker['cpu_ms'] * 1e3:.0f} us)")
    rows.append(("default scene CPU per step, workers 0 vs 1", now, "<= 1.00x", None if ratio is None else ratio <= 1.0))

    headless = runs.find("BM_HeadlessMatch/workers:0/")
    now = "?"
    if headless:
        now = f"{headless['game_x']:.0f}x real time; autopilot {headless['autopilot_pct']:.0f} %"
    rows.append(("headless default match, game s per wall s", now, ">= 100x",
                 None if headless is None else headless["game_x"] >= 100))

    header = ("row", "now", "goal", "met")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(3)]
    line = lambda cells: "  ".join(c.ljust(w) for c, w in zip(cells, widths + [0])).rstrip()
    print(line(header))
    for name, now, goal, met in rows:
        print(line((name, now, goal, "?" if met is None else ("yes" if met else "no"))))
    for e in runs.errors:
        print(f"missing: {e}")
    print(f"stress: {num(mean_ms, 1)} ms per step; per part at 20/100/300/1000 bots: "
          + " ".join(num(p) for p in per_part) + " ns")


if __name__ == "__main__":
    main(sys.argv[1:])
