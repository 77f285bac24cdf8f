// sway, wtype, grim, swaymsg and swayidle behind SwaySession. Everything runs
// as the unprivileged user with an environment of its own; every wait is a
// loop on a condition with a timeout, never a fixed sleep.
#include "tests/wayland/sway_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/screenshot_files.h"

namespace wayland_e2e {
namespace {

using nlohmann::json;
using testing_support::Launch;
using testing_support::RunTool;
using testing_support::WaitFor;

// Runs one sway process per SwaySession and drives it through short-lived command-line tools,
// reading their answers as JSON or as an image. Both constructors lead to Start(), which makes the
// folder, launches sway, waits for its IPC socket, learns the name of its Wayland socket and
// starts the keyboard keeper, in that order, since each step needs the one before. UserLaunch()
// gives the tools their shared user and environment. Window and output queries ask sway anew on
// every call, and the waiting methods repeat them until a condition holds. Started processes that
// outlive a call are recorded in groups_, which the destructor ends.
constexpr char kSearchPath[] = "PATH=/usr/local/bin:/usr/bin:/bin";
// Long enough to outlive any test; wtype takes milliseconds and multiplies them by 1000 in 32 bits.
constexpr char kKeeperSleepMs[] = "3600000";

// With no size, the outputs keep the size they come with (a nested sway's are its host's windows).
std::string ConfigText(ScreenSize first_output) {
  std::string text =
      "# Written by the test harness: no X, no bar, no wallpaper, one output of a known size.\n"
      "xwayland disable\n";
  if (first_output.width > 0) {
    // For 1280 by 1024 this writes "output HEADLESS-1 resolution 1280x1024 position 0 0".
    text += "output HEADLESS-1 resolution " + std::to_string(first_output.width) + "x" +
            std::to_string(first_output.height) + " position 0 0\n";
  }
  return text;
}

// A missing member counts as 0. `rect` must be a JSON object, as value() throws on anything else;
// callers therefore pass an empty object when a node has no rect.
Box BoxFrom(const json& rect) {
  return Box{rect.value("x", 0), rect.value("y", 0), rect.value("width", 0), rect.value("height", 0)};
}

// Gives "" for a member that is missing or null, where get<std::string>() on null would throw.
std::string TextOf(const json& node, const char* key) {
  const auto found = node.find(key);
  return found != node.end() && found->is_string() ? found->get<std::string>() : "";
}

// Walks the tree depth first and hands the name of the nearest output above down to each child, as
// window nodes do not name their output. Containers without a pid only group others: they are
// descended into but not listed.
void CollectWindows(const json& node, const std::string& output, std::vector<WindowInfo>& windows) {
  const std::string type = TextOf(node, "type");
  const std::string here = type == "output" ? TextOf(node, "name") : output;
  const auto pid = node.find("pid");
  if ((type == "con" || type == "floating_con") && pid != node.end() && pid->is_number()) {
    WindowInfo window;
    // value() returns the type of its default, so 0L is what makes the id a long rather than an
    // int.
    window.id = node.value("id", 0L);
    window.pid = pid->get<int>();
    window.app_id = TextOf(node, "app_id");
    window.title = TextOf(node, "name");
    window.output = here;
    window.rect = BoxFrom(node.value("rect", json::object()));
    window.fullscreen = node.value("fullscreen_mode", 0) != 0;
    window.inhibits_idle = node.value("inhibit_idle", false);
    window.focused = node.value("focused", false);
    window.visible = node.value("visible", false);
    windows.push_back(window);
  }
  // Floating windows hang in a list of their own; walking "nodes" alone would miss them.
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto found = node.find(children);
    if (found == node.end() || !found->is_array()) continue;
    for (const json& child : *found) CollectWindows(child, here, windows);
  }
}

// Counts virtual keyboards too. Text that does not parse gives -1 instead of an exception, and as
// -1 lies below every real count, a failed reading never passes for a new keyboard in
// StartKeyboardKeeper().
int KeyboardCount(const std::string& inputs_text) {
  const json inputs = json::parse(inputs_text, nullptr, false);
  if (!inputs.is_array()) return -1;
  return static_cast<int>(std::count_if(inputs.begin(), inputs.end(),
                                        [](const json& input) { return TextOf(input, "type") == "keyboard"; }));
}

}  // namespace

