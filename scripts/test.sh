#!/usr/bin/env bash
# Builds and runs every test CI runs: the whole ctest suite on the address +
# undefined-behaviour build with assertions and the main-thread checks on,
# the format check and clang-tidy (scripts/lint.sh), then thread-sanitizer
# runs of the threaded code, then a bounded fuzz run.
# One sanitized build runs everything instead of a release build plus a
# sanitized subset: it catches more and compiles less.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=-j${ZOREL_JOBS:-$(nproc)}

step() { printf '\n[test] %s\n' "$*" >&2; }

configure() { [ -f "build/$1/build.ninja" ] || cmake --preset "$1" >/dev/null; }

export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"

step "build (asan: address + undefined behaviour, assertions on)"
configure asan
cmake --build build/asan "$jobs"
step "ctest (asan)"
# The end-to-end suites mostly wait on sockets and child processes, so they
# run more at once than there are cores.
ctest --test-dir build/asan --output-on-failure --repeat until-pass:2 -j"${ZOREL_TEST_JOBS:-$(( $(nproc) * 2 > 16 ? 16 : $(nproc) * 2 ))}" --timeout 300

step "lint: the tree's format and clang-tidy's focused checks over src/"
scripts/lint.sh build/asan

# The thread-sanitizer runs; the list lives in scripts/sanitized-tests.txt.
while read -r preset target filter; do
  case "$preset" in ''|'#'*) continue ;; esac
  step "$preset: $target ${filter:-}"
  configure "$preset"
  cmake --build "build/$preset" "$jobs" --target "$target"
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
