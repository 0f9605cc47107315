#!/usr/bin/env bash
# Makes the Debian package of the program: a Release build of the program alone (no tests) with
# Debian's hardening flags (scripts/hardening-flags.sh), and a .deb through CPack, whose
# dependencies dpkg-shlibdeps reads from the libraries the program links.
# Prints the package's path as its last line.
#   BUILD_DIR  build folder (default: build-package)
#   CXX        the compiler, as for any CMake build (read at the folder's first configure)
#   JOBS       parallel compile jobs (default: one per processor)
#   PACKAGE_EXISTING_BUILD  set to 1 to pack the program of BUILD_DIR as that tree was configured
#              by `FETCHLING_HARDENED=1 scripts/test.sh` (the same flags), building nothing else
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/program-packages.sh
source "$root/scripts/program-packages.sh"
# dpkg-buildflags for the hardening flags, and file for dpkg-shlibdeps.
"$root/scripts/install-packages.sh" "${program_packages[@]}" dpkg-dev file

build=${BUILD_DIR:-build-package}
started=$SECONDS
if [ "${PACKAGE_EXISTING_BUILD:-0}" = 1 ]; then
    # A tree that scripts/test.sh configured with FETCHLING_HARDENED=1 holds the same program.
    grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" || {
        echo "package.sh: $build is no hardened Release build (FETCHLING_HARDENED=1 scripts/test.sh makes one)" >&2
        exit 1
    }
    cmake --build "$build" --target N7_Fetchling -- -j"${JOBS:-$(nproc)}" >&2
else
    # shellcheck source=scripts/hardening-flags.sh
    source "$root/scripts/hardening-flags.sh"
    cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DFETCHLING_BENCH=OFF "${hardened_cmake_args[@]}" >&2
    cmake --build "$build" -- -j"${JOBS:-$(nproc)}" >&2
fi
echo "package.sh: built $build in $((SECONDS - started)) s" >&2

started=$SECONDS
# An older package of another version must not be taken for this one.
rm -f "$build"/n7-fetchling_*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/n7-fetchling_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package.sh: CPack left no single package in $build" >&2
    exit 1
fi
echo "package.sh: packed in $((SECONDS - started)) s" >&2
realpath "${debs[0]}"
