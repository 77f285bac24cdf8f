// The child-process harness: the child runs on a memory display and, as the
// program ends, writes what the display recorded into a shared file that
// the parent reads back after the child is gone.
#include "tests/support/program_run.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "show/show_program.h"
#include "tests/support/graphics_call_count.h"

namespace testing_support {
namespace {

using platform::VideoState;

// Builds the record as plain bytes with no tags or field names, so Reader must take the fields in
// exactly the order they were put in. Raw memory layouts are fine here because parent and child
// are the same program, split by fork.
class Writer {
 public:
  void Number(int64_t value) { Bytes(&value, sizeof value); }
  void Bytes(const void* data, size_t size) {
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
  void State(const VideoState& video) {
    Number(static_cast<int>(video.mode));
    Bytes(video.text.data(), sizeof video.text);
    Number(video.cursor_column);
    Number(video.cursor_row);
    Number(video.graphics_width);
    Number(video.graphics_height);
    // The pixel count goes ahead of the pixels, since the reader has to size its framebuffer
    // before copying into it.
    Number(static_cast<int64_t>(video.framebuffer.size()));
    Bytes(video.framebuffer.data(), video.framebuffer.size());
    Bytes(video.palette.data(), sizeof video.palette);
  }
  void Screen(const platform::TextScreen& screen) {
    Bytes(screen.cells.data(), sizeof screen.cells);
    Number(screen.cursor_column);
    Number(screen.cursor_row);
  }
  const std::vector<uint8_t>& Buffer() const { return buffer_; }

 private:
  std::vector<uint8_t> buffer_;
};

// Mirrors Writer call for call; a change to State or Screen in one class needs the same change in
// the other.
class Reader {
 public:
  explicit Reader(std::vector<uint8_t> buffer) : buffer_(std::move(buffer)) {}
  int64_t Number() {
    int64_t value = 0;
    Bytes(&value, sizeof value);
    return value;
  }
  void Bytes(void* data, size_t size) {
    if (size == 0) return;  // an empty framebuffer has no storage to copy into
    // With 20 bytes in the buffer and position_ at 16, a Number needs 24 and throws. This catches
    // a record that was cut short before it fills the result with wrong values.
    if (position_ + size > buffer_.size()) throw std::runtime_error("truncated program run record");
    std::memcpy(data, buffer_.data() + position_, size);
    position_ += size;
  }
  // Only what Writer::State stores comes back. The plot journal and the palette generation are not
  // part of the record and keep their initial values.
  VideoState State() {
    VideoState video;
    video.mode = static_cast<platform::ScreenMode>(Number());
    Bytes(video.text.data(), sizeof video.text);
    video.cursor_column = static_cast<int>(Number());
    video.cursor_row = static_cast<int>(Number());
    video.graphics_width = static_cast<int>(Number());
    video.graphics_height = static_cast<int>(Number());
    video.framebuffer.resize(static_cast<size_t>(Number()));
    Bytes(video.framebuffer.data(), video.framebuffer.size());
    Bytes(video.palette.data(), sizeof video.palette);
    return video;
  }
  platform::TextScreen Screen() {
    platform::TextScreen screen;
    Bytes(screen.cells.data(), sizeof screen.cells);
    screen.cursor_column = static_cast<int>(Number());
    screen.cursor_row = static_cast<int>(Number());
    return screen;
  }
  bool AtEnd() const { return position_ >= buffer_.size(); }

 private:
  std::vector<uint8_t> buffer_;
  size_t position_ = 0;
};

// A memory display that refuses the graphics opens a scenario names and
// asks for the program's end when the scenario says so.
class ScenarioDisplay : public platform::MemoryDisplay {
 public:
  explicit ScenarioDisplay(const ProgramRunSetup& setup)
      : MemoryDisplay(setup.script, setup.options),
        failing_opens_(setup.failing_graphics_opens),
        end_request_at_poll_(setup.end_request_at_poll),
        end_request_(setup.end_request) {}
  // The base class polls first in every case, and its answer is replaced only from the chosen poll
  // on. With end_request_at_poll_ at 3, a count of 3 or more returns end_request_, so the request
  // stays up if the program polls again. Zero turns this off.
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    const platform::EndRequest request = MemoryDisplay::PollKeys(video, keys);
    if (end_request_at_poll_ != 0 && PollCount() >= end_request_at_poll_) return end_request_;
    return request;
  }
  // Opens are counted from 1: a failing_opens_ list holding 2 lets the first attempt through and
  // refuses the second. The refusal must be set before the base class handles the open.
  platform::GraphicsOffer OpenGraphicsScreen(int width, int height) override {
    ++opens_;
    for (int failing : failing_opens_) {
      if (failing == opens_) FailNextGraphicsOpen();
    }
    return MemoryDisplay::OpenGraphicsScreen(width, height);
  }

