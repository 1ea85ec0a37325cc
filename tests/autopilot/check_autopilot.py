#!/usr/bin/env python3
"""Plays levels with `rallydrift --headless --autopilot` and checks each result.

usage: check_autopilot.py RALLYDRIFT LEVELS_JSON (--levels 1,8,... | --all) [--seed S] [--car N]
       check_autopilot.py RALLYDRIFT LEVELS_JSON --repeat LEVEL --frames N [--seed S]

A rally level must end with the car placed among the rivals: slower than the fastest one and
faster than the slowest one (rank 2 to 5). A drift level must end at the finish line with a banked
score of at least a third of what winning asks (beating the third rival, about 11 times the
level's reference). --repeat plays the level twice for N frames with --print-state and checks that
the car's pose hash is the same both times.
"""
import argparse
import json
import subprocess
import sys
import tempfile


def play(binary, level, seed, car, frames=None, print_state=False):
    with tempfile.TemporaryDirectory() as data:
        cmd = [binary, "--headless", "--autopilot", "--level", str(level), "--seed", str(seed),
               "--car", str(car), "--data-dir", data]
        if frames is not None:
            cmd += ["--frames", str(frames)]
        if print_state:
            cmd.append("--print-state")
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            raise RuntimeError(f"level {level}: exit {done.returncode}: {done.stderr}")
        return json.loads(done.stdout)


def check(result, reference):
    level = result["level"]
    if not result.get("finished"):
        return f"level {level}: the race did not end ({result})"
    if result["mode"] == "rally":
        if not 2 <= result["rank"] <= 5:
            return f"level {level}: rank {result['rank']} ({result['time']}) is outside the rivals' range"
        return None
    wanted = 11 * reference / 3
    if result["driftScore"] < wanted:
        return f"level {level}: drift score {result['driftScore']} below {wanted:.0f}"
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("levels_json")
    p.add_argument("--levels")
    p.add_argument("--all", action="store_true")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--car", type=int, default=0)
    p.add_argument("--repeat", type=int)
    p.add_argument("--frames", type=int)
    a = p.parse_args()
    with open(a.levels_json) as f:
        records = {r["id"]: r for r in json.load(f)["levels"]}

    if a.repeat:
        runs = [play(a.binary, a.repeat, a.seed, a.car, a.frames, True) for _ in range(2)]
        hashes = [r["state"]["car"]["hash"] for r in runs]
        print(f"level {a.repeat}, {a.frames} frames: pose hashes {hashes}")
        if hashes[0] != hashes[1]:
            print("the same run gave two poses", file=sys.stderr)
            return 1
        if runs[0]["state"]["car"]["position"] == [0.0, 0.0, 0.0]:
            print("the car never moved", file=sys.stderr)
            return 1
        return 0

    levels = sorted(records) if a.all else [int(x) for x in a.levels.split(",")]
    failures = []
    for level in levels:
        result = play(a.binary, level, a.seed, a.car)
        shown = result.get("time", result.get("driftScore"))
        print(f"level {level:2d} {result['mode']:5s} rank {result.get('rank')} {shown}")
        problem = check(result, records[level]["reference"])
        if problem:
            failures.append(problem)
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
