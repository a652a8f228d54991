// Records packed by the device into one buffer, so that a large batch crosses into the module in
// one copy instead of as JSON text. Little-endian 32-bit words:
//
//   magic "QRPK", record count n, groups in this pack (see ColumnGroup)
//   texts:  a text block holding every distinct short text the columns below refer to by number
//   base:   docType, status, direction, sender name, case id, folder id, documentDate (first ten
//           characters), createdAt (first ten characters), flags (1 = paid): n numbers each;
//           tag starts (n + 1, from 0, never falling) and the tags as written;
//           padding to 8 bytes and n doubles for amountGross (NaN when there is none)
//   deadlines: deadline starts (n + 1) and per deadline its kind, dueDate and 1 when open
//   text:   a text block of 5 pieces per record: title, textPreview, fileName, case name and the
//           record's facts as JSON text (empty when it has none)
//   details: a text block of one JSON object per record with the members field conditions read
//
// A text block is: piece count, byte length, the length of every piece in UTF-16 code units (as
// the device counts), then the UTF-8 bytes of all pieces back to back, padded to 4 bytes.
#pragma once

#include <cstdint>
#include <span>

#include "filing/record_columns.hpp"

namespace quandel::core::filing {

inline constexpr std::uint32_t kRecordPackMagic = 0x4B505251;  // "QRPK"

// Adds the groups of `pack` to `columns`; the first pack of a batch must hold the base group.
// False, with `columns` unchanged, when the pack is malformed, its record count differs from the
// batch's, or it repeats a group the batch already has.
bool readRecordPack(std::span<const std::uint8_t> pack, RecordColumns& columns);

}  // namespace quandel::core::filing