 private:
  std::vector<int> failing_opens_;
  int opens_ = 0;
  uint64_t end_request_at_poll_;
  platform::EndRequest end_request_;
};

// The child's display, call count and result file, for the process-end hook.
platform::MemoryDisplay* child_display = nullptr;
// These are globals because the process-end hook receives nothing but the exit code. RunChild sets
// the pointers before it installs the hook.
GraphicsCallCount* child_graphics_calls = nullptr;
int child_record_fd = -1;

// The order of these writes is the file format, and RunProgram reads it back in the same order. A
// new field has to go in at the same place on both sides. Each list is preceded by its length.
void WriteRecord(int exit_code) {
  platform::Machine& machine = platform::CurrentMachine();
  const platform::MemoryDisplay& display = *child_display;
  Writer writer;
  writer.Number(exit_code);
  writer.Number(display.HasShutDown());
  writer.State(display.FinalState());
  writer.Number(static_cast<int64_t>(display.KeyWaitScreens().size()));
  for (const platform::TextScreen& screen : display.KeyWaitScreens()) writer.Screen(screen);
  writer.Number(static_cast<int64_t>(display.Snapshots().size()));
  for (const VideoState& snapshot : display.Snapshots()) writer.State(snapshot);
  writer.Number(static_cast<int64_t>(display.PauseLengthsNs().size()));
  for (int64_t length : display.PauseLengthsNs()) writer.Number(length);
  writer.Number(static_cast<int64_t>(display.GraphicsOpens().size()));
  for (const platform::GraphicsOpenRecord& open : display.GraphicsOpens()) {
    writer.Number(open.width);
    writer.Number(open.height);
    writer.Number(static_cast<int>(open.offer));
  }
  writer.Number(static_cast<int64_t>(display.PollCount()));
  writer.Number(child_graphics_calls->install_calls);
  writer.Number(child_graphics_calls->register_calls);
  writer.Number(child_graphics_calls->open_calls);
  writer.Number(machine.runtime.system_error_handling_installed);
  const std::vector<uint8_t>& bytes = writer.Buffer();
  size_t written = 0;
  // write may accept only part of the buffer, so the loop goes on from where it stopped. An error
  // ends it early and leaves a short record.
  while (written < bytes.size()) {
    const ssize_t chunk = write(child_record_fd, bytes.data() + written, bytes.size() - written);
    if (chunk <= 0) break;
    written += static_cast<size_t>(chunk);
  }
}

void EndChild(int exit_code) {
  WriteRecord(exit_code);
  // _exit keeps the exit handlers and static destructors inherited from the test process from
  // running in the child.
  _exit(exit_code);
}

// A scenario runs in virtual time and ends within a second; one that hangs
// is ended by the alarm signal, so the test fails instead of waiting forever.
constexpr unsigned kChildTimeLimitSeconds = 120;

// Sets up the platform in the forked child and runs the scenario's body, or the whole show when
// none is given. The normal way out is the hook: the program ends, EndChild writes the record and
// the process exits from there.
[[noreturn]] void RunChild(const ProgramRunSetup& setup, int output_fd) {
  alarm(kChildTimeLimitSeconds);
  // Whatever the program prints goes into the output file and not among the test's own messages.
  dup2(output_fd, STDOUT_FILENO);
  // Display, machine and call count are allocated and not deleted, because WriteRecord still needs
  // them when the hook runs, possibly deep inside the program.
  auto* display = new ScenarioDisplay(setup);
  auto* machine = new platform::Machine(*display);
  child_display = display;
  child_graphics_calls = new GraphicsCallCount;
  machine->graphics_call_observer = child_graphics_calls;
  platform::StartPlatform(*machine);
  platform::SetProcessEnd(EndChild);
  // Runs once the platform is started and before the body, so a scenario can change the display or
  // the machine the program will find.
  if (setup.prepare) setup.prepare(*display, *machine);
  if (setup.body) {
    setup.body();
  } else {
    RunShowProgram();
  }
  std::fflush(stdout);
  // No record is written on this path, so the parent sees exit code 253 with
  // ended_through_program_end false.
  _exit(253);  // the body returned without ending the program
}

std::vector<uint8_t> ReadWholeFile(int fd) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  // Parent and child share one file offset through the fork. After the child's writes it stands at
  // the end, and without the seek nothing would be read.
  lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  return bytes;
}

}  // namespace

