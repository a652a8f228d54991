// Native side of the core benchmark. Reads the inputs that run.mjs generated (so both builds
// work on the same data), prints one JSON line with nanoseconds per single call, then answers
// each line "loops" or "smart" on standard input with one more JSON line, so that run.mjs can
// alternate native and WebAssembly rounds under the same machine load.
#include <chrono>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "calendar/holidays.hpp"
#include "filing/query_eval.hpp"
#include "filing/record_store.hpp"
#include "registry/bench_batch.hpp"
#include "text/amount.hpp"
#include "text/parse_date.hpp"

namespace {

using Clock = std::chrono::steady_clock;
volatile double sink = 0;

// Runs `op` in rounds until about `budgetMs` have passed; answers the best nanoseconds per call.
template <typename Op>
double measure(Op op, double budgetMs = 400) {
  double best = 1e300;
  auto start = Clock::now();
  long calls = 1;
  while (std::chrono::duration<double, std::milli>(Clock::now() - start).count() < budgetMs) {
    auto t0 = Clock::now();
    for (long i = 0; i < calls; ++i) op();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    best = std::min(best, ns / calls);
    if (ns < 5e6) calls *= 2;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "Aufruf: quandel_core_bench INPUTS.json\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json inputs = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (inputs.is_discarded()) {
    std::cerr << "inputs unreadable\n";
    return 1;
  }
  std::vector<std::string> amounts = inputs["amounts"].get<std::vector<std::string>>();
  std::vector<std::string> dates = inputs["dates"].get<std::vector<std::string>>();
  std::string now = inputs["now"].get<std::string>();
  std::string today = inputs["today"].get<std::string>();
  std::string recordsText = inputs["records"].dump();

  nlohmann::json out;
  std::size_t ai = 0, di = 0;
  out["parseAmount"] = measure([&] {
    auto v = quandel::core::parseAmount(amounts[ai++ % amounts.size()]);
    sink = sink + (v ? *v : 0);
  });
  out["parseDate"] = measure([&] {
    auto v = quandel::core::parseDate(dates[di++ % dates.size()], now);
    sink = sink + (v ? static_cast<double>(v->size()) : 0);
  });
  int year = 2000;
  out["workingDaysYear"] = measure([&] {
    std::string y = std::to_string(2000 + (year++ % 50));
    sink = sink + static_cast<double>(
                      quandel::core::calendar::workingDays(y + "-01-01", y + "-12-31", "NW"));
  });
  out["holidaysYear"] = measure([&] {
    auto list = quandel::core::calendar::holidays(2000 + (year++ % 50), "BY");
    sink = sink + static_cast<double>(list ? list->size() : 0);
  });

  // The same loops the WebAssembly build runs inside the module: nanoseconds per item.
  auto joined = [](const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out.append(item).push_back('\n');
    return out;
  };
  std::vector<std::string> years;
  for (int y = 2000; y < 2050; ++y) years.push_back(std::to_string(y));
  auto batch = [&](const char* fn, const std::vector<std::string>& items,
                   const std::string& extra) {
    std::string text = joined(items);
    return measure([&] { sink = sink + quandel::registry::runBenchBatch(fn, text, extra, 4); },
                   800) /
           (4.0 * static_cast<double>(items.size()));
  };

  // Smart queries as the server runs them: records read once from JSON text, then one call per
  // query over the whole batch.
  auto t0 = Clock::now();
  int handle = quandel::core::filing::storeRecords(recordsText);
  out["smartStoreMs"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::cout << out.dump() << std::endl;

  for (std::string command; std::getline(std::cin, command);) {
    nlohmann::json answer;
    if (command == "loops") {
      answer["batchParseAmount"] = batch("parseAmount", amounts, "");
      answer["batchParseDate"] = batch("parseDate", dates, now);
      answer["batchWorkingDaysYear"] = batch("workingDaysYear", years, "NW");
    } else if (command == "smart") {
      for (const auto& [name, query] : inputs["queries"].items()) {
        const std::string queryText = query.dump();
        std::string hits;
        double ns = measure(
            [&] { hits = quandel::core::filing::filterStoredText(handle, queryText, today); },
            1000);
        answer[name] = {{"ns", ns}, {"hits", nlohmann::json::parse(hits, nullptr, false).size()}};
      }
    }
    std::cout << answer.dump() << std::endl;
  }
  quandel::core::filing::releaseRecords(handle);
  return sink == 42.4242 ? 1 : 0;
}
