/*
 * Fills and queries the column layout of a record batch. The constructor interns every repeated
 * text into one TextTable and lays out each record's values column by column. Tags and deadlines
 * go into flat lists that per-record start offsets index, and all searchable text is concatenated
 * into one haystack. filter narrows a list of record indices one condition at a time, comparing
 * text numbers instead of strings, and refuses to run when the query reads a group the batch has
 * not loaded. mark turns the query's text lists into lookup tables over text numbers.
 */
#include "filing/record_columns.hpp"

#include <algorithm>
#include <cmath>

#include "filing/iso_date.hpp"

namespace quandel::core::filing {
namespace {

// An unreadable date becomes kNoDay, which every date condition in filter rejects.
std::int32_t dayOf(std::string_view iso) {
  auto day = isoDayNumber(iso);
  return day ? static_cast<std::int32_t>(*day) : kNoDay;
}

// Keeps the candidates for which `keep` holds, in order.
template <typename Keep>
void narrow(std::vector<std::uint32_t>& candidates, Keep keep) {
  // Compacts in place: `out` never passes the reading position, so each kept index overwrites one
  // already read and the order stays ascending.
  std::size_t out = 0;
  for (std::uint32_t i : candidates) {
    if (keep(i)) candidates[out++] = i;
  }
  candidates.resize(out);
}

}  // namespace

// The base group is always read; the other groups only when the compiled query has a horizon or
// deadline kinds, search words, or field conditions.
unsigned groupsFor(const CompiledQuery& c) {
  unsigned groups = kBaseColumns;
  if (c.dueLimit || !c.query.deadlineKinds.empty()) groups |= kDeadlineColumns;
  if (!c.words.empty()) groups |= kTextColumns;
  if (!c.query.fields.empty()) groups |= kDetailColumns;
  return groups;
}

// The key stored in ids_ is a view into the deque element just appended; std::deque keeps its
// elements in place on emplace_back, so earlier views stay valid as texts are added.
std::uint32_t TextTable::intern(std::string_view text) {
  if (auto it = ids_.find(text); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.emplace_back(text);
  ids_.emplace(std::string_view(texts_.back()), id);
  return id;
}

// Queries use find rather than intern, so a lookup never grows the table; a text absent from the
// batch yields kMissing, which no record's number equals.
std::uint32_t TextTable::find(std::string_view text) const {
  auto it = ids_.find(text);
  return it == ids_.end() ? kMissing : it->second;
}

// Each record adds one entry to every per-record column. Tag and deadline offsets are pushed
// before each record's items, and one closing offset follows the loop, giving count + 1 starts.
RecordColumns::RecordColumns(std::vector<DocRecord> records) {
  count_ = records.size();
  BaseColumns& b = base_;
  for (auto* column : {&b.docType, &b.status, &b.caseId, &b.folderId, &b.sender, &b.senderName}) {
    column->reserve(count_);
  }
  b.out.reserve(count_);
  b.paid.reserve(count_);
  b.amount.reserve(count_);
  b.date.reserve(count_);
  b.tagStart.reserve(count_ + 1);
  deadlines_.starts.reserve(count_ + 1);
  text_.ends.reserve(count_);
  for (const auto& r : records) {
    b.docType.push_back(texts_.intern(r.docType));
    b.status.push_back(texts_.intern(r.status));
    b.caseId.push_back(texts_.intern(r.caseId));
    b.folderId.push_back(texts_.intern(r.folderId));
    b.sender.push_back(texts_.intern(r.foldedSender));
    b.senderName.push_back(texts_.intern(r.senderName));
    b.out.push_back(r.direction == "out");
    b.paid.push_back(r.paid);
    // A missing amount becomes NaN, which fails both the >= and the <= bound in filter.
    b.amount.push_back(r.amount ? *r.amount : std::nan(""));
    b.date.push_back(r.date.empty() ? kNoDay : dayOf(r.date));
    b.tagStart.push_back(static_cast<std::uint32_t>(b.tags.size()));
    for (std::size_t t = 0; t < r.tags.size(); ++t) {
      b.tags.push_back(texts_.intern(r.foldedTags[t]));
      b.rawTags.push_back(texts_.intern(r.tags[t]));
    }
    deadlines_.starts.push_back(static_cast<std::uint32_t>(deadlines_.list.size()));
    for (const auto& d : r.deadlines) {
      deadlines_.list.push_back(
          {texts_.intern(d.kind), d.due ? static_cast<std::int32_t>(*d.due) : kNoDay, d.open});
    }
    // Record i's text is the range from ends[i - 1] (0 for the first record) up to ends[i].
    text_.haystack += r.haystack;
    text_.ends.push_back(static_cast<std::uint32_t>(text_.haystack.size()));
  }
  // The closing offsets let the last record's range be read as [start[i], start[i + 1]) like every
  // other.
  b.tagStart.push_back(static_cast<std::uint32_t>(b.tags.size()));
  deadlines_.starts.push_back(static_cast<std::uint32_t>(deadlines_.list.size()));
  details_ = std::move(records);
  // Built from whole records, so every group is present.
  groups_ = kAllColumns;
}

// Indexed by text number; query texts not stored in the batch cannot match any record, so leaving
// them unmarked loses nothing.
std::vector<std::uint8_t> RecordColumns::mark(const std::vector<std::string>& texts) const {
  std::vector<std::uint8_t> marks(texts_.size(), 0);
  for (const auto& text : texts) {
    if (auto id = texts_.find(text); id != TextTable::kMissing) marks[id] = 1;
  }
  return marks;
}

bool RecordColumns::filter(const CompiledQuery& c, std::vector<std::uint32_t>& hits) const {
  // A group the query reads but the batch lacks fails the call before `hits` is touched.
  if ((groupsFor(c) & ~groups_) != 0) return false;
  const SmartQuery& q = c.query;
  const BaseColumns& b = base_;
  std::vector<std::uint32_t> keep;
  bool started = false;
  // The first condition walks all records, every later one only the survivors.
  auto pass = [&](auto keepIf) {
    if (started) {
      narrow(keep, keepIf);
      return;
    }
    started = true;
    for (std::uint32_t i = 0; i < count_; ++i) {
      if (keepIf(i)) keep.push_back(i);
    }
  };
  auto tagsOf = [&](std::uint32_t i) {
    return std::pair(b.tags.begin() + b.tagStart[i], b.tags.begin() + b.tagStart[i + 1]);
  };

  if (!q.docTypes.empty()) {
    auto wanted = mark(q.docTypes);
    pass([&](std::uint32_t i) { return wanted[b.docType[i]] != 0; });
  }
  if (!q.status.empty()) {
    auto wanted = mark(q.status);
    pass([&](std::uint32_t i) { return wanted[b.status[i]] != 0; });
  }
  if (!q.direction.empty()) {
    const bool wantOut = q.direction == "out";
    pass([&](std::uint32_t i) { return (b.out[i] != 0) == wantOut; });
  }
  if (q.unpaid) pass([&](std::uint32_t i) { return b.paid[i] == 0; });
  if (!q.caseId.empty()) {
    // A case id absent from the batch gives kMissing, so no record passes.
    const std::uint32_t id = texts_.find(q.caseId);
    pass([&](std::uint32_t i) { return b.caseId[i] == id; });
  }
  if (!q.folderIds.empty()) {
    auto wanted = mark(q.folderIds);
    pass([&](std::uint32_t i) { return wanted[b.folderId[i]] != 0; });
  }
  if (q.minAmount) {
    const double min = *q.minAmount;
    pass([&](std::uint32_t i) { return b.amount[i] >= min; });  // NaN never passes
  }
  if (q.maxAmount) {
    const double max = *q.maxAmount;
    pass([&](std::uint32_t i) { return b.amount[i] <= max; });
  }
  if (!q.from.empty()) {
    const std::int32_t from = dayOf(q.from);
    pass([&](std::uint32_t i) { return b.date[i] != kNoDay && b.date[i] >= from; });
  }
  if (!q.to.empty()) {
    const std::int32_t to = dayOf(q.to);
    pass([&](std::uint32_t i) { return b.date[i] != kNoDay && b.date[i] <= to; });
  }
  // Each required tag is its own pass, so a record must carry all of them; a tag the batch never
  // stored yields kMissing and empties the list.
  for (const auto& tag : c.tags) {
    const std::uint32_t id = texts_.find(tag);
    pass([&](std::uint32_t i) {
      auto [from, to] = tagsOf(i);
      return std::find(from, to, id) != to;
    });
  }
  if (!c.anyTags.empty()) {
    auto wanted = mark(c.anyTags);
    pass([&](std::uint32_t i) {
      auto [from, to] = tagsOf(i);
      return std::any_of(from, to, [&](std::uint32_t t) { return wanted[t] != 0; });
    });
  }
  if (!c.notTags.empty()) {
    auto unwanted = mark(c.notTags);
    pass([&](std::uint32_t i) {
      auto [from, to] = tagsOf(i);
      return std::none_of(from, to, [&](std::uint32_t t) { return unwanted[t] != 0; });
    });
  }
  if (c.dueLimit || !q.deadlineKinds.empty()) {
    // One open deadline has to satisfy both the kind and the horizon.
    auto kinds = mark(q.deadlineKinds);
    const bool anyKind = q.deadlineKinds.empty();
    const auto limit = c.dueLimit;
    pass([&](std::uint32_t i) {
      for (std::uint32_t d = deadlines_.starts[i]; d < deadlines_.starts[i + 1]; ++d) {
        const Deadline& dl = deadlines_.list[d];
        // Closed deadlines never count; when kinds are given, only deadlines of a listed kind do.
        if (!dl.open || (!anyKind && kinds[dl.kind] == 0)) continue;
        // Without a horizon any open deadline of a fitting kind is enough; with one, the due day
        // must be readable and not after dueLimit. Example: dueLimit 100 accepts a deadline due on
        // day 98 and rejects one due on day 101 or with kNoDay.
        if (!limit || (dl.due != kNoDay && dl.due <= *limit)) return true;
      }
      return false;
    });
  }
  if (!c.party.empty()) {
    // Senders repeat, so each distinct sender is searched once.
    std::vector<std::int8_t> found(texts_.size(), -1);
    pass([&](std::uint32_t i) {
      std::int8_t& f = found[b.sender[i]];
      if (f < 0) f = texts_.at(b.sender[i]).find(c.party) != std::string::npos;
      return f != 0;
    });
  }
  if (!c.words.empty()) {
    const std::string_view all(text_.haystack);
    for (const auto& word : c.words) {
      pass([&](std::uint32_t i) {
        // Example: ends {5, 12} gives record 1 the haystack range from 5 to 12, seven bytes; each
        // word is its own pass, so all words must occur.
        const std::uint32_t start = i == 0 ? 0 : text_.ends[i - 1];
        return all.substr(start, text_.ends[i] - start).find(word) != std::string_view::npos;
      });
    }
  }
  // Field conditions read whole records from details_ and run after every column condition, so
  // only the survivors are checked.
  for (const auto& condition : q.fields) {
    pass([&](std::uint32_t i) { return fieldMatches(condition, details_[i]); });
  }
  // A query without conditions matches every record, in order 0 to count - 1.
  if (!started) {
    keep.resize(count_);
    for (std::uint32_t i = 0; i < count_; ++i) keep[i] = i;
  }
  hits = std::move(keep);
  return true;
}

}  // namespace quandel::core::filing
