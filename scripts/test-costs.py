#!/usr/bin/env python3
"""Where a ctest run's time went: the slowest tests and the time by label.

Usage: test-costs.py <test build folder> <JUnit file of the run> [count]

The times are the run's own (ctest --output-junit); the labels come from
ctest's test list (--show-only=json-v1).  A test's time counts once for each
of its labels, so the labels' times add up to more than the run's.
"""
import collections
import json
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def labels_by_test(test_dir):
    listing = subprocess.run(["ctest", "--test-dir", test_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(listing)["tests"]:
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels[test["name"]] = prop["value"]
    return labels


def main():
    test_dir, junit = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    times = {case.get("name"): float(case.get("time", 0))
             for case in ElementTree.parse(junit).getroot().iter("testcase")
             if case.get("status") != "notrun"}
    labels = labels_by_test(test_dir)

    print(f"\nThe {count} slowest tests:")
    for name, seconds in sorted(times.items(), key=lambda item: -item[1])[:count]:
        print(f"  {seconds:8.1f} s  {name}  ({', '.join(labels.get(name, [])) or 'no label'})")

    by_label = collections.defaultdict(lambda: [0.0, 0])
    for name, seconds in times.items():
        for label in labels.get(name) or ["(no label)"]:
            by_label[label][0] += seconds
            by_label[label][1] += 1
    print("\nTime by label (test time, summed):")
    for label, (seconds, tests) in sorted(by_label.items(), key=lambda item: -item[1][0]):
        print(f"  {label:12} {seconds:8.1f} s  {tests:4} tests")
    print(f"  {'all':12} {sum(times.values()):8.1f} s  {len(times):4} tests")


if __name__ == "__main__":
    main()
