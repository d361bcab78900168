/*
 * Gives the shared window cell its single definition, starting at 0.
 */
#include "pages/ets/cal_learn_task.h"

std::atomic<int> CalLearnTask::WindowOpen{0};
