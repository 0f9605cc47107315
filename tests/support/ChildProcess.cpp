#include "ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>

namespace testsupport {

std::optional<int> inChildProcess(const std::function<int()>& check)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        const int value = check();
        std::fflush(nullptr);
        ::_exit(value);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    if (!WIFEXITED(status))
        return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WEXITSTATUS(status);
}

bool limitAddressSpace(qint64 headroomBytes)
{
    // The first field of statm is the size of the address space in pages.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return false;
    const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{used + static_cast<rlim_t>(headroomBytes), used + static_cast<rlim_t>(headroomBytes)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

bool exhaustMemory()
{
    if (!limitAddressSpace(0))
        return false;
    // Each block holds the address of the one before, so that the chain itself needs no memory.
    void* taken = nullptr;
    const auto take = [&taken](std::size_t size) {
        while (void* block = std::malloc(size)) {
            *static_cast<void**>(block) = taken;
            taken = block;
        }
    };
    // Large blocks first, then every small size: the allocator keeps freed blocks of each small
    // size apart, and any of them would still serve a request of its size.
    constexpr std::size_t kSmall = 2048;
    for (std::size_t size = std::size_t(1) << 20; size > kSmall; size /= 2)
        take(size);
    for (std::size_t size = kSmall; size >= sizeof(void*); size -= sizeof(void*))
        take(size);
    // The chain and the probe are kept where the optimiser must assume they are read: it may
    // otherwise drop allocations nobody reads, and take an unread malloc for one that succeeds.
    asm volatile("" : : "r"(taken) : "memory");
    void* probe = std::malloc(1);
    asm volatile("" : "+r"(probe));
    return probe == nullptr;
}

qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace testsupport
