// The README's pictures under docs/ are what the commands beside them make:
// each command in the README that writes docs/NAME.png is run again and
// must make that file byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/capture/capture_run.h"
#include "tests/support/test_user.h"

namespace {

struct PictureCommand {
  std::vector<std::string> arguments;  // after the program's name, the output's among them
  std::string picture;                 // the output as the README names it: docs/NAME.png
};

std::vector<PictureCommand> CommandsInReadme() {
  std::istringstream readme(testing_support::ReadTextFile(std::string(SOURCE_FOLDER) + "/README.md"));
  const std::regex command_line(R"(^ *dazzle-beads-capture( [^`]*)--output (docs/[a-z0-9-]+\.png) *$)");
  std::vector<PictureCommand> commands;
  std::string line;
  while (std::getline(readme, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, command_line)) continue;
    PictureCommand command;
    std::istringstream words(match[1].str());
    for (std::string word; words >> word;) command.arguments.push_back(word);
    command.picture = match[2].str();
    commands.push_back(command);
  }
  return commands;
}

TEST(ReadmePictures, EachCommandStillMakesItsPictureByteForByte) {
  const std::vector<PictureCommand> commands = CommandsInReadme();
  ASSERT_EQ(commands.size(), 3u) << "the README shows three pictures, each below its command";
  capture_testing::ScratchFolder folder("dazzle-capture-docs-");
  for (const PictureCommand& command : commands) {
    const std::string made = folder.Path() + "/" + command.picture.substr(command.picture.rfind('/') + 1);
    std::vector<std::string> arguments = command.arguments;
    arguments.insert(arguments.end(), {"--output", made});
    const capture_testing::CaptureEnd end = capture_testing::RunCapture(arguments);
    ASSERT_TRUE(end.exited && end.exit_code == 0) << command.picture << ": " << end.error_output;
    const std::string committed = testing_support::ReadTextFile(std::string(SOURCE_FOLDER) + "/" + command.picture);
    ASSERT_FALSE(committed.empty()) << command.picture << " is not in the tree";
    EXPECT_TRUE(testing_support::ReadTextFile(made) == committed)
        << command.picture << " is no longer what its command makes";
  }
}

}  // namespace
