// Smart-query validation over arbitrary bytes: never throws or crashes; an accepted query keeps
// its meaning when normalised, and it can be described and evaluated.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "filing/doc_record.hpp"
#include "filing/query_eval.hpp"
#include "filing/smart_query.hpp"

namespace filing = quandel::core::filing;

namespace {

// Built once on first call: a filled invoice, a sparse contract and an empty object, so matching
// also meets records with missing fields.
const std::vector<filing::DocRecord>& sampleRecords() {
  static const std::vector<filing::DocRecord> records = [] {
    auto doc = nlohmann::json::parse(R"([
      {"docType":"rechnung","status":"filed","tags":["Bau","bezahlt"],"sender":{"name":"Müller"},
       "amountGross":119.5,"documentDate":"2026-03-01","title":"Rechnung Dach",
       "deadlines":[{"kind":"skonto","status":"open","dueDate":"2026-03-05"}],
       "facts":[{"key":"total_gross","valueType":"money","valueNum":119.5,"status":"confirmed"}]},
      {"docType":"vertrag","status":"needs_review","direction":"out","createdAt":"2025-12-31T23:00:00Z"},
      {}
    ])");
    std::vector<filing::DocRecord> out;
    // Each JSON element goes through readRecord, so the samples look like records read from
    // storage.
    for (const auto& d : doc) out.push_back(filing::readRecord(d));
    return out;
  }();
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  filing::QueryCheck check = filing::validateSmartQueryText(text);
  if (!check.ok()) {
    // A rejection must say why: the first issue has to carry a non-empty message.
    if (check.issues.front().message.empty()) std::abort();
    return 0;
  }
  // Round trip: the normalised JSON must validate again and normalise to identical JSON, so
  // normalising twice changes nothing.
  nlohmann::json normalised = filing::toJson(check.query);
  filing::QueryCheck again = filing::validateSmartQuery(normalised);
  if (!again.ok() || filing::toJson(again.query) != normalised) std::abort();
  // An empty query must normalise to JSON with no members, and a non-empty one to JSON with at
  // least one.
  if (filing::isEmptyQuery(check.query) != normalised.empty()) std::abort();
  (void)filing::describeQuery(check.query);
  (void)normalised.dump();
  // A fixed "today" keeps relative date filters repeatable between runs.
  auto compiled = filing::compileQuery(check.query, "2026-03-02");
  // Every accepted query must also compile.
  if (!compiled) std::abort();
  // The match results are discarded; the records only exercise evaluation for crashes.
  for (const auto& record : sampleRecords()) (void)filing::matches(*compiled, record);
  return 0;
}
