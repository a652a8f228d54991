// Asset-serving throughput of the compiled-in table: decompress every entry repeatedly and report
// MB/s of decompressed output.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "asset_server.h"
#include "asset_table.h"

// Serves every table entry through AssetServer for the given number of seconds, then decompresses
// the same entries directly for as long.
int main(int argc, char** argv) {
  using namespace quandel::desktop;
  // Seconds per phase come from the first argument, or 2.0 when it is absent.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const AssetTable& table = embeddedAssetTable();
  const AssetServer server(table, {"app://main", ""});
  std::size_t bytes = 0, requests = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  // Time is checked only after a whole pass over the table, so each phase always finishes its last
  // pass.
  while (elapsed < seconds) {
    for (const auto& entry : table.entries) {
      const auto response = server.serve("app://main" + std::string(entry.path));
      // Any entry the server cannot answer with 200 ends the run with exit code 1.
      if (response.status != 200) {
        std::fprintf(stderr, "failed: %.*s\n", static_cast<int>(entry.path.size()),
                     entry.path.data());
        return 1;
      }
      bytes += response.body.size();
      ++requests;
    }
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The same entries through Brotli alone, to show what the serving path adds.
  std::size_t plainBytes = 0;
  const auto plainStart = std::chrono::steady_clock::now();
  double plainElapsed = 0;
  while (plainElapsed < seconds) {
    for (const auto& entry : table.entries) plainBytes += decompress(entry)->size();
    plainElapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - plainStart).count();
  }
  // For example, 500,000,000 decompressed bytes over 2.0 seconds print 250.0.
  std::printf("brotli_only_mb_s=%.1f\n", plainBytes / plainElapsed / 1e6);
  std::size_t raw = 0, packed = 0;
  for (const auto& entry : table.entries) {
    // entry.size is the decompressed size; compressed.size() is the stored Brotli byte count.
    raw += entry.size;
    packed += entry.compressed.size();
  }
  std::printf("asset_entries=%zu raw_bytes=%zu compressed_bytes=%zu\n", table.entries.size(), raw,
              packed);
  std::printf("asset_throughput_mb_s=%.1f requests_per_s=%.0f\n", bytes / elapsed / 1e6,
              requests / elapsed);
  return 0;
}
