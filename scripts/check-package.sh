#!/usr/bin/env bash
# Checks a Debian package made by scripts/package.sh: its contents, lintian's verdict (an error or
# a warning fails), its manual page against the program's usage, its menu entry, its metainfo, its
# systemd user units and the README's timer drop-in with the validators of their formats, and a
# run of the packed program over the packed sample service as the nightly user service starts it.
#   scripts/check-package.sh <package>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: scripts/check-package.sh <package>.deb" >&2
    exit 2
fi
deb=$(realpath "$1")
"$root/scripts/install-packages.sh" desktop-file-utils appstream systemd lintian man-db

id=io.github.n7fetchling.Fetchling
work=$(mktemp -d /tmp/n7-fetchling-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

# Contents: every file in place, nothing outside /usr, the timer not enabled by the package.
# Each line of the listing: mode, owner, size, date, time and the path, which may hold spaces.
dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|; s|(.)/$|\1|' >"$work/contents"
expected=(
    /usr/bin/N7_Fetchling
    "/usr/share/applications/$id.desktop"
    "/usr/share/icons/hicolor/scalable/apps/$id.svg"
    "/usr/share/metainfo/$id.metainfo.xml"
    /usr/lib/systemd/user/n7-fetchling.service
    /usr/lib/systemd/user/n7-fetchling.timer
    /usr/share/doc/n7-fetchling/README.md
    /usr/share/doc/n7-fetchling/docs/unattended-runs.md
    /usr/share/doc/n7-fetchling/docs/commands.md
    /usr/share/doc/n7-fetchling/docs/benchmarks.md
    /usr/share/doc/n7-fetchling/docs/ci.md
    /usr/share/doc/n7-fetchling/copyright
    /usr/share/doc/n7-fetchling/changelog.gz
    /usr/share/man/man1/N7_Fetchling.1.gz
)
while IFS= read -r -d '' file; do
    expected+=("/usr/share/n7-fetchling/sandbox/${file#"$root/samples/sandbox/"}")
done < <(find "$root/samples/sandbox" -type f -print0)
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
grep -vx -e / -e /usr -e '/usr/.*' "$work/contents" && fail "the package installs outside /usr"
# Every page that the README links is packed beside it.
while read -r page; do
    grep -qxF "/usr/share/doc/n7-fetchling/$page" "$work/contents" || fail "the README links $page, which the package lacks"
done < <(grep -oE '\]\(docs/[^)#]+\.md' "$root/README.md" | sed 's/^](//' | sort -u)
grep -q '\.wants/' "$work/contents" && fail "the package enables a unit by itself"
echo "check-package: ${#expected[@]} files in place"

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"

# Debian's own rules for a package. lintian declines to run as root unless told that it may.
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--allow-root)
lintian "${as_root[@]}" --fail-on error,warning "$deb" || fail "lintian finds errors or warnings"

# The manual page names every switch and every exit code that the usage names.
manual=$(zcat "$tree/usr/share/man/man1/N7_Fetchling.1.gz" | sed 's/\\-/-/g')
usage=$("$tree/usr/bin/N7_Fetchling" --help 2>&1) || fail "--help failed: $usage"
while read -r switch; do
    grep -qF -- "$switch" <<<"$manual" || fail "the manual page lacks $switch"
done < <(grep -oE '(^|[][ |])(/[A-Z]+|--[a-z-]+)' <<<"$usage" | sed -E 's/^[][ |]//' | sort -u)
while read -r code; do
    grep -qx ".B $code" <<<"$manual" || fail "the manual page lacks the exit code $code"
done < <(sed -nE 's/^ +([0-9]) .*/\1/p' <<<"$usage")

# The menu entry and the metainfo, with the validators that menus and software centres follow.
desktop="$tree/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
for line in 'Name=Ларимо-9: Фетчлинг' 'Name[ru]=Ларимо-9: Фетчлинг' 'Categories=Office;' "Icon=$id" 'Exec=N7_Fetchling'; do
    grep -qxF "$line" "$desktop" || fail "the menu entry lacks '$line'"
