/*
 * Converts the column values of a Row into the types callers ask for, and applies schema
 * migrations inside one Store transaction.
 */
#include "store/store.hpp"

#include <chrono>

namespace quandel::store {

// An index past the end reads as NULL, so every accessor answers its NULL default instead of
// throwing.
bool Row::isNull(std::size_t i) const {
  return i >= cols_.size() || std::holds_alternative<std::monostate>(cols_[i]);
}

std::string Row::text(std::size_t i) const { return optText(i).value_or(""); }

std::optional<std::string> Row::optText(std::size_t i) const {
  if (isNull(i)) return std::nullopt;
  const auto& v = cols_[i];
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  return std::to_string(std::get<double>(v));
}

std::int64_t Row::integer(std::size_t i) const { return optInteger(i).value_or(0); }

std::optional<std::int64_t> Row::optInteger(std::size_t i) const {
  if (isNull(i)) return std::nullopt;
  const auto& v = cols_[i];
  if (auto n = std::get_if<std::int64_t>(&v)) return *n;
  // Doubles are truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  const auto& s = std::get<std::string>(v);
  try {
    // std::stoll reads a leading number, so "12abc" gives 12. Text with no leading number, or a
    // number too large, throws; then only "t" and "true" count as 1.
    return std::stoll(s);
  } catch (const std::exception&) {
    return s == "t" || s == "true" ? 1 : 0;
  }
}

double Row::real(std::size_t i) const {
  if (isNull(i)) return 0;
  const auto& v = cols_[i];
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  try {
    // Text that is not a number gives 0 rather than an error.
    return std::stod(std::get<std::string>(v));
  } catch (const std::exception&) {
    return 0;
  }
}

// Everything runs in one write transaction, so a statement that throws rolls back every migration
// of this call, not only its own.
void Store::migrate(const std::vector<Migration>& migrations) {
  transaction([&](Tx& tx) {
    if (tx.dialect() == Dialect::postgres) {
      // Several server instances may start at once; one migrates, the others wait here.
      tx.query("SELECT pg_advisory_xact_lock(727274)");
    }
    tx.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (id TEXT PRIMARY KEY, applied_at BIGINT NOT "
        "NULL)");
    for (const auto& m : migrations) {
      // A recorded id is skipped, so running the same list again changes nothing; an id must
      // therefore never be reused for other statements.
      if (tx.one("SELECT 1 FROM schema_migrations WHERE id = ?", {m.id})) continue;
      const auto& statements =
          tx.dialect() == Dialect::postgres && !m.postgres.empty() ? m.postgres : m.sqlite;
      for (const auto& sql : statements) tx.exec(sql);
      // applied_at is stored as milliseconds since the Unix epoch.
      auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
      tx.exec("INSERT INTO schema_migrations (id, applied_at) VALUES (?, ?)",
              {m.id, static_cast<std::int64_t>(now)});
    }
  });
}

}  // namespace quandel::store
