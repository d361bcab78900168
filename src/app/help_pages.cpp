/*
 * Finds the manual page for a tree node by scanning a table of node ranges, each holding its
 * chapter's first page in both manuals.
 */
#include "app/help_pages.h"

namespace {

struct Chapter {
    int firstNode;
    int lastNode;
    int englishPage;
    int germanPage;
};

// The edition of the manuals that comes with the program.
constexpr Chapter kChapters[] = {
    {1, 1, 9, 9},     {2, 2, 12, 12},   {3, 3, 14, 14},   {4, 4, 16, 16},   {6, 8, 20, 19},
    {10, 10, 22, 21}, {11, 11, 25, 24}, {12, 17, 27, 26}, {18, 21, 32, 30}, {22, 22, 35, 33},
    {23, 23, 39, 36}, {24, 24, 40, 38}, {25, 25, 44, 42}, {26, 26, 46, 45}, {31, 31, 57, 56},
    {41, 44, 46, 45}, {53, 54, 48, 47}, {55, 66, 51, 50}, {67, 67, 53, 52}, {75, 75, 5, 5},
    {76, 76, 55, 54}, {77, 77, 43, 41},
};

}  // namespace

int HelpPageOf(int node, int language) {
    for (const Chapter& c : kChapters) {
        // Both ends count: node 7 lies in 6 to 8 and gives 19 for language 1, otherwise 20.
        if (node >= c.firstNode && node <= c.lastNode) return language == 1 ? c.germanPage : c.englishPage;
    }
    return 1;
}
