#pragma once
// Message boxes. Plain boxes carry the application's name as their caption. Tests
// install a hook that answers instead of a modal box.
#include <QString>
#include <functional>

class QWidget;

namespace msgbox {

enum class Kind { Plain, YesNo, Error };

// A plain box with an OK button.
void ShowMessage(const QString& text);
// A Yes/No question without an icon; true for Yes.
bool AskYesNo(const QString& text, const QString& caption);
// An error box with an OK button.
void ShowError(const QString& text);

// While a hook is set, every box goes to it instead of the screen; its result is the
// answer of a Yes/No question (true for Yes).
using Hook = std::function<bool(Kind kind, const QString& text, const QString& caption)>;
void setHook(Hook hook);

}  // namespace msgbox
