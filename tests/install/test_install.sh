#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix and checks what lands
# there: the files, the desktop entry and the AppStream data through their
# validators, the manual pages through man, and the installed program at its
# first start, with HOME and its settings in the test's own folder.
set -euo pipefail
build="$1"
id="$2"
version="$3"

work="$(mktemp -d)"
program=""
server=""
finish() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "== The installed files"
expected="bin/veltrane
bin/veltrane-extract
share/applications/$id.desktop
share/doc/veltrane/LICENSE
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/veltrane-extract.1
share/man/man1/veltrane.1
share/metainfo/$id.metainfo.xml
share/mime/packages/$id.xml"
installed="$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)"
[ "$installed" = "$expected" ] || fail "installed files differ:$(diff <(echo "$expected") <(echo "$installed") | sed 's/^/\n  /')"
for binary in veltrane veltrane-extract; do
  [ -x "$prefix/bin/$binary" ] || fail "bin/$binary is not executable"
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$prefix/share/doc/veltrane/LICENSE" || fail "LICENSE is not the GPL"

echo "== The desktop entry and the AppStream data"
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
# The validator reports hints as well as errors; the entry gets none.
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate failed"
for line in "Exec=veltrane %f" "Icon=$id" "Categories=AudioVideo;Audio;" "Type=Application" "StartupWMClass=Veltrane" \
    "MimeType=application/x-keyboard-sample-bank;"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks \"$line\""
done
for element in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "<release version=\"$version\"" "<project_license>GPL-3.0-or-later</project_license>"; do
  grep -qF "$element" "$metainfo" || fail "the metainfo lacks $element"
done

echo "== The banks' file type and its handler"
# No type of the system's database claims the banks' names.
if grep -qiF 'pattern="*.pcm"' /usr/share/mime/packages/freedesktop.org.xml; then
  fail "the freedesktop.org database already has a type for *.pcm"
fi
update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"
touch "$work/RAM1.PCM" "$work/ram2.pcm"
for bank in RAM1.PCM ram2.pcm; do
  type="$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION HOME="$work/mime-home" XDG_DATA_HOME="$work/mime-home/data" \
    XDG_DATA_DIRS="$prefix/share:/usr/share" xdg-mime query filetype "$work/$bank")"
  [ "$type" = "application/x-keyboard-sample-bank" ] || fail "$bank has the type \"$type\""
done
comment="$(sed -n 's|.*<comment>\(.*\)</comment>.*|\1|p' "$prefix/share/mime/packages/$id.xml")"
[ "$comment" = "Keyboard sample bank" ] || fail "the type's comment is \"$comment\""
handler="$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION HOME="$work/mime-home" XDG_DATA_HOME="$work/mime-home/data" \
  XDG_CONFIG_HOME="$work/mime-home/config" XDG_DATA_DIRS="$prefix/share:/usr/share" \
  xdg-mime query default application/x-keyboard-sample-bank)"
[ "$handler" = "$id.desktop" ] || fail "the banks' handler is \"$handler\""

echo "== The manual pages"
for binary in veltrane veltrane-extract; do
  page="$prefix/share/man/man1/$binary.1"
  # In the C locale man draws plain ASCII, so options read as typed.
  rendered="$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>"$work/warnings")" || fail "man $binary failed"
  [ ! -s "$work/warnings" ] || fail "man $binary warns: $(cat "$work/warnings")"
  # --help answers with no display at all.
  help="$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$binary" --help)" \
    || fail "$binary --help failed"
  # An option starts its word; a value such as NAME-OR-POSITION holds dashes too.
  options="$(sed -nE 's/^ +(-[^ ].*)$/\1/p' <<<"$help" | sed -E 's/  .*//' \
    | grep -oE -- '(^|[ ,])--?[a-zA-Z][-a-zA-Z]*' | sed -E 's/^[ ,]+//')"
  [ -n "$options" ] || fail "$binary --help lists no option"
  for option in $options; do
    grep -qw -- "$option" <<<"$rendered" || fail "man $binary does not list $option"
  done
  echo "$binary: $(echo $options)"
done
# Both places the preview cache may be, and the variables that move them.
page="$(LC_ALL=C MANWIDTH=200 man -l "$prefix/share/man/man1/veltrane.1")"
for named in '$XDG_RUNTIME_DIR/pa1x/' '~/.cache/Veltrane/pa1x/' XDG_RUNTIME_DIR XDG_CACHE_HOME; do
  grep -qF -- "$named" <<<"$page" || fail "man veltrane does not name $named"
