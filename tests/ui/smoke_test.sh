#!/usr/bin/env bash
# Starts the real program in its own X server, waits for its main window, checks the window's
# title and closes it as a window manager would; the program must then end by itself.
#
#   smoke_test.sh PROGRAM PROBE EXPECTED_TITLE
set -euo pipefail
program=$1
probe=$2
expected_title=$3

work=$(mktemp -d)
server_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number and writes it to the pipe it is given.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pid=$!
read -r -t 20 -u "$display_fd" display_number || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display_number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

title=$("$probe" "Corvane V" 30) || { echo "no main window appeared"; cat "$work/program.log"; exit 1; }
if [ "$title" != "$expected_title" ]; then
  echo "title was:      $title"
  echo "title expected: $expected_title"
  exit 1
fi

for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "the program did not end after its window was closed"
  exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
if [ "$status" -ne 0 ]; then
  echo "the program ended with status $status"
  cat "$work/program.log"
  exit 1
fi
echo "main window \"$title\" appeared and closed"
