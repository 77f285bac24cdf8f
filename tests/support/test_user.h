// The unprivileged user that desktop servers and programs under test run as
// (sway and xscreensaver's savers refuse root, and CI runs as root), and the
// private folders they work in.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

struct UserIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
};

// "nobody" in its own group when this process is root, otherwise this process's own user.
UserIdentity UnprivilegedUser();
// Creates a new folder /tmp/<prefix>XXXXXX owned by `owner` with `mode`; returns its path, or "" when it failed.
std::string MakeFolderFor(const UserIdentity& owner, const std::string& prefix, mode_t mode);
// Copies the executable `source` into `folder` (keeping its name), runnable by everyone; returns the copy's path.
std::string CopyExecutable(const std::string& source, const std::string& folder);
// Writes `text` to `path`, readable by everyone; returns whether it was written whole.
bool WriteTextFile(const std::string& path, const std::string& text);
// Reads a whole file; "" when it cannot be read.
std::string ReadTextFile(const std::string& path);
// Removes `path` and everything below it.
void RemoveFolder(const std::string& path);

}  // namespace testing_support
