// The capture's ways of failing, as a user meets them: a wrong command line
// is named in one line with exit status 2; a folder that takes no file, a
// full disk and an interrupt leave no file behind, not even the hidden one.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "tests/capture/capture_run.h"
#include "tests/support/child_processes.h"

namespace {

using capture_testing::CaptureEnd;
using capture_testing::ScratchFolder;

// Runs the built capture as a child process in ways that must go wrong, then judges its wait
// status, its standard error and the names left in a scratch folder. Most cases go through
// RunCapture, which blocks until the child ends. The interrupt cases need StartCapture and
// AwaitCapture instead, so that a signal can be sent in between. Help and progress go through
// RunTool, because they check output that CaptureEnd does not carry. Each folder is listed before
// its ScratchFolder goes out of scope and takes the files with it.
int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The name also becomes the test's name, so it must be unique in its table and hold only
// characters that GoogleTest accepts there.
struct WrongCommandLine {
  const char* name;
  std::vector<std::string> arguments;  // the output, when there is one, is in the scratch folder
  // A substring looked for anywhere in the error output, so the option's name alone is enough.
  const char* named_problem;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const WrongCommandLine& mistake, std::ostream* out) { *out << mistake.name; }

class CaptureCommandLine : public testing::TestWithParam<WrongCommandLine> {};

TEST_P(CaptureCommandLine, IsRefusedInOneLineWithStatus2AndWritesNothing) {
  ScratchFolder folder("dazzle-capture-usage-");
  // The scratch folder is the working folder, so a relative output such as a.png would land in it
  // and show up in the last check.
  const CaptureEnd end = capture_testing::RunCapture(GetParam().arguments, folder.Path());
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 2);
  // Newlines are counted, so a message without its closing newline gives 0 and fails as well.
  EXPECT_EQ(LineCount(end.error_output), 1) << end.error_output;
  EXPECT_NE(end.error_output.find("dazzle-beads-capture: "), std::string::npos) << end.error_output;
  EXPECT_NE(end.error_output.find(GetParam().named_problem), std::string::npos) << end.error_output;
  EXPECT_TRUE(folder.FileNames().empty());
}

// Each command line should hold one mistake, or another check might answer first. For example 4x3
// is exactly 4:3, so only its odd height is left to refuse.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, CaptureCommandLine,
    testing::Values(WrongCommandLine{"SizeNot4By3", {"--size", "1000x700", "--output", "a.png"}, "not 4:3"},
                    WrongCommandLine{"UnknownKindOfFile", {"--output", "a.avi"}, "unknown kind of file"},
                    WrongCommandLine{"NoOutput", {"--mode", "2"}, "--output FILE is needed"},
                    WrongCommandLine{"ModeOutOfMenu", {"--mode", "5", "--output", "a.png"}, "--mode"},
                    WrongCommandLine{"TimeWithoutSense", {"--at", "soon", "--output", "a.png"}, "--at"},
                    WrongCommandLine{"PictureWithALength", {"--seconds", "3", "--output", "a.png"}, "is a picture"},
                    WrongCommandLine{"VideoWithoutALength", {"--output", "a.mp4"}, "--seconds"},
                    WrongCommandLine{
                        "OddSizeForH264", {"--size", "4x3", "--seconds", "1", "--output", "a.mp4"}, "even"},
                    WrongCommandLine{"UnknownOption", {"--colour", "red", "--output", "a.png"}, "--colour"}),
    [](const testing::TestParamInfo<WrongCommandLine>& info) { return std::string(info.param.name); });

TEST(CaptureHelp, PrintsTheOptionsAndSucceeds) {
  testing_support::Launch launch;
  launch.arguments = {capture_testing::CaptureProgram(), "--help"};
  launch.environment = {"PATH=/usr/bin:/bin"};
  const testing_support::ToolResult help = testing_support::RunTool(launch);
  EXPECT_TRUE(help.ended);
  EXPECT_EQ(help.exit_code, 0);
  for (const char* option : {"--output", "--mode", "--screen", "--at", "--seconds", "--size", "--fps"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
}

TEST(CaptureIntoAFolderThatTakesNoFile, FailsWithStatus1AndLeavesNothing) {
  // Root writes anywhere, so the folder is one that the unprivileged user may not write in.
  const testing_support::UserIdentity user = testing_support::UnprivilegedUser();
  // Mode 0555 denies writing even to the owner but still lets the folder be listed afterwards.
  ScratchFolder folder("dazzle-capture-closed-", 0555, user);
  const CaptureEnd end = capture_testing::RunCapture({"--output", folder.Path() + "/show.png"}, "/tmp", user);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(LineCount(end.error_output), 1) << end.error_output;
  EXPECT_NE(end.error_output.find("cannot write in"), std::string::npos) << end.error_output;
  EXPECT_TRUE(folder.FileNames().empty());
}

struct FullDiskCase {
  const char* name;
  std::vector<std::string> arguments;  // before --output
  const char* file_name;
};

void PrintTo(const FullDiskCase& full_disk, std::ostream* out) { *out << full_disk.name; }

class CaptureOnAFullDisk : public testing::TestWithParam<FullDiskCase> {};

// A file size limit of 64 blocks stands for a full disk: every write past it fails with EFBIG.
TEST_P(CaptureOnAFullDisk, FailsWithStatus1AndLeavesNothing) {
  ScratchFolder folder("dazzle-capture-full-");
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"--output", folder.Path() + "/" + GetParam().file_name});
  // The shell sets the limit and then becomes the capture through exec, so the status that comes
  // back is the capture's own. POSIX counts this limit in blocks of 512 bytes, so 64 blocks are 32
  // KiB.
  const CaptureEnd end = capture_testing::RunCapture(arguments, "/tmp", std::nullopt, "ulimit -f 64 && exec \"$@\"");
  // Crossing the limit also raises SIGXFSZ, which kills a process by default. The write returns
  // EFBIG only to a process that ignores, blocks or handles that signal, hence the signal number
  // in the message.
  EXPECT_TRUE(end.exited) << "died by signal " << end.signal_number;
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(LineCount(end.error_output), 1) << end.error_output;
  // The message is evaluated only when the check fails, so a pass does not call front() on an
  // empty list.
  EXPECT_TRUE(folder.FileNames().empty()) << folder.FileNames().front();
}

