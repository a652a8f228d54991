// A batch of document records laid out column by column, so that one query runs as a few tight
// passes over small arrays (kind, status, amount, date ...) instead of a walk over whole records.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "filing/doc_record.hpp"
#include "filing/query_eval.hpp"

namespace quandel::core::filing {

class RecordColumns {
 public:
  explicit RecordColumns(std::vector<DocRecord> records);

  // Indices of the matching records; the same answer as matches() on each record.
  std::vector<std::size_t> filter(const CompiledQuery& query) const;

  std::size_t size() const { return records_.size(); }

 private:
  struct Deadline {
    std::uint32_t kind;
    std::int32_t due;  // day number; kNoDay when unreadable
    bool open;
  };

  std::uint32_t intern(const std::string& text);
  // The id of a text seen in the batch, or kUnknown.
  std::uint32_t lookup(const std::string& text) const;
  std::vector<std::uint32_t> lookupAll(const std::vector<std::string>& texts) const;

  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<DocRecord> records_;
  std::vector<std::uint32_t> docType_, status_, caseId_, folderId_;
  std::vector<std::uint8_t> out_, paid_;
  std::vector<double> amount_;  // NaN when the record has none
  std::vector<std::int32_t> date_;
  std::vector<std::uint32_t> tagStart_, tags_;
  std::vector<std::uint32_t> deadlineStart_;
  std::vector<Deadline> deadlines_;
};

}  // namespace quandel::core::filing
