/*
 * Reads a packed binary buffer of records into a RecordColumns batch. readRecordPack checks the
 * header (magic, record count, group flags) and reads the pack's shared text table. It then hands
 * the rest to RecordPackReader, which reads the groups in the fixed order base, deadlines, text,
 * details. The reader checks every index against the text table and turns pack text numbers into
 * the batch's own interned numbers. The first pack into an empty batch must carry the base group;
 * later packs must have the same record count and may add only groups not yet loaded. Groups reach
 * the batch only through commit, after the whole buffer was read to its exact end.
 */
#include "filing/record_pack.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "filing/doc_record.hpp"
#include "filing/iso_date.hpp"
#include "filing/vocabulary.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::filing {
namespace {

// Cache markers for entries not yet computed; kDayUnset differs from kNoDay, which marks a date
// that was computed but unreadable.
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
constexpr std::int32_t kDayUnset = INT32_MAX;

// Reads words, doubles and text blocks from the buffer, refusing anything past its end.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Copies `count` 32-bit words in host byte order; fits compares against the remaining bytes
  // divided by 4, so count * 4 cannot overflow.
  bool words(std::size_t count, std::vector<std::uint32_t>& out) {
    if (!fits(count, 4)) return false;
    out.resize(count);
    if (count > 0) std::memcpy(out.data(), bytes_.data() + pos_, count * 4);
    pos_ += count * 4;
    return true;
  }

  std::optional<std::uint32_t> word() {
    if (!fits(1, 4)) return std::nullopt;
    std::uint32_t v;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }

  bool doubles(std::size_t count, std::vector<double>& out) {
    // Doubles start on an 8-byte boundary counted from the buffer's start, e.g. position 12
    // becomes 16. Rounding up can pass the end, so pos_ is checked before fits subtracts it from
    // the size.
    pos_ = (pos_ + 7) / 8 * 8;
    if (pos_ > bytes_.size() || !fits(count, 8)) return false;
    out.resize(count);
    if (count > 0) std::memcpy(out.data(), bytes_.data() + pos_, count * 8);
    pos_ += count * 8;
    return true;
  }

  // A text block as views into the buffer, one per piece.
  bool textBlock(std::vector<std::string_view>& pieces) {
    // Layout: piece count, byte length, one UTF-16 length per piece, then the UTF-8 bytes padded
    // to a multiple of four.
    auto count = word();
    auto byteLength = word();
    std::vector<std::uint32_t> units;
    if (!count || !byteLength || !words(*count, units) || !fits(*byteLength, 1)) return false;
    std::string_view text(reinterpret_cast<const char*>(bytes_.data() + pos_), *byteLength);
    lastBlockBytes_ = *byteLength;
    // Skips the padding too: a byte length of 5 advances 8.
    pos_ += (static_cast<std::size_t>(*byteLength) + 3) / 4 * 4;
    if (pos_ > bytes_.size()) return false;
    return splitByUnits(text, units, pieces);
  }

  bool atEnd() const { return pos_ == bytes_.size(); }
  std::size_t lastBlockBytes() const { return lastBlockBytes_; }

 private:
  // Divides rather than multiplies, so a huge count taken from the buffer cannot overflow.
  bool fits(std::size_t count, std::size_t size) const {
    return count <= (bytes_.size() - pos_) / size;
  }

