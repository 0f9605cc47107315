#!/usr/bin/env bash
# Checks, from ctest's own account of the tests of a build, that the properties meant for them
# reach them: every test has its settings store (N7_REGISTRY_DIR) and the fonts' configuration
# that keeps the system's font cache out of its reach (FONTCONFIG_FILE), every test that starts
# LibreOffice is labelled "slow" and takes the lock "libreoffice", and the kill-and-restart runs
# are labelled "slow". So `ctest -LE slow` leaves out exactly what it claims to.
#
# Usage: scripts/check-test-properties.sh <build dir>
set -euo pipefail

if [[ $# -ne 1 || ! -d "$1" ]]; then
    echo "usage: $0 <build dir>" >&2
    exit 2
fi

ctest --test-dir "$1" --show-only=json-v1 | python3 -c '
import json
import sys

tests = json.load(sys.stdin)["tests"]
faults = []


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


for test in tests:
    name = test["name"]
    props = properties(test)
    environment = props.get("ENVIRONMENT", [])
    if not any(entry.startswith("N7_REGISTRY_DIR=") for entry in environment):
        faults.append(f"{name}: no N7_REGISTRY_DIR in its environment {environment}")
    if not any(entry.startswith("FONTCONFIG_FILE=") for entry in environment):
        faults.append(f"{name}: no FONTCONFIG_FILE in its environment {environment}")
    labels = props.get("LABELS", [])
    if "LibreOffice" in name:
        if "slow" not in labels:
            faults.append(f"{name}: starts LibreOffice but is not labelled slow (labels {labels})")
        if "libreoffice" not in props.get("RESOURCE_LOCK", []):
            faults.append(f"{name}: starts LibreOffice but does not take the lock libreoffice")
    if name.startswith("KillRestartTest.") and "slow" not in labels:
        faults.append(f"{name}: a kill-and-restart run, but not labelled slow (labels {labels})")

if not any("LibreOffice" in t["name"] for t in tests):
    faults.append("no test that starts LibreOffice was found: are the tests discovered?")
if not any(t["name"].startswith("KillRestartTest.") for t in tests):
    faults.append("no kill-and-restart test was found: are the tests discovered?")

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(f"{len(faults)} of the properties meant for the {len(tests)} tests do not reach them")
print(f"The properties of all {len(tests)} tests are as meant.")
'
