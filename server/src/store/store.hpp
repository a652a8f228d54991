// The one storage interface every server module uses. Two backends implement it: SQLite (embedded
// default) and PostgreSQL. SQL is written once with `?` placeholders; the PostgreSQL backend turns
// them into numbered parameters. Values are always bound, never pasted into SQL text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/change_watch.hpp"

namespace quandel::store {

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
using Params = std::vector<Value>;

inline Value null() { return std::monostate{}; }
inline Value optionalText(const std::optional<std::string>& v) {
  return v ? Value{*v} : Value{std::monostate{}};
}

class Row {
 public:
  explicit Row(std::vector<Value> cols) : cols_(std::move(cols)) {}
  std::size_t size() const { return cols_.size(); }
  bool isNull(std::size_t i) const;
  std::string text(std::size_t i) const;  // "" for NULL
  std::optional<std::string> optText(std::size_t i) const;
  std::int64_t integer(std::size_t i) const;  // 0 for NULL
  std::optional<std::int64_t> optInteger(std::size_t i) const;
  double real(std::size_t i) const;
  bool boolean(std::size_t i) const { return integer(i) != 0; }

 private:
  std::vector<Value> cols_;
};
using Rows = std::vector<Row>;

// Any storage failure. Its message is technical and must never reach a client.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A unique or primary key constraint refused the write (callers answer 409).
class ConflictError : public Error {
 public:
  using Error::Error;
};

enum class Dialect { sqlite, postgres };

// One connection inside a transaction.
class Tx {
 public:
  virtual ~Tx() = default;
  virtual Rows query(std::string_view sql, const Params& params = {}) = 0;
  // Runs a statement and answers the number of changed rows.
  virtual std::int64_t exec(std::string_view sql, const Params& params = {}) = 0;
  virtual Dialect dialect() const = 0;
  std::optional<Row> one(std::string_view sql, const Params& params = {}) {
    auto rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }
};

// A versioned schema change. Applied once per database, in the order given, inside a transaction.
struct Migration {
  std::string id;                     // unique, e.g. "identity-001"
  std::vector<std::string> sqlite;    // statements for SQLite
  std::vector<std::string> postgres;  // statements for PostgreSQL; empty = same as sqlite
};

enum class Mode { read, write };

class Store {
 public:
  virtual ~Store() = default;
  virtual Dialect dialect() const = 0;

  // Runs fn in one transaction: commits when it returns, rolls back when it throws. Write
  // transactions take the write lock at the start so that they never deadlock on an upgrade.
  template <class F>
  auto transaction(F&& fn, Mode mode = Mode::write) -> decltype(fn(std::declval<Tx&>())) {
    using R = decltype(fn(std::declval<Tx&>()));
    if constexpr (std::is_void_v<R>) {
      run(mode, [&](Tx& tx) { fn(tx); });
    } else {
      std::optional<R> result;
      run(mode, [&](Tx& tx) { result.emplace(fn(tx)); });
      return std::move(*result);
    }
  }
  template <class F>
  auto read(F&& fn) -> decltype(fn(std::declval<Tx&>())) {
    return transaction(std::forward<F>(fn), Mode::read);
  }

  // Applies the migrations not yet recorded in this database.
  void migrate(const std::vector<Migration>& migrations);

  // Runs onChange (on a thread of the watch) whenever a commit elsewhere announces `topic`;
  // nullptr when the backend has no such announcements. Destroying the watch ends it.
  virtual std::unique_ptr<ChangeWatch> watch(const std::string& /*topic*/,
                                             ChangeWatch::Callback /*onChange*/) {
    return nullptr;
  }

 protected:
  virtual void run(Mode mode, const std::function<void(Tx&)>& fn) = 0;
};

}  // namespace quandel::store
