#!/usr/bin/env python3
"""Runs scenario-runner on a scenario file and checks the result against an expectation file.

Given several SCENARIO EXPECTED pairs, runs them in order against one kept tournament service
(scenario-runner --service-dir on a fresh temporary folder), as players who come one after another.

Expectation: {"exit": 0, "report": {...}} where "report" is a subset of the runner's report
(objects: listed keys only; lists: same length, element by element; numbers within 1e-3,
or {"min": a, "max": b} for a range), or {"exit": 2, "stderr_contains": ["...", ...]}.
A text of the expectation may name a value the runs saved ("save" events, listed in the report
under "values"): "${code}", "${code|lower}", "${code|upper}"; "$${" is a literal "${".
"""
import json
import re
import subprocess
import sys
import tempfile


def matches(expected, actual, path, errors):
    if isinstance(expected, dict) and set(expected.keys()) <= {"min", "max"} and expected:
        if not isinstance(actual, (int, float)) or isinstance(actual, bool):
            errors.append(f"{path}: expected a number in {expected}, got {actual!r}")
        elif ("min" in expected and actual < expected["min"]) or ("max" in expected and actual > expected["max"]):
            errors.append(f"{path}: {actual!r} outside {expected}")
        return
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            errors.append(f"{path}: expected an object, got {actual!r}")
            return
        for k, v in expected.items():
            if k not in actual:
                errors.append(f"{path}.{k}: missing")
            else:
                matches(v, actual[k], f"{path}.{k}", errors)
        return
    if isinstance(expected, list):
        if not isinstance(actual, list) or len(actual) != len(expected):
            errors.append(f"{path}: expected {len(expected)} items, got {actual!r}")
            return
        for i, (e, a) in enumerate(zip(expected, actual)):
            matches(e, a, f"{path}[{i}]", errors)
        return
    if isinstance(expected, float) or (isinstance(expected, int) and isinstance(actual, float)):
        if isinstance(actual, bool) or not isinstance(actual, (int, float)) or abs(actual - expected) > 1e-3 * max(1.0, abs(expected)):
            errors.append(f"{path}: expected {expected!r}, got {actual!r}")
        return
    if expected != actual:
        errors.append(f"{path}: expected {expected!r}, got {actual!r}")


REFERENCE = re.compile(r"\$\$\{|\$\{([^}]*)\}")
FILTERS = {"lower": str.lower, "upper": str.upper}


def expand(expected, values):
    """The expectation with every "${name|filter}" in its texts replaced by the saved value."""
    if isinstance(expected, dict):
        return {k: expand(v, values) for k, v in expected.items()}
    if isinstance(expected, list):
        return [expand(v, values) for v in expected]
    if not isinstance(expected, str):
        return expected

    def one(m):
        if m.group(0) == "$${":
            return "${"
        name, *filters = m.group(1).split("|")
        if name not in values:
            raise KeyError(f"unknown value \"${{{name}}}\" in the expectation; saved: {', '.join(sorted(values)) or 'none'}")
        v = values[name]
        for f in filters:
            if f not in FILTERS:
                raise KeyError(f"unknown filter {f!r}; accepted: {', '.join(FILTERS)}")
            v = FILTERS[f](v)
        return v

    return REFERENCE.sub(one, expected)


def check(runner, scenario, expected_file, service_dir):
    with open(expected_file) as f:
        expected = json.load(f)
    command = [runner] + (["--service-dir", service_dir] if service_dir else []) + [scenario]
    proc = subprocess.run(command, capture_output=True, text=True, timeout=600)
    errors = []
    if proc.returncode != expected.get("exit", 0):
        errors.append(f"exit code {proc.returncode}, expected {expected.get('exit', 0)}; stderr: {proc.stderr.strip()}")
    for text in expected.get("stderr_contains", []):
        if text not in proc.stderr:
            errors.append(f"stderr lacks {text!r}: {proc.stderr.strip()[:400]}")
    if "report" in expected and proc.returncode == 0:
        try:
            report = json.loads(proc.stdout)
        except json.JSONDecodeError as e:
            errors.append(f"the report is not JSON: {e}")
        else:
            if "errors" in report and "errors" not in expected["report"]:
                errors.append(f"the run reported errors: {report['errors']}")
            try:
                wanted = expand(expected["report"], report.get("values", {}))
            except KeyError as e:
                errors.append(e.args[0])
            else:
                matches(wanted, report, "report", errors)
    return errors


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2 != 0:
        print("usage: check_scenario.py RUNNER SCENARIO EXPECTED [SCENARIO EXPECTED ...]", file=sys.stderr)
        return 2
    runner, pairs = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory(prefix="scenario-service-") as shared:
        service_dir = shared if len(pairs) > 2 else None
        errors = []
        for scenario, expected_file in zip(pairs[0::2], pairs[1::2]):
            errors += [f"{scenario}: {e}" if service_dir else e
                       for e in check(runner, scenario, expected_file, service_dir)]
            if errors:
                break
    for e in errors:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
