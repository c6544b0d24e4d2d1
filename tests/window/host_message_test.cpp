// The host's message line: each message for its time and the newest in place of the one
// before, words for the volume, the speed and a screenshot, a glyph for every character they use,
// and a box that never leaves the picture.
#include <gtest/gtest.h>

#include <string>

#include "host_message.h"
#include "message_font.h"
#include "pause_overlay.h"

namespace vpc {
namespace {

using namespace std::chrono_literals;

TEST(HostMessage, ShownForItsTimeAndReplacedByTheNext) {
  const HostMessage::Clock::time_point t0{};
  HostMessage message;
  EXPECT_EQ(message.text(t0 + 1s), "");
  message.show("first", t0 + 1s);
  EXPECT_EQ(message.text(t0 + 1s), "first");
  EXPECT_EQ(message.text(t0 + 1s + HostMessage::kShown - 1ms), "first");
  EXPECT_EQ(message.text(t0 + 1s + HostMessage::kShown), "");
  message.show("second", t0 + 5s, 8s);
  message.show("third", t0 + 6s);
  EXPECT_EQ(message.text(t0 + 7s), "third") << "the newest replaces the one before";
  EXPECT_EQ(message.text(t0 + 6s + HostMessage::kShown), "") << "with its own time";
}

TEST(HostMessage, TheWordsAndTheirGlyphs) {
  EXPECT_EQ(volume_message(70, false), "Volume 70%");
  EXPECT_EQ(volume_message(70, true), "Muted");
  EXPECT_EQ(volume_message(0, false), "Volume 0%");
  EXPECT_EQ(speed_message(25), "Speed 25%");
  EXPECT_EQ(screenshot_message("palette-knight-0012-window.png"),
            "Saved palette-knight-0012-window.png");
  const std::string every = std::string(kKeysHint) + volume_message(100, false) + "Muted" +
                            speed_message(50) +
                            screenshot_message("palette-knight-0123456789-window.png");
  for (const char ch : every) {
    const auto* glyph = message_glyph(ch);
    ASSERT_NE(glyph, nullptr) << "no glyph for '" << ch << "'";
    for (const std::string_view row : *glyph) EXPECT_EQ(row.size(), size_t{kGlyphWidth}) << ch;
  }
  EXPECT_EQ(message_glyph('\t'), nullptr);
}

// One cell a picture pixel: the hint fits a 320-wide picture whole; a wider text is cut at the
// picture's edge; a character the font lacks is drawn as '?'.
TEST(HostMessage, TheBoxStaysInsideThePicture) {
  const SDL_Rect smallest{0, 0, 320, 200};
  const MessageMarks hint = message_marks(smallest, kKeysHint);
  EXPECT_EQ(hint.box.w, static_cast<int>(kKeysHint.size()) * 6 - 1 + 4);
  EXPECT_EQ(hint.box.h, 11);
  EXPECT_EQ(hint.box.x, 2);
  EXPECT_EQ(hint.box.y + hint.box.h, 198);
  const std::string wide(80, 'W');
  const MessageMarks cut = message_marks(smallest, wide);
  EXPECT_LE(cut.box.x + cut.box.w, 318);
  const SDL_Rect large{100, 50, 1280, 800};
  const MessageMarks scaled = message_marks(large, "a");
  EXPECT_EQ(scaled.box.w, (5 + 4) * 4);
  EXPECT_EQ(scaled.box.y + scaled.box.h, 50 + 800 - 2 * 4);
  for (const SDL_Rect& cell : scaled.cells) EXPECT_EQ(cell.w, 4);
  EXPECT_EQ(message_marks(smallest, "\t").cells.size(), message_marks(smallest, "?").cells.size());
  EXPECT_TRUE(message_marks({0, 0, 0, 0}, "a").cells.empty());
}

}  // namespace
}  // namespace vpc
