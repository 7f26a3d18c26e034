#pragma once
// The folder-tree operations as the user runs them: the main window under the offscreen
// platform, its pair memos and fields filled, the source folder entered with the Enter
// key, a button pressed (the folder replacement, the restore, the tree rename), the end
// read from the status line and the progress bar. The window is made once, before any
// run is timed.
#include <memory>

#include "treedriver.h"

std::unique_ptr<TreeDriver> MakeWindowDriver();
