#pragma once
// The 38 page objects, in the order of the page table.
#include <array>
#include <string>
#include <vector>

#include "app/page_table.h"

class PageBase;

const std::array<PageBase*, kPageCount>& AllPages();

// The page object a tree node shows; null for group nodes and node 53.
PageBase* NodePage(int node);

// The hooks of the exit store pass, in their order, by name ("CDialogAxisSetup::StorePage").
std::vector<std::string> StoreHookNames();
