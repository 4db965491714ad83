#!/usr/bin/env bash
# Progress of the long steps of ./run (package install, npm peers, build), so
# that a first run on a fresh machine never looks like a hang. Sourced by
# ./run; run directly it reads a step's output on stdin (for tests):
#
#   scripts/progress.sh ninja LABEL    # ninja's "[N/M] ..." lines
#   scripts/progress.sh apt LABEL      # apt-get's APT::Status-Fd lines
#   scripts/progress.sh run LABEL -- COMMAND...
#
# On a terminal (stderr) the step is one line that is rewritten in place
# with the step count or the percentage and the elapsed time; otherwise it
# is plain lines, a few per step, for logs. ZOREL_PROGRESS=tty|plain
# overrides the choice.

progress_on_tty() {
  case "${ZOREL_PROGRESS:-}" in
    tty) return 0 ;;
    plain) return 1 ;;
  esac
  [ -t 2 ]
}

# Seconds since $1 (a value of SECONDS) as "42s" or "3m07s".
progress_elapsed() {
  local s=$((SECONDS - $1))
  if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# The step's status: rewritten in place on a terminal, one plain line
# otherwise (callers thin those out).
progress_status() {
  if progress_on_tty; then printf '\r\033[K[run] %s' "$1" >&2; else printf '[run] %s\n' "$1" >&2; fi
}

# Clears the line being rewritten, before a plain line follows it.
progress_clear() {
  if progress_on_tty; then printf '\r\033[K' >&2; fi
}

# Reads ninja's output on stdin. Says nothing when there is nothing to do,
# so that a warm ./run starts at once and silently.
progress_ninja() {
  local label=$1 start=$SECONDS line done=0 total=0 tenth=-1 plainAt=$SECONDS
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    # "[0/N]" is ninja looking at the build files before it counts the steps.
    [ "${BASH_REMATCH[1]}" -gt 0 ] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    if progress_on_tty; then
      progress_status "$label: $done/$total steps, $(progress_elapsed "$start")"
    elif [ "$done" -lt "$total" ] && { [ $((done * 10 / total)) -ne "$tenth" ] || [ $((SECONDS - plainAt)) -ge 30 ]; }; then
      # Plain lines at every tenth of the way, and at least every 30 s.
      tenth=$((done * 10 / total)) plainAt=$SECONDS
      progress_status "$label: $done/$total steps, $(progress_elapsed "$start")"
    fi
  done
  progress_clear
  if [ "$total" -gt 0 ]; then
    printf '[run] %s: %d/%d steps in %s\n' "$label" "$done" "$total" "$(progress_elapsed "$start")" >&2
  fi
}

# Reads apt-get's status lines ("dlstatus:N:PERCENT:WHAT" while
# downloading, "pmstatus:PKG:PERCENT:WHAT" while unpacking and setting up);
# other lines are ignored (the caller keeps them for a failure).
progress_apt() {
  local label=$1 start=$SECONDS line pct what phase shown=""
  while IFS= read -r line; do
    case $line in
      dlstatus:*) phase=downloading ;;
      pmstatus:*) phase=installing ;;
      *) continue ;;
    esac
    IFS=: read -r _ _ pct what <<<"$line"
    pct=${pct%%.*}
    [[ $pct =~ ^[0-9]+$ ]] || pct=0
    if progress_on_tty; then
      progress_status "$label: $phase $pct%, $(progress_elapsed "$start") - $what"
    elif [ "$phase $((pct / 10))" != "$shown" ]; then
      shown="$phase $((pct / 10))"
      progress_status "$label: $phase $pct%, $(progress_elapsed "$start")"
    fi
  done
  progress_clear
  printf '[run] %s: done in %s\n' "$label" "$(progress_elapsed "$start")" >&2
}

# Runs COMMAND with its output kept aside, the elapsed time ticking on a
# terminal. On failure the output is shown and the status returned.
progress_run() {
  local label=$1
  shift
  [ "${1:-}" = "--" ] && shift
  local log start=$SECONDS ticker="" status=0
  log=$(mktemp)
  printf '[run] %s\n' "$label" >&2
  if progress_on_tty; then
    (while sleep 1; do progress_status "$label: $(progress_elapsed "$start")"; done) &
    ticker=$!
  fi
  "$@" >"$log" 2>&1 || status=$?
  if [ -n "$ticker" ]; then
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
  fi
  progress_clear
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    printf '[run] %s: failed after %s\n' "$label" "$(progress_elapsed "$start")" >&2
  else
    printf '[run] %s: done in %s\n' "$label" "$(progress_elapsed "$start")" >&2
  fi
  rm -f "$log"
  return "$status"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    ninja) progress_ninja "$2" ;;
    apt) progress_apt "$2" ;;
    run) shift; label=$1; shift; progress_run "$label" "$@" ;;
    *) echo "usage: $0 ninja|apt LABEL  |  $0 run LABEL -- COMMAND..." >&2; exit 2 ;;
  esac
fi
