#!/usr/bin/env bash
# Builds and runs every test CI runs: the main build's ctest suite, then the
# sanitizer builds of the threaded and parsing code, then a bounded fuzz run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=-j${ZOREL_JOBS:-$(nproc)}

step() { printf '\n[test] %s\n' "$*" >&2; }

configure() { [ -f "build/$1/build.ninja" ] || cmake --preset "$1" >/dev/null; }

step "build (default)"
configure default
cmake --build build/default "$jobs"
step "ctest (default)"
ctest --test-dir build/default --output-on-failure "$jobs" --timeout 300

# The sanitizer builds cover the code that parses outside input and the code
# that has threads; the list lives in scripts/sanitized-tests.txt.
while read -r preset target filter; do
  case "$preset" in ''|'#'*) continue ;; esac
  step "$preset: $target ${filter:-}"
  configure "$preset"
  cmake --build "build/$preset" "$jobs" --target "$target"
  env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      ASAN_OPTIONS="detect_leaks=1 abort_on_error=1" \
      UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
      "build/$preset/$target" --gtest_brief=1 ${filter:+--gtest_filter="$filter"} </dev/null
done < scripts/sanitized-tests.txt

if [ -s scripts/fuzz-targets.txt ] && command -v clang++ >/dev/null; then
  configure fuzz
  while read -r target seconds; do
    case "$target" in ''|'#'*) continue ;; esac
    step "fuzz: $target for ${seconds}s"
    cmake --build build/fuzz "$jobs" --target "$target"
    mkdir -p "build/fuzz/corpus/$target"
    corpora=("build/fuzz/corpus/$target")
    [ -d "fuzz/corpus/$target" ] && corpora+=("fuzz/corpus/$target")
    "build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 "${corpora[@]}" </dev/null 2>&1 | tail -n 3
  done < scripts/fuzz-targets.txt
fi
step "all tests passed"
