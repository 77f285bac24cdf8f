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
// What the unprivileged user runs for `program`: `program` itself when it names no folder (a tool found in PATH),
// else a copy in `user_folder`/programs, `user_folder` being one MakeFolderFor made for that user. The build may lie
// in a folder that user cannot enter (a clone in root's home or in a mktemp -d folder), so every test that runs a
// program of the build as that user runs it through here. The copy is made on first use and shared by later calls,
// for a copy that runs cannot be overwritten; "" when it could not be made.
std::string ProgramForUser(const std::string& program, const std::string& user_folder);
// Writes `text` to `path`, readable by everyone; returns whether it was written whole.
bool WriteTextFile(const std::string& path, const std::string& text);
// Reads a whole file; "" when it cannot be read.
std::string ReadTextFile(const std::string& path);
// Removes `path` and everything below it.
void RemoveFolder(const std::string& path);

}  // namespace testing_support