done
[ "$("$prefix/bin/veltrane" --version)" = "Veltrane $version" ] || fail "veltrane --version"
[ "$("$prefix/bin/veltrane-extract" --version)" = "veltrane-extract (Veltrane) $version" ] \
  || fail "veltrane-extract --version"

# Starts the window program $1 on a path that is not there, in the
# background, and waits until it has told so on standard error (its window
# is up by then) or has ended.
start_on_missing_path() {
  "$1" "$work/no such bank" 2>"$work/stderr" &
  program=$!
  for _ in $(seq 300); do
    grep -q "Cannot open" "$work/stderr" && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
}

stop_program() {
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
}

echo "== The installed copy's first start"
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/runtime"
before="$(ls -A "$prefix/bin")"
# A path that is neither a folder nor a bank is told on standard error, and
# the window still comes up on the user folder.
start_on_missing_path "$prefix/bin/veltrane"
grep -qF "veltrane: Cannot open \"$work/no such bank\": there is no such file or folder." "$work/stderr" \
  || fail "no message on standard error: $(cat "$work/stderr")"
kill -0 "$program" 2>/dev/null || fail "the installed copy did not keep running"
[ -d "$home/Music/Veltrane" ] || fail "~/Music/Veltrane was not made"
stop_program
[ "$(ls -A "$prefix/bin")" = "$before" ] || fail "the installed copy wrote beside its executable"

# Puts files into the preview cache of the copy just started, as previews
# and a drag leave them.
fill_cache() {
  for _ in $(seq 100); do
    [ -e "$work/runtime/pa1x.lock" ] && break
    sleep 0.1
  done
  mkdir -p "$work/runtime/pa1x/drag"
  touch "$work/runtime/pa1x/0_0.wav" "$work/runtime/pa1x/drag/Piano.wav"
}

echo "== SIGTERM ends the program as Exit does"
start_on_missing_path "$prefix/bin/veltrane"
fill_cache
kill -TERM "$program"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || fail "after SIGTERM the program ended with status $status"
[ -z "$(find "$work/runtime/pa1x" -type f)" ] || fail "SIGTERM left the cache: $(find "$work/runtime/pa1x" -type f)"

echo "== The build's copy is portable"
rm -rf "$home/Music"
start_on_missing_path "$build/veltrane"
grep -q "Cannot open" "$work/stderr" || fail "the build's copy did not start: $(cat "$work/stderr")"
stop_program
[ ! -e "$home/Music" ] || fail "the build's copy made a folder in the home folder"

echo "== The window's class is the desktop entry's StartupWMClass"
# Docks tie a window to its desktop entry by the class part of WM_CLASS,
# which Qt takes from the application's name.
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=":$(cat "$work/display")"
class=""
# AddressSanitizer's strndup check misreads libxkbcommon-x11's use of
# strndup on names that end without a zero, so it is off for this start;
# so is the leak check, since Qt 6.8's desktop services on X11 keep their
# objects until the process is gone (the offscreen starts keep the check).
DISPLAY="$display" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strndup=0:detect_leaks=0" \
  start_on_missing_path "$prefix/bin/veltrane"
# The window reaches the server once the program's event loop runs.
for _ in $(seq 100); do
  for window in $(DISPLAY="$display" xwininfo -root -children | sed -nE 's/^ +(0x[0-9a-f]+) .*/\1/p'); do
    class="$(DISPLAY="$display" xprop -id "$window" WM_CLASS | sed -nE 's/^WM_CLASS\(STRING\) = "[^"]*", "([^"]*)"$/\1/p')"
    [ -z "$class" ] || break 2
  done
  sleep 0.1
done
stop_program
[ "$class" = "$(sed -n 's/^StartupWMClass=//p' "$desktop")" ] || fail "the window's class is \"$class\""

echo "== A lost display ends the program as Exit does"
# The X server of the check above goes away under the program.
# AddressSanitizer's strndup check misreads libxkbcommon-x11's use of
# strndup on names that end without a zero, so it is off for this start;
# so is the leak check, since Qt 6.8's desktop services on X11 keep their
# objects until the process is gone (the offscreen starts keep the check).
DISPLAY="$display" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strndup=0:detect_leaks=0" \
  start_on_missing_path "$prefix/bin/veltrane"
fill_cache
kill "$server"
wait "$server" 2>/dev/null || true
server=""
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  fail "the program kept running without its display"
  stop_program
fi
program=""
[ -z "$(find "$work/runtime/pa1x" -type f)" ] || fail "the lost display left the cache: $(find "$work/runtime/pa1x" -type f)"

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed." >&2
  exit 1
fi
echo "Every check passed."
