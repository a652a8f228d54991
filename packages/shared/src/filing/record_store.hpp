// Record batches kept in memory between calls, so that many queries run over one prepared batch.
// Batches are named by handles greater than zero.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::filing {

// A batch with every column group from a JSON array of records; 0 when the text is no array.
int storeRecords(std::string_view recordsJson);

// Adds the groups of a packed buffer (see record_pack.hpp) to batch `handle`, or starts a new
// batch when `handle` is 0. Answers the batch's handle, or 0 when the pack is refused.
int storeRecordPack(int handle, std::span<const std::uint8_t> pack);

struct StoredAnswer {
  enum class Kind { hits, invalid, missingGroups };
  Kind kind = Kind::invalid;
  std::vector<std::uint32_t> hits;  // ascending record positions
  unsigned missing = 0;             // column groups the query reads and the batch lacks
};

// `invalid` for an unknown handle, an invalid query, or a deadline query without `today`.
StoredAnswer filterStored(int handle, std::string_view queryJson, std::string_view today);

// The JSON array of matching positions, or "null" when the query cannot be answered.
std::string filterStoredText(int handle, std::string_view queryJson, std::string_view today);

bool releaseRecords(int handle);

}  // namespace quandel::core::filing
