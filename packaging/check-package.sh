#!/usr/bin/env bash
# Builds the Debian package from a finished build tree, checks its control
# fields and contents, runs the distribution's checkers on it (lintian,
# desktop-file-validate, appstreamcli), and checks that `cmake --install
# --prefix` lays out the same tree. Every fault found is printed; the exit
# status is 1 if any.
#
# check-package.sh --build DIR --work DIR --cmake CMAKE --cpack CPACK
#                  --version X.Y.Z --app-id ID
#                  --libdir D --bindir D --datadir D --mandir D
set -uo pipefail

while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2 ;;
    --work) work=$2 ;;
    --cmake) cmake=$2 ;;
    --cpack) cpack=$2 ;;
    --version) version=$2 ;;
    --app-id) app_id=$2 ;;
    --libdir) libdir=$2 ;;
    --bindir) bindir=$2 ;;
    --datadir) datadir=$2 ;;
    --mandir) mandir=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

faults=0
fault() { echo "FAULT: $*" >&2; faults=$((faults + 1)); }
die() { echo "FAULT: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work" || die "cannot make $work"
work=$(realpath "$work")

progdir=$libdir/material-settings
exe=$progdir/material-settings
reader=$progdir/material-settings-model-reader
link=$bindir/material-settings
desktop=$datadir/applications/$app_id.desktop
metainfo=$datadir/metainfo/$app_id.metainfo.xml
icon=$datadir/icons/hicolor/scalable/apps/material-settings.svg
docdir=$datadir/doc/material-settings
manpage=$mandir/man1/material-settings.1.gz

# desktop_key FILE KEY: the value of KEY in the [Desktop Entry] group.
desktop_key() {
  awk -v key="$2" '
    /^\[/ { group = $0; next }
    group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}

# check_tree ROOT WHAT: checks the tree under an installation prefix.
check_tree() {
  local root=$1 what=$2

  if [ -f "$root/$exe" ] && [ -x "$root/$exe" ]; then
    file -b "$root/$exe" | grep -q '^ELF' || fault "$what: $exe is not an ELF program"
  else
    fault "$what: no executable $exe"
  fi
  # Models are read by a program of their own, found beside the window's.
  if [ -f "$root/$reader" ] && [ -x "$root/$reader" ]; then
    file -b "$root/$reader" | grep -q '^ELF' || fault "$what: $reader is not an ELF program"
    # It reads a model: its answer starts with the answer's magic.
    printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' >"$work/triangle.obj"
    [ "$("$root/$reader" "$work/triangle.obj" 2>&1 | head -c 8)" = MSMODEL1 ] ||
      fault "$what: $reader does not read a one-triangle OBJ"
  else
    fault "$what: no executable $reader"
  fi
  local bmp=$root/$progdir/Background.bmp
  if [ -f "$bmp" ]; then
    [ "$(head -c 2 "$bmp")" = BM ] || fault "$what: $progdir/Background.bmp is not a BMP file"
  else
    fault "$what: no Background.bmp in $progdir"
  fi

  if [ -L "$root/$link" ]; then
    local target resolved
    target=$(readlink "$root/$link")
    case $target in
      /*) fault "$what: $link points at the absolute path $target" ;;
    esac
    if resolved=$(realpath -e "$root/$link" 2>/dev/null); then
      [ "$resolved" = "$(realpath -m "$root/$exe")" ] || fault "$what: $link leads to $resolved, not to $exe"
      # The program looks for its backdrop in the folder its real file is in.
      [ -f "$(dirname "$resolved")/Background.bmp" ] ||
        fault "$what: no Background.bmp beside $resolved, where $link leads"
    else
      fault "$what: $link -> $target leads nowhere"
    fi
  else
    fault "$what: $link is not a symbolic link"
  fi

  local entry=$root/$desktop
  if [ -f "$entry" ]; then
    [ "$(head -n 1 "$entry")" = "[Desktop Entry]" ] || fault "$what: $desktop does not start with [Desktop Entry]"
    local key want got
    while read -r key want; do
      got=$(desktop_key "$entry" "$key")
      [ "$got" = "$want" ] || fault "$what: $desktop has $key='$got', not '$want'"
    done <<'EOF'
Type Application
Name Material settings test
Exec material-settings
Icon material-settings
Categories Graphics;3DGraphics;
Terminal false
StartupWMClass material-settings
EOF
    # The entry must start something on PATH and name an icon that is there.
    got=$(desktop_key "$entry" Exec)
    [ -x "$root/$bindir/${got%% *}" ] || fault "$what: Exec=$got is not a program in $bindir"
    got=$(desktop_key "$entry" Icon)
    compgen -G "$root/$datadir/icons/hicolor/*/apps/$got.*" >/dev/null ||
      fault "$what: Icon=$got has no file under $datadir/icons/hicolor"
  else
    fault "$what: no desktop entry $desktop"
  fi

  if [ -f "$root/$icon" ]; then
    file -b "$root/$icon" | grep -q '^SVG' || fault "$what: $icon is not an SVG image"
  else
    fault "$what: no icon $icon"
  fi
  local size png
  for size in 48 128 256; do
    png=$datadir/icons/hicolor/${size}x$size/apps/material-settings.png
    if [ -f "$root/$png" ]; then
      file -b "$root/$png" | grep -q "^PNG image data, $size x $size," ||
        fault "$what: $png is not a $size x $size PNG image: $(file -b "$root/$png")"
    else
      fault "$what: no icon $png"
    fi
  done

  [ -f "$root/$metainfo" ] || fault "$what: no AppStream metadata $metainfo"
  if [ -f "$root/$docdir/copyright" ]; then
    [ "$(head -n 1 "$root/$docdir/copyright")" = \
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
      fault "$what: $docdir/copyright is not machine-readable"
  else
    fault "$what: no $docdir/copyright"
  fi
  gzip -t "$root/$docdir/changelog.gz" 2>/dev/null || fault "$what: no gzip file $docdir/changelog.gz"
  gzip -t "$root/$manpage" 2>/dev/null || fault "$what: no gzip file $manpage"
}

# layout ROOT: every path under ROOT with its type (f file, l link, d folder).
layout() { (cd "$1" && find . -mindepth 1 -printf '%p %y\n' | sort); }

# --- cmake --install ---------------------------------------------------------
"$cmake" --install "$build" --prefix "$work/install" >"$work/install.log" 2>&1 ||
  die "cmake --install failed: $(tail -n 20 "$work/install.log")"
check_tree "$work/install" "cmake --install"

# --- the .deb ----------------------------------------------------------------
(cd "$build" && "$cpack" -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 ||
  die "cpack failed: $(tail -n 20 "$work/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$work/deb/material-settings_${version}_$arch.deb
[ -f "$deb" ] || die "no $(basename "$deb") in $work/deb: $(ls "$work/deb")"

while read -r field want; do
  got=$(dpkg-deb -f "$deb" "$field")
  [ "$got" = "$want" ] || fault "package: $field is '$got', not '$want'"
done <<EOF
Package material-settings
Version $version
Architecture $arch
Section graphics
EOF
dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fault "package: Maintainer is not 'Name <address>'"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 2 ] || fault "package: Description has no long text"

depends=$(dpkg-deb -f "$deb" Depends)
has_depend() { echo ", $depends," | grep -Eq ", ($1)[ ,]"; }
for lib in libqt6core6 libqt6gui6 libqt6widgets6 'libgl1|libopengl0' qt6-qpa-plugins libc6 libassimp5; do
  has_depend "$lib" || fault "package: Depends does not name $lib: $depends"
done

dpkg-deb -c "$deb" >"$work/contents" || die "dpkg-deb -c failed"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" >"$work/not-root" ||
  fault "package: entries not owned by root: $(cat "$work/not-root")"
want_target=$(realpath -m --relative-to="/usr/$bindir" "/usr/$exe")
grep -Eq "^l.* \./usr/$link -> $want_target\$" "$work/contents" ||
  fault "package: no link ./usr/$link -> $want_target"
grep -Eq "^-rwxr-xr-x .* \./usr/$exe\$" "$work/contents" || fault "package: no executable ./usr/$exe"
grep -Eq "^-rwxr-xr-x .* \./usr/$reader\$" "$work/contents" || fault "package: no executable ./usr/$reader"
grep -Eq "^-rw-r--r-- .* \./usr/$progdir/Background\.bmp\$" "$work/contents" ||
  fault "package: no ./usr/$progdir/Background.bmp"
# Nothing of the build (libraries, headers, test programs) may come along.
stray=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" |
  grep -Ev "^\./usr/($progdir/|$link\$|$desktop\$|$metainfo\$|$datadir/icons/hicolor/|$docdir/|$manpage\$)")
[ -z "$stray" ] || fault "package: files outside the program's places: $stray"

dpkg-deb -x "$deb" "$work/root" || die "dpkg-deb -x failed"
check_tree "$work/root/usr" "package"
for program in "$exe" "$reader"; do
  [ -f "$work/root/usr/$program" ] || continue
  kind=$(file -b "$work/root/usr/$program")
  case $kind in
    *"not stripped"* | *debug_info*) fault "package: $program is not stripped: $kind" ;;
  esac
done

# The distribution's own checks. lintian warns that it runs as root (as in CI)
# on its standard error; that is no tag and does not change the verdict.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
  fault "package: lintian: $(grep -vx 'running with root privileges is not recommended!' "$work/lintian.log")"
# The validator passes entries with hints (e.g. two main categories), so any
# output is a fault.
out=$(desktop-file-validate "$work/root/usr/$desktop" 2>&1) && [ -z "$out" ] ||
  fault "package: desktop-file-validate: ${out:-failed}"
# validate-tree also looks for the desktop entry and icon the metadata names.
out=$(appstreamcli validate-tree --no-net "$work/root" 2>&1) ||
  fault "package: appstreamcli validate-tree: $out"

# gzip keeps the file's time unless told not to (-n), and lintian only sees
# a time after the changelog's date; bytes 4 to 7 of the header hold it.
while read -r gz; do
  [ "$(od -An -tu4 -j4 -N4 "$gz" | tr -d ' ')" = 0 ] || fault "package: ${gz#"$work/root"} has a time stamp"
done < <(find "$work/root" -name '*.gz')

# Each release needs its entry in both histories.
got=$(gzip -dc "$work/root/usr/$docdir/changelog.gz" 2>/dev/null | dpkg-parsechangelog -l - -S Version 2>/dev/null)
[ "$got" = "$version" ] || fault "package: changelog.gz starts at version '$got', not '$version'"
got=$(grep -o '<release version="[^"]*"' "$work/root/usr/$metainfo" 2>/dev/null | head -n 1 | cut -d '"' -f 2)
[ "$got" = "$version" ] || fault "package: the newest release in $metainfo is '$got', not '$version'"

diff <(layout "$work/install") <(layout "$work/root/usr") >"$work/layout.diff" ||
  fault "package and cmake --install differ (< install, > package): $(cat "$work/layout.diff")"

[ "$faults" -eq 0 ] || { echo "$faults fault(s)" >&2; exit 1; }
echo "package $(basename "$deb") and the installed tree are as expected"
