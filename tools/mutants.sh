#!/usr/bin/env bash
# The mutation check: each one-line slip of tools/mutants.txt applied in turn, built, and run
# against the Linux suites, to show what the tests miss. Not part of tools/test.sh: with the
# whole suite per slip it takes about half a minute a slip. Ends with "mutants: N tried, M not caught".
#   tools/mutants.sh [NAME...]
set -uo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh strace python3 acl || exit 1
exec python3 tools/mutants.py "$@"
