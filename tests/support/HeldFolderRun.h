#pragma once

#include "run/Run.h"

namespace testsupport {

// Runs as a start does once its checks have passed: holding the unload folder's lock from before
// the run to its end. A folder that another run holds fails the test, and nothing runs.
run::RunOutcome executeHoldingFolder(run::Run& runner, const run::RunRequest& request,
                                     const run::Organisations& organisations);

} // namespace testsupport
