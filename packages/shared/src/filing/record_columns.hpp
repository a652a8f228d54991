// A batch of document records laid out column by column, so that one query runs as a few tight
// passes over small arrays (kind, status, amount, date ...) instead of a walk over whole records.
// Repeated texts (kinds, statuses, senders, tags, deadline kinds) are stored once and referred to
// by number. The columns come in groups that can be filled one after the other: a device loads
// only what its queries look at.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "filing/doc_record.hpp"
#include "filing/query_eval.hpp"

namespace quandel::core::filing {

// Column groups (bit flags).
enum ColumnGroup : unsigned {
  kBaseColumns = 1,      // kind, status, direction, paid, sender, amount, date, tags, case, folder
  kDeadlineColumns = 2,  // deadlines with kind, due day and whether they are open
  kTextColumns = 4,      // the searchable text of every record
  kDetailColumns = 8,    // whole records, for field conditions
};
inline constexpr unsigned kAllColumns = 15;

// The groups a query reads.
unsigned groupsFor(const CompiledQuery& query);

// Texts stored once each; the same text always gets the same number.
class TextTable {
 public:
  std::uint32_t intern(std::string_view text);
  // The number of a text already stored, or kMissing.
  std::uint32_t find(std::string_view text) const;
  const std::string& at(std::uint32_t id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }

  static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

 private:
  std::unordered_map<std::string_view, std::uint32_t> ids_;  // views into texts_
  std::deque<std::string> texts_;                            // never moves its elements
};

struct Deadline {
  std::uint32_t kind;  // text number
  std::int32_t due;    // day number; kNoDay when unreadable
  bool open;
};

inline constexpr std::int32_t kNoDay = INT32_MIN;

// The columns of each group, filled as a whole and then moved into a batch.
struct BaseColumns {
  std::vector<std::uint32_t> docType, status, caseId, folderId, sender;  // sender lower-cased
  std::vector<std::uint8_t> out, paid;
  std::vector<double> amount;  // NaN when the record has none
  std::vector<std::int32_t> date;
  std::vector<std::uint32_t> tagStart, tags;  // tags trimmed and lower-cased
  // as written, for the searchable text
  std::vector<std::uint32_t> senderName, rawTags;
};

struct DeadlineColumns {
  std::vector<std::uint32_t> starts;  // per record, into `list`
  std::vector<Deadline> list;
};

struct TextColumns {
  std::string haystack;             // lower-cased texts of all records, back to back
  std::vector<std::uint32_t> ends;  // where the text of each record ends
};

class RecordColumns {
 public:
  RecordColumns() = default;
  // Every group, from records read out of JSON.
  explicit RecordColumns(std::vector<DocRecord> records);

  std::size_t size() const { return count_; }
  unsigned groups() const { return groups_; }

  // The matching records in ascending order into `hits`; false (and `hits` untouched) when a
  // group the query reads has not been loaded.
  bool filter(const CompiledQuery& query, std::vector<std::uint32_t>& hits) const;

 private:
  friend class RecordPackReader;  // moves the groups it read from a packed buffer in

  // One flag per stored text: set for the texts of the list (texts not in the batch are skipped).
  std::vector<std::uint8_t> mark(const std::vector<std::string>& texts) const;

  std::size_t count_ = 0;
  unsigned groups_ = 0;
  TextTable texts_;
  BaseColumns base_;
  DeadlineColumns deadlines_;
  TextColumns text_;
  std::vector<DocRecord> details_;
};

}  // namespace quandel::core::filing