SwaySession::SwaySession(ScreenSize first_output) : user_(testing_support::UnprivilegedUser()) {
  Start(first_output, nullptr);
}

// With a host that is not running, Start() is skipped and compositor_pid_ stays -1, so Running()
// is false from the outset.
SwaySession::SwaySession(InsideHost inside) : user_(testing_support::UnprivilegedUser()), host_(&inside.host) {
  if (inside.host.Running()) Start({}, &inside.host);
}

// Reports failure through Running() alone: every early return leaves compositor_pid_ at 0 or
// below, and the destructor clears up what exists by then.
void SwaySession::Start(ScreenSize first_output, const SwaySession* host) {
  // Daemons hand their children to init when they end; the test takes them instead, to reap and to end them.
  testing_support::AdoptOrphans();
  folder_ = testing_support::MakeFolderFor(user_, "dazzle-sway-", 0700);
  if (folder_.empty()) return;
  // sway wants a runtime directory of the user's own, mode 0700, for its sockets.
  runtime_folder_ = folder_ + "/runtime";
  // A folder made by root belongs to root, so it is handed to the session's user; without root the
  // owner is already right.
  if (mkdir(runtime_folder_.c_str(), 0700) != 0 ||
      (geteuid() == 0 && chown(runtime_folder_.c_str(), user_.uid, user_.gid) != 0)) {
    return;
  }
  // UserLaunch() puts this path into SWAYSOCK for sway and swaymsg alike, so the two meet without
  // a search for the socket.
  sway_socket_ = runtime_folder_ + "/sway-ipc.sock";
  const std::string config_path = folder_ + "/sway.config";
  if (!testing_support::WriteTextFile(config_path, ConfigText(first_output))) return;

  Launch launch = UserLaunch({"sway", "--config", config_path});
  // Pixman renders in software, so no GPU is needed, and the second setting lets sway start
  // without input devices.
  launch.environment.insert(launch.environment.end(), {"WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
  if (host == nullptr) {
    launch.environment.push_back("WLR_BACKENDS=headless");
  } else {
    // Floating, the host's windows keep the size the outputs ask for when others come or go, as monitors do.
    host->SwayMessage({"for_window", "[app_id=\"wlroots\"]", "floating", "enable"});
    // The host's socket is given as an absolute path because the two sessions have different
    // runtime directories. UserLaunch() has added no WAYLAND_DISPLAY yet, as this session's own
    // name is still empty.
    launch.environment.insert(launch.environment.end(),
                              {"WLR_BACKENDS=wayland", "WAYLAND_DISPLAY=" + host->WaylandSocketPath()});
  }
  launch.error_path = folder_ + "/sway.log";
  compositor_pid_ = testing_support::StartProcess(launch);
  if (compositor_pid_ <= 0) return;
  // Recorded before the wait, so that sway is ended even when it never answers.
  groups_.push_back(compositor_pid_);

  // Ready once the IPC socket answers; the Wayland socket exists by then (sway makes it first).
  const bool answered = WaitFor(
                            [this] {
                              // A sway that has died ends the wait at once instead of after 15
                              // seconds; the Running() check that follows turns this into a
                              // failure.
                              return !Running() || !SwayMessage({"-t", "get_version"}).empty();
                            },
                            15000) &&
                        Running();
  if (answered) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_folder_, ignored)) {
      const std::string name = entry.path().filename().string();
      // sway picks the name itself. "wayland-1" is taken, while its lock file "wayland-1.lock" is
      // passed over for its dot.
      if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) wayland_display_ = name;
    }
  }
  if (wayland_display_.empty()) {
    testing_support::EndProcessGroups(groups_);
    compositor_pid_ = -1;
    return;
  }
  // Comes after wayland_display_ is set, because wtype finds the compositor through it.
  keyboard_keeper_pid_ = StartKeyboardKeeper();
}

SwaySession::~SwaySession() {
  // Processes go first, so that none still writes into the folder while it is removed.
  testing_support::EndProcessGroups(groups_);
  testing_support::RemoveFolder(folder_);
}

