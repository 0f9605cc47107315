#!/usr/bin/env bash
# Installs what building the program needs (scripts/program-packages.sh; scripts/test.sh installs
# the rest), builds the program, points a fresh settings store at the bundled sample service, runs
# one unattended unloading and shows where the documents and the protocols of this run went.
#   DEMO_DIR      the demo's folder (default: a new /tmp/n7-fetchling-demo.XXXXXX): the settings
#                 store goes to registry/, the unloading to out/. An unattended run declines an
#                 unload folder below the home and refuses one among the system's folders, so such
#                 a folder is refused here first, before anything is installed, built or made.
#   BUILD_DIR     build folder (default: build)
#   JOBS          build jobs (default: 4)
#   DEMO_PROGRAM  a program already built, run instead of building one (nothing is installed then)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The path as the program compares it: absolute, every link on the way followed (one that leads
# nowhere yet too), the part still to be made kept, in upper case.
comparable() {
    local path
    path=$(realpath -m -- "$1")
    printf '%s\n' "${path^^}"
}

# Whether the comparable path $2 is the folder $1 or lies below it.
within() {
    [[ "${2%/}/" == "${1%/}/"* ]]
}

# Why the program would not unload into the folder, or nothing when it would. The program's own
# rule (src/core/mAPI.cpp over src/platform/shell/LinuxSpecialFolders.cpp), in its order: the home
# and what is below it (declined unattended); the other homes beside it; the places for data inside
# the system's folders; the system's folders and what is below them; the roots of the drives.
refusal() {
    local target home users folder
    target=$(comparable "$1")
    # Without HOME the toolkit takes "/" for the home.
    home=$(comparable "${HOME:-/}")
    # The other homes are those beside the home where its links lead.
    users=$(realpath -m -- "${HOME:-/}")
    users=${users%/*}/
    if within "$home" "$target"; then
        echo "it lies below the home, ${HOME:-/}"
        return
    fi
    if [ "$users" != / ] && within "$(comparable "$users")" "$target"; then
        echo "it lies among the users' homes, ${users%/}"
        return
    fi
    for folder in /run/media /var/tmp; do
        if [ "$target" != "$(comparable "$folder")" ] && within "$(comparable "$folder")" "$target"; then
            return
        fi
    done
    for folder in /usr /opt /bin /boot /dev /etc /home /lib /lib32 /lib64 /lost+found /proc /root /run /sbin \
        /sys /var; do
        if within "$(comparable "$folder")" "$target"; then
            echo "it lies among the system's folders, in $folder"
            return
        fi
    done
    for folder in / /media /mnt /srv; do
        if [ "$target" = "$(comparable "$folder")" ]; then
            echo "it is the system's folder $folder"
            return
        fi
    done
}

# The folder as given, made absolute (the program is given it so); the default one is judged by the
# name it will have, before it is made.
demo=
[ -z "${DEMO_DIR:-}" ] || demo=$(realpath -m -s -- "$DEMO_DIR")
if [ -n "$demo" ]; then
    shown="DEMO_DIR=$DEMO_DIR"
else
    shown="the demo's folder /tmp/n7-fetchling-demo.XXXXXX"
fi
# The settings store goes into the folder itself, the documents below it: both must be fit.
for folder in "${demo:-/tmp/n7-fetchling-demo.XXXXXX}" "${demo:-/tmp/n7-fetchling-demo.XXXXXX}/out"; do
    why=$(refusal "$folder")
    if [ -n "$why" ]; then
        echo "demo.sh: $shown cannot hold the demo: $why." >&2
        echo "demo.sh: an unattended run does not unload there; choose a folder outside the home and the" \
            "system's folders (below /tmp, say) for DEMO_DIR." >&2
        exit 1
    fi
done

if [ -n "${DEMO_PROGRAM:-}" ]; then
    program=$DEMO_PROGRAM
else
    # shellcheck source=scripts/program-packages.sh
    source "$root/scripts/program-packages.sh"
    "$root/scripts/install-packages.sh" "${program_packages[@]}"
    build=${BUILD_DIR:-$root/build}
    # The program alone needs no test libraries; a folder that scripts/test.sh configured keeps its tests.
    testing=()
    [ -f "$build/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF)
    cmake -S "$root" -B "$build" -G Ninja "${testing[@]}" >/dev/null
    cmake --build "$build" --target N7_Fetchling -- -j"${JOBS:-4}"
    program="$build/src/app/N7_Fetchling"
fi

[ -n "$demo" ] || demo=$(mktemp -d /tmp/n7-fetchling-demo.XXXXXX)
export N7_REGISTRY_DIR="$demo/registry"
export QT_QPA_PLATFORM=offscreen
"$program" --configure-demo "$root/samples/sandbox" "$demo/out"
# The run's output is shown as it comes, and its "Протокол: " lines name the protocols of this run,
# which an earlier demo's in the same folder must not be taken for.
protocols=()
status=0
while IFS= read -r line; do
    printf '%s\n' "$line"
    if [[ $line == "Протокол: "* ]]; then
        protocols+=("${line##*/}")
    fi
done < <("$program" /AUTOSTART)
wait $! || status=$?

echo
echo "Unload folder: $demo/out"
echo "Protocols written:"
[ ${#protocols[@]} -gt 0 ] || protocols=(none)
printf '  %s\n' "${protocols[@]}"
exit "$status"
