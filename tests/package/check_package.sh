#!/usr/bin/env bash
# Checks the Debian package the way a Debian system and its user meet it:
#  1. its name, the desktop entry, the AppStream entry and lintian's verdict;
#  2. unpacked into a folder: corvane-scan's version and a scan of a small tree, both manual
#     pages and the Tab completion;
#  3. installed for real: the window comes up from /usr/bin under its own X server, then the
#     package is removed and nothing it installed stays behind.
#
#   check_package.sh DEB X11_WINDOW_PROBE
set -euo pipefail
deb=$(realpath "$1")
probe=$(realpath "$2")

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

work=$(mktemp -d)
installed=
server_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq corvane >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check_package.sh: $1" >&2
  exit 1
}

# ---- 1. The package as a whole ----
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "corvane_${version}_amd64.deb" ] ||
  fail "$(basename "$deb") is not named corvane_${version}_amd64.deb"
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop_entry="$root/usr/share/applications/corvane.desktop"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)

# Hints count too: the entry is to be clean.
report=$(desktop-file-validate "$desktop_entry" 2>&1) || fail "desktop entry: $report"
[ -z "$report" ] || fail "desktop entry: $report"
report=$(appstreamcli validate --no-net --no-color "${metainfo[0]}" 2>&1) ||
  fail "AppStream entry: $report"
grep -qE '^[EW]: ' <<<"$report" && fail "AppStream entry: $report"
grep -qF "<release version=\"$version\"" "${metainfo[0]}" ||
  fail "the AppStream entry does not name release $version"
echo "desktop entry and AppStream entry are valid"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
echo "lintian found no error"

# ---- 2. Unpacked into a folder ----
scan="$root/usr/bin/corvane-scan"
[ "$("$scan" --version | head -n 1)" = "corvane-scan (Corvane) $version" ] ||
  fail "corvane-scan --version does not show $version: $("$scan" --version)"
tree="$work/tree"
mkdir -p "$tree/one" "$tree/two"
printf 'same content' >"$tree/one/twin.txt"
printf 'same content' >"$tree/two/twin.txt"
printf 'alone' >"$tree/one/single.txt"
found=$("$scan" "$tree/one" "$tree/two" 2>/dev/null; echo end)
[ "$found" = "$(printf '%s\n%s\n\nend' "$tree/one/twin.txt" "$tree/two/twin.txt")" ] ||
  fail "the unpacked corvane-scan did not find the one group: $found"
echo "the unpacked corvane-scan shows version $version and finds the group of a small tree"

for page in corvane corvane-scan; do
  file="$root/usr/share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >"$work/$page.txt") ||
    fail "man cannot render $page.1: $warnings"
  # As lintian does, a long example line that cannot be filled is no fault of the page.
  warnings=$(grep -v -e 'cannot adjust line' -e "can't break line" <<<"$warnings" || true)
  [ -z "$warnings" ] || fail "man warns about $page.1: $warnings"
  grep -q "^NAME" "$work/$page.txt" || fail "$page.1 has no NAME section"
done
grep -qe "--version" "$work/corvane-scan.txt" || fail "corvane-scan.1 does not list --version"
echo "man renders both manual pages"

# Completes a command line as bash would at its end; prints the candidates, one a line.
complete_line() {
  (
    cd "$tree"
    PATH="$root/usr/bin:$PATH" bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1/usr/share/bash-completion/completions/corvane-scan"
      shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _corvane_scan corvane-scan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}"' complete "$root" "$@"
  )
}
[ "$(complete_line corvane-scan --ver)" = "--version" ] || fail "Tab does not complete --version"
[ "$(complete_line corvane-scan --ded)" = "--dedupe" ] || fail "Tab does not complete --dedupe"
[ "$(complete_line corvane-scan --format j)" = "json" ] || fail "Tab does not complete a format"
# bash breaks words at the colon too, so only what follows it is offered.
[ "$(complete_line corvane-scan --keep under:o)" = "one" ] ||
  fail "Tab does not complete the folder of under:"
[ "$(complete_line corvane-scan --skip-exe t)" = "two" ] || fail "Tab does not complete a folder"
echo "Tab completes corvane-scan's options, their values and folders"

# ---- 3. Installed for real ----
# A Corvane the machine's user installed is not ours to replace and remove.
if dpkg-query -W -f='${db:Status-Status}' corvane 2>/dev/null | grep -q '^installed$'; then
  fail "corvane is already installed here; remove it first (sudo apt-get remove corvane)"
fi
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get could not install the package"; }
installed=1
dpkg -L corvane >"$work/installed"
[ "$(command -v corvane)" = /usr/bin/corvane ] || fail "corvane is not on the PATH"
man -w corvane-scan >/dev/null || fail "man does not find corvane-scan's page"

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pid=$!
read -r -t 20 -u "$display_fd" display_number || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
DISPLAY=":$display_number" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb /usr/bin/corvane >"$work/corvane.log" 2>&1 &
program_pid=$!
title=$(DISPLAY=":$display_number" "$probe" "Corvane V" 30 --find) ||
  { cat "$work/corvane.log"; fail "the installed program showed no window"; }
[[ $title == "Corvane V$version, "* ]] || fail "the window's caption does not show $version: $title"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
echo "the installed program shows its window: $title"

DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq corvane >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get could not remove the package"; }
installed=
status=$(dpkg-query -W -f='${db:Status-Status}' corvane 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after removal the package is $status"
# A file must be gone; a folder may stay only when another package owns it.
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/installed"
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
echo "removed, the package left nothing of its $(grep -c . "$work/installed") paths behind"
