// mirvolt-icon-set IN.png OUT_DIR
// Makes a branded build's icon files from its one square PNG (MIRVOLT_ICON), under the names
// the bundled icons have in icons/:
//   32x32.png, 128x128.png, 128x128@2x.png (256 px)   8-bit RGBA PNG
//   icon.icns                                         PNG chunks, 16 to 512 px and their @2x forms
// Each size is scaled down from the source; a source under 1024 px leaves out the 1024 px chunk
// rather than scale up.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Scaled {
  bool ok = false;
  std::vector<char> png;
};

void fail(const std::string& what) { std::cerr << "mirvolt-icon-set: " << what << '\n'; }

Scaled scaledPng(GdkPixbuf* source, int size) {
  Scaled out;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER);
  if (!scaled) return out;
  gchar* buffer = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (gdk_pixbuf_save_to_buffer(scaled, &buffer, &length, "png", &error, nullptr)) {
    out.png.assign(buffer, buffer + length);
    out.ok = true;
    g_free(buffer);
  } else {
    fail(error->message);
    g_error_free(error);
  }
  g_object_unref(scaled);
  return out;
}

bool writeFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) fail("cannot write " + path);
  return static_cast<bool>(file);
}

void appendBigEndian(std::vector<char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mirvolt-icon-set IN.png OUT_DIR\n";
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* loaded = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!loaded) {
    fail(std::string(argv[1]) + ": " + error->message);
    g_error_free(error);
    return 1;
  }
  // The hicolor theme and the window icon take 8-bit RGBA.
  GdkPixbuf* source = gdk_pixbuf_get_has_alpha(loaded)
                          ? g_object_ref(loaded)
                          : gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  g_object_unref(loaded);
  const int side = gdk_pixbuf_get_width(source);
  if (side != gdk_pixbuf_get_height(source) || side < 512) {
    fail(std::string(argv[1]) + " must be a square of at least 512 pixels");
    g_object_unref(source);
    return 1;
  }
  const std::string dir = argv[2];
  bool ok = true;
  for (const auto& [name, size] : {std::pair{"32x32.png", 32}, std::pair{"128x128.png", 128},
                                   std::pair{"128x128@2x.png", 256}}) {
    const Scaled png = scaledPng(source, size);
    ok = ok && png.ok && writeFile(dir + "/" + name, png.png);
  }

  // The icns chunk types of the PNG-coded sizes, in pixels.
  struct Chunk {
    const char* type;
    int size;
  };
  constexpr Chunk kChunks[] = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                               {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                               {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
  std::vector<char> body;
  for (const Chunk& chunk : kChunks) {
    if (chunk.size > side) continue;
    const Scaled png = scaledPng(source, chunk.size);
    if (!png.ok) {
      ok = false;
      break;
    }
    body.insert(body.end(), chunk.type, chunk.type + 4);
    appendBigEndian(body, static_cast<std::uint32_t>(png.png.size() + 8));
    body.insert(body.end(), png.png.begin(), png.png.end());
  }
  std::vector<char> icns{'i', 'c', 'n', 's'};
  appendBigEndian(icns, static_cast<std::uint32_t>(body.size() + 8));
  icns.insert(icns.end(), body.begin(), body.end());
  ok = ok && writeFile(dir + "/icon.icns", icns);
  g_object_unref(source);
  return ok ? 0 : 1;
}
