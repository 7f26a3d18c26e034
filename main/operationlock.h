#pragma once
// One operation at a time: a batch, restore or rename lets pending window events run
// between files, and a second start of any of them during that time is ignored.

class OperationLock final {
 public:
  // Takes the process-wide lock when no operation holds it.
  OperationLock();
  ~OperationLock();
  OperationLock(const OperationLock&) = delete;
  OperationLock& operator=(const OperationLock&) = delete;

  // False when another operation was already running: the caller does nothing.
  bool acquired() const { return m_acquired; }
  explicit operator bool() const { return m_acquired; }

  // True while some operation holds the lock.
  static bool busy();

 private:
  bool m_acquired;
};
