#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that every file lands where a Linux desktop
# expects it, validates the menu entry and the software-centre file, and starts the installed
# program offscreen with a home folder of its own.
set -euo pipefail
BUILD_DIR=${1:?usage: check-install.sh BUILD_DIR}
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT

cmake --install "$BUILD_DIR" --prefix "$PREFIX/usr" >/dev/null

fail() { echo "check-install: $*" >&2; exit 1; }
for file in \
  usr/bin/presenzo \
  usr/bin/presenzo-dbtool \
  usr/share/applications/presenzo.desktop \
  usr/share/metainfo/presenzo.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/presenzo.svg \
  usr/share/presenzo/data/Presenzo.ini; do
  [ -e "$PREFIX/$file" ] || fail "$file is missing"
done
[ -x "$PREFIX/usr/bin/presenzo" ] || fail "the program is not executable"
ls "$PREFIX"/usr/share/presenzo/data/Reports/*.fr3 >/dev/null 2>&1 || fail "no report templates were installed"
[ ! -e "$PREFIX/usr/share/presenzo/data/presenzo.mdb" ] || fail "a database was installed"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$PREFIX/usr/share/applications/presenzo.desktop" || fail "the menu entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$PREFIX/usr/share/metainfo/presenzo.metainfo.xml" >/dev/null ||
    fail "the software-centre file is not valid"
fi

# The installed database tool makes a database with a first administrator, asked for on stdin.
printf 'pass phrase\npass phrase\n' | "$PREFIX/usr/bin/presenzo-dbtool" create-admin "$PREFIX/office.mdb" Chief \
  >/dev/null 2>&1 || fail "presenzo-dbtool create-admin failed"
"$PREFIX/usr/bin/presenzo-dbtool" check "$PREFIX/office.mdb" | grep -q "integrity: ok" || fail "the new database fails its check"

# The installed program starts and keeps running until it is stopped: with no data folder yet it
# shows the bar that offers to create one.
export HOME="$PREFIX/home" XDG_CONFIG_HOME="$PREFIX/home/.config" XDG_DOCUMENTS_DIR="$PREFIX/home/Documents"
mkdir -p "$HOME"
set +e
QT_QPA_PLATFORM=offscreen timeout 8 "$PREFIX/usr/bin/presenzo" >"$PREFIX/out.txt" 2>&1
code=$?
set -e
[ "$code" -eq 124 ] || { cat "$PREFIX/out.txt" >&2; fail "the installed program ended by itself with code $code"; }
echo "check-install: ok"
