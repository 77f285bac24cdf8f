// Looking up the unprivileged user and preparing files it can reach: the
// build folder may lie under a path that user cannot enter, so programs are
// copied into a folder under /tmp that it owns.
#include "tests/support/test_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

UserIdentity UnprivilegedUser() {
  if (geteuid() != 0) return UserIdentity{geteuid(), getegid()};
  // 65534 stands in for both ids when the user database has no "nobody" entry.
  UserIdentity user{65534, 65534};
  if (const passwd* entry = getpwnam("nobody")) user = UserIdentity{entry->pw_uid, entry->pw_gid};
  return user;
}

std::string MakeFolderFor(const UserIdentity& owner, const std::string& prefix, mode_t mode) {
  // mkdtemp overwrites the six X's in place, so from here on `pattern` holds the real path.
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  // mkdtemp creates the folder with mode 0700, so `mode` needs its own chmod; ownership is handed
  // over only as root, since other users already own what they create.
  if (chmod(pattern.c_str(), mode) != 0 || (geteuid() == 0 && chown(pattern.c_str(), owner.uid, owner.gid) != 0)) {
    rmdir(pattern.c_str());
    return "";
  }
  return pattern;
}

std::string ProgramForUser(const std::string& program, const std::string& user_folder) {
  if (program.find('/') == std::string::npos) return program;
  const std::filesystem::path programs_folder = std::filesystem::path(user_folder) / "programs";
  const std::filesystem::path copy = programs_folder / std::filesystem::path(program).filename();
  // An earlier copy is found by file name alone: "build/bin/show" becomes
  // `user_folder`/programs/show.
  if (access(copy.c_str(), X_OK) == 0) return copy.string();
  std::error_code error;
  std::filesystem::create_directories(programs_folder, error);
  // An explicit chmod, because a strict umask could leave this process's folder closed to the
  // other user.
  if (error || chmod(programs_folder.c_str(), 0755) != 0) return "";
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (error || chmod(copy.c_str(), 0755) != 0) return "";
  return copy.string();
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing flushes the buffer, so a write that fails only then still shows in good().
  file.close();
  return file.good() && chmod(path.c_str(), 0644) == 0;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void RemoveFolder(const std::string& path) {
  if (path.empty()) return;
  // With an error code remove_all reports failures without throwing, which matters because
  // XServer's destructor calls this.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace testing_support
