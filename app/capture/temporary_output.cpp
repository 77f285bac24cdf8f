// The hidden file beside the output. Beside it, not in /tmp, because only a
// rename within one file system is atomic.
#include "app/capture/temporary_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

bool TemporaryOutput::Create(const std::string& output) {
  output_ = output;
  const size_t slash = output.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
  std::string pattern = folder + "." + name + ".part-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const int descriptor = mkstemp(path.data());
  if (descriptor < 0) {
    failure_ = "cannot write in " + (folder.empty() ? std::string(".") : folder) + ": " + std::strerror(errno);
    return false;
  }
  path_ = path.data();
  exists_ = true;
  // mkstemp makes the file for its owner alone; the output gets the usual permissions, as any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  close(descriptor);
  return true;
}

bool TemporaryOutput::Commit() {
  if (std::rename(path_.c_str(), output_.c_str()) != 0) {
    failure_ = std::string("cannot give the finished file its name: ") + std::strerror(errno);
    Remove();
    return false;
  }
  exists_ = false;
  return true;
}

void TemporaryOutput::Remove() {
  if (!exists_) return;
  unlink(path_.c_str());
  exists_ = false;
}
