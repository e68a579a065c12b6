// kanu_pilot: runs the game and wins its levels by sight, echoing the game's console and saving a picture and an animation per level.
#include "tools/GameProcess.h"
#include "tools/Image.h"
#include "tools/Pilot.h"
#include "tools/XSession.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace tools;
using namespace std::chrono_literals;

namespace {

int usage() {
  std::cerr << "usage: kanu_pilot GAME WORKDIR PICTURES|- LEVELS C|-\n"
               "  GAME     the game binary; WORKDIR where it runs (it reads shader/ there)\n"
               "  PICTURES folder for levelN.png and the animation levelN.gif, or - for none\n"
               "  LEVELS   how many levels to win\n"
               "  C        press C at the start (go on to the next level after each win), or - to replay\n";
  return 2;
}

// A level's picture and film, kept in memory while the game plays and written once it is over.
struct Keepsake {
  std::string path;
  Image picture;
  Film film;
};

// Writes every level's files, a thread each: the game is over, so the encoding takes no processor from it.
void writeAll(const std::vector<Keepsake>& kept) {
  std::vector<std::string> failed(kept.size());
  {
    std::vector<std::jthread> writers;
    writers.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
      writers.emplace_back([&, i] {
        const Keepsake& k = kept[i];
        if (k.picture.width > 0 && !writePng(k.picture, k.path + ".png")) failed[i] += " " + k.path + ".png";
        // The animation ends on the last look before the win, held for a moment before it loops.
        if (k.film.size() > 0 && !k.film.writeGif(k.path + ".gif", std::chrono::milliseconds(1500)))
          failed[i] += " " + k.path + ".gif";
      });
  }
  for (const std::string& f : failed)
    if (!f.empty()) std::cerr << "kanu_pilot: cannot write" << f << "\n";
}

// Plays the levels; the pictures and films of those won go to `kept` when `pictures` names a folder.
int play(const std::string& game, const std::string& directory, const std::string& pictures, int levels, bool pressC,
         std::vector<Keepsake>& kept) {
  XSession x;
  if (!x.ok()) {
    std::cerr << "kanu_pilot: cannot open the X display\n";
    return 2;
  }
  GameProcess process(game, directory);
  if (!process.started()) {
    std::cerr << "kanu_pilot: cannot start " << game << "\n";
    return 2;
  }
  // NOLINTNEXTLINE(performance-avoid-endl): the game's lines are echoed as they come, also into a pipe
  process.onLine([](const Line& line) { std::cout << line.text << std::endl; });

  const XWindow window = showGameWindow(x);
  if (window == 0) {
    std::cerr << "kanu_pilot: the game's window did not appear\n" << process.errors();
    return 1;
  }
  Pilot pilot(x, process, window);
  pilot.filming = pictures != "-";
  const std::optional<Line> loaded = pilot.waitForStartUp();
  Clock::time_point start = loaded ? loaded->time : Clock::now();
  if (pressC && !pilot.goOn()) {
    std::cerr << "kanu_pilot: the first level did not show\n";
    return 1;
  }

  for (int level = 1; level <= levels; ++level) {
    const std::optional<Line> won = pilot.win(start, 120s);
    if (!won) {
      std::cerr << "kanu_pilot: level " << level << " not won (" << pilot.looks << " looks, " << pilot.sightings
                << " with the swarm in view)\n";
      return 1;
    }
    // Copied during the pause after the win, while the pilot has nothing else to do.
    if (pictures != "-") kept.push_back({pictures + "/level" + std::to_string(level), pilot.picture, pilot.film});
    start = won->time + kPause;
  }

  // Winning the third level after C closes the game by itself after the pause.
  if (pressC && levels >= 3) {
    const std::optional<int> status = process.waitExit(kPause + 5s);
    if (!status) std::cerr << "kanu_pilot: the game did not close after the third level\n";
    return status ? *status : 1;
  }
  // Otherwise Esc, once the next level is in play.
  const std::optional<int> status = pilot.quitInLevel(start);
  if (!status) std::cerr << "kanu_pilot: the game did not end on Esc\n";
  return status ? *status : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return usage();
  const std::string game = argv[1], directory = argv[2], pictures = argv[3];
  const int levels = std::atoi(argv[4]);
  const bool pressC = std::string(argv[5]) == "C";
  if (levels < 0) return usage();
  std::vector<Keepsake> kept;
  const int status = play(game, directory, pictures, levels, pressC, kept);
  writeAll(kept);
  return status;
}
