#pragma once
// What the program sets up around the application object; the tests share it.

// Before the application object exists: the Chinese locale (so the browser's own
// pages are Chinese), the browser's needs (shared GL contexts; no sandbox as root).
void PrepareApplicationEnvironment();
// The application title, which names the task bar button and captions plain boxes.
void SetApplicationTitle();
