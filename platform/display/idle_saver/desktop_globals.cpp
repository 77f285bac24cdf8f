// Binding the globals and following the outputs. An output's name comes from
// wl_output (version 4) or from xdg-output (version 2 on), its place in the
// layout from xdg-output (wl_output's own position is 0,0 on wlroots); an
// output counts once one of them has ended its description with "done".
#include "platform/display/idle_saver/desktop_globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/display/idle_saver/seat_input.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform {
namespace {

// Binds at the lower of the offered version and the one this code knows, because binding above the
// offered version is a protocol error: with 6 offered and 4 wanted it binds 4, with 3 offered it
// binds 3. The cap also keeps out events that the listeners below have no slot for, so raise it
// only together with them.
template <typename Proxy>
Proxy* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
            uint32_t most_wanted) {
  return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, most_wanted)));
}

// `data` is the DesktopGlobals that the constructor gave the registry, so it must stay at one
// address while events can still come.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  static_cast<DesktopGlobals*>(data)->NoteGlobal(registry, name, interface, version);
}

void OnGlobalGone(void* data, wl_registry* /*registry*/, uint32_t name) {
  static_cast<DesktopGlobals*>(data)->NoteGlobalGone(name);
}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalGone};

DesktopOutput& OutputOf(void* data) { return *static_cast<DesktopOutput*>(data); }

// Empty, but it has to exist: libwayland aborts when an event arrives for a null listener slot.
// The same holds for the other empty handlers here.
void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}

// An output may list several modes, and only the one flagged as current counts; without the test
// the last one listed would set the rate. A later mode switch comes through here too.
void OnMode(void* data, wl_output* /*output*/, uint32_t flags, int32_t /*width*/, int32_t /*height*/,
            int32_t refresh_mhz) {
  if (flags & WL_OUTPUT_MODE_CURRENT) OutputOf(data).refresh_mhz = refresh_mhz;
}

// Both "done" handlers end in NoteOutputDone, which copes with either coming first and with
// repeats.
void OnOutputDone(void* data, wl_output* /*output*/) {
  DesktopOutput& output = OutputOf(data);
  output.globals->NoteOutputDone(output);
}

void OnScale(void*, wl_output*, int32_t) {}

void OnOutputName(void* data, wl_output* /*output*/, const char* name) { OutputOf(data).name = name; }

void OnOutputDescription(void*, wl_output*, const char*) {}

// The slots are matched by position, so their order must stay that of the protocol's events.
constexpr wl_output_listener kOutputListener = {OnGeometry, OnMode,       OnOutputDone,
                                                OnScale,    OnOutputName, OnOutputDescription};

// Sets `placed` as well, since 0,0 is a valid position and cannot stand for "not told yet".
void OnLogicalPosition(void* data, zxdg_output_v1* /*xdg_output*/, int32_t x, int32_t y) {
  DesktopOutput& output = OutputOf(data);
  output.x = x;
  output.y = y;
  output.placed = true;
}

void OnLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}

void OnXdgOutputDone(void* data, zxdg_output_v1* /*xdg_output*/) {
  DesktopOutput& output = OutputOf(data);
  output.globals->NoteOutputDone(output);
}

void OnXdgOutputName(void* data, zxdg_output_v1* /*xdg_output*/, const char* name) { OutputOf(data).name = name; }

void OnXdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

constexpr zxdg_output_v1_listener kXdgOutputListener = {OnLogicalPosition, OnLogicalSize, OnXdgOutputDone,
                                                        OnXdgOutputName, OnXdgOutputDescription};

// Version 3 has a release request; destroying the proxy alone is what older versions allow.
void ReleaseOutput(wl_output* output) {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

}  // namespace

// Only asks for the registry. Nothing is bound until the display is dispatched, so until then the
// getters return nullptr and there are no outputs.
DesktopGlobals::DesktopGlobals(wl_display* display, SeatInput* input)
    : registry_(wl_display_get_registry(display)), input_(input) {
  wl_registry_add_listener(registry_, &kRegistryListener, this);
}

