#!/usr/bin/python3
"""Prints the "Статистика" sheet of an Excel protocol to PDF as LibreOffice Calc lays out its pivot
table, for the README's picture: the pivot table alone, its columns as wide as their texts, on
landscape pages as wide as the table. The workbook itself is only read.

LibreOffice lays the pivot table out in its own form, a column for each row field, while the
workbook's column widths suit Excel's compact form, all row fields in the first column and the
counts in the next three: printed with those widths, every counterparty is cut to its INN and the
column headers to their first letters.

    print-statistics.py <protocol.xlsx> <out.pdf> <office profile folder>

Needs LibreOffice Calc and python3-uno (Debian's Python, /usr/bin/python3).
"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

SHEET = "Статистика"
# A first start of the office suite on a small machine takes a while.
CONNECT_SECONDS = 180
# Page margins, in hundredths of a millimetre.
MARGIN = 500


def prop(name, value):
    item = PropertyValue()
    item.Name = name
    item.Value = value
    return item


def file_url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + CONNECT_SECONDS
    while True:
        try:
            return resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.5)


def lay_out(document):
    sheet = document.Sheets.getByName(SHEET)
    pivots = sheet.getDataPilotTables()
    if pivots.getCount() != 1:
        sys.exit(f"print-statistics: the sheet {SHEET} holds {pivots.getCount()} pivot tables, not one")
    area = pivots.getByIndex(0).getOutputRange()
    first, last = area.StartColumn, area.EndColumn

    # The columns fitted to their texts; the title in the table's corner is left out of the fit and
    # runs on over the empty cells beside it.
    title = sheet.getCellByPosition(first, area.StartRow)
    text = title.getString()
    title.setString("")
    columns = sheet.getColumns()
    for column in range(first, last + 1):
        columns.getByIndex(column).OptimalWidth = True
    title.setString(text)
    # Each header of the two head rows on its own lines, as its text breaks them; a cell shows its
    # breaks only when it wraps, and only once its text is set again.
    rows = sheet.getRows()
    for row in (area.StartRow, area.StartRow + 1):
        for column in range(first, last + 1):
            if (column, row) != (first, area.StartRow):
                cell = sheet.getCellByPosition(column, row)
                cell.IsTextWrapped = True
                cell.setString(cell.getString())
        rows.getByIndex(row).OptimalHeight = True

    sheet.setPrintAreas((area,))
    style = document.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
    width, height = style.Width, style.Height
    style.IsLandscape = True
    style.Width, style.Height = max(width, height), min(width, height)
    style.LeftMargin = style.RightMargin = style.TopMargin = style.BottomMargin = MARGIN
    style.HeaderIsOn = False
    style.FooterIsOn = False
    # As wide as one page; as many pages down as the table takes.
    style.ScaleToPagesX = 1
    style.ScaleToPagesY = 0
    return sheet.getCellRangeByPosition(first, area.StartRow, last, area.EndRow)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    workbook, pdf, profile = sys.argv[1:]
    pipe = f"n7-fetchling-pictures-{os.getpid()}"
    office = subprocess.Popen(
        ["soffice", f"-env:UserInstallation={file_url(profile)}", "--headless", "--invisible", "--norestore",
         f"--accept=pipe,name={pipe};urp;"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        context = connect(pipe)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        document = desktop.loadComponentFromURL(file_url(workbook), "_blank", 0,
                                                (prop("Hidden", True),))
        try:
            table = lay_out(document)
            data = uno.Any("[]com.sun.star.beans.PropertyValue", (prop("Selection", table),))
            document.storeToURL(file_url(pdf), (prop("FilterName", "calc_pdf_Export"), prop("FilterData", data)))
        finally:
            document.close(True)
        try:
            desktop.terminate()
        except Exception:
            # The office ends as it closes the connection: the call may get no answer.
            pass
        office.wait(timeout=60)
    finally:
        if office.poll() is None:
            office.kill()
            office.wait()


if __name__ == "__main__":
    main()
