#pragma once
// A window's size as the outer size, title bar and borders included, where a window
// manager draws them.
class QWidget;

// Gives the window this size now, as its inner size; once the window has shown and a
// window manager's frame around it is known, the inner size is made smaller by that
// frame, so that the whole window takes the given size. Without a frame the inner size
// stays. Done once: a window the user has sized keeps its size. A maximized window
// takes the outer size when it is first restored.
void SetOuterSize(QWidget* window, int width, int height);