// Must run while the connection is still open, as each proxy sends or frees something on it. Every
// xdg-output goes before the wl_output it describes and before its manager.
DesktopGlobals::~DesktopGlobals() {
  for (const std::unique_ptr<DesktopOutput>& output : outputs_) {
    if (output->xdg_output != nullptr) zxdg_output_v1_destroy(output->xdg_output);
    ReleaseOutput(output->output);
  }
  for (wl_seat* seat : seats_) {
    // A release tells the compositor that the seat is no longer used, but the request exists only
    // from version 5 on; on an older seat it would be a protocol error.
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
      wl_seat_release(seat);
    } else {
      wl_seat_destroy(seat);
    }
  }
  if (xdg_output_manager_ != nullptr) zxdg_output_manager_v1_destroy(xdg_output_manager_);
  if (window_shell_ != nullptr) xdg_wm_base_destroy(window_shell_);
  if (layer_shell_ != nullptr) zwlr_layer_shell_v1_destroy(layer_shell_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  wl_registry_destroy(registry_);
}

// Matches a global by its interface name and ignores those it does not know. The order in which a
// compositor announces its globals is not fixed, so no branch may count on another having run.
void DesktopGlobals::NoteGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    compositor_ = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    layer_shell_ = Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 4);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    window_shell_ = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    xdg_output_manager_ = Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
    // Outputs announced before the manager could not get their xdg-output at the time, so they get
    // it now; those announced later get it as they are bound below.
    for (const std::unique_ptr<DesktopOutput>& output : outputs_) DescribeWithXdgOutput(*output);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    wl_seat* seat = Bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
    seats_.push_back(seat);
    // Before the seat's first event, which says what devices it has.
    if (input_ != nullptr) input_->Listen(seat);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    // On the heap because the listeners keep its address: when `outputs_` grows only the pointers
    // move, not the outputs.
    auto output = std::make_unique<DesktopOutput>();
    output->globals = this;
    output->global_name = name;
    output->output = Bind<wl_output>(registry, name, wl_output_interface, version, 4);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    DescribeWithXdgOutput(*output);
    outputs_.push_back(std::move(output));
  }
}

void DesktopGlobals::DescribeWithXdgOutput(DesktopOutput& output) {
  // Called both when an output is bound and when the manager is, so whichever comes second does
  // the work; the second test keeps an output from getting two xdg-outputs.
  if (xdg_output_manager_ == nullptr || output.xdg_output != nullptr) return;
  output.xdg_output = zxdg_output_manager_v1_get_xdg_output(xdg_output_manager_, output.output);
  zxdg_output_v1_add_listener(output.xdg_output, &kXdgOutputListener, &output);
}

// May run several times for one output. If wl_output's "done" comes before xdg-output gave the
// place, Described() is still false and nothing is announced; the next "done" after the place
// announces the name, and later ones only update the fields.
void DesktopGlobals::NoteOutputDone(DesktopOutput& output) {
  output.done = true;
  if (output.announced || !output.Described()) return;
  output.announced = true;
  described_.push_back(output.name);
}

// The registry gives only the number, which may belong to any global; one that is not an output is
// ignored here, and its proxy stays until the destructor.
void DesktopGlobals::NoteGlobalGone(uint32_t name) {
  const auto found =
      std::find_if(outputs_.begin(), outputs_.end(),
                   [name](const std::unique_ptr<DesktopOutput>& output) { return output->global_name == name; });
  if (found == outputs_.end()) return;
  DesktopOutput& output = **found;
  // Only a name that was announced is reported as gone, and it has to be copied before the erase
  // below frees the output.
  if (output.announced) gone_.push_back(output.name);
  if (output.xdg_output != nullptr) zxdg_output_v1_destroy(output.xdg_output);
  ReleaseOutput(output.output);
  outputs_.erase(found);
}

// Hands over the list and leaves it empty, so each entry is given out once.
std::vector<std::string> DesktopGlobals::TakeOutputsDescribed() { return std::exchange(described_, {}); }

std::vector<std::string> DesktopGlobals::TakeOutputsGone() { return std::exchange(gone_, {}); }

// An output still being described is passed over, as its place may be missing. The pointer holds
// only until that output goes away, so look it up again after a dispatch.
const DesktopOutput* DesktopGlobals::OutputNamed(const std::string& name) const {
  for (const std::unique_ptr<DesktopOutput>& output : outputs_) {
    if (output->Described() && output->name == name) return output.get();
  }
  return nullptr;
}

}  // namespace platform
