// The program's own judgement of unload folders for an unattended run, for the test that holds
// scripts/demo.sh to it: for each path given, one line: "refused" (among the system's folders),
// "declined" (better avoided: an unattended run takes the question's default answer, Cancel) or
// "taken". The special folders are the user's, from the environment, as the program takes them.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "core/mAPI.h"
#include "platform/shell/LinuxSpecialFolders.h"

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const platform::shell::LinuxSpecialFolders folders = platform::shell::LinuxSpecialFolders::forCurrentUser();
    const core::mAPI api(folders);
    for (int i = 1; i < argc; ++i) {
        // The folder as the check of the unload folder hands it on: with its closing "/".
        QString path = QFile::decodeName(argv[i]);
        if (!path.endsWith(u'/'))
            path += u'/';
        const char* verdict = api.IsFolderBanned(path)           ? "refused"
                              : api.IsFolderNotRecommended(path) ? "declined"
                                                                 : "taken";
        std::printf("%s\n", verdict);
    }
    return 0;
}
