#!/usr/bin/env bash
# Builds the Debian package from a finished build tree into a scratch folder and checks what a
# user would get: a package lintian finds no error or warning in, the files and their modes,
# Depends as dpkg-shlibdeps found it, the changelog and copyright Debian asks for, hardened
# programs, a desktop entry and metainfo that their validators accept, icons of the sizes their
# folders name, and programs that start from the unpacked tree.
# Usage: check_package.sh BUILD_DIR [fortified]
# ("fortified" for an optimised build, the only kind _FORTIFY_SOURCE is given to)
set -euo pipefail

build=$(cd "$1" && pwd)
fortified=${2:-}
source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(tail -n 20 "$scratch/cpack.log")"
debs=("$scratch"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, got: ${debs[*]}"
deb=${debs[0]}
name=$(dpkg-deb -f "$deb" Package)
id=org.example.n0call.orlin_rt_viewer

# ---------------------------------------------------------------------------------------------
# Every file, and nothing else: a stray file would stay behind in a user's /usr unlooked-for.
expected=$(sort <<EOF
./usr/bin/orlin-rt-decode
./usr/bin/orlin-rt-genlog
./usr/bin/orlin-rt-merge
./usr/bin/orlin-rt-passes
./usr/bin/orlin-rt-plot
./usr/bin/orlin-rt-viewer
./usr/share/applications/$id.desktop
./usr/share/doc/$name/README.md
./usr/share/doc/$name/changelog.gz
./usr/share/doc/$name/copyright
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/16x16/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/32x32/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/orlin-rt-decode.1.gz
./usr/share/man/man1/orlin-rt-genlog.1.gz
./usr/share/man/man1/orlin-rt-merge.1.gz
./usr/share/man/man1/orlin-rt-passes.1.gz
./usr/share/man/man1/orlin-rt-plot.1.gz
./usr/share/man/man1/orlin-rt-viewer.1.gz
./usr/share/metainfo/$id.metainfo.xml
./usr/share/$name/limits.ini
EOF
)
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
[ "$files" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files") || true)"
# Owned by root, programs executable by all, other files and folders not writable by others.
bad_modes=$(awk '
  $2 != "root/root" { print; next }
  $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print; next }
  $6 ~ /^\.\/usr\/bin\// { if ($1 != "-rwxr-xr-x") print; next }
  $1 != "-rw-r--r--" { print }' <<<"$listing")
[ -z "$bad_modes" ] || fail "unexpected owner or mode:
$bad_modes"

# ---------------------------------------------------------------------------------------------
# Depends, as dpkg-shlibdeps read it off the programs: versioned entries for the libraries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqcustomplot2.1-qt6; do
  pattern=$(sed 's/[.+]/\\&/g' <<<"$library")
  grep -Eq "(^|, )$pattern \(>= [^)]+\)(,|$)" <<<"$depends" || fail "Depends lacks $library"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$build/CPackConfig.cmake")" ] || fail "version differs from the project's"

# ---------------------------------------------------------------------------------------------
# lintian, Debian's own judge of a package: no error and no warning. Its info-level remarks are
# not failures, but are shown, so that a new one is seen.
if ! report=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1); then
  fail "lintian:
$report"
fi
[ -z "$report" ] || echo "lintian: $report"

# ---------------------------------------------------------------------------------------------
# The changelog and the copyright file, as installed.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/$name
version=$(dpkg-deb -f "$deb" Version)
# The newest entry is this version, of the date the metainfo gives the release.
gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip"
zcat "$doc/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Source)" = "$name" ] || fail "changelog: Source"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "changelog: the newest entry is not $version"
release_date=$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' \
  "$root/usr/share/metainfo/$id.metainfo.xml")
[ "$(date -u -d "$(dpkg-parsechangelog -l "$scratch/changelog" -S Date)" +%F)" = "$release_date" ] ||
  fail "changelog: the newest entry's date is not the metainfo's $release_date"
