// The input of the desktop's seats as a screen saver hears it: nothing typed
// or pointed is read for the show; the first key press, button, scroll,
// touch or real movement of the pointer only says "the user is back".
#pragma once

#include <memory>
#include <vector>

#include "platform/display/idle_saver/pointer_travel.h"

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_touch;

namespace platform {

class SeatInput {
 public:
  SeatInput() = default;
  ~SeatInput();
  SeatInput(const SeatInput&) = delete;
  SeatInput& operator=(const SeatInput&) = delete;

  // Listens to `seat`'s keyboard, pointer and touch, whichever it has now or gets later.
  void Listen(wl_seat* seat);
  // True once the user did something that ends a screen saver.
  bool UserBack() const { return user_back_; }

  // One seat's devices; the listeners reach it and its SeatInput.
  struct Seat {
    SeatInput* input = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;
    PointerTravel travel;
  };
  // From the listeners: the user is back.
  void NoteUserBack() { user_back_ = true; }

 private:
  std::vector<std::unique_ptr<Seat>> seats_;
  bool user_back_ = false;
};

}  // namespace platform