  // Cuts UTF-8 text into pieces given in UTF-16 code units: characters outside the basic plane
  // count two units. A pair the device formed from two lone halves at a piece boundary stays
  // with the first piece.
  static bool splitByUnits(std::string_view text, const std::vector<std::uint32_t>& units,
                           std::vector<std::string_view>& pieces) {
    pieces.clear();
    pieces.reserve(units.size());
    std::size_t pos = 0;
    std::int64_t carried = 0;
    for (std::uint32_t length : units) {
      std::int64_t want = static_cast<std::int64_t>(length) - carried;
      carried = 0;
      const std::size_t start = pos;
      while (want > 0) {
        if (pos >= text.size()) return false;
        const auto lead = static_cast<unsigned char>(text[pos]);
        // Byte length from the lead byte: below 0xC0 one (ASCII and stray continuation bytes),
        // then two, three or four.
        const std::size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (size > text.size() - pos) return false;
        pos += size;
        // A four-byte character counts two units. When a piece wants one unit and such a character
        // stands there, want drops to -1: the character stays in this piece and the next piece
        // needs one unit less. Example: units {1, 1} over one four-byte character give that
        // character, then an empty piece.
        want -= size == 4 ? 2 : 1;
      }
      if (want < 0) carried = -want;
      pieces.push_back(text.substr(start, pos - start));
    }
    // The pieces must use up the text exactly; leftover bytes fail the block.
    return pos == text.size();
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::size_t lastBlockBytes_ = 0;
};

// Every number taken from the buffer is checked against the table size before it indexes anything.
bool allBelow(const std::vector<std::uint32_t>& ids, std::size_t limit) {
  for (std::uint32_t id : ids) {
    if (id >= limit) return false;
  }
  return true;
}

// Starts of per-record lists: n + 1 numbers from 0 that never fall.
bool validStarts(const std::vector<std::uint32_t>& starts) {
  // Example: {0, 2, 2, 5} describes three records with 2, 0 and 3 items.
  if (starts.empty() || starts.front() != 0) return false;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (starts[i] < starts[i - 1]) return false;
  }
  return true;
}

}  // namespace

// Turns the pack's texts into the batch's text numbers, each distinct text once per reading.
class RecordPackReader {
 public:
  // The texts are views into the pack buffer; what the batch keeps is interned as its own strings.
  RecordPackReader(RecordColumns& columns, std::vector<std::string_view> texts)
      : c_(columns), texts_(std::move(texts)) {}

  // Groups come in a fixed order, and the buffer must end exactly after the last one present.
  bool read(Cursor& in, std::size_t n, unsigned groups) {
    count_ = n;
    if ((groups & kBaseColumns) && !readBase(in, n)) return false;
    if ((groups & kDeadlineColumns) && !readDeadlines(in, n)) return false;
    if ((groups & kTextColumns) && !readText(in, n)) return false;
    if ((groups & kDetailColumns) && !readDetails(in, n)) return false;
    return in.atEnd();
  }

  // Moves what was read into the batch.
  void commit() {
    // count_ is set only together with the base group; later packs were checked to have the same
    // count.
    if (base_) {
      c_.count_ = count_;
      c_.base_ = std::move(*base_);
      c_.groups_ |= kBaseColumns;
    }
    if (deadlines_) {
      c_.deadlines_ = std::move(*deadlines_);
      c_.groups_ |= kDeadlineColumns;
    }
    if (text_) {
      c_.text_ = std::move(*text_);
      c_.groups_ |= kTextColumns;
    }
    if (details_) {
      c_.details_ = std::move(*details_);
      c_.groups_ |= kDetailColumns;
    }
  }

 private:
  // Lazily computed numbers of one pack text.
  std::uint32_t cached(std::vector<std::uint32_t>& cache, std::uint32_t id, auto make) {
    // The cache is sized on first use with one entry per pack text, so each text is converted at
    // most once per reading.
    if (cache.empty()) cache.assign(texts_.size(), kUnset);
    if (cache[id] == kUnset) cache[id] = make(texts_[id]);
    return cache[id];
  }
  std::uint32_t raw(std::uint32_t id) {
    return cached(raw_, id, [&](std::string_view t) { return c_.texts_.intern(t); });
  }
  std::uint32_t folded(std::uint32_t id) {
    return cached(folded_, id,
                  [&](std::string_view t) { return c_.texts_.intern(textfold::fold(t)); });
  }
  std::uint32_t tag(std::uint32_t id) {
    return cached(tag_, id, [&](std::string_view t) {
      return c_.texts_.intern(textfold::fold(textfold::trim(t)));
    });
  }
  std::uint32_t deadlineKind(std::uint32_t id) {
    return cached(kind_, id, [&](std::string_view t) {
      // Every kind that isDeadlineKind rejects is stored as "custom".
      return c_.texts_.intern(isDeadlineKind(t) ? t : std::string_view("custom"));
    });
  }
  // Day number of an ISO date that makes up the whole text (or its first ten characters).
  std::int32_t day(std::uint32_t id, bool prefix) {
    // Separate caches, because the base group reads only the first ten characters while deadline
    // due dates must be a date as a whole.
    std::vector<std::int32_t>& cache = prefix ? prefixDay_ : exactDay_;
    if (cache.empty()) cache.assign(texts_.size(), kDayUnset);
    if (cache[id] == kDayUnset) {
      std::string_view t = texts_[id];
      auto d = isoDayNumber(prefix ? t.substr(0, 10) : t);
      cache[id] = d ? static_cast<std::int32_t>(*d) : kNoDay;
    }
    return cache[id];
  }