// Each output has to outgrow the limit, or the capture would succeed and the case fail.
INSTANTIATE_TEST_SUITE_P(Kinds, CaptureOnAFullDisk,
                         testing::Values(FullDiskCase{"PictureAfter8Hours", {"--at", "8h"}, "night.png"},
                                         FullDiskCase{"H264Video", {"--seconds", "20"}, "show.mp4"},
                                         FullDiskCase{"Ffv1Video", {"--seconds", "5"}, "show.mkv"}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

struct InterruptCase {
  const char* name;
  int signal_number;
  std::vector<std::string> arguments;  // before --output
  const char* file_name;
};

void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << interrupt.name; }

class InterruptedCapture : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedCapture, DiesByTheSignalAndLeavesNothing) {
  const InterruptCase& interrupt = GetParam();
  ScratchFolder folder("dazzle-capture-interrupted-");
  // Standard error goes to a second folder, because a file in the first would end the wait below
  // too early and spoil the final check for emptiness.
  ScratchFolder errors("dazzle-capture-interrupted-errors-");
  std::vector<std::string> arguments = interrupt.arguments;
  arguments.insert(arguments.end(), {"--output", folder.Path() + "/" + interrupt.file_name});
  const pid_t capture = capture_testing::StartCapture(arguments, errors.Path() + "/stderr");
  // This must stop the test: kill() with -1 would signal every process it may reach, and with 0
  // the test's own process group.
  ASSERT_GT(capture, 0);
  // Interrupted once it has started writing its hidden file, and then some.
  ASSERT_TRUE(testing_support::WaitFor([&] { return !folder.FileNames().empty(); }, 20000));
  usleep(300'000);
  // A capture that had already finished would make the signal prove nothing.
  ASSERT_FALSE(testing_support::ProcessEnded(capture)) << "the capture ended before it was interrupted";
  kill(capture, interrupt.signal_number);
  const CaptureEnd end = capture_testing::AwaitCapture(capture, errors.Path() + "/stderr", 20000);
  EXPECT_FALSE(end.exited) << "exited with " << end.exit_code << ": " << end.error_output;
  // The wait status itself must name the signal; an exit with a status such as 130 does not pass.
  EXPECT_EQ(end.signal_number, interrupt.signal_number);
  EXPECT_TRUE(folder.FileNames().empty()) << folder.FileNames().front();
}

// Each case must show a file within 20 seconds and still be running 300 ms later. That is why the
// lengths are 600 seconds, or the start lies 24 hours into the show when only one second is asked.
INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedCapture,
    testing::Values(InterruptCase{"CtrlCDuringTheShow", SIGINT, {"--seconds", "600"}, "show.mp4"},
                    InterruptCase{"CtrlCOnThePage", SIGINT, {"--screen", "welcome", "--seconds", "600"}, "page.mkv"},
                    InterruptCase{
                        "CtrlCOnTheFarewell", SIGINT, {"--screen", "farewell", "--seconds", "600"}, "farewell.mkv"},
                    InterruptCase{"CtrlCOnTheWayToTheStart", SIGINT, {"--at", "24h", "--seconds", "1"}, "late.mp4"},
                    InterruptCase{"TerminatedDuringTheShow", SIGTERM, {"--seconds", "600"}, "show.webm"},
                    InterruptCase{"HungUpDuringTheShow", SIGHUP, {"--seconds", "600"}, "show.mkv"}),
    [](const testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

TEST(CaptureProgress, ShowsABarOnATerminal) {
  ScratchFolder folder("dazzle-capture-progress-");
  // script(1) gives the capture a terminal for its standard error, and copies what it wrote to our output.
  testing_support::Launch launch;
  // With -e script returns the command's own exit status, and -c takes the command as one string
  // for a shell, so the folder's path must need no quoting. The typescript itself goes to
  // /dev/null.
  launch.arguments = {"script", "-qec",
                      capture_testing::CaptureProgram() + " --mode 1 --seconds 3 --size 320x240 --output " +
                          folder.Path() + "/show.mp4",
                      "/dev/null"};
  launch.environment = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  const testing_support::ToolResult run = testing_support::RunTool(launch, 60000);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 0);
  // 3 seconds at the default 60 frames a second make 180 frames.
  EXPECT_NE(run.output.find("180/180 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("left"), std::string::npos) << run.output;
}

}  // namespace
