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

// Shows the message of the error being handled in an error box: what() of a
// std::exception, else a general text. Call it only from a catch block.
void ShowCurrentError() noexcept;

// Runs body; an error ends it and shows its message in an error box.
template <class F>
void ReportErrors(F&& body) noexcept {
  try {
    body();
  } catch (...) {
    ShowCurrentError();
  }
}

// While a hook is set, every box goes to it instead of the screen; its result is the
// answer of a Yes/No question (true for Yes).
using Hook = std::function<bool(Kind kind, const QString& text, const QString& caption)>;
void setHook(Hook hook);

}  // namespace msgbox
