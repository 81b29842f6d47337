#!/usr/bin/env bash
# Builds the Debian package the way the README says, unpacks it and checks what a user gets: the
# files, that the programs' libraries resolve, the menu entries, the package's dependencies, the
# first config.nexo, and the launcher of the menu entries with the real programs (offscreen).
#   package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$(realpath "$1")
build=$(realpath "$2")
readme=$src/README.md

work=$(mktemp -d /tmp/thermolog-packaging.XXXXXX)
started=()
cleanup() {
  local p
  for p in "${started[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1  # a launcher that went wrong leaves its files here, not in the build tree

checks=0
failures=0
check() {  # what, command...: one check; a failure is counted and the test goes on
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
die() {
  echo "FAILED: $*" >&2
  exit 1
}
has_line() { grep -qxF -- "$2" "$1"; }  # file, exact line
readme_says() { grep -qF -- "$1" "$readme"; }
png_size() {  # file: "PNG <width>x<height>" from the signature and the header chunk
  printf '%s ' "$(head -c 4 "$1" 2>/dev/null | tail -c 3)"
  od -An -tu1 -j16 -N8 "$1" 2>/dev/null | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'
}

# --- The package, built and installed (simulated) with the README's commands --------------------
echo "== packaging/build-deb.sh"
"$src/packaging/build-deb.sh" "$build" "$work/packages" >"$work/build-deb.log" 2>&1 ||
  { tail -30 "$work/build-deb.log" >&2; die "packaging/build-deb.sh"; }
deb=$(tail -1 "$work/build-deb.log")
[ -f "$deb" ] || die "build-deb.sh did not name a package: $deb"
name=$(basename "$deb")
version=$(dpkg-deb -f "$deb" Version)
echo "package: $name"
check "README builds the package with packaging/build-deb.sh" readme_says "packaging/build-deb.sh"
check "README installs $name" readme_says "sudo apt install ./build/packages/$name"
check "apt can install $name on this system" \
  bash -c 'apt-get install --simulate "$1" >"$2" 2>&1 || { cat "$2" >&2; false; }' _ "$deb" "$work/apt.log"
check "package name and architecture" test "$(dpkg-deb -f "$deb" Package Architecture | tr '\n' ' ')" = \
  "Package: thermolog Architecture: $(dpkg --print-architecture) "
check "the Debian changelog has the package's version" \
  test "$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)" = "$version"

root=$work/root
dpkg-deb -x "$deb" "$root" || die "dpkg-deb -x"
usr=$root/usr

# --- Files --------------------------------------------------------------------------------------
echo "== files"
for f in bin/thermolog-pl bin/thermolog-en bin/thermolog-sim bin/thermolog-start; do
  check "$f is an executable" test -f "$usr/$f" -a -x "$usr/$f"
done
for f in share/applications/thermolog-pl.desktop share/applications/thermolog-en.desktop \
  share/thermolog/config.nexo share/doc/thermolog/copyright share/doc/thermolog/README.Debian \
  share/doc/thermolog/README.md share/doc/thermolog/changelog.Debian.gz; do
  check "$f is there" test -s "$usr/$f"
done
for page in thermolog-en thermolog-pl thermolog-start thermolog-sim; do
  check "manual page of $page" bash -c 'zcat "$1" | grep -q "^\.\(TH\|so\) "' _ "$usr/share/man/man1/$page.1.gz"
done
for e in pl en; do
  check "scalable icon of thermolog-$e" test -s "$usr/share/icons/hicolor/scalable/apps/thermolog-$e.svg"
  for s in 16 32 48 256; do
    png=$usr/share/icons/hicolor/${s}x${s}/apps/thermolog-$e.png
    check "${s}x${s} icon of thermolog-$e" test "$(png_size "$png")" = "PNG ${s}x${s}"
  done
done
check "the packaged changelog is packaging/changelog" \
  bash -c 'zcat "$1" | cmp -s - "$2"' _ "$usr/share/doc/thermolog/changelog.Debian.gz" "$src/packaging/changelog"
# Every picture and page the guide links to travels with it.
for doc in $(grep -oE 'docs/[A-Za-z0-9._/-]*\.(png|md)' "$readme" | sort -u); do
  check "README's $doc is in the repository" test -s "$src/$doc"
  check "README's $doc is packaged beside it" test -s "$usr/share/doc/thermolog/$doc"
done
check "nothing outside /usr" test "$(ls "$root")" = usr

# --- Libraries and dependencies -----------------------------------------------------------------
echo "== libraries and Depends"
for p in thermolog-pl thermolog-en thermolog-sim; do
  ldd "$usr/bin/$p" >"$work/ldd-$p" 2>&1
  check "ldd $p: every library resolves" bash -c '! grep -q "not found" "$1"' _ "$work/ldd-$p"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names in Depends, alternatives and versions left out.
tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g; /^$/d' | sort -u >"$work/depends"
# Every Qt and QCustomPlot library the programs link directly must come from a package that Depends
# names (the libraries those load in turn are their packages' business).
needed=()
for p in thermolog-pl thermolog-en; do
  for soname in $(readelf -d "$usr/bin/$p" | sed -n 's/.*(NEEDED).*\[\(libQt6.*\|libQCustomPlot.*\)\]/\1/p'); do
    lib=$(awk -v n="$soname" '$1 == n && $2 == "=>" {print $3}' "$work/ldd-$p")
    owner=$(dpkg -S "$(readlink -f "$lib")" | head -1 | cut -d: -f1)
    needed+=("$owner")
  done
done
mapfile -t needed < <(printf '%s\n' "${needed[@]}" | sort -u)
echo "packages of the linked Qt and QCustomPlot libraries: ${needed[*]}"
for want in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqcustomplot2.1-qt6; do
  check "the programs link a library of $want" has_line <(printf '%s\n' "${needed[@]}") "$want"
done
for pkg in "${needed[@]}"; do
  check "Depends names $pkg" has_line "$work/depends" "$pkg"
done
check "Depends names libc6 and libstdc++6" bash -c 'grep -qx libc6 "$1" && grep -qx "libstdc++6" "$1"' _ "$work/depends"
check "Depends names fonts-liberation2 (Arial's metrics)" has_line "$work/depends" fonts-liberation2
check "Recommends libnotify-bin and qt6-translations-l10n" \
  test "$(dpkg-deb -f "$deb" Recommends)" = "libnotify-bin, qt6-translations-l10n"

# --- Menu entries -------------------------------------------------------------------------------
echo "== desktop entries"
for e in pl en; do
  d=$usr/share/applications/thermolog-$e.desktop
  check "desktop-file-validate thermolog-$e.desktop" desktop-file-validate "$d"
  check "thermolog-$e.desktop starts the launcher" has_line "$d" "Exec=thermolog-start $e"
  check "thermolog-$e.desktop names its icon" has_line "$d" "Icon=thermolog-$e"
  check "thermolog-$e.desktop has a Polish name and comment" \
    bash -c 'grep -q "^Name\[pl\]=." "$1" && grep -q "^Comment\[pl\]=." "$1"' _ "$d"
done
check "the Polish program's Polish name" has_line "$usr/share/applications/thermolog-pl.desktop" \
  "Name[pl]=Ravlo 9 rejestrator temperatury"

# --- The first configuration --------------------------------------------------------------------
echo "== config.nexo"
template=$usr/share/thermolog/config.nexo
check "config.nexo has 49 lines" test "$(wc -l <"$template")" -eq 49
check "every line of config.nexo ends in CR LF" test "$(grep -c $'\r$' "$template")" -eq 49
check "config.nexo is windows-1250 text" bash -c 'iconv -f windows-1250 -t utf-8 "$1" >/dev/null' _ "$template"
mkdir -p "$work/demo-config"
"$src/tools/demo/write-config.sh" "$work/demo-config"
check "config.nexo is the one tools/demo/write-config.sh writes" cmp "$template" "$work/demo-config/config.nexo"

# --- The launcher, with the real programs -------------------------------------------------------
echo "== thermolog-start"
mkdir -p "$work/fakebin" "$work/runtime"
chmod 700 "$work/runtime"
# The desktop's notifications: record what the launcher would show.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$work/notified" >"$work/fakebin/notify-send"
chmod +x "$work/fakebin/notify-send"

launch() {  # home, bin dir, arguments...: runs a launcher that must return (a program started by
  # mistake is ended after 10 s, and the check fails on the exit code)
  local home=$1 bin=$2
  shift 2
  timeout 10 env HOME="$home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
    PATH="$bin:$work/fakebin:/usr/bin:/bin" "$bin/thermolog-start" "$@"
}
started_in() {  # pid, program, folder: waits until the launcher became the program there
  local pid=$1 program=$2 folder=$3
  for _ in $(seq 300); do
    if [ "$(readlink "/proc/$pid/exe")" = "$program" ] && [ "$(readlink "/proc/$pid/cwd")" = "$folder" ] &&
      [ -e "$folder/talvek1.txt" ]; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
start() {  # home, bin dir, edition, folder (where it must end up), [folder argument]: starts it
  local home=$1 bin=$2 e=$3 folder=$4
  shift 4
  # env and the launcher exec, so the pid is the program's in the end.
  env HOME="$home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
    PATH="$bin:$work/fakebin:/usr/bin:/bin" "$bin/thermolog-start" "$e" "$@" >>"$work/launcher.log" 2>&1 &
  last=$!
  started+=("$last")
  started_in "$last" "$(readlink -f "$bin/thermolog-$e")" "$folder"
}
stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

home=$work/home
mkdir -p "$home"
declare -A pid
# First start of each program: its folder is made, the first configuration copied in, and the
# program runs there with an empty log.
for e in en pl; do
  folder=$home/thermolog-$e
  check "first start of thermolog-$e runs it in \$HOME/thermolog-$e" start "$home" "$usr/bin" "$e" "$folder"
  pid[$e]=$last
  check "\$HOME/thermolog-$e got the first config.nexo" cmp "$template" "$folder/config.nexo"
  check "thermolog-$e started with an empty log" test -f "$folder/talvek1.txt" -a ! -s "$folder/talvek1.txt"
  check "a first start keeps no previous log" test ! -e "$folder/talvek1.previous.txt"
done
stop "${pid[pl]}"

folder=$home/thermolog-en
# While thermolog-en measures, a second start in its folder is refused and leaves the log alone.
printf '0\t2026-12-12\t10:15:02\t+0021.4\tN\r\n' >"$folder/talvek1.txt"
cp "$folder/talvek1.txt" "$work/log-of-run-1"
launch "$home" "$usr/bin" en >"$work/refused.log" 2>&1
check "a second start in a busy folder fails" test $? -eq 1
check "the refusal says why" grep -q "already runs in $folder" "$work/refused.log"
check "the refusal reaches the desktop" grep -q "already runs in $folder" "$work/notified"
check "the refused start left the running program's log alone" cmp "$work/log-of-run-1" "$folder/talvek1.txt"
check "the refused start kept no previous log" test ! -e "$folder/talvek1.previous.txt"
# A second program with a folder of its own starts.
check "a second program starts in a folder of its own" \
  start "$home" "$usr/bin" en "$work/furnace2" "$work/furnace2"
stop "$last"
check "the first program still runs after both" kill -0 "${pid[en]}"
stop "${pid[en]}"

# The next start keeps the user's configuration and the log of the run before.
{ head -n 2 "$template"; printf 'Piec g\xf3rny\r\n'; tail -n +4 "$template"; } >"$work/user-config"
cp "$work/user-config" "$folder/config.nexo"
check "the next start runs again after the first program ended" start "$home" "$usr/bin" en "$folder"
stop "$last"
check "the user's config.nexo stays as it was" cmp "$work/user-config" "$folder/config.nexo"
check "the previous log is kept as talvek1.previous.txt" cmp "$work/log-of-run-1" "$folder/talvek1.previous.txt"
check "the new run's log is empty" test -f "$folder/talvek1.txt" -a ! -s "$folder/talvek1.txt"
# A run that logged nothing does not push the kept log out.
check "a start after an empty run" start "$home" "$usr/bin" en "$folder"
stop "$last"
check "an empty log replaces no kept log" cmp "$work/log-of-run-1" "$folder/talvek1.previous.txt"

# --web hands the address on to the program, before or after the folder.
check "--web starts the program in its folder" \
  start "$home" "$usr/bin" en "$work/webrun" --web 127.0.0.1:0 "$work/webrun"
check "--web sets THERMOLOG_WEB for the program" grep -qz "^THERMOLOG_WEB=127.0.0.1:0$" "/proc/$last/environ"
stop "$last"
check "--web=VALUE after the folder" start "$home" "$usr/bin" en "$work/webrun" "$work/webrun" --web=0
check "--web=VALUE sets THERMOLOG_WEB" grep -qz "^THERMOLOG_WEB=0$" "/proc/$last/environ"
stop "$last"

for args in "" "xx" "en a b" "en --web" "en --web=" "en --webs 80" "en -x" "en --web 80 a b"; do
  # shellcheck disable=SC2086
  launch "$home" "$usr/bin" $args >"$work/usage.log" 2>&1
  check "thermolog-start $args: usage, exit 2" test $? -eq 2
  check "thermolog-start $args: says how to call it" grep -q "usage: thermolog-start en|pl" "$work/usage.log"
done
check "the README tells how to start by hand" readme_says "thermolog-start en"

# --- cmake --install under another prefix -------------------------------------------------------
echo "== cmake --install"
check "README installs without a package with cmake --install" readme_says "cmake --install build --prefix ~/.local"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; die "cmake --install"; }
check "cmake --install puts the same files as the package" \
  test "$(cd "$prefix" && find . -type f | sort)" = "$(cd "$usr" && find . -type f | sort)"
check "the launcher works from another prefix" start "$work/home2" "$prefix/bin" pl "$work/home2/thermolog-pl"
stop "$last"
check "... with that prefix's config.nexo" cmp "$prefix/share/thermolog/config.nexo" "$work/home2/thermolog-pl/config.nexo"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
