#!/usr/bin/env bash
# Makes the README's pictures from the real program and the protocols of a real run over the
# bundled sample service, and writes them into docs/images:
#   main-window.png       the main window after the run, drawn off screen as the window tests draw it
#   html-protocol.png     the run's HTML protocol as a browser shows it (headless Chromium)
#   excel-statistics.png  the Excel protocol's "Статистика" sheet with its pivot table, as
#                         LibreOffice Calc prints it
# Run it again when the window or a protocol changes. It installs what it needs (the build's
# packages, LibreOffice Calc, Chromium, poppler-utils, pngquant), as root or through sudo; CI does
# not run it. Each picture is kept small: its colours are reduced to a palette (pngquant).
#   BUILD_DIR  build folder (default: build)
#   JOBS       build jobs (default: 4)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/install-packages.sh" chromium poppler-utils pngquant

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

# The workbook printed by LibreOffice Calc, each sheet on one page of its own size; the page that
# holds the statistics sheet's title is drawn.
cp "$(protocol .xlsx)" "$work/protocol.xlsx"
soffice -env:UserInstallation="file://$work/office" --headless \
    --convert-to 'pdf:calc_pdf_Export:{"SinglePageSheets":{"type":"boolean","value":"true"}}' \
    --outdir "$work" "$work/protocol.xlsx" >"$work/office.log" 2>&1 || { cat "$work/office.log" >&2; exit 1; }
pages=$(pdfinfo "$work/protocol.pdf" | awk '/^Pages:/ { print $2 }')
page=
for ((n = 1; n <= pages; n++)); do
    if pdftotext -f "$n" -l "$n" "$work/protocol.pdf" - | grep -q 'Статистика выгрузки за период'; then
        page=$n
        break
    fi
done
[ -n "$page" ] || { echo "make-pictures: no page of the workbook holds the statistics sheet" >&2; exit 1; }
# The sheet's top: its title, the pivot table's head and its first organisation.
pdftoppm -png -r 96 -f "$page" -l "$page" -x 0 -y 0 -W 1200 -H 800 -singlefile "$work/protocol.pdf" \
    "$work/excel-statistics"

for picture in main-window html-protocol excel-statistics; do
    pngquant --force --strip --output "$images/$picture.png" 256 "$work/$picture.png"
done

ls -l "$images"
