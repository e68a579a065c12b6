// The game built with AddressSanitizer and UndefinedBehaviorSanitizer, played by the pilot through one level.
#include "tests/e2e/GameTest.h"

namespace e2e {
namespace {

using SanitizedGame = GameTest;

// No sanitizer error and no leak of the game's own make the exit status 0.
TEST_F(SanitizedGame, WinsALevelAndEndsOnEscWithStatusZero) {
  ASSERT_NO_FATAL_FAILURE(launch(
      KANU_SOURCE_DIR,
      {
          "LD_PRELOAD=" KANU_KEEP_LOADED,
          // The preload comes before the sanitizer runtime in the library list.
          "ASAN_OPTIONS=verify_asan_link_order=0",
          "LSAN_OPTIONS=suppressions=" KANU_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0",
      }));
  const std::optional<Line> won = win(loaded());
  ASSERT_TRUE(won) << game->errors();
  EXPECT_EQ(quitAfterPause(*won), 0) << game->errors();
  EXPECT_EQ(game->errors().find("Sanitizer"), std::string::npos) << game->errors();
}

}  // namespace
}  // namespace e2e
