// The capture's file while it is written: a hidden file beside the output
// that becomes the output only when it is whole, and is removed otherwise,
// so that no half-written file is ever left under the output's name.
#pragma once

#include <string>

class TemporaryOutput {
 public:
  // Creates the hidden file beside `output`; false with Failure() when the folder takes no file.
  bool Create(const std::string& output);
  // The hidden file's path, to write to.
  const std::string& Path() const { return path_; }
  // Renames the hidden file to the output; false with Failure() (and the hidden file removed) when it cannot.
  bool Commit();
  // Removes the hidden file; does nothing once it is committed or removed.
  void Remove();
  const std::string& Failure() const { return failure_; }

 private:
  std::string output_;
  std::string path_;
  bool exists_ = false;
  std::string failure_;
};