// Forks, waits for the child and only then reads its two files. The result always tells how the
// child ended; the recorded display data is added only if the child got as far as writing it.
ProgramRunResult RunProgram(const ProgramRunSetup& setup) {
  // Memory files hold any amount of output without a reader, unlike a pipe, which would block the
  // child once full while the parent waits for it.
  const int record_fd = memfd_create("program-run-record", 0);
  const int output_fd = memfd_create("program-run-output", 0);
  if (record_fd < 0 || output_fd < 0) throw std::runtime_error("memfd_create failed");
  // Empties the output buffers before the fork; text left in them would be copied into the child
  // and printed again by its own flush.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    child_record_fd = record_fd;
    RunChild(setup, output_fd);
  }
  int status = 0;
  waitpid(child, &status, 0);

  ProgramRunResult result;
  result.exited = WIFEXITED(status);
  // A child ended by its alarm gives exited false, exit_code -1 and SIGALRM as signal_number.
  result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
  result.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  const std::vector<uint8_t> output = ReadWholeFile(output_fd);
  result.standard_output.assign(output.begin(), output.end());
  Reader reader(ReadWholeFile(record_fd));
  close(record_fd);
  close(output_fd);
  // An empty record means that the child never reached WriteRecord. The display fields then keep
  // their defaults and ended_through_program_end stays as it was.
  if (reader.AtEnd()) return result;

  result.ended_through_program_end = true;
  // Read only to move past it. The result uses the wait status instead, which carries just the low
  // 8 bits: an exit code of 256 arrives as 0.
  reader.Number();  // exit code as the program end saw it
  result.shut_down = reader.Number() != 0;
  result.final_state = reader.State();
  // The length is read once, when the loop starts; the elements follow it directly in the record.
  for (int64_t count = reader.Number(); count > 0; --count) result.key_wait_screens.push_back(reader.Screen());
  for (int64_t count = reader.Number(); count > 0; --count) result.snapshots.push_back(reader.State());
  for (int64_t count = reader.Number(); count > 0; --count) result.pause_lengths_ns.push_back(reader.Number());
  for (int64_t count = reader.Number(); count > 0; --count) {
    platform::GraphicsOpenRecord open{};
    open.width = static_cast<int>(reader.Number());
    open.height = static_cast<int>(reader.Number());
    open.offer = static_cast<platform::GraphicsOffer>(reader.Number());
    result.graphics_opens.push_back(open);
  }
  result.poll_count = static_cast<uint64_t>(reader.Number());
  result.install_calls = static_cast<int>(reader.Number());
  result.register_calls = static_cast<int>(reader.Number());
  result.open_calls = static_cast<int>(reader.Number());
  result.system_error_handling_installed_at_end = reader.Number() != 0;
  return result;
}

std::vector<platform::ScriptedKey> TypedKeys(const std::string& characters) {
  std::vector<platform::ScriptedKey> script;
  for (char character : characters) {
    platform::ScriptedKey key;
    // Going through uint8_t keeps characters from 128 up from turning negative where char is
    // signed.
    key.key = platform::CharacterKey(static_cast<uint8_t>(character));
    script.push_back(key);
  }
  return script;
}

std::string RowText(const std::array<platform::TextCell, platform::kTextCellCount>& cells, int row_from_1) {
  std::string text;
  for (int column = 0; column < platform::kTextColumns; ++column) {
    // Rows count from 1, so row 2 starts at index kTextColumns. Trailing blanks are kept, and the
    // text is always kTextColumns characters long.
    text.push_back(static_cast<char>(cells[(row_from_1 - 1) * platform::kTextColumns + column].character));
  }
  return text;
}

}  // namespace testing_support
