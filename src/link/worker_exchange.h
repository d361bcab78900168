#pragma once
// The exchange of the worker's read-outs with the controller.

// Sends the command (a null command reads the next line of the last one) and reads one
// reply line of at most size - 1 characters into reply; the driver never takes the line a
// controller sends by itself at the end of a move for it. The driver's result.
int WorkerExchange(const char* command, char* reply, int size, int timeoutMs);
