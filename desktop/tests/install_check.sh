#!/usr/bin/env bash
# Installs the desktop host into a scratch prefix and checks what menus and docks read from it.
#   install_check.sh <desktop build dir> <scratch dir>
set -uo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
BUILD="$1"; PREFIX="$2"
rm -rf "$PREFIX"
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || { echo "FAIL cmake --install"; exit 1; }
failures=0
check() {
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
id=de.quandel.desktop
entry="$PREFIX/share/applications/$id.desktop"
check "executable installed" test -x "$PREFIX/bin/quandel-desktop"
check "desktop entry valid" desktop-file-validate "$entry"
check "desktop entry starts the installed program" grep -qx 'Exec=quandel-desktop' "$entry"
check "desktop entry names the icon" grep -qx "Icon=$id" "$entry"
for size in 32x32 128x128 256x256; do
  icon="$PREFIX/share/icons/hicolor/$size/apps/$id.png"
  check "icon $size is a $size PNG" test "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG $size"
done
check "scalable icon" test -s "$PREFIX/share/icons/hicolor/scalable/apps/$id.svg"
version="$("$PREFIX/bin/quandel-desktop" --version)"
check "--version prints the product version ($version)" test "$version" = "Quandel 0.1.0"
check "release notes carry the same version" grep -q '<release version="0.1.0" ' \
  "$PREFIX/share/metainfo/$id.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  check "release notes valid" appstreamcli validate --no-net "$PREFIX/share/metainfo/$id.metainfo.xml"
fi
exit "$failures"
