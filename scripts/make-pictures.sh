#!/usr/bin/env bash
# Makes the README's pictures from the real program and the protocols of a real run over the
# bundled sample service, and writes them into docs/images:
#   main-window.png       the main window after the run, drawn off screen as the window tests draw it
#   html-protocol.png     the run's HTML protocol as a browser shows it (headless Chromium)
#   excel-statistics.png  the Excel protocol's "Статистика" sheet with its pivot table, as
#                         LibreOffice Calc prints it with its columns fitted to their texts
# Run it again when the window or a protocol changes. It installs what it needs (the build's
# packages, LibreOffice Calc and its Python bridge, Chromium, poppler-utils, pngquant), as root or
# through sudo; CI does not run it. Each picture is kept small: its colours are reduced to a palette (pngquant).
#   BUILD_DIR  build folder (default: build)
#   JOBS       build jobs (default: 4)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# python3-uno: the statistics sheet is laid out for printing through LibreOffice's own interface.
"$root/scripts/install-packages.sh" chromium poppler-utils pngquant python3-uno

build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target N7_Fetchling make-window-picture -- -j"${JOBS:-4}"

images="$root/docs/images"
mkdir -p "$images"
work=$(mktemp -d /tmp/n7-fetchling-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT
export N7_REGISTRY_DIR="$work/registry"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# One run from the window's Execute button over a fresh settings store: the window's picture, and
# the protocols the other two pictures are made of.
"$build/src/app/N7_Fetchling" --configure-demo "$root/samples/sandbox" "$work/out"
"$build/tools/make-window-picture" "$work/main-window.png"
protocol() {
    local found
    found=$(find "$work/out" -maxdepth 1 -type f -name "Протокол*$1" | head -n 1)
    [ -n "$found" ] || { echo "make-pictures: the run wrote no $1 protocol" >&2; exit 1; }
    printf '%s\n' "$found"
}

# The HTML protocol, under a plain name (the browser takes it as a file address).
cp "$(protocol .htm)" "$work/protocol.htm"
chromium --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --hide-scrollbars --user-data-dir="$work/chromium" \
    --window-size=1400,1000 --force-device-scale-factor=0.75 --screenshot="$work/html-protocol.png" \
    "file://$work/protocol.htm" 2>"$work/chromium.log" ||
    { cat "$work/chromium.log" >&2; exit 1; }

# The statistics sheet's pivot table printed by LibreOffice Calc (scripts/print-statistics.py: the
# table alone, its columns fitted to their texts, landscape pages as wide as the table).
/usr/bin/python3 "$root/scripts/print-statistics.py" "$(protocol .xlsx)" "$work/statistics.pdf" "$work/office"
pdftotext -f 1 -l 1 "$work/statistics.pdf" - | grep -q 'Статистика выгрузки за период' ||
    { echo "make-pictures: the statistics sheet's first page does not hold its title" >&2; exit 1; }
# The first page's top, 1200 pixels wide: the title, the pivot table's head and its first
# organisation's counterparties.
pdftoppm -png -scale-to-x 1200 -scale-to-y -1 -f 1 -l 1 -x 0 -y 0 -W 1200 -H 800 -singlefile \
    "$work/statistics.pdf" "$work/excel-statistics"

for picture in main-window html-protocol excel-statistics; do
    pngquant --force --strip --output "$images/$picture.png" 256 "$work/$picture.png"
done

ls -l "$images"
