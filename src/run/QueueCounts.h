#pragma once

namespace diadoc {
class AsyncContents;
class AsyncTasks;
} // namespace diadoc

namespace run {

// The sizes of the list-request queue's lists as one change left them.
struct TaskCounts
{
    int waiting = 0;   // list 1: requests waiting to start
    int retrying = 0;  // list 2: requests waiting to be retried
    int executing = 0; // list 3: requests in flight
    int executed = 0;  // list 4: requests executed with a non-empty list
    int empty = 0;     // requests that ended with an empty list or were dropped
    int documents = 0; // documents listed by the executed requests

    // The one reading of the queue's lists, for the run's observer and a window's tabs alike.
    static TaskCounts of(const diadoc::AsyncTasks& tasks);
};

// The sizes of the download queue's lists as one change left them.
struct DocCounts
{
    int waiting = 0;   // list 1
    int retrying = 0;  // list 2
    int unloading = 0; // list 3
    int unloaded = 0;  // list 4
    int ignored = 0;   // list 5

    static DocCounts of(const diadoc::AsyncContents& docs);
};

} // namespace run