done
grep -q '^Comment=.' "$desktop" || fail "the menu entry has no comment"
metainfo="$tree/usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses the metainfo"
grep -qF "<id>$id</id>" "$metainfo" || fail "the metainfo is not of $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not launch the menu entry"
for tag in name summary; do
    grep -q "<$tag xml:lang=\"ru\">" "$metainfo" || fail "the metainfo has no Russian $tag"
done

# The units: systemd's own check in the user manager's mode. It insists that the program exists,
# so a copy of the service starts the one unpacked here.
units="$tree/usr/lib/systemd/user"
grep -qxF 'ExecStart=/usr/bin/N7_Fetchling /AUTOSTART' "$units/n7-fetchling.service" || fail "the service does not start the unattended run"
grep -qxF 'Type=oneshot' "$units/n7-fetchling.service" || fail "the service is not a oneshot"
grep -q '^TimeoutStartSec=[1-9]' "$units/n7-fetchling.service" || fail "a hung run of the service is never ended"
grep -qxF 'Persistent=true' "$units/n7-fetchling.timer" || fail "the timer does not make up missed runs"
grep -qxF 'WantedBy=timers.target' "$units/n7-fetchling.timer" || fail "the timer cannot be enabled"
mkdir -p "$work/units" && mkdir -m 700 "$work/runtime"
cp "$units/n7-fetchling.service" "$units/n7-fetchling.timer" "$work/units/"
# The README's drop-in that changes the time, as `systemctl --user edit` would keep it.
mkdir "$work/units/n7-fetchling.timer.d"
sed -n '/^ *```ini$/,/^ *```$/p' "$tree/usr/share/doc/n7-fetchling/README.md" | sed '1d;$d;s/^ *//' \
    >"$work/units/n7-fetchling.timer.d/override.conf"
grep -qxF '[Timer]' "$work/units/n7-fetchling.timer.d/override.conf" || fail "the README shows no drop-in under [Timer]"
sed -i "s|^ExecStart=/usr/|ExecStart=$tree/usr/|" "$work/units/n7-fetchling.service"
if ! verdict=$(XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user --man=no \
        "$work/units/n7-fetchling.service" "$work/units/n7-fetchling.timer" 2>&1) || [ -n "$verdict" ]; then
    fail "systemd-analyze refuses the units or the README's drop-in: $verdict"
fi

# The packed program stands on its own and unloads the packed sample as the service runs it.
program="$tree/usr/bin/N7_Fetchling"
ldd "$program" | grep 'not found' && fail "the program lacks libraries"
# The unload folder is neither below the user's home nor beside it among other users' homes,
# which an unattended run declines.
# A temporary folder of its own, which the program leaves as it found it: under sudo or cron no
# runtime folder is set, and the program's own is taken away again.
mkdir -p "$work/users/me" "$work/tmp"
export HOME="$work/users/me" N7_REGISTRY_DIR="$work/registry" TMPDIR="$work/tmp"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
"$program" --configure-demo "$tree/usr/share/n7-fetchling/sandbox" "$work/out" || fail "--configure-demo over the packed sample failed"
mapfile -t environment < <(sed -n 's/^Environment=//p' "$units/n7-fetchling.service")
if env "${environment[@]}" "$program" /AUTOSTART >"$work/run.txt" 2>&1; then
    for extension in htm xlsx csv; do
        compgen -G "$work/out/Протокол выгрузки документов из Диадок от *.$extension" >/dev/null ||
            fail "the run wrote no .$extension protocol"
    done
    [ -d "$work/out/Ромашка" ] || fail "the run unloaded no documents"
    left=$(ls -A "$work/tmp")
    [ -z "$left" ] || fail "the run left in its temporary folder: $left"
else
    fail "the run of the packed program failed with $?: $(cat "$work/run.txt")"
fi

if [ "$failures" -ne 0 ]; then
    echo "check-package: $(basename "$deb"): $failures checks failed" >&2
    exit 1
fi
echo "check-package: $(basename "$deb"): menu entry, metainfo, units and a run of the packed program all pass"
