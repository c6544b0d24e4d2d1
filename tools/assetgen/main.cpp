// assetgen: draws every data file of Palette Knight into a folder (`assetgen --out DIR`), and
// with --icons DIR the program's icon at every installed size (DIR/NxN/apps/palette-knight.png),
// with --preview DIR also the sheets for checking the art by eye, and with --window-icon FILE
// the window's 64 x 64 icon as a C++ source of its pixels, which the window host compiles in.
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
  std::optional<fs::path> window_icon;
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
    } else if (arg == "--window-icon" && i + 1 < argc) {
      options.window_icon = argv[++i];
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

// The pixels as the definition hosts/window/window_icon_pixels.h declares, sixteen bytes a line.
void write_window_icon(const fs::path& path) {
  constexpr int kWindowIconSize = 64;
  const std::vector<uint8_t> rgba = helm_icon_rgba(kWindowIconSize);
  std::string text =
      "// Written by assetgen --window-icon from tools/assetgen/helm_icon.*: do not edit.\n"
      "#include \"window_icon_pixels.h\"\n\nnamespace vpc {\n\n"
      "const std::array<uint8_t, kWindowIconBytes> kWindowIconRgba = {\n";
  for (size_t i = 0; i < rgba.size(); ++i) {
    text += fmt::format("{}{}{}", i % 16 == 0 ? "    " : " ", rgba[i], i % 16 == 15 ? ",\n" : ",");
  }
  text += "};\n\n}  // namespace vpc\n";
  fs::create_directories(path.parent_path());
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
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
    if (options.window_icon) write_window_icon(*options.window_icon);
    if (options.preview) {
      fs::create_directories(*options.preview);
      write_previews(*options.preview, art);
    }
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr,
                 "assetgen: %s\nusage: assetgen --out DIR [--icons DIR] [--window-icon FILE] "
                 "[--preview DIR]\n",
                 e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
