#!/usr/bin/env bash
# Runs every benchmark; figures are printed, never asserted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
for b in build/default/bench_*; do
  [ -x "$b" ] || continue
  printf '\n[bench] %s\n' "$b"
  "$b" "$@"
done