std::string SwaySession::CompositorLog() const { return testing_support::ReadTextFile(folder_ + "/sway.log"); }

Launch SwaySession::UserLaunch(std::vector<std::string> arguments) const {
  Launch launch;
  launch.arguments = std::move(arguments);
  launch.environment = {kSearchPath, "HOME=" + folder_, "XDG_RUNTIME_DIR=" + runtime_folder_,
                        "SWAYSOCK=" + sway_socket_};
  if (!wayland_display_.empty()) launch.environment.push_back("WAYLAND_DISPLAY=" + wayland_display_);
  launch.user = user_;
  launch.working_folder = folder_;
  return launch;
}

std::vector<std::string> SwaySession::ClientEnvironment() const {
  return {"WAYLAND_DISPLAY=" + wayland_display_, "XDG_RUNTIME_DIR=" + runtime_folder_};
}

// Callers take "" as failure even for commands that have nothing to tell. That works because of
// --raw, with which swaymsg prints sway's JSON reply on success too.
std::string SwaySession::SwayMessage(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"swaymsg", "--raw"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const testing_support::ToolResult result = RunTool(UserLaunch(command), 10000);
  return result.ended && result.exit_code == 0 ? result.output : "";
}

// The name is found by comparison: `before` must be listed before the call, and the active output
// not in it is the new one. With {"HEADLESS-1"} before and HEADLESS-2 added, the result is
// "HEADLESS-2"; after 5 seconds without one it is "".
std::string SwaySession::AddedOutput(const std::vector<std::string>& before) const {
  if (SwayMessage({"create_output"}).empty()) return "";
  std::string name;
  WaitFor(
      [&] {
        for (const OutputInfo& output : Outputs()) {
          if (output.active && std::find(before.begin(), before.end(), output.name) == before.end()) {
            name = output.name;
          }
        }
        return !name.empty();
      },
      5000);
  return name;
}

std::string SwaySession::AddOutputInsideHost() {
  if (host_ == nullptr) return "";
  std::vector<std::string> before;
  for (const OutputInfo& output : Outputs()) before.push_back(output.name);
  return AddedOutput(before);
}

// The title pattern is anchored at both ends, so removing WL-1 leaves the window of WL-10 alone.
bool SwaySession::RemoveOutput(const std::string& output) {
  if (host_ == nullptr) return false;
  // The output is the host's window of that title; closing it unplugs the output.
  if (host_->SwayMessage({"[title=\"^wlroots - " + output + "$\"]", "kill"}).empty()) return false;
  return WaitFor(
      [&] {
        const std::vector<OutputInfo> outputs = Outputs();
        return std::none_of(outputs.begin(), outputs.end(),
                            [&](const OutputInfo& listed) { return listed.name == output; });
      },
      5000);
}

std::string SwaySession::AddOutput(ScreenSize size) {
  std::vector<std::string> before;
  int right_edge = 0;
  for (const OutputInfo& output : Outputs()) {
    before.push_back(output.name);
    // The largest right edge is where the new output starts: beside a single output at x 0 and
    // 1280 wide, it is placed at 1280 0.
    right_edge = std::max(right_edge, output.rect.x + output.rect.width);
  }
  const std::string name = AddedOutput(before);
  if (name.empty()) return "";
  const std::string mode = std::to_string(size.width) + "x" + std::to_string(size.height);
  if (SwayMessage({"output", name, "resolution", mode, "position", std::to_string(right_edge), "0"}).empty()) return "";
  // Waits until sway lists the new size, so that a caller can rely on the layout. The rect is in
  // layout units, which equal pixels here because no scale is set.
  const bool sized = WaitFor(
      [&] {
        for (const OutputInfo& output : Outputs()) {
          if (output.name == name) return output.rect.width == size.width && output.rect.height == size.height;
        }
        return false;
      },
      5000);
  return sized ? name : "";
}

// An answer that is no JSON array gives an empty list. Outputs that are switched off are listed as
// well, with active false.
std::vector<OutputInfo> SwaySession::Outputs() const {
  std::vector<OutputInfo> outputs;
  const json listed = json::parse(SwayMessage({"-t", "get_outputs"}), nullptr, false);
  if (!listed.is_array()) return outputs;
  for (const json& output : listed) {
    outputs.push_back(OutputInfo{TextOf(output, "name"), BoxFrom(output.value("rect", json::object())),
                                 output.value("active", false)});
  }
  return outputs;
}

