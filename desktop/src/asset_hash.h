#pragma once
// Hash shared by the asset-table generator and the host's lookup. Both sides must agree bit for
// bit, so it lives in one place.
#include <cstdint>
#include <string_view>

namespace quandel::desktop {

// FNV-1a over the key, mixed with a seed and finalised so that low bits are usable for modulo.
constexpr std::uint64_t assetHash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace quandel::desktop
