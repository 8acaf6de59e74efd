#!/usr/bin/env bash
# Runs the real windows in their own X server.
#  1. The program: its main window appears with the expected title; closed as a window manager
#     would close it, it shows the donation reminder, which refuses to close, counts down, and
#     lets the program end once its button is pressed.
#  2. The program over a small test tree (smoke_driver): a scan from the window finds the
#     tree's one group, which is selected and listed; then it closes through the reminder too.
#  3. The program started on the tree's folder, as a file manager's "Open With" starts it: the
#     folder is kept in the settings and selected, so a click on "Start Scanning" scans it; the
#     group it finds is listed, which "Show Content" on its row proves by opening its first copy.
#
#   smoke_test.sh PROGRAM DRIVER PROBE EXPECTED_TITLE
set -euo pipefail
program=$1
driver=$2
probe=$3
expected_title=$4

# Where the reminder's button lies in its window, and how long its countdown takes.
button_centre=(254 417)
# Where the main window, at its designed size, shows "Start Scanning", the first group row and
# "Show Content".
start_centre=(662 273)
first_group_centre=(217 91)
show_content_centre=(66 509)
countdown_seconds=10

# Resolved, since the program keeps a folder by its real path (TMPDIR may lie behind a link).
work=$(realpath "$(mktemp -d)")
server_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$1"
  [ -f "$work/program.log" ] && cat "$work/program.log"
  exit 1
}

# The server picks a free display number and writes it to the pipe it is given.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pid=$!
read -r -t 20 -u "$display_fd" display_number || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display_number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work"
# The settings, the print store and the home folder of the runs here, never the user's.
export XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache"
export HOME="$work/home"
mkdir -p "$HOME"

# Closes the main window and goes through the reminder; the program must then end by itself.
close_through_reminder() {
  "$probe" "Corvane V" 30 >/dev/null || fail "no main window to close"
  "$probe" "Please Donate" 10 --find >/dev/null || fail "closing showed no reminder"
  local shown_at=$SECONDS waited=0
  "$probe" "Please Donate" 5 >/dev/null  # asked to close: refused
  sleep 1
  "$probe" "Please Donate" 1 --find >/dev/null || fail "the reminder closed before its button"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the reminder's button"
  sleep $((countdown_seconds - (SECONDS - shown_at) + 1))
  "$probe" "Please Donate" 5 --click "${button_centre[@]}" >/dev/null || fail "the reminder went away"
  # On a busy machine the countdown may end a moment after ours: the button is pressed again,
  # each second while the reminder stays.
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
    if [ $((++waited % 10)) -eq 0 ]; then
      "$probe" "Please Donate" 1 --click "${button_centre[@]}" >/dev/null 2>&1 || true
    fi
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after the reminder's button"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# 1. The program itself.
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
title=$("$probe" "Corvane V" 30 --find) || fail "no main window appeared"
if [ "$title" != "$expected_title" ]; then
  echo "title was:      $title"
  echo "title expected: $expected_title"
  exit 1
fi
close_through_reminder
echo "main window \"$title\" appeared and closed through the reminder"

# 2. A scan of a small tree.
tree="$work/tree"
mkdir -p "$tree/one" "$tree/two"
printf 'same content' >"$tree/one/twin.txt"
printf 'same content' >"$tree/two/twin.txt"
printf 'alone' >"$tree/one/single.txt"
"$driver" "$tree" >"$work/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 300); do
  grep -q '^location:' "$work/program.log" && break
  kill -0 "$program_pid" 2>/dev/null || fail "the scan driver ended early"
  sleep 0.1
done
grep -qx 'Files Found: 1' "$work/program.log" || fail "the scan did not find the one group"
grep -qx 'group: twin.txt | 12 | 2' "$work/program.log" || fail "the group list does not show the group"
[ "$(grep -c "^location: $tree/" "$work/program.log")" -eq 2 ] || fail "the location list does not show both copies"
close_through_reminder
echo "a scan of a small tree showed its group, and the window closed through the reminder"

# 3. The program started on a folder.
"$program" "$tree" >"$work/program.log" 2>&1 &
program_pid=$!
"$probe" "Corvane V" 30 --find >/dev/null || fail "no main window appeared for a folder"
# The window may be mapped a moment before the folder from the command line is written down.
kept=
for _ in $(seq 50); do
  if grep -qF "$tree" "$XDG_CONFIG_HOME/Corvane/corvane.conf" 2>/dev/null; then kept=1; break; fi
  sleep 0.1
done
[ -n "$kept" ] || { cat "$XDG_CONFIG_HOME/Corvane/corvane.conf" 2>/dev/null; fail "the folder was not kept"; }
"$probe" "Corvane V" 5 --click "${start_centre[@]}" >/dev/null || fail "could not click Start Scanning"
opened=
for _ in $(seq 20); do
  sleep 0.5
  "$probe" "Corvane V" 5 --click "${first_group_centre[@]}" >/dev/null
  "$probe" "Corvane V" 5 --click "${show_content_centre[@]}" >/dev/null
  if "$probe" "File $tree/" 2 --find >/dev/null; then opened=1; break; fi
done
[ -n "$opened" ] || fail "the scan of the folder listed no group to show"
"$probe" "File $tree/" 5 >/dev/null || fail "the content window went away"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
echo "started on a folder, the program scanned it and listed its group"
