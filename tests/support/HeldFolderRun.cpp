/*
 * Wraps a run in the unload folder's lock, failing the test with an empty outcome when the folder
 * is refused.
 */
#include "HeldFolderRun.h"

#include <gtest/gtest.h>

#include "run/UnloadFolderLock.h"

namespace testsupport {

run::RunOutcome executeHoldingFolder(run::Run& runner, const run::RunRequest& request,
                                     const run::Organisations& organisations)
{
    const run::UnloadFolderLock folderLock(request.unloadFolder);
    // Only a refusal stops here; a lock that failed is still handed to execute.
    if (folderLock.isRefused()) {
        ADD_FAILURE() << run::UnloadFolderLock::refusalText(request.unloadFolder).toStdString();
        return {};
    }
    return runner.execute(request, organisations, folderLock);
}

} // namespace testsupport