std::vector<WindowInfo> SwaySession::Windows() const {
  std::vector<WindowInfo> windows;
  const json tree = json::parse(SwayMessage({"-t", "get_tree"}), nullptr, false);
  // The root lies above all outputs, hence the empty output name to begin with.
  if (tree.is_object()) CollectWindows(tree, "", windows);
  return windows;
}

// Returns a copy of the first match in tree order, as it was at that moment; the window may have
// changed since.
std::optional<WindowInfo> SwaySession::WaitForWindow(const std::function<bool(const WindowInfo&)>& condition,
                                                     int timeout_ms) const {
  std::optional<WindowInfo> found;
  WaitFor(
      [&] {
        for (const WindowInfo& window : Windows()) {
          if (condition(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return found;
}

bool SwaySession::Focus(long window_id) const {
  return !SwayMessage({"[con_id=" + std::to_string(window_id) + "]", "focus"}).empty();
}

// True means that wtype ended with exit code 0, not that the window has already acted on the keys.
bool SwaySession::Type(const std::vector<std::string>& wtype_arguments) const {
  std::vector<std::string> command = {"wtype"};
  command.insert(command.end(), wtype_arguments.begin(), wtype_arguments.end());
  const testing_support::ToolResult result = RunTool(UserLaunch(command), 10000);
  return result.ended && result.exit_code == 0;
}

Screenshot SwaySession::TakeScreenshot(const std::string& output) const {
  // The final "-" sends the image to standard output, so no file is left to clear up.
  const testing_support::ToolResult result = RunTool(UserLaunch({"grim", "-t", "ppm", "-o", output, "-"}), 10000);
  return result.ended && result.exit_code == 0 ? testing_support::ScreenshotFromPpm(result.output) : Screenshot{};
}

std::optional<Screenshot> SwaySession::WaitForScreen(const std::string& output,
                                                     const std::function<bool(const Screenshot&)>& condition,
                                                     int timeout_ms) const {
  std::optional<Screenshot> held;
  WaitFor(
      [&] {
        Screenshot shot = TakeScreenshot(output);
        // Width 0 marks a failed screenshot; it counts as not yet, and `condition` never sees an
        // empty image. The shot is moved only after the test, so the caller gets the very image
        // that passed.
        if (shot.width == 0 || !condition(shot)) return false;
        held = std::move(shot);
        return true;
      },
      timeout_ms);
  return held;
}

// With WLR_LIBINPUT_NO_DEVICES the seat has no keyboard of its own, and each wtype run adds a virtual keyboard
// for a moment only. Without a keyboard that stays, the seat loses its keyboard when wtype ends: a client then
// drops its wl_keyboard, the next wtype's keys reach the client before it has bound a new one and are lost.
// A wtype that only sleeps keeps one keyboard in the seat for the whole session.
pid_t SwaySession::StartKeyboardKeeper() {
  const int keyboards_before = KeyboardCount(SwayMessage({"-t", "get_inputs"}));
  // One hour: 3600000 times 1000 is 3,600,000,000, still below the 4,294,967,296 at which 32 bits
  // wrap. Two hours would not fit.
  const pid_t keeper = testing_support::StartProcess(UserLaunch({"wtype", "-s", kKeeperSleepMs}));
  if (keeper <= 0) return -1;
  groups_.push_back(keeper);
  // A started process is not yet a keyboard in the seat, so this waits for the count to rise above
  // the one taken before the start.
  WaitFor([&] { return KeyboardCount(SwayMessage({"-t", "get_inputs"})) > keyboards_before; }, 5000);
  return keeper;
}

// Once a wtype run has ended, the seat's active keyboard is gone, and a client that binds its keyboard then gets
// no keymap: SDL 2.26 crashes on the first modifiers event (xkb_state_update_mask on a null state). A fresh
// keeper becomes the active keyboard, with a keymap, for the client about to start.
void SwaySession::ReplaceKeyboardKeeper() {
  const pid_t old_keeper = keyboard_keeper_pid_;
  // The new keeper joins before the old one ends, so the seat is not left without a keyboard in
  // between.
  keyboard_keeper_pid_ = StartKeyboardKeeper();
  if (old_keeper <= 0) return;
  testing_support::EndProcessGroup(old_keeper);
  // The ended group must leave the list: its number may be given to another process, which the
  // teardown would then signal.
  groups_.erase(std::remove(groups_.begin(), groups_.end(), old_keeper), groups_.end());
}

pid_t SwaySession::StartClient(const std::string& program, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& extra_environment) {
  if (!Running()) return -1;
  // Must come before the launch, so that the client finds a keyboard with a keymap when it binds.
  ReplaceKeyboardKeeper();
  const std::string executable = testing_support::ProgramForUser(program, folder_);
  if (executable.empty()) return -1;
  // Counts from 1, so the first client writes client-1.out and client-1.err. A failed start uses
  // up no number.
  const int number = static_cast<int>(client_numbers_.size()) + 1;
  Launch launch = UserLaunch({executable});
  launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
  // Replaces the environment from UserLaunch(): the client gets no HOME, PATH or SWAYSOCK unless
  // the caller passes them.
  launch.environment = ClientEnvironment();
  launch.environment.insert(launch.environment.end(), extra_environment.begin(), extra_environment.end());
  launch.output_path = folder_ + "/client-" + std::to_string(number) + ".out";
  launch.error_path = folder_ + "/client-" + std::to_string(number) + ".err";
  const pid_t client = testing_support::StartProcess(launch);
  if (client <= 0) return -1;
  groups_.push_back(client);
  client_numbers_[client] = number;
  return client;
}

// The number outlives the process, so output can still be read after the client has ended; an
// unknown process id gives "".
std::string SwaySession::ReadClientFile(pid_t client, const char* suffix) const {
  const auto found = client_numbers_.find(client);
  if (found == client_numbers_.end()) return "";
  return testing_support::ReadTextFile(folder_ + "/client-" + std::to_string(found->second) + suffix);
}

std::string SwaySession::ClientOutput(pid_t client) const { return ReadClientFile(client, ".out"); }

std::string SwaySession::ClientErrorOutput(pid_t client) const { return ReadClientFile(client, ".err"); }

// Reaps the client, which can happen only once, so the caller should keep the result. After a
// timeout it is empty and the client runs on.
std::optional<ProcessEnd> SwaySession::WaitForClientEnd(pid_t client, int timeout_ms) {
  std::optional<ProcessEnd> end;
  WaitFor([&] { return (end = testing_support::ReapIfEnded(client)).has_value(); }, timeout_ms);
  return end;
}

// Allows one watcher per session; a second call returns false. swayidle signals through a file,
// created on idle and removed on the next input, and -w makes it wait for each command, so the two
// cannot overtake each other.
bool SwaySession::WatchForIdle(int idle_after_seconds) {
  if (!Running() || idle_watcher_pid_ > 0) return false;
  const std::string mark = folder_ + "/desktop-idle";
  idle_watcher_pid_ = testing_support::StartProcess(UserLaunch(
      {"swayidle", "-w", "timeout", std::to_string(idle_after_seconds), "touch " + mark, "resume", "rm -f " + mark}));
  if (idle_watcher_pid_ <= 0) return false;
  groups_.push_back(idle_watcher_pid_);
  return true;
}

// Also false when no watcher was started, as the file does not exist then.
bool SwaySession::DesktopIdle() const { return access((folder_ + "/desktop-idle").c_str(), F_OK) == 0; }

void SwaySession::KillCompositor() {
  if (compositor_pid_ <= 0) return;
  // Signals the one process and not a group, and SIGKILL leaves sway no chance to say goodbye to
  // its clients. The wait then reaps it, so that it is gone on return.
  kill(compositor_pid_, SIGKILL);
  WaitFor([this] { return testing_support::ReapIfEnded(compositor_pid_).has_value(); }, 5000);
}

std::vector<pid_t> SwaySession::Processes() const { return testing_support::ProcessesInGroups(groups_); }

}  // namespace wayland_e2e
