#!/usr/bin/env bash
# Prints the manual's --explain example as the program itself writes it, from
# tests/fixtures/manual_example/door32.sys:  tools/manual-example.sh PROGRAM
# The package test compares it with the example in the manual, so the two cannot drift.
set -euo pipefail
program=$(realpath "${1:?usage: $0 PROGRAM}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/tests/fixtures/manual_example/door32.sys" "$work/door32.sys"
echo '$ chainconv /F3 --explain'
(cd "$work" && SOURCE_DATE_EPOCH=1797897600 "$program" /F3 --explain)