  bool readBase(Cursor& in, std::size_t n) {
    // A group already in the batch cannot be loaded a second time.
    if (c_.groups_ & kBaseColumns) return false;
    // Nine columns of n words each, in the order of the binding below.
    std::vector<std::uint32_t> cols[9];
    for (auto& col : cols) {
      if (!in.words(n, col) || !allBelow(col, texts_.size())) return false;
    }
    BaseColumns b;
    if (!in.words(n + 1, b.tagStart) || !validStarts(b.tagStart)) return false;
    std::vector<std::uint32_t> tagIds;
    if (!in.words(b.tagStart.back(), tagIds) || !allBelow(tagIds, texts_.size())) return false;
    if (!in.doubles(n, b.amount)) return false;
    const auto& [docType, status, direction, sender, caseId, folderId, documentDate, created,
                 flags] = cols;
    // Interned up front so tags can be compared by number: a record counts as paid when bit 0 of
    // its flags is set or a folded tag equals this text.
    const std::uint32_t paidTag = c_.texts_.intern("bezahlt");
    b.docType.reserve(n);
    b.status.reserve(n);
    b.caseId.reserve(n);
    b.folderId.reserve(n);
    b.sender.reserve(n);
    b.senderName.reserve(n);
    b.out.reserve(n);
    b.paid.reserve(n);
    b.date.reserve(n);
    b.tags.reserve(tagIds.size());
    b.rawTags.reserve(tagIds.size());
    for (std::size_t i = 0; i < n; ++i) {
      b.docType.push_back(raw(docType[i]));
      b.status.push_back(raw(status[i]));
      // Case, folder and sender are stored folded; the sender is also kept as written for the
      // searchable text.
      b.caseId.push_back(folded(caseId[i]));
      b.folderId.push_back(folded(folderId[i]));
      b.sender.push_back(folded(sender[i]));
      b.senderName.push_back(raw(sender[i]));
      b.out.push_back(texts_[direction[i]] == "out");
      bool paid = (flags[i] & 1) != 0;
      for (std::uint32_t t = b.tagStart[i]; t < b.tagStart[i + 1]; ++t) {
        b.tags.push_back(tag(tagIds[t]));
        b.rawTags.push_back(raw(tagIds[t]));
        paid = paid || b.tags.back() == paidTag;
      }
      b.paid.push_back(paid);
      std::int32_t date = day(documentDate[i], true);
      // The creation date stands in when the document date is unreadable; both may leave kNoDay.
      b.date.push_back(date != kNoDay ? date : day(created[i], true));
      double& amount = b.amount[i];
      // Infinite amounts are turned into NaN too, so like NaN they fail both amount bounds.
      if (!std::isfinite(amount)) amount = std::numeric_limits<double>::quiet_NaN();
    }
    base_ = std::move(b);
    return true;
  }

