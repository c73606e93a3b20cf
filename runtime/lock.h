// The runtime's one lock: a kernel critical section, in which no other task
// runs. It guards the tracked heap's list, which every task shares.
#pragma once

#include "runtime/firmware.h"

namespace runtime {

class CriticalSection {
  public:
    CriticalSection() : saved_(OSCPUSaveSR()) {}
    ~CriticalSection() { OSCPURestoreSR(saved_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

  private:
    uint32_t saved_;
};

} // namespace runtime
