#include "filing/record_columns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "filing/iso_date.hpp"

namespace quandel::core::filing {
namespace {

constexpr std::uint32_t kUnknown = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t kNoDay = std::numeric_limits<std::int32_t>::min();

std::int32_t dayOf(const std::string& iso) {
  auto day = isoDayNumber(iso);
  return day ? static_cast<std::int32_t>(*day) : kNoDay;
}

bool has(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Keeps the candidates for which `keep` holds, in order.
template <typename Keep>
void narrow(std::vector<std::uint32_t>& candidates, Keep keep) {
  std::size_t out = 0;
  for (std::uint32_t i : candidates) {
    if (keep(i)) candidates[out++] = i;
  }
  candidates.resize(out);
}

}  // namespace

std::uint32_t RecordColumns::intern(const std::string& text) {
  auto [it, fresh] = ids_.emplace(text, static_cast<std::uint32_t>(ids_.size()));
  return it->second;
}

std::uint32_t RecordColumns::lookup(const std::string& text) const {
  auto it = ids_.find(text);
  return it == ids_.end() ? kUnknown : it->second;
}

std::vector<std::uint32_t> RecordColumns::lookupAll(const std::vector<std::string>& texts) const {
  std::vector<std::uint32_t> out;
  for (const auto& text : texts) out.push_back(lookup(text));
  return out;
}

RecordColumns::RecordColumns(std::vector<DocRecord> records) : records_(std::move(records)) {
  const std::size_t n = records_.size();
  docType_.reserve(n);
  status_.reserve(n);
  caseId_.reserve(n);
  folderId_.reserve(n);
  out_.reserve(n);
  paid_.reserve(n);
  amount_.reserve(n);
  date_.reserve(n);
  tagStart_.reserve(n + 1);
  deadlineStart_.reserve(n + 1);
  for (const auto& r : records_) {
    docType_.push_back(intern(r.docType));
    status_.push_back(intern(r.status));
    caseId_.push_back(intern(r.caseId));
    folderId_.push_back(intern(r.folderId));
    out_.push_back(r.direction == "out");
    paid_.push_back(r.paid);
    amount_.push_back(r.amount ? *r.amount : std::nan(""));
    date_.push_back(r.date.empty() ? kNoDay : dayOf(r.date));
    tagStart_.push_back(static_cast<std::uint32_t>(tags_.size()));
    for (const auto& tag : r.foldedTags) tags_.push_back(intern(tag));
    deadlineStart_.push_back(static_cast<std::uint32_t>(deadlines_.size()));
    for (const auto& d : r.deadlines) {
      deadlines_.push_back(
          {intern(d.kind), d.due ? static_cast<std::int32_t>(*d.due) : kNoDay, d.open});
    }
  }
  tagStart_.push_back(static_cast<std::uint32_t>(tags_.size()));
  deadlineStart_.push_back(static_cast<std::uint32_t>(deadlines_.size()));
}

std::vector<std::size_t> RecordColumns::filter(const CompiledQuery& c) const {
  const SmartQuery& q = c.query;
  std::vector<std::uint32_t> keep(records_.size());
  for (std::uint32_t i = 0; i < keep.size(); ++i) keep[i] = i;
  auto tagsOf = [&](std::uint32_t i) {
    return std::pair(tags_.begin() + tagStart_[i], tags_.begin() + tagStart_[i + 1]);
  };
  auto hasTag = [&](std::uint32_t i, std::uint32_t tag) {
    auto [from, to] = tagsOf(i);
    return std::find(from, to, tag) != to;
  };

  if (!q.docTypes.empty()) {
    auto ids = lookupAll(q.docTypes);
    narrow(keep, [&](std::uint32_t i) { return has(ids, docType_[i]); });
  }
  if (!q.status.empty()) {
    auto ids = lookupAll(q.status);
    narrow(keep, [&](std::uint32_t i) { return has(ids, status_[i]); });
  }
  if (!q.direction.empty()) {
    const bool wantOut = q.direction == "out";
    narrow(keep, [&](std::uint32_t i) { return (out_[i] != 0) == wantOut; });
  }
  if (q.unpaid) narrow(keep, [&](std::uint32_t i) { return paid_[i] == 0; });
  if (!q.caseId.empty()) {
    const std::uint32_t id = lookup(q.caseId);
    narrow(keep, [&](std::uint32_t i) { return caseId_[i] == id; });
  }
  if (!q.folderIds.empty()) {
    auto ids = lookupAll(q.folderIds);
    narrow(keep, [&](std::uint32_t i) { return has(ids, folderId_[i]); });
  }
  if (q.minAmount) {
    const double min = *q.minAmount;
    narrow(keep, [&](std::uint32_t i) { return amount_[i] >= min; });  // NaN never passes
  }
  if (q.maxAmount) {
    const double max = *q.maxAmount;
    narrow(keep, [&](std::uint32_t i) { return amount_[i] <= max; });
  }
  if (!q.from.empty()) {
    const std::int32_t from = dayOf(q.from);
    narrow(keep, [&](std::uint32_t i) { return date_[i] != kNoDay && date_[i] >= from; });
  }
  if (!q.to.empty()) {
    const std::int32_t to = dayOf(q.to);
    narrow(keep, [&](std::uint32_t i) { return date_[i] != kNoDay && date_[i] <= to; });
  }
  for (const auto& tag : c.tags) {
    const std::uint32_t id = lookup(tag);
    narrow(keep, [&](std::uint32_t i) { return hasTag(i, id); });
  }
  if (!c.anyTags.empty()) {
    auto ids = lookupAll(c.anyTags);
    narrow(keep, [&](std::uint32_t i) {
      auto [from, to] = tagsOf(i);
      return std::any_of(from, to, [&](std::uint32_t t) { return has(ids, t); });
    });
  }
  for (const auto& tag : c.notTags) {
    const std::uint32_t id = lookup(tag);
    narrow(keep, [&](std::uint32_t i) { return !hasTag(i, id); });
  }
  if (c.dueLimit || !q.deadlineKinds.empty()) {
    auto kinds = lookupAll(q.deadlineKinds);
    const bool anyKind = q.deadlineKinds.empty();
    const auto limit = c.dueLimit;
    narrow(keep, [&](std::uint32_t i) {
      for (std::uint32_t d = deadlineStart_[i]; d < deadlineStart_[i + 1]; ++d) {
        const Deadline& dl = deadlines_[d];
        if (!dl.open || (!anyKind && !has(kinds, dl.kind))) continue;
        if (!limit || (dl.due != kNoDay && dl.due <= *limit)) return true;
      }
      return false;
    });
  }
  if (!c.party.empty()) {
    narrow(keep, [&](std::uint32_t i) {
      return records_[i].foldedSender.find(c.party) != std::string::npos;
    });
  }
  for (const auto& word : c.words) {
    narrow(keep,
           [&](std::uint32_t i) { return records_[i].haystack.find(word) != std::string::npos; });
  }
  for (const auto& condition : q.fields) {
    narrow(keep, [&](std::uint32_t i) { return fieldMatches(condition, records_[i]); });
  }
  return {keep.begin(), keep.end()};
}

}  // namespace quandel::core::filing
