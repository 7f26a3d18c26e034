#include "main/operationlock.h"

#include <atomic>

namespace {
std::atomic<bool> running{false};
}

OperationLock::OperationLock() : m_acquired(!running.exchange(true)) {}

OperationLock::~OperationLock() {
  if (m_acquired) running.store(false);
}

bool OperationLock::busy() { return running.load(); }
