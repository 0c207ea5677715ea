#!/usr/bin/env bash
# Start-up of the window against a bare Qt window showing one Persian label (build/bench/minimal_window), under
# a virtual display: time until the window is visible (polled every 20 ms), the process's CPU time until then,
# and its memory (resident set) 1.5 s after it appeared. Runs alternate between the two programs; fresh = a new
# empty home folder for every run, warm = one home folder kept across runs (settings and stores exist).
# Usage: xvfb-run -a bench/peers/window_peers.sh [build dir] [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(realpath "${1:-$ROOT/build}")"
RUNS="${2:-7}"
APP="${APP:-$BUILD/app/tavindo}"
BARE="$BUILD/bench/minimal_window"
FONT="$ROOT/resources/fonts/Vazirmatn-Regular.ttf"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
TICKS=$(getconf CLK_TCK)
for _ in $(seq 1 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

one() { # home, program, args… -> "ms cpu_ms rss_kb"
  local home="$1"; shift
  mkdir -p "$home"
  local start end pid found=""
  start=$(date +%s%N)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 1500); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then found=1; break; fi
    sleep 0.02
  done
  end=$(date +%s%N)
  local cpu rss
  cpu=$(awk -v t="$TICKS" '{ print ($14 + $15) * 1000 / t }' "/proc/$pid/stat")
  sleep 1.5
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  [ -n "$found" ] || { echo "no window from $1" >&2; exit 1; }
  echo "$(( (end - start) / 1000000 )) $cpu $rss"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $RUNS runs each, medians"
printf '%-28s %10s %10s %10s\n' "" "visible" "CPU" "memory"
for mode in fresh warm; do
  : >"$WORK/app" ; : >"$WORK/bare"
  for r in $(seq "$RUNS"); do
    if [ $mode = fresh ]; then h="$WORK/home-$mode-$r"; else h="$WORK/home-$mode"; fi
    one "$h-app" "$APP" >>"$WORK/app"
    one "$h-bare" "$BARE" "$FONT" >>"$WORK/bare"
  done
  for who in app bare; do
    printf '%-28s %8s ms %7s ms %7s MB\n' "$who ($mode)" "$(cut -d' ' -f1 "$WORK/$who" | median)" \
      "$(cut -d' ' -f2 "$WORK/$who" | median)" "$(( $(cut -d' ' -f3 "$WORK/$who" | median) / 1024 ))"
  done
  paste -d' ' "$WORK/app" "$WORK/bare" >"$WORK/$mode"
  printf '%-28s %9.2f× %9.2f× %9.2f×\n' "ratio ($mode)" \
    "$(echo "$(cut -d' ' -f1 "$WORK/app" | median) / $(cut -d' ' -f1 "$WORK/bare" | median)" | bc -l)" \
    "$(echo "$(cut -d' ' -f2 "$WORK/app" | median) / $(cut -d' ' -f2 "$WORK/bare" | median)" | bc -l)" \
    "$(echo "$(cut -d' ' -f3 "$WORK/app" | median) / $(cut -d' ' -f3 "$WORK/bare" | median)" | bc -l)"
done
