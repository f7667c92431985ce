#!/usr/bin/env bash
# Runs a command on a real X display. The session's own display is used when it
# answers; otherwise a private Xvfb (its number chosen by the server itself, so
# parallel runs never collide) with a small window manager is started for the
# command and stopped however the command ends.
set -u

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
    exec "$@"
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zdk-display.XXXXXX")"
xvfb=""
wm=""
child=""
stop() {
    [ -n "$child" ] && kill "$child" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "$wm" ] && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do
    grep -q '^[0-9]' "$tmp/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
num="$(head -n1 "$tmp/display" 2>/dev/null)"
if [ -z "$num" ]; then
    echo "with-display: Xvfb did not start" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$num"
unset XAUTHORITY

# The window manager keeps its own files out of the caller's home.
HOME="$tmp" XDG_CONFIG_HOME="$tmp" XDG_CACHE_HOME="$tmp" openbox --sm-disable >"$tmp/wm.log" 2>&1 &
wm=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
done

# Should this script be killed outright (a test time-out), the server and the
# window manager go with it.
owner=$$
(
    while kill -0 "$owner" 2>/dev/null; do sleep 1; done
    kill "$wm" "$xvfb" 2>/dev/null
    rm -rf "$tmp"
) >/dev/null 2>&1 &

"$@" &
child=$!
wait "$child"
