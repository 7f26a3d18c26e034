#pragma once
// The folder-tree replacement as the user runs it: the main window under the offscreen
// platform, its pair memos and fields filled, its folder button pressed, the end read
// from its status line. The window is made once, before any run is timed.
#include <memory>

#include "replacedriver.h"

std::unique_ptr<ReplaceDriver> MakeWindowDriver();
