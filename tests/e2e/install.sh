#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2119 # default timeouts
# The installed layout: `cmake --install` of this build into a scratch
# prefix, then the installed loader, started from a directory of its own,
# finds its selector, its helpers and its colour file from its own location.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@" || exit 1

E2E_BUILD=$(dirname "$E2E_BIN")
PREFIX=$E2E_ROOT/prefix
cmake --install "$E2E_BUILD" --prefix "$PREFIX" >"$E2E_ROOT/install.log" 2>&1 || {
  cat "$E2E_ROOT/install.log" >&2
  echo "FAIL: cmake --install $E2E_BUILD --prefix $PREFIX" >&2
  exit 1
}
VERSION=$(sed -n 's/^project(kumo VERSION \([0-9.]*\).*/\1/p' "$E2E_SRC/CMakeLists.txt")

scenario_layout() {
  local file
  for file in bin/kumo libexec/kumo/kumo-selector libexec/kumo/kumo-cmd; do
    [[ -x $PREFIX/$file ]] || fail "$file is not installed as a program"
  done
  for file in share/man/man1/kumo.1.gz share/man/man1/kumo-cmd.1.gz share/kumo/QX.DEF \
    share/kumo/examples/HELLO.BAT share/kumo/examples/QX.DEF; do
    [[ -f $PREFIX/$file ]] || fail "$file is not installed"
  done
  # Only the loader is a command of the user's, and the window that runs it
  # where SDL2 is.
  [[ $(ls "$PREFIX/bin" | grep -vx kumo-window) == kumo ]] ||
    fail "bin/ holds $(ls "$PREFIX/bin" | tr '\n' ' ')"
  # The selector's colour file when QXDEF is unset, a link that must reach
  # the shared one.
  [[ -L $PREFIX/libexec/kumo/QX.DEF && $(realpath "$PREFIX/libexec/kumo/QX.DEF") == \
    "$(realpath "$PREFIX/share/kumo/QX.DEF")" ]] || fail "libexec/kumo/QX.DEF links nowhere useful"
  # Every program answers --help and --version without a terminal.
  local program name out
  for program in bin/kumo libexec/kumo/kumo-selector libexec/kumo/kumo-cmd libexec/kumo/kumo-view \
    libexec/kumo/kumo-edit libexec/kumo/kumo-utf8-out; do
    name=${program##*/}
    out=$("$PREFIX/$program" --version </dev/null 2>&1) || fail "$name --version failed: $out"
    [[ $out == "$name $VERSION" ]] || fail "$name --version says \"$out\""
    out=$("$PREFIX/$program" --help </dev/null 2>&1) || fail "$name --help failed: $out"
    [[ $out == "usage: $name "* ]] || fail "$name --help says \"$out\""
  done
}

loader_ended() { [[ $(pane '#{pane_dead}') == 1 ]]; }

scenario_first_frame() {
  new_dir installed
  cp -p "$PREFIX"/share/kumo/examples/*.BAT "$BAT/"
  # A title in red reverse instead of green shows that the installed colour
  # file, reached through the link beside the selector, was read.
  sed -i 's/^TITLE_COLOR\t4+/TITLE_COLOR\t2+/' "$PREFIX/share/kumo/QX.DEF"
  grep -q "^TITLE_COLOR.2+" "$PREFIX/share/kumo/QX.DEF" || fail "QX.DEF has no TITLE_COLOR 4+"
  start_kumo -- "$PREFIX/bin/kumo"
  wait_row 1 "<<ＫＵＭＯ Ver 1.0>>"
  wait_row 4 "│BACKUP      ││"
  local selector
  selector=$(selector_pid) || fail "no selector runs under the installed loader"
  [[ $(readlink "/proc/$selector/exe") == "$PREFIX/libexec/kumo/kumo-selector" ]] ||
    fail "the loader started $(readlink "/proc/$selector/exe")"
  # The attributes that tmux sets before the title's first cell.
  local line params=";"
  line=$(capture_e | sed -n 1p)
  while [[ $line =~ ^$'\e'\[([0-9;]*)m ]]; do
    params+="${BASH_REMATCH[1]};"
    line=${line:${#BASH_REMATCH[0]}}
  done
  [[ $params == *";7;"* && $params == *";31;"* ]] ||
    fail "the title is drawn with ${params}, not in red reverse"
  keys q
  until_true "" "the loader to end" loader_ended
  [[ $(loader_status) == 0 ]] || fail "the loader ended with $(loader_status)"
}

# `kumo --window` from the installed layout starts the installed window,
# a user's command beside the loader in bin/, which lists the batch files
# and ends with the loader when ESC quits. Headless: SDL's dummy drivers.
scenario_window() {
  [[ -x $PREFIX/bin/kumo-window ]] || { echo "skip: kumo-window is not built"; return 0; }
  new_dir windowed
  cp -p "$PREFIX"/share/kumo/examples/*.BAT "$BAT/"
  local dump=$E2E_ROOT/window/frame status=0
  mkdir -p "$E2E_ROOT/window"
  (cd "$E2E_ROOT/window" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KUMO_WINDOW_TEST_DUMP=$dump \
    KUMO_WINDOW_TEST_STEPS='End of List>Escape' HOME=$E2E_ROOT/window \
    timeout 120 "$PREFIX/bin/kumo" --window "$BAT" </dev/null >"$E2E_ROOT/window.log" 2>&1) ||
    status=$?
  [[ $status == 0 ]] || fail "kumo --window ended with $status: $(cat "$E2E_ROOT/window.log")"
  grep -q "BACKUP" "$dump.txt" 2>/dev/null || fail "the window showed no list"
}

run_scenarios layout first_frame window
