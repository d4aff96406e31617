#!/usr/bin/env bash
# kumo-cmd against a stand-in for wine that lists the words it was given:
# the batch file and the arguments that name files reach cmd on Wine's
# drive Z:, quoted words stay one word, the rest stay as typed.
#   kumo_cmd.sh BIN_DIR
set -uo pipefail
bin=${1:?usage: $0 BIN_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kumo-cmd.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/fake" "$scratch/my dir"
printf '#!/bin/sh\nfor w do printf "[%%s]\\n" "$w"; done\n' >"$scratch/fake/wine"
chmod +x "$scratch/fake/wine"
: >"$scratch/my dir/DATA.TXT"
: >"$scratch/RUN.BAT"

got=$(PATH="$scratch/fake:$PATH" "$bin/kumo-cmd" /c "$scratch/RUN.BAT" alpha "two words" \
  "$scratch/my dir/DATA.TXT" /nosuch-here /s)
z() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
want="[cmd]
[/c]
[$(z "$scratch/RUN.BAT")]
[alpha]
[two words]
[$(z "$scratch/my dir/DATA.TXT")]
[/nosuch-here]
[/s]"
if [[ $got != "$want" ]]; then
  echo "FAIL: wine was given"
  echo "$got"
  echo "instead of"
  echo "$want"
  exit 1
fi
echo "ok   kumo-cmd hands cmd Wine's paths"
