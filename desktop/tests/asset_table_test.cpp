#include "asset_table.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace quandel::desktop {
const AssetTable& fixtureAssetTable();
}

namespace {

using namespace quandel::desktop;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string sha256Source(const std::string& text) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), text.size());
  guint8 digest[32];
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return out;
}

TEST(AssetTable, EveryFileOfTheTreeComesBackByteIdentical) {
  const AssetTable& table = fixtureAssetTable();
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(QUANDEL_FIXTURE_DIR)) {
    if (!item.is_regular_file()) continue;
    ++files;
    const std::string path = "/" + fs::relative(item.path(), QUANDEL_FIXTURE_DIR).generic_string();
    const AssetEntry* entry = table.find(path);
    ASSERT_NE(entry, nullptr) << path;
    const auto bytes = decompress(*entry);
    ASSERT_TRUE(bytes.has_value()) << path;
    EXPECT_EQ(*bytes, readFile(item.path())) << path;
  }
  EXPECT_EQ(table.entries.size(), files);
}

TEST(AssetTable, FindsOnlyExactPaths) {
  const AssetTable& table = fixtureAssetTable();
  for (const char* absent : {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML",
                             "/assets/", "/assets/index-Fx1a2b3c.js?v=1", "/nope"}) {
    EXPECT_EQ(table.find(absent), nullptr) << absent;
  }
}

TEST(AssetTable, HashesEveryScriptFileAndInlineScript) {
  std::set<std::string> expected;
  for (const auto& item : fs::recursive_directory_iterator(QUANDEL_FIXTURE_DIR)) {
    const auto ext = item.path().extension();
    if (ext == ".js" || ext == ".mjs") expected.insert(sha256Source(readFile(item.path())));
  }
  expected.insert(sha256Source("document.documentElement.dataset.theme = 'hell';"));
  const auto& hashes = fixtureAssetTable().scriptHashes;
  EXPECT_EQ(std::set<std::string>(hashes.begin(), hashes.end()), expected);
}

TEST(AssetTable, RefusesADamagedEntry) {
  const AssetEntry* good = fixtureAssetTable().find("/index.html");
  ASSERT_NE(good, nullptr);
  const AssetEntry truncated{good->path, good->compressed.substr(0, good->compressed.size() / 2),
                             good->size};
  const AssetEntry wrongSize{good->path, good->compressed, good->size + 1};
  EXPECT_FALSE(decompress(truncated).has_value());
  EXPECT_FALSE(decompress(wrongSize).has_value());
}

}  // namespace
