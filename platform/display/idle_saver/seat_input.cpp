// The seat listeners. The pointer is hidden over the saver's surface (a null
// cursor on enter); a key held when the surface gets the keyboard arrives in
// the enter event's list and is no press; key releases, modifiers and the
// repeat settings mean nothing either.
#include "platform/display/idle_saver/seat_input.h"

#include <unistd.h>
#include <wayland-client.h>

namespace platform {
namespace {

using Seat = SeatInput::Seat;

// Each listener here gets the Seat that Listen allocated as its data, so a handler knows which
// seat it serves and, through `input`, where to report.
Seat& SeatOf(void* data) { return *static_cast<Seat*>(data); }

// The keymap's descriptor belongs to the client once the event arrives, so it is closed unread;
// otherwise each keymap sent would leave one open.
void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
// The flag this sets is never cleared, so one press from whichever seat is enough and later events
// change nothing.
void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) SeatOf(data).input->NoteUserBack();
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

constexpr wl_keyboard_listener kKeyboardListener = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                                    OnKey,    OnModifiers,     OnRepeatInfo};

void OnPointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
  // The request must carry the serial of this enter event, and the cursor has to be set anew on
  // every enter.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  SeatOf(data).travel.Entered(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void OnPointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { SeatOf(data).travel.Left(); }
void OnMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  Seat& seat = SeatOf(data);
  // Entered at (100, 100), a motion to (105, 105) gives 25 + 25 = 50, within 8 * 8 = 64, and is
  // ignored; one to (106, 106) gives 72 and ends the saver.
  if (seat.travel.MovedTo(wl_fixed_to_double(x), wl_fixed_to_double(y))) seat.input->NoteUserBack();
}
void OnButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) SeatOf(data).input->NoteUserBack();
}
// Scrolling has no threshold as motion has: a single axis event counts, whatever its amount.
void OnAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { SeatOf(data).input->NoteUserBack(); }
// The empty handlers have to stay: libwayland calls through the listener table and aborts the
// program when an event arrives whose entry is null.
void OnFrame(void*, wl_pointer*) {}
void OnAxisSource(void*, wl_pointer*, uint32_t) {}
void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void OnAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

constexpr wl_pointer_listener kPointerListener = {OnPointerEnter, OnPointerLeave, OnMotion,     OnButton,
                                                  OnAxis,         OnFrame,        OnAxisSource, OnAxisStop,
                                                  OnAxisDiscrete, OnAxisValue120};

// The first contact already ends the saver, so the touch events that follow it need no handling.
void OnTouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t) {
  SeatOf(data).input->NoteUserBack();
}
void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchFrame(void*, wl_touch*) {}
void OnTouchCancel(void*, wl_touch*) {}
void OnTouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}

constexpr wl_touch_listener kTouchListener = {OnTouchDown,   OnTouchUp,    OnTouchMotion,     OnTouchFrame,
                                              OnTouchCancel, OnTouchShape, OnTouchOrientation};

// Version 3 of the seat has release requests; older ones only destroy the proxies.
bool Releases(wl_seat* seat) { return wl_seat_get_version(seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION; }

// The seat's version is read here, so its proxy must still exist. Clearing the pointer makes a
// second call harmless and lets OnCapabilities fetch a new keyboard later.
void DropKeyboard(Seat& seat) {
  if (seat.keyboard == nullptr) return;
  Releases(seat.seat) ? wl_keyboard_release(seat.keyboard) : wl_keyboard_destroy(seat.keyboard);
  seat.keyboard = nullptr;
}

void DropPointer(Seat& seat) {
  if (seat.pointer == nullptr) return;
  Releases(seat.seat) ? wl_pointer_release(seat.pointer) : wl_pointer_destroy(seat.pointer);
  seat.pointer = nullptr;
  // A pointer gained later must not be measured from where the old one came on.
  seat.travel.Left();
}

void DropTouch(Seat& seat) {
  if (seat.touch == nullptr) return;
  Releases(seat.seat) ? wl_touch_release(seat.touch) : wl_touch_destroy(seat.touch);
  seat.touch = nullptr;
}

// Each event gives the whole set of capabilities, not a change. Going from pointer and keyboard (1
// | 2 = 3) to keyboard alone (2) drops the pointer and keeps the keyboard, whose null check
// prevents fetching a second one.
void OnCapabilities(void* data, wl_seat* wayland_seat, uint32_t capabilities) {
  Seat& seat = SeatOf(data);
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && seat.keyboard == nullptr) {
    seat.keyboard = wl_seat_get_keyboard(wayland_seat);
    wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
    DropKeyboard(seat);
  }
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && seat.pointer == nullptr) {
    seat.pointer = wl_seat_get_pointer(wayland_seat);
    wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
    DropPointer(seat);
  }
  if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) && seat.touch == nullptr) {
    seat.touch = wl_seat_get_touch(wayland_seat);
    wl_touch_add_listener(seat.touch, &kTouchListener, &seat);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_TOUCH)) {
    DropTouch(seat);
  }
}

void OnSeatName(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

}  // namespace

void SeatInput::Listen(wl_seat* seat) {
  // Allocated singly because the listeners keep its address, which must hold while `seats_` grows.
  auto listened = std::make_unique<Seat>();
  listened->input = this;
  listened->seat = seat;
  wl_seat_add_listener(seat, &kSeatListener, listened.get());
  seats_.push_back(std::move(listened));
}

// Only the devices are let go, not the seats: their proxies must outlive this object, and no seat
// event may be dispatched afterwards, since its listener data would point to a freed Seat.
SeatInput::~SeatInput() {
  for (const std::unique_ptr<Seat>& seat : seats_) {
    DropKeyboard(*seat);
    DropPointer(*seat);
    DropTouch(*seat);
  }
}

}  // namespace platform
