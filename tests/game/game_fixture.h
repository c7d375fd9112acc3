#pragma once
// Tests of the game application in a fresh current folder: a temporary
// folder that is also drive D (so the default data root "D:\Data\" lies in
// it), with its own cache folder and data folder (where the players' folder
// lies when the folder has no "Users"), on the headless display and a fake clock.
// Everything the game keeps between calls is forgotten before and after.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tools/rsc/ne_writer.h"

// A resource of the named type with the bytes.
rsc::NEResource GameResource(const char* type, uint16_t id, std::vector<uint8_t> bytes);
// A 640 by 480 scene picture: left half index `left`, right half `right`.
std::vector<uint8_t> ScenePicture(uint8_t left, uint8_t right);
// Palette data whose entry i has the channels (i, 255 - i, shade).
std::vector<uint8_t> PaletteData(uint8_t shade);

// Runs the script command `name` with `arguments`, as a script line would;
// a command that is not registered fails the test.
void RunCommand(const char* name, std::initializer_list<const char*> arguments);

class GameFolderTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the folder (native name with "/").
  void Write(const std::string& name, const std::string& contents) const { folder_.Write(name, contents); }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  // Writes a resource file below the folder.
  void WriteResourceFile(const std::string& name, const std::vector<rsc::NEResource>& resources) const;
  const TempFolder& Folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string previous_folder_;
  std::unique_ptr<ScopedEnvironment> cache_;
  std::unique_ptr<ScopedEnvironment> data_;
  std::unique_ptr<ScopedEnvironment> users_;
};
