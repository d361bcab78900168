#pragma once
// A task of the worker thread: the request that starts it and the function that does the
// work on the worker thread, to its end. The task list (app/worker_task_list.cpp) holds
// one row per request; a new task is one row there plus its own files.
#include <cstdint>
#include <span>

#include "link/worker_messages.h"

class CMorvaThread;

using WorkerTask = void (*)(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

struct WorkerTaskEntry {
    WorkerMsgId id;
    WorkerTask run;  // null while the work is not built: the request ends at once
};

std::span<const WorkerTaskEntry> WorkerTaskList();

// The task of a request; null when the list has none.
WorkerTask FindWorkerTask(WorkerMsgId id);
