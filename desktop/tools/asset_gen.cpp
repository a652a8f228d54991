// Build step: turns a built web app directory into C++ source holding the asset table.
// Every file is Brotli-compressed, script sources are hashed for the content security policy,
// and the paths are arranged behind a perfect hash so the host finds any file in constant time.
//
//   quandel-asset-gen <web root> <output.cpp> <function name> [--quality N] [--label TEXT]
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../src/asset_hash.h"

namespace fs = std::filesystem;
using quandel::desktop::assetHash;

namespace {

struct File {
  std::string path;  // "/assets/x.js"
  std::string bytes;
  std::string compressed;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string brotli(const std::string& data, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string cspHash(const std::string& source) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(source.data()),
                    static_cast<gssize>(source.size()));
  guint8 digest[32];
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string result = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return result;
}

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Inline <script> blocks of an HTML page also need a hash, or the policy blocks them.
std::vector<std::string> inlineScripts(const std::string& html) {
  static const std::regex block(R"(<script\b([^>]*)>([\s\S]*?)</script\s*>)", std::regex::icase);
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), block);
       it != std::sregex_iterator(); ++it) {
    const std::string attrs = (*it)[1].str();
    if (std::regex_search(attrs, std::regex(R"(\bsrc\s*=)", std::regex::icase))) continue;
    const std::string body = (*it)[2].str();
    if (!body.empty()) out.push_back(body);
  }
  return out;
}

// Bucket-and-displace perfect hash: every bucket gets the smallest displacement that moves all
// its keys into free slots. Returns false when the seed does not work out.
bool buildPerfectHash(const std::vector<File>& files, std::uint64_t seed,
                      std::vector<std::uint32_t>& displacements, std::vector<int>& slots) {
  const std::size_t n = files.size();
  const std::size_t buckets = std::max<std::size_t>(1, (n + 3) / 4);
  std::vector<std::vector<int>> members(buckets);
  for (std::size_t i = 0; i < n; ++i)
    members[assetHash(files[i].path, seed) % buckets].push_back(i);
  std::vector<std::size_t> order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](auto a, auto b) { return members[a].size() > members[b].size(); });
  displacements.assign(buckets, 0);
  slots.assign(n, -1);
  for (std::size_t b : order) {
    if (members[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d = 0; d < 1u << 20 && !placed; ++d) {
      std::vector<std::size_t> chosen;
      bool ok = true;
      for (int i : members[b]) {
        const std::size_t slot = assetHash(files[i].path, seed ^ (std::uint64_t{d} << 32 | d)) % n;
        if (slots[slot] != -1 || std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
          ok = false;
          break;
        }
        chosen.push_back(slot);
      }
      if (!ok) continue;
      for (std::size_t k = 0; k < chosen.size(); ++k) slots[chosen[k]] = members[b][k];
      displacements[b] = d;
      placed = true;
    }
    if (!placed) return false;
  }
  return true;
}

// Byte string as a C++ literal: octal escapes never swallow a following digit the way hex ones do.
void writeLiteral(std::ostream& out, const std::string& bytes) {
  out << '"';
  int column = 0;
  for (unsigned char c : bytes) {
    if (column > 100) {
      out << "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << c;
      column += 1;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out << buf;
      column += 4;
    }
  }
  out << '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: quandel-asset-gen <web root> <output.cpp> <function> [--quality N] "
                 "[--label TEXT]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path output = argv[2];
  const std::string function = argv[3];
  int quality = BROTLI_MAX_QUALITY;
  std::string label = root.string();
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--quality") quality = std::stoi(argv[i + 1]);
    if (flag == "--label") label = argv[i + 1];
  }

  try {
    std::vector<File> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (!item.is_regular_file()) continue;
      File f;
      f.path = "/" + fs::relative(item.path(), root).generic_string();
      f.bytes = readFile(item.path());
      files.push_back(std::move(f));
    }
    if (files.empty()) throw std::runtime_error("no files under " + root.string());
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.path < b.path; });

    std::vector<std::string> hashes;
    for (auto& f : files) {
      f.compressed = brotli(f.bytes, quality);
      if (endsWith(f.path, ".js") || endsWith(f.path, ".mjs")) hashes.push_back(cspHash(f.bytes));
      if (endsWith(f.path, ".html")) {
        for (const auto& script : inlineScripts(f.bytes)) hashes.push_back(cspHash(script));
      }
    }
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());

    std::vector<std::uint32_t> displacements;
    std::vector<int> slots;
    std::uint64_t seed = 1;
    while (!buildPerfectHash(files, seed, displacements, slots)) {
      if (++seed > 1000) throw std::runtime_error("no perfect hash found");
    }

    std::ofstream out(output.string() + ".tmp", std::ios::binary);
    out << "// Generated by quandel-asset-gen from " << label << ". Do not edit.\n"
        << "#include \"asset_table.h\"\n\nnamespace quandel::desktop {\nnamespace {\n"
        << "using namespace std::string_view_literals;\n"
        << "constexpr AssetEntry kEntries[] = {\n";
    for (int index : slots) {
      const File& f = files[index];
      out << "  {";
      writeLiteral(out, f.path);
      out << "sv,\n    ";
      writeLiteral(out, f.compressed);
      out << "sv,\n    " << f.bytes.size() << "},\n";
    }
    out << "};\nconstexpr std::uint32_t kDisplacements[] = {";
    for (auto d : displacements) out << d << "u,";
    out << "};\nconstexpr std::string_view kScriptHashes[] = {\n";
    for (const auto& h : hashes) out << "  \"" << h << "\"sv,\n";
    if (hashes.empty()) out << "  \"\"sv,\n";
    out << "};\n}  // namespace\n\nconst AssetTable& " << function << "() {\n"
        << "  static const AssetTable table{kEntries, kDisplacements, " << seed << "u,\n"
        << "    std::span<const std::string_view>(kScriptHashes, " << hashes.size() << "),\n"
        << "    ";
    writeLiteral(out, label);
    out << "sv};\n  return table;\n}\n\n}  // namespace quandel::desktop\n";
    out.close();
    if (!out) throw std::runtime_error("cannot write " + output.string());
    fs::rename(output.string() + ".tmp", output);
    std::cout << "asset table: " << files.size() << " files, " << hashes.size()
              << " script hashes, from " << label << "\n";
  } catch (const std::exception& e) {
    std::cerr << "quandel-asset-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
