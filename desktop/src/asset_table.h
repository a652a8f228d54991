#pragma once
// The application files compiled into the executable: Brotli-compressed entries addressed through
// a perfect hash built by the generator (tools/asset_gen.cpp), plus the SHA-256 source of every
// script for the content security policy.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quandel::desktop {

struct AssetEntry {
  std::string_view path;        // absolute, starts with '/'
  std::string_view compressed;  // Brotli stream
  std::size_t size;             // decompressed size in bytes
};

struct AssetTable {
  std::span<const AssetEntry> entries;           // in slot order of the perfect hash
  std::span<const std::uint32_t> displacements;  // one per bucket
  std::uint64_t seed;
  std::span<const std::string_view> scriptHashes;  // "'sha256-<base64>'"
  std::string_view sourceDescription;              // where the table was built from

  // Exact-path lookup in constant time; nullptr when absent.
  const AssetEntry* find(std::string_view path) const;
};

// Decompresses one entry; nullopt when the stream is damaged.
std::optional<std::string> decompress(const AssetEntry& entry);

// The table built from the web app at build time.
const AssetTable& embeddedAssetTable();

// The application icon files of the bundle (desktop/icons), built the same way.
const AssetTable& bundleIconTable();

}  // namespace quandel::desktop
