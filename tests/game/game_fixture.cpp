/*
 * Sets up and takes down the temporary game folder that the game tests run in, and builds small
 * resources for them. SetUp clears the game's state, then points the current folder, drive D and
 * the cache and data folders at the temporary folder. TearDown releases what the game holds first
 * and restores the environment and the current folder last. RunCommand feeds a script command its
 * arguments without a script.
 */
#include "tests/game/game_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "engine/platform/ne_reader.h"
#include "engine/platform/search_path.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/command.h"
#include "engine/script/services.h"
#include "game/app/module_state.h"
#include "game/base/font_cache.h"
#include "game/base/resource_folders.h"
#include "game/base/settings.h"
#include "host/byte_order.h"
#include "host/files.h"

rsc::NEResource GameResource(const char* type, uint16_t id, std::vector<uint8_t> bytes) {
  return {rsc::NEName::Type(type), rsc::NEName::Number(id), std::move(bytes)};
}

std::vector<uint8_t> ScenePicture(uint8_t left, uint8_t right) {
  std::vector<uint8_t> pixels(640 * 480);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 640 < 320 ? left : right;
  return EncodeSpritePicture(pixels.data(), 640, 640, 480, -1);
}

std::vector<uint8_t> PaletteData(uint8_t shade) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 256; ++i) {
    // Each channel takes two bytes, high byte first. Times 257 repeats the 8-bit value in both: 18
    // (0x12) becomes 0x1212 and 255 becomes 0xFFFF. The 256 entries of three channels make 1536
    // bytes.
    for (int channel : {i, 255 - i, static_cast<int>(shade)})
      host::AppendBe(data, static_cast<uint32_t>(channel) * 257, 2);
  }
  return data;
}

void GameFolderTest::SetUp() {
  HeadlessTest::SetUp();
  ResetGameState();
  previous_folder_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder_.Path());
  host::MapDrive('D', folder_.Path());
  cache_ = std::make_unique<ScopedEnvironment>("XDG_CACHE_HOME", folder_.File("cache"));
  // The players' folder, where no "Users" folder is here: inside the folder too.
  data_ = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", folder_.File("data"));
  users_ = std::make_unique<ScopedEnvironment>("TAMSEL_USERS", std::nullopt);
}

void GameFolderTest::TearDown() {
  ReleaseResourceFiles();
  DestroyFontCache();
  ResetServices();
  ClearSearchPath();
  FreeNETableCache();
  ForgetSettings();
  host::ClearDriveMap();
  cache_.reset();
  data_.reset();
  users_.reset();
  std::filesystem::current_path(previous_folder_);
  HeadlessTest::TearDown();
}

void GameFolderTest::WriteResourceFile(const std::string& name, const std::vector<rsc::NEResource>& resources) const {
  std::string error;
  const auto bytes = rsc::WriteNEResourceFile(resources, {}, error);
  ASSERT_TRUE(bytes) << error;
  folder_.Write(name, std::string(bytes->begin(), bytes->end()));
}

void RunCommand(const char* name, std::initializer_list<const char*> arguments) {
  ClearScriptArgs();
  for (const char* argument : arguments) PushScriptArg(argument);
  RewindScriptArgs();
  ZQScriptCommandEntry* command = FindScriptCommand(name);
  // The assertion returns from this function on failure, so an unknown name never reaches the
  // handler call below.
  ASSERT_NE(command, nullptr) << name;
  command->handler->Invoke();
}
