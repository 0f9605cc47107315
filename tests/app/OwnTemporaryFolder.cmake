# Included by the scripts that run the program: the temporary folder is the script's own, below
# WORK, so that what the program leaves there (the toolkit's runtime folder when none is set, a
# workbook that the unload folder did not take) goes with the test.
set(ENV{TMPDIR} "${WORK}/tmp")
file(MAKE_DIRECTORY "$ENV{TMPDIR}")
