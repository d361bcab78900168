#pragma once
// The pages of the program, one entry each in app/page_list.cpp. The main window
// creates the windows in list order, the tree shows a page for the nodes of its entry,
// RefreshAll calls the refresh hooks the entry names in the places it gives, the shut-down
// calls the store hook of the page shown, and KillAllTimers stops the page timers it lists.
// A new page is one entry there plus its own files.
#include <array>
#include <span>
#include <string>
#include <vector>

class PageBase;

// The parts of RefreshAll's page pass, in the order they run: the first hooks, the two
// axis pages once per axis and once more for the current axis, the middle hooks, and the
// ETS pages once per slot and once more for the current slot.
enum class RefreshPass { First, EachAxis, Middle, EachEtsSlot };

struct PageHook {
    const char* method = nullptr;  // null: the page has no such hook
    void (*call)() = nullptr;
};

struct PageNodes {
    int first;  // the tree nodes that show the page; the context (axis, slot, F-key)
    int last;   // comes from the node
};

struct PageRefresh {
    RefreshPass pass;
    int place;  // order within the pass, from 1
    PageHook hook;
};

struct PageStore {
    int place = 0;  // order of the store hooks, from 1; 0: no store hook at exit
    PageHook hook;
};

// The list's order is the order in which the windows are created.
struct PageEntry {
    PageBase* page;
    const char* className;
    PageNodes nodes;
    PageRefresh refresh;
    PageStore store;
    std::array<int*, 3> timers;  // the page's timer-id members that KillAllTimers stops
};

std::span<const PageEntry> PageList();

// The page a tree node shows; null for group nodes, node 53 and unknown nodes.
PageBase* NodePage(int node);

// The entries of one refresh pass, or those with a store hook, in their order.
std::vector<const PageEntry*> RefreshPassEntries(RefreshPass pass);
std::vector<const PageEntry*> StorePassEntries();

// "Class::Method" of a hook, as the hook observer is told.
std::string HookName(const PageEntry& entry, const PageHook& hook);
