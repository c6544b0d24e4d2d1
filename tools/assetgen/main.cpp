// assetgen: draws every data file of Palette Knight into a folder (`assetgen --out DIR`), and
// with --icons DIR the program's icon at every installed size (DIR/NxN/apps/palette-knight.png),
// with --preview DIR also the sheets for checking the art by eye.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "tools/assetgen/beast.h"
#include "tools/assetgen/data_files.h"
#include "tools/assetgen/font.h"
#include "tools/assetgen/helm_icon.h"
#include "tools/assetgen/knight.h"
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/png.h"
#include "tools/assetgen/preview.h"
#include "tools/assetgen/sound.h"
#include "video/sprite_files.h"

namespace {

namespace fs = std::filesystem;
using namespace assetgen;

struct Options {
  fs::path out;
  std::optional<fs::path> preview;
  std::optional<fs::path> icons;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      options.out = argv[++i];
    } else if (arg == "--preview" && i + 1 < argc) {
      options.preview = argv[++i];
    } else if (arg == "--icons" && i + 1 < argc) {
      options.icons = argv[++i];
    } else {
      throw std::invalid_argument(fmt::format("unknown or incomplete option '{}'", arg));
    }
  }
  if (options.out.empty()) throw std::invalid_argument("--out DIR is required");
  return options;
}

void write_sprite(const fs::path& path, const Image& sprite, int expected_size) {
  std::vector<uint8_t> bytes = encode_sprite(sprite);
  if (static_cast<int>(bytes.size()) != expected_size)
    throw std::logic_error(fmt::format("{}: {} bytes drawn, the game reads {}", path.string(),
                                       bytes.size(), expected_size));
  write_file(path, bytes);
}

void write_data(const fs::path& out, const Artwork& art) {
  fs::create_directories(out);
  write_file(out / "logo.pcx", encode_pcx(art.title.image, art.title.palette));
  write_file(out / "stage.pcx", encode_pcx(art.meadow.image, art.meadow.palette));
  write_file(out / "stage1.pcx", encode_pcx(art.castle.image, art.castle.palette));
  // The game reads each sprite file by the name and size in its own table.
  if (art.hero.size() != kFirstMonsterFile ||
      art.hero.size() + art.beast.size() != kSpriteFileCount)
    throw std::logic_error("the drawn sprites do not match the game's sprite files");
  for (const SpriteFile& file : sprite_files) {
    const Image& sprite = file.slot < kFirstMonsterFile ? art.hero[file.slot]
                                                        : art.beast[file.slot - kFirstMonsterFile];
    write_sprite(out / file.name, sprite, file.file_size);
  }
  write_file(out / "ENG.FNT", font_bytes());
  write_file(out / "OK.SND", hit_sound_bytes());
}

void write_icons(const fs::path& out) {
  for (int size : kIconSizes) {
    const fs::path folder = out / fmt::format("{0}x{0}", size) / "apps";
    fs::create_directories(folder);
    write_rgba_png(folder / "palette-knight.png", size, size, helm_icon_rgba(size));
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parse(argc, argv);
    std::vector<Image> hero = knight_sprites();
    std::vector<Image> beast = beast_sprites();
    Picture title = title_screen(hero[0], beast[0]);
    const Artwork art{title, meadow_at_dawn(), castle_at_dusk(), hero, beast};
    write_data(options.out, art);
    if (options.icons) write_icons(*options.icons);
    if (options.preview) {
      fs::create_directories(*options.preview);
      write_previews(*options.preview, art);
    }
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "assetgen: %s\nusage: assetgen --out DIR [--icons DIR] [--preview DIR]\n",
                 e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
