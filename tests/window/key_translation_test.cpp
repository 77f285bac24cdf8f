// SDL key events into PC keys: text, control keys, Ctrl and Alt
// combinations, extended keys and the events that are no keys at all.
#include "platform/display/window/key_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::PcKey;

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

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

std::vector<PcKey> Translate(const std::vector<SDL_Event>& events) {
  platform::KeyTranslator translator;
  platform::KeyQueue keys;
  for (const SDL_Event& event : events) translator.Translate(event, keys);
  return {keys.begin(), keys.end()};
}

PcKey Char(uint8_t character) { return platform::CharacterKey(character); }
PcKey Extended(uint8_t scan_code) { return platform::ExtendedKey(scan_code); }

struct Case {
  std::string what;
  std::vector<SDL_Event> events;
  std::vector<PcKey> keys;
};

TEST(KeyTranslation, EventsGiveThePcKeys) {
  const Case cases[] = {
      {"letter as text", {KeyDown(SDLK_n), Text("n")}, {Char('n')}},
      {"shifted letter", {KeyDown(SDLK_n, KMOD_LSHIFT), Text("N")}, {Char('N')}},
      {"digit", {KeyDown(SDLK_1), Text("1")}, {Char('1')}},
      {"text on another layout", {KeyDown(SDLK_SEMICOLON), Text("n")}, {Char('n')}},
      {"accented letter in code page 437", {Text("\xC3\xA9")}, {Char(0x82)}},
      {"character outside code page 437", {Text("\xE2\x82\xAC")}, {}},
      {"enter", {KeyDown(SDLK_RETURN)}, {Char(13)}},
      {"keypad enter", {KeyDown(SDLK_KP_ENTER)}, {Char(13)}},
      {"escape", {KeyDown(SDLK_ESCAPE)}, {Char(27)}},
      {"backspace", {KeyDown(SDLK_BACKSPACE)}, {Char(8)}},
      {"tab", {KeyDown(SDLK_TAB)}, {Char(9)}},
      {"shift tab", {KeyDown(SDLK_TAB, KMOD_LSHIFT)}, {Extended(0x0F)}},
      {"ctrl a", {KeyDown(SDLK_a, KMOD_LCTRL), Text("a")}, {Char(1)}},
      {"ctrl z", {KeyDown(SDLK_z, KMOD_RCTRL)}, {Char(26)}},
      {"ctrl c", {KeyDown(SDLK_c, KMOD_LCTRL), Text("c")}, {Char(3)}},
      {"ctrl break", {KeyDown(SDLK_PAUSE, KMOD_LCTRL)}, {Char(3)}},
      {"pause alone", {KeyDown(SDLK_PAUSE)}, {}},
      {"alt n", {KeyDown(SDLK_n, KMOD_LALT), Text("n")}, {Extended(0x31)}},
      {"alt m", {KeyDown(SDLK_m, KMOD_RALT), Text("m")}, {Extended(0x32)}},
      {"alt q", {KeyDown(SDLK_q, KMOD_LALT)}, {Extended(0x10)}},
      {"alt a", {KeyDown(SDLK_a, KMOD_LALT)}, {Extended(0x1E)}},
      {"alt z", {KeyDown(SDLK_z, KMOD_LALT)}, {Extended(0x2C)}},
      {"alt 1", {KeyDown(SDLK_1, KMOD_LALT)}, {Extended(0x78)}},
      {"alt 9", {KeyDown(SDLK_9, KMOD_LALT)}, {Extended(0x80)}},
      {"alt 0", {KeyDown(SDLK_0, KMOD_LALT)}, {Extended(0x81)}},
      {"f1", {KeyDown(SDLK_F1)}, {Extended(0x3B)}},
      {"f10", {KeyDown(SDLK_F10)}, {Extended(0x44)}},
      {"f12", {KeyDown(SDLK_F12)}, {Extended(0x86)}},
      {"shift f1", {KeyDown(SDLK_F1, KMOD_LSHIFT)}, {Extended(0x54)}},
      {"ctrl f2", {KeyDown(SDLK_F2, KMOD_LCTRL)}, {Extended(0x5F)}},
      {"alt f3", {KeyDown(SDLK_F3, KMOD_LALT)}, {Extended(0x6A)}},
      {"shift f11", {KeyDown(SDLK_F11, KMOD_LSHIFT)}, {Extended(0x87)}},
      {"alt f12", {KeyDown(SDLK_F12, KMOD_LALT)}, {Extended(0x8C)}},
      {"up", {KeyDown(SDLK_UP)}, {Extended(0x48)}},
      {"down", {KeyDown(SDLK_DOWN)}, {Extended(0x50)}},
      {"left", {KeyDown(SDLK_LEFT)}, {Extended(0x4B)}},
      {"right", {KeyDown(SDLK_RIGHT)}, {Extended(0x4D)}},
      {"shift up", {KeyDown(SDLK_UP, KMOD_LSHIFT)}, {Extended(0x48)}},
      {"ctrl left", {KeyDown(SDLK_LEFT, KMOD_LCTRL)}, {Extended(0x73)}},
      {"alt down", {KeyDown(SDLK_DOWN, KMOD_LALT)}, {Extended(0xA0)}},
      {"home", {KeyDown(SDLK_HOME)}, {Extended(0x47)}},
      {"ctrl end", {KeyDown(SDLK_END, KMOD_LCTRL)}, {Extended(0x75)}},
      {"page up", {KeyDown(SDLK_PAGEUP)}, {Extended(0x49)}},
      {"ctrl page down", {KeyDown(SDLK_PAGEDOWN, KMOD_LCTRL)}, {Extended(0x76)}},
      {"insert", {KeyDown(SDLK_INSERT)}, {Extended(0x52)}},
      {"delete", {KeyDown(SDLK_DELETE)}, {Extended(0x53)}},
      {"alt delete", {KeyDown(SDLK_DELETE, KMOD_LALT)}, {Extended(0xA3)}},
      {"keypad 8 without num lock", {KeyDown(SDLK_KP_8)}, {Extended(0x48)}},
      {"keypad 8 with num lock", {KeyDown(SDLK_KP_8, KMOD_NUM), Text("8")}, {Char('8')}},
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
    ASSERT_EQ(keys.size(), test_case.keys.size()) << test_case.what;
    for (size_t place = 0; place < keys.size(); ++place) {
      EXPECT_EQ(keys[place].character, test_case.keys[place].character) << test_case.what;
      EXPECT_EQ(keys[place].scan_code, test_case.keys[place].scan_code) << test_case.what;
    }
  }
}

TEST(KeyTranslation, AltF4AsksToCloseTheWindowAndIsNoKey) {
  platform::KeyTranslator translator;
  platform::KeyQueue keys;
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_F4, KMOD_LALT), keys), platform::KeyEventOutcome::kCloseRequest);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(translator.Translate(KeyDown(SDLK_F4), keys), platform::KeyEventOutcome::kKeys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.front().scan_code, 0x3E);
}

TEST(KeyTranslation, CodePointsOfCodePage437CharactersGiveThoseCharacters) {
  // Box drawing and shade characters, as a desktop might type them.
  const std::pair<uint32_t, uint8_t> cases[] = {{0x2500, 0xC4}, {0x2588, 0xDB}, {0x00FF, 0x98},
                                                {0x00A0, 0xFF}, {0x00C7, 0x80}, {0x03B1, 0xE0}};
  for (const auto& [code_point, character] : cases) EXPECT_EQ(platform::CodePage437Character(code_point), character);
  EXPECT_EQ(platform::CodePage437Character('A'), 'A');
  EXPECT_EQ(platform::CodePage437Character(0x7F), 0);
  EXPECT_EQ(platform::CodePage437Character(0x20AC), 0);
}

}  // namespace
