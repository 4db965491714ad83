#!/usr/bin/env bash
# The tree's format (.clang-format) and the focused clang-tidy checks
# (.clang-tidy) over src/. Uses the compile commands of a configured build
# (build/asan by default, which CI has just built).
#   scripts/lint.sh [BUILD_DIR]      check; exit 1 on any finding
#   scripts/lint.sh --fix-format     reformat the tree in place
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

sources() { git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'; }

if [ "${1:-}" = "--fix-format" ]; then
  sources | xargs clang-format -i
  exit 0
fi
build=${1:-build/asan}

echo "[lint] format" >&2
if ! sources | xargs clang-format --dry-run -Werror 2>/tmp/zorel-format.$$; then
  head -n 40 /tmp/zorel-format.$$ >&2
  rm -f /tmp/zorel-format.$$
  echo "[lint] the tree is not formatted: run scripts/lint.sh --fix-format" >&2
  exit 1
fi
rm -f /tmp/zorel-format.$$

echo "[lint] clang-tidy over src/" >&2
# GCC-only warning flags in the compile commands mean nothing to clang.
run-clang-tidy -p "$build" -j "${ZOREL_JOBS:-$(nproc)}" -quiet \
  -extra-arg=-Wno-unknown-warning-option "$PWD/src/" >/tmp/zorel-tidy.$$ 2>&1 || {
  grep -E "(warning|error):" /tmp/zorel-tidy.$$ | grep -v "unknown-warning-option" | head -n 60 >&2
  rm -f /tmp/zorel-tidy.$$
  echo "[lint] clang-tidy found the problems above" >&2
  exit 1
}
rm -f /tmp/zorel-tidy.$$
