// Quoting for the shell commands the end-to-end harnesses build: a word in
// single quotes that the shell reads back as the same text.
#pragma once

#include <string>

namespace testing_support {

// `text` as one shell word, whatever characters it holds.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char character : text) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  return quoted + "'";
}

}  // namespace testing_support