  bool readDeadlines(Cursor& in, std::size_t n) {
    if (c_.groups_ & kDeadlineColumns) return false;
    DeadlineColumns d;
    std::vector<std::uint32_t> triples;
    if (!in.words(n + 1, d.starts) || !validStarts(d.starts)) return false;
    const std::size_t count = d.starts.back();
    // Each deadline is three words: kind text, due text and open flag (1 means open); the guard
    // keeps count * 3 from overflowing.
    if (count > std::numeric_limits<std::size_t>::max() / 3 || !in.words(count * 3, triples)) {
      return false;
    }
    d.list.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t kind = triples[3 * k], due = triples[3 * k + 1];
      if (kind >= texts_.size() || due >= texts_.size()) return false;
      d.list.push_back({deadlineKind(kind), day(due, false), triples[3 * k + 2] == 1});
    }
    deadlines_ = std::move(d);
    return true;
  }

  // Sender and tags come from the base group, of this pack or of an earlier one.
  const BaseColumns& base() const { return base_ ? *base_ : c_.base_; }
  std::string_view senderName(std::size_t i) const { return c_.texts_.at(base().senderName[i]); }
  void tagsAsWritten(std::size_t i, std::vector<std::string_view>& out) const {
    const BaseColumns& b = base();
    out.clear();
    for (std::uint32_t t = b.tagStart[i]; t < b.tagStart[i + 1]; ++t)
      out.push_back(c_.texts_.at(b.rawTags[t]));
  }

  bool readText(Cursor& in, std::size_t n) {
    if (c_.groups_ & kTextColumns) return false;
    std::vector<std::string_view> pieces;
    // Five pieces per record: title, text preview, file name, case name and the facts as JSON.
    if (!in.textBlock(pieces) || pieces.size() != 5 * n) return false;
    TextColumns t;
    t.ends.reserve(n);
    t.haystack.reserve(in.lastBlockBytes() + 32 * n);
    SearchParts parts;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view* p = &pieces[5 * i];
      parts.title = p[0];
      parts.textPreview = p[1];
      parts.fileName = p[2];
      parts.senderName = senderName(i);
      parts.caseName = p[3];
      tagsAsWritten(i, parts.tags);
      parts.factTexts.clear();
      std::vector<FieldValue> facts;
      if (!p[4].empty()) {
        // Non-throwing parse: facts JSON that does not parse adds no fact texts.
        auto parsed = nlohmann::json::parse(p[4].begin(), p[4].end(), nullptr, false);
        if (!parsed.is_discarded()) facts = factValues(parsed);
      }
      for (const auto& fact : facts) parts.factTexts.push_back(fact.text);
      appendSearchText(t.haystack, parts);
      // The ends are 32-bit, so a haystack beyond that range fails the group.
      if (t.haystack.size() > std::numeric_limits<std::uint32_t>::max()) return false;
      t.ends.push_back(static_cast<std::uint32_t>(t.haystack.size()));
    }
    text_ = std::move(t);
    return true;
  }

  bool readDetails(Cursor& in, std::size_t n) {
    if (c_.groups_ & kDetailColumns) return false;
    std::vector<std::string_view> pieces;
    if (!in.textBlock(pieces) || pieces.size() != n) return false;
    std::vector<DocRecord> records;
    records.reserve(n);
    for (std::string_view piece : pieces) {
      auto parsed = nlohmann::json::parse(piece.begin(), piece.end(), nullptr, false);
      // A record whose JSON does not parse is read from a null JSON value, which keeps one record
      // per index.
      records.push_back(readRecord(parsed.is_discarded() ? nlohmann::json() : parsed));
    }
    details_ = std::move(records);
    return true;
  }

  RecordColumns& c_;
  std::vector<std::string_view> texts_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> raw_, folded_, tag_, kind_;
  std::vector<std::int32_t> prefixDay_, exactDay_;
  std::optional<BaseColumns> base_;
  std::optional<DeadlineColumns> deadlines_;
  std::optional<TextColumns> text_;
  std::optional<std::vector<DocRecord>> details_;
};

bool readRecordPack(std::span<const std::uint8_t> pack, RecordColumns& columns) {
  Cursor in(pack);
  auto magic = in.word();
  auto count = in.word();
  auto groups = in.word();
  // Group flags outside the four known groups fail the pack.
  if (!magic || *magic != kRecordPackMagic || !count || !groups || (*groups & ~kAllColumns)) {
    return false;
  }
  const bool fresh = columns.groups() == 0;
  // Example: a first pack without the base group, or a later pack that repeats it, is refused.
  if (fresh != ((*groups & kBaseColumns) != 0)) return false;
  if (!fresh && *count != columns.size()) return false;
  std::vector<std::string_view> texts;
  if (!in.textBlock(texts)) return false;
  RecordPackReader reader(columns, std::move(texts));
  // On failure commit never runs, so the batch's columns and groups stay as they were; texts
  // interned while reading remain in its table.
  if (!reader.read(in, *count, *groups)) return false;
  reader.commit();
  return true;
}

}  // namespace quandel::core::filing
