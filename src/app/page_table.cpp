/*
 * Translates tree node numbers into page numbers through a table of inclusive ranges, where 0
 * stands for no page.
 */
#include "app/page_table.h"

namespace {

struct NodeRange {
    int first;
    int last;
    int page;
};

constexpr NodeRange kNodePages[] = {
    {1, 1, 1},    {2, 2, 3},    {3, 3, 4},    {4, 4, 5},    {5, 5, 6},    {6, 8, 2},    {9, 9, 35},
    {10, 10, 28}, {11, 11, 29}, {14, 17, 9},  {18, 21, 10}, {22, 22, 18}, {23, 23, 19}, {24, 24, 11},
    {25, 25, 13}, {26, 26, 14}, {27, 27, 15}, {28, 28, 16}, {29, 29, 36}, {30, 30, 37}, {31, 31, 33},
    {33, 36, 24}, {37, 40, 25}, {41, 44, 26}, {45, 48, 32}, {49, 52, 27}, {54, 54, 20}, {56, 66, 21},
    {67, 67, 22}, {68, 68, 30}, {69, 69, 38}, {71, 71, 17}, {72, 72, 23}, {73, 73, 31}, {74, 74, 34},
    {75, 75, 8},  {76, 76, 7},  {77, 77, 12},
};

}  // namespace

// Node 15 lies in 14 to 17 and gives page 9; node 53 lies in no range and gives 0.
int NodePageNumber(int node) {
    for (const NodeRange& r : kNodePages) {
        if (node >= r.first && node <= r.last) return r.page;
    }
    return 0;
}
