// Packed record batches over arbitrary bytes: reading never crashes or reads past the buffer; an
// accepted pack answers every query with ascending positions inside the batch, and a second pack
// added to it is read the same way.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "filing/query_eval.hpp"
#include "filing/record_columns.hpp"
#include "filing/record_pack.hpp"

namespace filing = quandel::core::filing;

namespace {

void checkQueries(const filing::RecordColumns& columns) {
  static const std::vector<filing::CompiledQuery> queries = [] {
    std::vector<filing::CompiledQuery> out;
    for (
        const char* text :
        {R"({})", R"({"docTypes":["rechnung"],"direction":"in","unpaid":true})",
         R"({"anyTags":["bau"],"notTags":["privat"],"partyName":"gmbh","minAmount":10})",
         R"({"from":"2026-01-01","to":"2026-12-31","caseId":"1b4e28ba-2fa1-11d2-883f-0016d3cca427"})",
         R"({"dueWithinDays":14,"deadlineKinds":["skonto"]})", R"({"text":"rechnung dach"})",
         R"({"fields":[{"key":"@amount","op":"gt","value":5}]})"}) {
      out.push_back(*filing::compileQueryText(text, "2026-03-02"));
    }
    return out;
  }();
  for (const auto& query : queries) {
    std::vector<std::uint32_t> hits;
    if (!columns.filter(query, hits)) continue;
    for (std::size_t i = 0; i < hits.size(); ++i) {
      if (hits[i] >= columns.size() || (i > 0 && hits[i] <= hits[i - 1])) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first four bytes give the length of a first pack; the rest is a second pack added to the
  // same batch.
  if (size < 4) return 0;
  std::uint32_t length;
  std::memcpy(&length, data, 4);
  const std::size_t cut = 4 + length % (size - 3);
  std::span<const std::uint8_t> first(data + 4, cut - 4), second(data + cut, size - cut);
  filing::RecordColumns columns;
  if (!filing::readRecordPack(first, columns)) return 0;
  checkQueries(columns);
  const std::size_t count = columns.size();
  const unsigned groups = columns.groups();
  if (filing::readRecordPack(second, columns)) {
    checkQueries(columns);
  } else if (columns.size() != count || columns.groups() != groups) {
    std::abort();  // a refused pack leaves the batch as it was
  }
  return 0;
}
