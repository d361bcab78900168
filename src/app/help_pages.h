#pragma once
// Where each page's chapter begins in the two manuals.

// The page of the German manual (language 1) or of the English one (any other language)
// for a tree node; 1 for nodes without a chapter of their own and outside 0 to 77.
int HelpPageOf(int node, int language);
