// Reads this process's resident memory from /proc, for benchmarks that
// show memory does not grow with the length of a run.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace bench {

// The value in KiB of a field such as "VmRSS" or "VmHWM" of /proc/self/status, or -1.
inline int64_t ProcStatusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

}  // namespace bench
