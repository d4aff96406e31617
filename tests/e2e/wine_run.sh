#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2016,SC2034,SC2119 # literal $ in texts; lists passed by name; default timeouts
# A real batch file run through the COMSPEC bridge and Wine's cmd, with
# arguments, and the selector back afterwards. Skipped where Wine is missing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@" || exit 1

use_wine

scenario_wine() {
  new_dir wine
  local out="$LOG/out.txt"
  # Wine's drive Z: is the host's root.
  local wout="Z:${out//\//\\}"
  batch GREET.BAT "rem greet through wine" "@echo off" "echo ran %1 %2> $wout" \
    "if exist $wout echo done>> $wout"
  start_kumo -e "COMSPEC=$(dos "$E2E_BIN/kumo-cmd")" -e "WINEPREFIX=$WINEPREFIX"
  note_selector
  keys S-Enter
  wait_cursor 18 15
  type_text "alpha beta"
  wait_row 15 "alpha beta"
  keys Enter
  until_true "$WINE_TIMEOUT" "Wine's cmd to run GREET.BAT" file_has "$out" "done"
  [[ $(tr -d '\r' <"$out") == $'ran alpha beta\ndone' ]] ||
    fail "GREET.BAT wrote \"$(od -c "$out")\""
  wait_restart "$WINE_TIMEOUT"
  wait_highlight 4 2
  wait_row 4 "│GREET       ││ greet through wine"

  # Once more without arguments: the prefix exists now.
  rm -f "$out"
  note_selector
  keys Enter
  until_true "$WINE_TIMEOUT" "Wine's cmd to run GREET.BAT again" file_has "$out" "done"
  [[ $(tr -d '\r' <"$out") == $'ran  \ndone' ]] || fail "GREET.BAT wrote \"$(od -c "$out")\""
  wait_restart "$WINE_TIMEOUT"
  wait_highlight 4 2
}

# A batch file's Japanese echo, run with a pause so that its output stays,
# reaches the terminal as characters, not as code page 932 bytes.
scenario_japanese() {
  new_dir japanese
  # "echo 日本語のテキスト ｶﾅ" in Shift_JIS.
  printf 'rem japanese echo\r\n@echo off\r\necho \x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67 \xb6\xc5\r\n' \
    >"$BAT/JAPAN.BAT"
  start_kumo -e "COMSPEC=$(dos "$E2E_BIN/kumo-cmd")" -e "WINEPREFIX=$WINEPREFIX"
  note_selector
  keys M-Enter
  wait_for "日本語のテキスト ｶﾅ" "$WINE_TIMEOUT"
  keys Enter
  wait_restart "$WINE_TIMEOUT"
  wait_highlight 4 2
}

run_scenarios wine japanese
