/*
 * Runs the demo program headless on a script of timed input and reads back what it said and how
 * its screen looked. The input builders give lines of text, each starting with its time in
 * milliseconds, which callers join into one script. RunDemo hands that script to the program
 * through a file, waits for it to end and returns its output; the screenshots stay in the same
 * folder, to be loaded afterwards and compared pixel by pixel. Failures on the way are recorded as
 * test expectations, so the helpers still return and the test goes on.
 */
#include "tests/game/demo_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/png_file.h"

std::string RunDemo(const TempFolder& output, const std::string& input, uint32_t run_for,
                    const std::vector<std::pair<uint32_t, std::string>>& shots, const std::string& tree,
                    std::optional<uint32_t> seed, const std::string& options) {
  output.Write("input.txt", input);
  std::string command = std::string("cd '") + tree + "' && '" + TAMSEL_PROGRAM + "' --headless --say --run-for " +
                        std::to_string(run_for) + " --input '" + output.File("input.txt") + "'";
  // Tests whether a seed was given, not its value, so a seed of 0 is passed on too.
  if (seed) command += " --seed " + std::to_string(*seed);
  if (!options.empty()) command += " " + options;
  for (const auto& [at, name] : shots) command += " --shot " + std::to_string(at) + ":'" + output.File(name) + "'";
  command += " > '" + output.File("said.txt") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return output.Read("said.txt");
}

namespace {

std::string InputLine(int at, const char* what, const ZQPoint& p) {
  return std::to_string(at) + " " + what + " " + std::to_string(p.X()) + " " + std::to_string(p.Y()) + "\n";
}

}  // namespace

// The button goes down 10 ms after the pointer arrives and up 150 ms after the start, with a stop
// halfway. From (495, 405) to (115, 219) at 3000, the middle is (305, 312) and the release comes
// at 3150, so the next drag must start later than that.
std::string Drag(int at, const ZQPoint& from, const ZQPoint& to) {
  const ZQPoint middle((from.X() + to.X()) / 2, (from.Y() + to.Y()) / 2);
  return InputLine(at, "move", from) + InputLine(at + 10, "down", from) + InputLine(at + 50, "move", middle) +
         InputLine(at + 100, "move", to) + InputLine(at + 150, "up", to);
}

std::string Click(int at, const ZQPoint& p) {
  return InputLine(at, "move", p) + InputLine(at + 10, "down", p) + InputLine(at + 20, "up", p);
}

// The place's key is pressed at 2000, so input meant for the activity itself needs a later time.
std::string OpenFromTheMap(int place) {
  return "1000 key a\n1100 key n\n1200 key a\n1300 key Return\n2000 key " + std::to_string(place) + "\n";
}

const char kOnTheMap[] =
    "Novo jogador: Ana\n"
    "Lugar salvo: 10\n"
    "Ana níveis 1 1 1 1 1 visitadas 0 0 0 0 0 fichas 0 certas 0 0 0 0 0\n"
    "Olá, Ana! Escolha uma atividade no mapa.\n";

std::string CopyDemoTree(const TempFolder& folder, const std::string& from) {
  const std::string copy = folder.File("tree");
  std::filesystem::copy(from, copy, std::filesystem::copy_options::recursive);
  std::filesystem::remove(copy + "/debug.txt");
  return copy;
}

std::string CopyDemoTreeWithScript(const TempFolder& folder, std::string script) {
  const std::string tree = CopyDemoTree(folder);
  // Steps over both characters of the new pair; a smaller step would find the same line feed again
  // and never end. The script must come with bare line feeds, as an existing "\r\n" would become
  // "\r\r\n".
  for (size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 2) script.replace(at, 1, "\r\n");
  folder.Write("tree/Scripts/startup.mps", script);
  return tree;
}

host::Bitmap DemoPicture(const std::string& name) {
  host::Bitmap picture;
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(std::string(TAMSEL_DEMO_WORK) + "/" + name, picture, error)) << error;
  return picture;
}

host::Bitmap Shot(const TempFolder& output, const std::string& name) {
  host::Bitmap picture;
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(output.File(name), picture, error)) << error;
  return picture;
}

bool Shows(const host::Bitmap& screen, const host::Bitmap& picture, int x, int y) {
  for (int py = 0; py < picture.Height(); ++py) {
    for (int px = 0; px < picture.Width(); ++px) {
      const uint32_t ink = picture.PixelAt(px, py);
      // Pixels of value 0 in the picture count as transparent and match whatever the screen has
      // there.
      if (ink != 0 && screen.PixelAt(x + px, y + py) != ink) return false;
    }
  }
  return true;
}

host::Bitmap Crop(const host::Bitmap& picture, int left, int top, int width, int height) {
  host::Bitmap part;
  part.Create(width, height, 8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) part.SetPixelAt(x, y, picture.PixelAt(left + x, top + y));
  }
  return part;
}

// The right and bottom edges are left out: an area from 170 to 470 across compares 300 columns.
int Differing(const host::Bitmap& a, const host::Bitmap& b, const ZQRect& area) {
  int differing = 0;
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    for (int x = area.Left(); x < area.Right(); ++x) differing += a.PixelAt(x, y) != b.PixelAt(x, y);
  }
  return differing;
}

int InkIn(const host::Bitmap& screen, uint32_t ink, const ZQRect& area) {
  int count = 0;
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    for (int x = area.Left(); x < area.Right(); ++x) count += screen.PixelAt(x, y) == ink;
  }
  return count;
}
