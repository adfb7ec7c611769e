#!/usr/bin/env bash
# Builds the .deb from a build folder and checks it: its control fields, its exact file list, that
# `cmake --install` lays out the same files, that the menu entry validates and names what the
# package holds, that the icons have the sizes their folders claim, and that the command line runs
# without a display, that the manual page renders and the completion is there. Silent on success.
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
faults=0
fault() { echo "check-package: $*" >&2; faults=$((faults + 1)); }

rm -f "$build"/linotvor_*.deb
if ! (cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log" >&2
  exit 1
fi
debs=("$build"/linotvor_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "check-package: no single linotvor_*.deb in $build" >&2; exit 1; }
deb=${debs[0]}

# Control fields.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == linotvor ]] || fault "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fault "Version is '$(field Version)', the project's is '$version'"
[[ -n $(field Maintainer) ]] || fault "no Maintainer"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation2 fonts-comic-neue qt6-translations-l10n; do
  [[ ", $(field Depends)," == *", $needed "* || ", $(field Depends)," == *", $needed,"* ]] ||
    fault "Depends lacks $needed: $(field Depends)"
done

# The file list, exactly.
expected="./usr/bin/linotvor
./usr/share/applications/linotvor.desktop
./usr/share/bash-completion/completions/linotvor
./usr/share/man/man1/linotvor.1.gz
./usr/share/icons/hicolor/128x128/apps/linotvor.png
./usr/share/icons/hicolor/32x32/apps/linotvor.png
./usr/share/icons/hicolor/scalable/apps/linotvor.svg"
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
[[ $listed == "$(sort <<<"$expected")" ]] || fault "file list differs:
$(diff <(sort <<<"$expected") <(echo "$listed") || true)"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad = 1} END {exit bad}' || fault "files not owned by root"

# `cmake --install` gives the same tree under its own prefix.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | sed 's|^\./|./usr/|' | sort)
[[ $installed == "$listed" ]] || fault "cmake --install differs from the package:
$(diff <(echo "$listed") <(echo "$installed") || true)"

# What the files say.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/linotvor.desktop"
if ! report=$(desktop-file-validate "$entry" 2>&1) || [[ -n $report ]]; then
  fault "the menu entry does not validate: $report"
fi
key() { sed -n "s/^$1=//p" "$entry"; }
[[ $(key Name) == "Линотвор" ]] || fault "Name is '$(key Name)'"
[[ $(key Comment) == *текстов* ]] || fault "Comment is not the Russian one: '$(key Comment)'"
[[ $(key Categories) == "Utility;TextTools;" ]] || fault "Categories are '$(key Categories)'"
# The file manager passes the file it offers to open with the program.
[[ $(key Exec) == "linotvor %f" ]] || fault "Exec is '$(key Exec)', not 'linotvor %f'"
[[ -x "$root/usr/bin/$(key Exec | cut -d' ' -f1)" ]] || fault "Exec '$(key Exec)' is not a program of the package"
[[ $(key MimeType) == "text/plain;" ]] || fault "MimeType is '$(key MimeType)'"
# The command line needs no display.
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/linotvor" --help >/dev/null; then
  fault "linotvor --help fails without a display"
fi
[[ $(key Icon) == linotvor ]] || fault "Icon is '$(key Icon)'"

# The manual page renders without a warning and names every option --help lists; the completion
# is a bash script that completes this program.
page=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$root/usr/share/man/man1/linotvor.1.gz" 2>"$scratch/man.err" | col -b) ||
  fault "man -l fails on the manual page"
[[ -s $scratch/man.err ]] && fault "man -l warns: $(cat "$scratch/man.err")"
for option in $(env -u DISPLAY "$root/usr/bin/linotvor" --help | grep -oE '^  (-., )? *--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -qF -- "$option" <<<"$page" || fault "the manual page lacks $option"
done
completion="$root/usr/share/bash-completion/completions/linotvor"
bash -n "$completion" || fault "the completion is no bash script"
grep -q '^complete .* linotvor$' "$completion" || fault "the completion does not complete linotvor"

pngSize() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8}'; }
for size in 32x32 128x128; do
  icon="$root/usr/share/icons/hicolor/$size/apps/linotvor.png"
  [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] || fault "$size icon is not a PNG"
  [[ $(pngSize "$icon") == "$size" ]] || fault "$size icon measures $(pngSize "$icon")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/linotvor.svg" || fault "the scalable icon is not an SVG"

if missing=$(ldd "$root/usr/bin/linotvor" | grep 'not found'); then
  fault "the program needs libraries nobody provides: $missing"
fi
((faults == 0))
