/*
 * Reads the size of each numbered list of the list-request and download queues into plain count
 * structs, so a change of either queue reaches its readers as one snapshot of numbers.
 */
#include "QueueCounts.h"

#include "diadoc/AsyncContents.h"
#include "diadoc/AsyncTasks.h"

namespace run {

TaskCounts TaskCounts::of(const diadoc::AsyncTasks& tasks)
{
    return {.waiting = tasks.Count(1),
            .retrying = tasks.Count(2),
            .executing = tasks.Count(3),
            .executed = tasks.Count(4),
            .empty = tasks.Count(5),
            .documents = tasks.DocumentsCount()};
}

DocCounts DocCounts::of(const diadoc::AsyncContents& docs)
{
    return {.waiting = docs.Count(1),
            .retrying = docs.Count(2),
            .unloading = docs.Count(3),
            .unloaded = docs.Count(4),
            .ignored = docs.Count(5)};
}

} // namespace run
