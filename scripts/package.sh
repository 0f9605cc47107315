#!/usr/bin/env bash
# Makes the Debian package of the program: a Release build of the program alone (no tests) with
# Debian's hardening flags, and a .deb through CPack, whose dependencies dpkg-shlibdeps reads from
# the libraries the program links.
# Prints the package's path as its last line.
#   BUILD_DIR  build folder (default: build-package)
#   CXX        the compiler, as for any CMake build (read at the folder's first configure)
#   JOBS       parallel compile jobs (default: one per processor)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-packages.sh" \
    cmake ninja-build g++ pkg-config \
    qt6-base-dev libgl-dev libzip-dev zlib1g-dev libpugixml-dev libxlsxwriter-dev \
    dpkg-dev file

build=${BUILD_DIR:-build-package}
# Debian's hardening flags, as its own package builds take them (bindnow among them, which only
# "+all" adds), read in the checkout so that the paths they map are the sources'. The debugging
# information of "-g" would only be stripped again: no debug symbols package is made. Their "-O2",
# Debian's own level, stays the optimisation in place of the Release build's "-O3".
flags() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cxxflags=$(echo "$(flags CPPFLAGS) $(flags CXXFLAGS)" | sed -E 's/(^| )-g( |$)/ /g')
started=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DFETCHLING_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >&2
cmake --build "$build" -- -j"${JOBS:-$(nproc)}" >&2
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
