#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what went where and that the install
# manifest lists all of it, validates the desktop entry, starts the installed program from
# there without a controller (it must load its own driver and keep its settings in
# ~/.config/Kelvane/), and runs batch reads against the installed simulator, over TCP and
# over its pseudo-terminal, which the program must find by its COM name.
# Usage: install_test.sh <cmake> <build folder>
set -euo pipefail

cmake=$1
build=$2
scale=${KELVANE_TEST_WAIT_SCALE:-1}
work=$(mktemp -d)
pids=()
# The install writes install_manifest.txt into the build folder: the manifest of the
# user's own install comes back afterwards, so that an uninstall by it still works.
manifest="$build/install_manifest.txt"
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest.before"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A simulator ending takes its port out of the port map: the folder goes once it has.
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -f "$work/manifest.before" ]; then cp -p "$work/manifest.before" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

# waits up to <seconds> (times the wait scale) until the command succeeds
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * scale * 10))
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

prefix="$work/prefix with space"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"

for file in bin/kelvane bin/morva-sim lib/kelvane/kelvane lib/kelvane/morva-sim lib/kelvane/Morva_DLL.so \
  share/applications/kelvane.desktop share/doc/kelvane/README.md; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
for command in kelvane morva-sim; do
  [ "$(readlink "$prefix/bin/$command")" = "../lib/kelvane/$command" ] || fail "bin/$command is no link into lib/kelvane"
done

# An uninstall removes what the manifest lists: that must be everything the install made.
[ -f "$manifest" ] || fail "no install_manifest.txt in the build folder"
(cd "$prefix" && find . -type f -o -type l) | sed "s|^\.|$prefix|" | sort >"$work/installed.txt"
sort "$manifest" | comm -23 "$work/installed.txt" - >"$work/unlisted.txt"
[ ! -s "$work/unlisted.txt" ] || fail "the install manifest does not list: $(cat "$work/unlisted.txt")"

# PNG width and height are big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $4 + 256 * ($3 + 256 * ($2 + 256 * $1)), $8 + 256 * ($7 + 256 * ($6 + 256 * $5)) }'; }
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/kelvane.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$icon")" = "$size $size" ] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done

entry="$prefix/share/applications/kelvane.desktop"
grep -qx "Exec=\"$prefix/bin/kelvane\"" "$entry" || fail "Exec does not name the installed program: $(grep ^Exec "$entry")"
grep -qx "TryExec=$prefix/bin/kelvane" "$entry" || fail "TryExec does not name the installed program"
grep -qx "Icon=kelvane" "$entry" || fail "Icon is not the program's own"
grep -qx "Categories=Development;Engineering;" "$entry" || fail "Categories are not Development and Engineering"

# The installed program, started as the launcher starts it: no arguments, no controller.
home="$work/home"
mkdir -p "$home"
run_env=(env -u KELVANE_SETTINGS_DIR -u KELVANE_PORT_MAP -u KELVANE_DRIVER -u XDG_CONFIG_HOME
  -u DISPLAY -u WAYLAND_DISPLAY -u MORVA_TCP_PORT HOME="$home" QT_QPA_PLATFORM=offscreen)
"${run_env[@]}" KELVANE_LOG=link "$prefix/bin/kelvane" >"$work/start.log" 2>&1 &
program=$!
pids+=("$program")
wait_for 60 grep -q "kelvane.link: driver" "$work/start.log" || fail "the installed program did not start"
grep -q "driver \"$prefix/lib/kelvane/Morva_DLL.so\" status 0" "$work/start.log" ||
  fail "the installed program did not load its own driver"
# SIGTERM closes it as its Close button does, settings written.
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status"
[ -f "$home/.config/Kelvane/Kelvane.ini" ] || fail "no settings in ~/.config/Kelvane"
[ ! -e "$prefix/lib/kelvane/Kelvane.ini" ] || fail "the installed program wrote its settings into its own folder"

# One batch read against the installed simulator.
"${run_env[@]}" "$prefix/bin/morva-sim" --port 0 >"$work/sim.log" 2>&1 &
pids+=("$!")
wait_for 30 grep -q "^port " "$work/sim.log" || fail "the installed simulator did not start"
port=$(sed -n 's/^port //p' "$work/sim.log")
mkdir -p "$work/batch"
line=$(cd "$work/batch" && "${run_env[@]}" MORVA_TCP_PORT="$port" "$prefix/bin/kelvane" READ 127.0.0.1 2>"$work/batch.log") ||
  fail "the batch read failed: $line"
[ "$line" = "0, Read INI file from MORVA = Successful" ] || fail "the batch read said: $line"
[ -s "$work/batch/MORVA_READOUT.ini" ] || fail "the batch read wrote no parameter file"

# The installed simulator's pseudo-terminal as COM8: it registers the port in the program's
# settings folder ($XDG_CONFIG_HOME/Kelvane/ when that is set), where the installed program
# looks it up. The display named cannot be opened, as a stale one of ssh: a batch run
# needs none and writes nothing on standard error.
xdg="$work/xdg"
mkdir -p "$xdg"
"${run_env[@]}" XDG_CONFIG_HOME="$xdg" "$prefix/bin/morva-sim" --pty COM8 >"$work/sim-pty.log" 2>&1 &
pids+=("$!")
wait_for 30 grep -q "^pty COM8 " "$work/sim-pty.log" || fail "the installed simulator opened no pseudo-terminal"
grep -qx "COM8=$(sed -n 's/^pty COM8 //p' "$work/sim-pty.log")" "$xdg/Kelvane/ports.map" ||
  fail "the simulator did not register COM8 in \$XDG_CONFIG_HOME/Kelvane/ports.map"
[ ! -e "$prefix/bin/ports.map" ] && [ ! -e "$prefix/lib/kelvane/ports.map" ] ||
  fail "the simulator wrote its port map into the install"
line=$(cd "$work/batch" && "${run_env[@]}" XDG_CONFIG_HOME="$xdg" DISPLAY=:77 "$prefix/bin/kelvane" READ COM8 pty.ini \
  2>"$work/batch-pty.log") || fail "the batch read over COM8 failed: $line"
[ "$line" = "0, Read INI file from MORVA = Successful" ] || fail "the batch read over COM8 said: $line"
[ -s "$work/batch/pty.ini" ] || fail "the batch read over COM8 wrote no parameter file"
[ ! -s "$work/batch-pty.log" ] || fail "the batch read over COM8 wrote on standard error"

if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is missing (scripts/setup installs desktop-file-utils): the entry was not validated"
  exit 77
fi
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
echo "installed, started and validated"