# Machine-readable, with LICENSE's holder and LICENSE's text word for word.
copyright=$doc/copyright
head -n 1 "$copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: not in the machine-readable format"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
[ -n "$holder" ] || fail "LICENSE has no copyright line"
grep -Eqx "Copyright: [0-9]{4}(-[0-9]{4})? $holder" "$copyright" ||
  fail "copyright: no notice with years of $holder"
diff <(sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '/./,$!d') \
  <(sed '1,/^License: Expat$/d' "$copyright" | sed 's/^ //; s/^\.$//') >"$scratch/licence.diff" ||
  fail "copyright: the licence's text differs from LICENSE:
$(cat "$scratch/licence.diff")"

# ---------------------------------------------------------------------------------------------
# Every program hardened as Debian builds its own: relocations read-only (RELRO) and bound at
# start (BIND_NOW), the stack protector, and libc calls checked by _FORTIFY_SOURCE.
for program in "$root"/usr/bin/*; do
  label=$(basename "$program")
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$label: no RELRO"
  readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*\bNOW\b' || fail "$label: no BIND_NOW"
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$label: no stack protector"
  if [ "$fortified" = fortified ]; then
    grep -Eq '__[a-z_]+_chk(@|$| )' <<<"$symbols" || fail "$label: no fortified libc call"
  fi
  ! readelf -SW "$program" | grep -Eq '\] \.comment ' || fail "$label: a .comment section"
done

# ---------------------------------------------------------------------------------------------
# The desktop files, as installed.
desktop=$root/usr/share/applications/$id.desktop
# Hints too: a second main category is only a hint, yet menus then list the viewer twice.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry: $report"
[ -z "$report" ] || fail "desktop entry: $report"
grep -qx 'Exec=orlin-rt-viewer %F' "$desktop" || fail "desktop entry: Exec"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry: Icon"
# One main category, so that menus list the viewer once, and Ham Radio beside it.
categories=$(sed -n 's/^Categories=//p' "$desktop")
main=$(tr ';' '\n' <<<"$categories" | grep -Ex \
  'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' ||
  true)
[ "$(wc -l <<<"$main")" -eq 1 ] && [ -n "$main" ] || fail "desktop entry: main categories: $main"
grep -q '\(^\|;\)HamRadio;' <<<"$categories" || fail "desktop entry: no HamRadio category"
for category in $(tr ';' ' ' <<<"$categories"); do
  grep -qx "    <category>$category</category>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo: no category $category, which the desktop entry has"
done

report=$(appstreamcli validate --no-net --strict --no-color \
  "$root/usr/share/metainfo/$id.metainfo.xml" 2>&1) || fail "metainfo: $report"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo: launchable"

for size in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "icon of $size: $(file "$png")"
done

for page in "$root"/usr/share/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  zcat "$page" | grep -q '^\.TH ' || fail "$page has no title line"
  ! zcat "$page" | grep -q '@[A-Z_]*@' || fail "$page has an unfilled @VARIABLE@"
done

# ---------------------------------------------------------------------------------------------
# The stripped programs start from where the package puts them.
for program in orlin-rt-decode orlin-rt-passes orlin-rt-plot orlin-rt-genlog orlin-rt-merge; do
  "$root/usr/bin/$program" --version | grep -q "$version" || fail "$program --version"
done
# With no limits of the user's, the installed program finds the shipped ones: a failure flag is red.
line="20180303120000,A,7,1,x$(printf ',1%.0s' $(seq 5 47))"
printf '%s\r\n' "$line" >"$scratch/flags.log"
env -u XDG_CONFIG_HOME HOME="$scratch" "$root/usr/bin/orlin-rt-passes" --events "$scratch/flags.log" |
  grep -q ';limit;Exp 1 Failure;;red;' || fail "orlin-rt-passes does not find the shipped limits"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/orlin-rt-viewer" --version 2>/dev/null |
  grep -qx "orlin-rt-viewer $version" || fail "orlin-rt-viewer --version"
echo "PASS: $(basename "$deb")"
