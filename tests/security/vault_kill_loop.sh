#!/bin/sh
# Kills `tavindo-cli vault add` with SIGKILL at random moments, many times over, then checks that the vault
# still opens, that its entries are a consistent set (each added title at most once, every finished add
# present) and that the next write leaves no temporary of ours behind.
# Usage: vault_kill_loop.sh TAVINDO_CLI [KILLS]   (not part of the regular test run: it takes minutes)
set -eu
CLI=$1
KILLS=${2:-200}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
VAULT="$WORK/v.vault"
MASTER='kill loop master'
export LC_ALL=C.UTF-8 APPDATA="$WORK/appdata"

printf '%s\n' "$MASTER" | "$CLI" vault create --vault "$VAULT"
finished=0
i=0
while [ "$i" -lt "$KILLS" ]; do
    printf '%s\npw%s\n' "$MASTER" "$i" | "$CLI" vault add --title "entry $i" --vault "$VAULT" 2>/dev/null &
    pid=$!
    # 0 to 1.5 s: before, during and after the key derivations and the write.
    sleep "$(shuf -i 0-1500 -n 1 | awk '{ printf "%.3f", $1 / 1000 }')"
    kill -9 "$pid" 2>/dev/null || true
    if wait "$pid" 2>/dev/null; then
        finished=$((finished + 1))
        echo "entry $i" >>"$WORK/finished"
    fi
    i=$((i + 1))
done

# The next write: it must succeed and clear what killed writers left.
printf '%s\npw\n' "$MASTER" | "$CLI" vault add --title "after" --vault "$VAULT"
printf '%s\n' "$MASTER" | "$CLI" vault list --vault "$VAULT" | cut -f2 | sort >"$WORK/listed"

if [ -n "$(sort "$WORK/listed" | uniq -d)" ]; then
    echo "an entry is listed twice" >&2
    exit 1
fi
if [ -f "$WORK/finished" ]; then
    missing=$(sort "$WORK/finished" | comm -23 - "$WORK/listed")
    if [ -n "$missing" ]; then
        echo "finished adds are missing: $missing" >&2
        exit 1
    fi
fi
grep -qx after "$WORK/listed"
leftovers=$(find "$WORK" -name '*.tavindo-tmp.*')
if [ -n "$leftovers" ]; then
    echo "temporaries left: $leftovers" >&2
    exit 1
fi
echo "vault kill loop: $KILLS kills, $finished adds finished, $(wc -l <"$WORK/listed") entries, no temporaries"
