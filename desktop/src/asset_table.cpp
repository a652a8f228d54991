/*
 * Looks up entries through a two-level perfect hash and expands their Brotli streams. find hashes
 * the path to pick a bucket displacement, hashes again with that displacement mixed into the seed
 * to pick the slot, then compares paths, since every key lands on some slot.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include "asset_hash.h"

namespace quandel::desktop {

const AssetEntry* AssetTable::find(std::string_view path) const {
  if (entries.empty() || displacements.empty()) return nullptr;
  const std::uint64_t h = assetHash(path, seed);
  const std::uint32_t d = displacements[h % displacements.size()];
  const AssetEntry& candidate =
      entries[assetHash(path, seed ^ (std::uint64_t{d} << 32 | d)) % entries.size()];
  return candidate.path == path ? &candidate : nullptr;
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  std::size_t outSize = out.size();
  const auto result = BrotliDecoderDecompress(
      entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()),
      &outSize, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || outSize != entry.size) return std::nullopt;
  return out;
}

}  // namespace quandel::desktop
