// SDL key events into PC keys: text, the keypad's Num Lock, text that
// belongs to an Alt or Ctrl key, Alt+F4, and events that are no keys at all.
#include "platform/display/window/key_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::PcKey;

// Fills in the key code, modifiers and repeat flag but no physical scan code, so the cases
// describe a key by its code on the layout. Modifiers travel in the event itself; no separate Alt
// or Ctrl press is needed.
SDL_Event KeyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

SDL_Event KeyUp(SDL_Keycode key) {
  SDL_Event event = KeyDown(key);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

// SDL reports typed text apart from the key press, so a case lists both in the order they arrive.
// The copy leaves the last byte of the fixed buffer for the terminator.
SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// One translator sees the whole list, because an Alt or Ctrl press affects the text event that
// follows it. A new one for each call keeps cases from influencing one another.
std::vector<PcKey> Translate(const std::vector<SDL_Event>& events) {
  platform::KeyTranslator translator;
  platform::KeyQueue keys;
  for (const SDL_Event& event : events) translator.Translate(event, keys);
  return {keys.begin(), keys.end()};
}

// Takes a code page 437 number, not a Unicode one: é is 0x82 here, though its code point is 0xE9.
PcKey Char(uint8_t character) { return platform::CharacterKey(character); }
PcKey Extended(uint8_t scan_code) { return platform::ExtendedKey(scan_code); }

// `what` is printed when the case fails. An empty `keys` means the events must produce nothing.
struct Case {
  std::string what;
  std::vector<SDL_Event> events;
  std::vector<PcKey> keys;
};

// What only the window does: text in the layout's characters, text that belongs to a key pressed with Alt or
// Ctrl, the keypad's Num Lock, and events that are no keys. The keys themselves are in the shared key table.
TEST(KeyTranslation, EventsGiveThePcKeys) {
  // The bytes C3 A9 decode to U+00E9, which code page 437 holds at 0x82. C0 AF would come out as
  // 0x2F, a slash, if the overlong form were accepted, and ED A0 80 as the surrogate U+D800. Some
  // literals are split in two because a hex escape takes in every hex digit after it, so a
  // following "a" or "b" would become part of the number.
  const Case cases[] = {
      {"letter as text", {KeyDown(SDLK_n), Text("n")}, {Char('n')}},
      {"text on another layout", {KeyDown(SDLK_SEMICOLON), Text("n")}, {Char('n')}},
      {"accented letter in code page 437", {Text("\xC3\xA9")}, {Char(0x82)}},
      {"several characters in one text",
       {Text("a\xC3\xA9"
             "b")},
       {Char('a'), Char(0x82), Char('b')}},
      {"character outside code page 437", {Text("\xE2\x82\xAC")}, {}},
      {"overlong slash dropped, not read as a slash", {Text("\xC0\xAF")}, {}},
      {"surrogate dropped", {Text("\xED\xA0\x80")}, {}},
      {"cut-off character dropped, the next kept",
       {Text("\xE2\x82"
             "a")},
       {Char('a')}},
      {"ctrl a and its text", {KeyDown(SDLK_a, KMOD_LCTRL), Text("a")}, {Char(1)}},
      {"alt n and its text", {KeyDown(SDLK_n, KMOD_LALT), Text("n")}, {Extended(0x31)}},
      {"alt with a character the PC has no key for", {KeyDown(0xE9, KMOD_LALT), Text("\xC3\xA9")}, {}},
      {"keypad 8 without num lock", {KeyDown(SDLK_KP_8)}, {Extended(0x48)}},
      {"keypad 8 with num lock", {KeyDown(SDLK_KP_8, KMOD_NUM), Text("8")}, {Char('8')}},
      {"shift keypad 8 without num lock types the digit", {KeyDown(SDLK_KP_8, KMOD_LSHIFT), Text("8")}, {Char('8')}},
      {"shift keypad 8 with num lock", {KeyDown(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT)}, {Extended(0x48)}},
      {"alt keypad 8 starts a character by number, which is not done", {KeyDown(SDLK_KP_8, KMOD_LALT)}, {}},
      {"keypad plus as text", {KeyDown(SDLK_KP_PLUS), Text("+")}, {Char('+')}},
      {"space as text", {KeyDown(SDLK_SPACE), Text(" ")}, {Char(' ')}},
      {"pause alone", {KeyDown(SDLK_PAUSE)}, {}},
      {"a key SDL has no character for", {KeyDown(SDLK_F13), KeyDown(SDLK_VOLUMEUP)}, {}},
      {"modifiers alone", {KeyDown(SDLK_LSHIFT), KeyDown(SDLK_RCTRL), KeyDown(SDLK_LALT), KeyDown(SDLK_CAPSLOCK)}, {}},
      {"releases", {KeyUp(SDLK_RETURN), KeyUp(SDLK_F1), KeyUp(SDLK_n)}, {}},
      {"auto-repeat repeats",
       {KeyDown(SDLK_x), Text("x"), KeyDown(SDLK_x, KMOD_NONE, true), Text("x"), KeyDown(SDLK_F5, KMOD_NONE, true)},
       {Char('x'), Char('x'), Extended(0x3F)}},
      {"text after alt key belongs to it, text after a plain key does not",
       {KeyDown(SDLK_b, KMOD_LALT), Text("b"), KeyDown(SDLK_b), Text("b")},
       {Extended(0x30), Char('b')}},
  };
  for (const Case& test_case : cases) {
    const std::vector<PcKey> keys = Translate(test_case.events);
    // Stops the test on a wrong count, since the loop below indexes both lists by the same place.
    // The comparisons inside it use EXPECT, so one run can report several wrong keys.
    ASSERT_EQ(keys.size(), test_case.keys.size()) << test_case.what;
    for (size_t place = 0; place < keys.size(); ++place) {
      EXPECT_EQ(keys[place].character, test_case.keys[place].character) << test_case.what;
      EXPECT_EQ(keys[place].scan_code, test_case.keys[place].scan_code) << test_case.what;
    }
  }
}

// Both presses go through one translator and one queue. The queue must be empty after Alt+F4, so
// that the single key counted at the end can only come from the plain F4. No release is sent in
// between: the second event carries no Alt modifier, and that alone must make it an ordinary key
// with scan code 0x3E.
TEST(KeyTranslation, AltF4AsksToCloseTheWindowAndIsNoKey) {
  platform::KeyTranslator translator;
  platform::KeyQueue keys;
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_F4, KMOD_LALT), keys), platform::KeyEventOutcome::kCloseRequest);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_F4), keys), platform::KeyEventOutcome::kKeys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.front().scan_code, 0x3E);
}

}  // namespace
