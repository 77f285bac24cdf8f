// The saver's settings for xscreensaver-settings against its command line:
// the command and every menu choice are options the saver takes, the menu
// offers each mode of the show once, and the file names the program.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/saver/saver_options.h"
#include "show/mode_table.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> AttributeValues(const std::string& text, const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex pattern("\\s" + attribute + "=\"([^\"]*)\"");
  for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern); match != std::sregex_iterator(); ++match) {
    values.push_back((*match)[1]);
  }
  return values;
}

TEST(SaverSettingsFile, TheCommandAndEveryChoiceAreOptionsOfTheSaverAndEachModeIsOfferedOnce) {
  const std::string text = ReadFile(SAVER_SETTINGS_FILE);
  ASSERT_FALSE(text.empty()) << SAVER_SETTINGS_FILE;
  EXPECT_EQ(AttributeValues(text, "name"), std::vector<std::string>{"dazzle-beads-saver"});
  const std::vector<std::string> command = AttributeValues(text, "arg");
  ASSERT_EQ(command.size(), 1u);
  EXPECT_EQ(command[0], "--root");
  std::multiset<int> modes_offered;
  for (const std::string& choice : AttributeValues(text, "arg-set")) {
    std::vector<std::string> line = Words(command[0]);
    for (const std::string& word : Words(choice)) line.push_back(word);
    const SaverOptionsParse parse = ParseSaverOptions(line);
    EXPECT_TRUE(parse.Valid()) << choice << ": " << parse.error;
    if (parse.options.mode != nullptr) modes_offered.insert(parse.options.mode->screen_width);
  }
  std::multiset<int> modes_of_the_show;
  for (const ModeChoice& mode : ModeTable) modes_of_the_show.insert(mode.screen_width);
  EXPECT_EQ(modes_offered, modes_of_the_show);
  // One choice without a mode: the default, the largest mode that fits.
  EXPECT_EQ(AttributeValues(text, "_label").size() - 1, modes_offered.size() + 1);
}

}  // namespace
