# Sourced by the build scripts: the CMake arguments of a Release build with Debian's hardening
# flags, as its own package builds take them (bindnow among them, which only "+all" adds), read in
# the checkout so that the paths they map are the sources'. The debugging information of "-g"
# would only be stripped again: no debug symbols package is made. Their "-O2", Debian's own level,
# stays the optimisation in place of the Release build's "-O3".
#   hardened_cmake_args  the arguments, an array
hardening_flag() { (cd "$(dirname "${BASH_SOURCE[0]}")/.." && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
hardened_cmake_args=(
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_FLAGS="$(echo "$(hardening_flag CPPFLAGS) $(hardening_flag CXXFLAGS)" | sed -E 's/(^| )-g( |$)/ /g')"
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG
    -DCMAKE_EXE_LINKER_FLAGS="$(hardening_flag LDFLAGS)"
)
