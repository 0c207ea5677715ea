#!/usr/bin/env bash
# The real window under Xvfb: it starts, a second start shows the message and exits 0,
# and a start after the first was killed with SIGKILL works.
set -u
APP="$1"
WORK=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$WORK"' EXIT
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_DATA_HOME="$WORK/.local/share"
unset APPDATA USERPROFILE
export QT_QPA_PLATFORM=xcb   # a real window on the virtual display, whatever the caller set

wait_window() { # name, seconds, [count: at least this many windows of that name]
    for _ in $(seq 1 $(( $2 * 10 ))); do
        [ "$(xdotool search --name "$1" 2>/dev/null | wc -l)" -ge "${3:-1}" ] && return 0
        sleep 0.1
    done
    return 1
}

# On a busy machine the virtual display may take a moment to accept clients.
for _ in $(seq 1 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "the virtual display $DISPLAY did not answer"; exit 1; }

"$APP" & first=$!
wait_window "تاویندو" 90 || { echo "window did not appear"; exit 1; }

windows=$(xdotool search --name "تاویندو" 2>/dev/null | wc -l)
"$APP" & second=$!
# The second start shows its message in a window of the same name.
wait_window "تاویندو" 90 $((windows + 1)) || { echo "second instance showed no message"; exit 1; }
kill -0 "$second" 2>/dev/null || { echo "second instance ended without its message"; exit 1; }
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
wait "$second"; rc=$?
[ "$rc" -eq 0 ] || { echo "second instance exit code $rc"; exit 1; }
kill -0 "$first" || { echo "first instance died"; exit 1; }

kill -9 "$first"; wait "$first" 2>/dev/null
for _ in $(seq 1 100); do [ -z "$(xdotool search --name "تاویندو" 2>/dev/null)" ] && break; sleep 0.1; done
"$APP" & third=$!
wait_window "تاویندو" 90 || { echo "window did not appear after a crash"; exit 1; }
kill -0 "$third" 2>/dev/null || { echo "start after a crash failed"; exit 1; }
kill "$third"; wait "$third" 2>/dev/null
echo "window smoke: ok"
