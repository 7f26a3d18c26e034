#pragma once
// Work whose errors end it quietly: what it did before the error stays done, and the
// caller carries on as if it had finished.

template <class F>
void DropErrors(F&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}
