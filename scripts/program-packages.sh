# shellcheck shell=bash
# The Debian packages that configuring and building the program itself needs: the build tools and
# the development files of the libraries it links, which bring the libraries a run of the program
# needs (Qt's offscreen platform among them). Sourced by the scripts that build it: demo.sh and
# package.sh install these alone, setup.sh adds what the tests and the checks need.
# shellcheck disable=SC2034
program_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev
    libzip-dev zlib1g-dev libpugixml-dev libxlsxwriter-dev
)
