#!/usr/bin/env bash
# Builds the .debs with cpack from a build directory (build/ unless given):
# kumo, and kumo-window where the build makes it. Checks what each declares
# and holds; as root with dpkg, installs them, runs the installed
# `kumo --version` and `kumo --window` (headless, SDL's dummy drivers) and
# removes them again (unless they were installed before).
#   scripts/check-deb.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=$(realpath -m "${1:-build}")
version=$(sed -n 's/^project(kumo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

[ -f "$build/CMakeCache.txt" ] || cmake --preset test >/dev/null
targets=(kumo kumo-selector)
with_window=0
if cmake --build "$build" --target help | grep -q '\bkumo-window\b'; then
  with_window=1
  targets+=(kumo-window)
fi
cmake --build "$build" --target "${targets[@]}" >/dev/null
rm -f "$build"/kumo_*.deb "$build"/kumo-window_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }

failed=0
fail() { echo "check-deb: $*" >&2; failed=1; }

# The .deb of a package, with its name, version, the packages its Depends
# must name and the paths it must hold.
deb=""
field() { dpkg-deb --field "$deb" "$1"; }
check_package() {
  local name=$1 depends=$2 paths=$3 debs
  debs=("$build/${name}_${version}"_*.deb)
  deb=${debs[0]}
  [ -f "$deb" ] || { fail "cpack made no ${name}_${version}_*.deb in $build"; return; }
  [ "$(field Package)" = "$name" ] || fail "$deb is named $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "$name's version is $(field Version)"
  local package
  for package in $depends; do
    [[ ", $(field Depends)," == *", ${package//_/ }"[\ ,]* ]] ||
      fail "$name's Depends lacks ${package//_/ }: $(field Depends)"
  done
  local contents path
  contents=$(dpkg-deb --contents "$deb")
  while IFS= read -r path; do
    [ -z "$path" ] || grep -qF -- " $path" <<<"$contents" || fail "$name lacks $path"
  done <<<"$paths"
  # Debian's own checks: no error (warnings are shown, not fatal).
  if command -v lintian >/dev/null; then
    local report
    if ! report=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1); then
      fail "lintian finds errors in $deb"
    fi
    grep -v 'root privileges' <<<"$report" >&2 || true
  fi
}

# The libraries' packages come from dpkg-shlibdeps.
check_package kumo "libc6 libstdc++6" "./usr/bin/kumo
./usr/libexec/kumo/kumo-selector
./usr/libexec/kumo/kumo-cmd
./usr/libexec/kumo/QX.DEF -> ../../share/kumo/QX.DEF
./usr/share/kumo/QX.DEF
./usr/share/kumo/examples/HELLO.BAT
./usr/share/man/man1/kumo.1.gz
./usr/share/man/man1/kumo-cmd.1.gz
./usr/share/doc/kumo/copyright
./usr/share/doc/kumo/changelog.gz"
kumo_deb=$deb
[ -z "$kumo_deb" ] || for package in libsdl2-2.0-0 wine; do
  recommends=$(dpkg-deb --field "$kumo_deb" Recommends)
  [[ ", $recommends," == *", $package,"* ]] || fail "kumo's Recommends lacks $package: $recommends"
done
window_deb=""
if ((with_window)); then
  # The loader of the same version, the libraries it links, the glyphs.
  check_package kumo-window "kumo_(=_$version) libsdl2-2.0-0 libvterm0 unifont" "./usr/bin/kumo-window
./usr/share/man/man1/kumo-window.1.gz
./usr/share/doc/kumo-window/copyright
./usr/share/doc/kumo-window/changelog.gz"
  window_deb=$deb
  # Each file belongs to one package.
  if [ -n "$kumo_deb" ] && [ -n "$window_deb" ]; then
    shared=$(comm -12 <(dpkg-deb --contents "$kumo_deb" | awk '$1 !~ /^d/ {print $6}' | sort) \
      <(dpkg-deb --contents "$window_deb" | awk '$1 !~ /^d/ {print $6}' | sort))
    [ -z "$shared" ] || fail "both packages hold $shared"
  fi
fi
((failed == 0)) || exit 1

if [ "$(id -u)" != 0 ] || ! command -v dpkg >/dev/null; then
  echo "check-deb: $kumo_deb ${window_deb} checked with dpkg-deb (installing needs root)"
  exit 0
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
kept=()
for package in kumo kumo-window; do installed "$package" && kept+=("$package"); done
# shellcheck disable=SC2086 # no window package: one .deb
dpkg -i "$kumo_deb" $window_deb >/dev/null
out=$(cd / && kumo --version) || fail "the installed kumo --version failed"
[ "$out" = "kumo $version" ] || fail "the installed kumo --version says \"$out\""
out=$(/usr/libexec/kumo/kumo-selector --version) || fail "the installed kumo-selector --version failed"
if [ -n "$window_deb" ]; then
  # The installed loader finds the installed window: the examples' list in
  # it, then ESC, and the window ends with the loader's 0.
  scratch=$(mktemp -d)
  status=0
  (cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$scratch \
    KUMO_WINDOW_TEST_DUMP=$scratch/frame KUMO_WINDOW_TEST_STEPS='End of List>Escape' \
    timeout 120 kumo --window /usr/share/kumo/examples </dev/null >"$scratch/log" 2>&1) || status=$?
  [ "$status" = 0 ] || fail "the installed kumo --window ended with $status: $(cat "$scratch/log")"
  grep -q HELLO "$scratch/frame.txt" 2>/dev/null || fail "the installed kumo --window showed no list"
  rm -rf "$scratch"
fi
for package in kumo-window kumo; do
  [[ " ${kept[*]} " == *" $package "* ]] || ! installed "$package" || dpkg -r "$package" >/dev/null
done
((failed == 0)) || exit 1
echo "check-deb: $kumo_deb ${window_deb:+and $window_deb }install; kumo --version${window_deb:+ and kumo --window} run"
