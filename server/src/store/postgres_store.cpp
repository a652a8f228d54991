/*
 * Implements the PostgreSQL backend on libpq. PgConn owns one connection and meets the pooled
 * store's connection contract, and openPostgres hands openPooled a factory for it plus a factory
 * for LISTEN watches. Each statement is rewritten from ? placeholders to numbered ones and sent
 * with text parameters. Its text results are turned back into integers, doubles, strings or nulls
 * by column type.
 */
#include "store/postgres_store.hpp"

#include <libpq-fe.h>

#include <cstring>

#include "store/pg_change_watch.hpp"
#include "store/pooled_store.hpp"

namespace quandel::store {

// A quote character switches off rewriting until the same character appears again, so "SELECT ?,
// 'a?', ?" becomes "SELECT $1, 'a?', $2". A doubled quote inside text toggles off and straight on
// again, so the text stays quoted.
std::string numberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

constexpr Oid kInt8 = 20, kFloat8 = 701, kText = 25;

class PgConn {
 public:
  static constexpr Dialect kDialect = Dialect::postgres;

  explicit PgConn(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message may hold the host but never the password; keep it out of client answers.
      std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      throw Error("postgres connect: " + msg);
    }
    execute("SET client_min_messages TO WARNING", {}, nullptr);
  }
  ~PgConn() { PQfinish(conn_); }
  PgConn(const PgConn&) = delete;
  PgConn& operator=(const PgConn&) = delete;

  void begin(Mode mode) { execute(mode == Mode::write ? "BEGIN" : "BEGIN READ ONLY", {}, nullptr); }
  void commit() { execute("COMMIT", {}, nullptr); }
  void rollback() { execute("ROLLBACK", {}, nullptr); }
  // The server went away or the socket broke; libpq does not reconnect by itself.
  bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

  Rows execute(std::string_view sql, const Params& params, std::int64_t* changes) {
    std::string text = numberPlaceholders(sql);
    // values owns the strings that ptrs points into, so it must outlive the PQexecParams call.
    std::vector<std::string> values(params.size());
    std::vector<const char*> ptrs(params.size());
    std::vector<Oid> types(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      const auto& v = params[i];
      if (std::holds_alternative<std::monostate>(v)) {
        ptrs[i] = nullptr;
        // A null pointer sends SQL NULL; type 0 lets the server infer the parameter's type.
        types[i] = 0;
        continue;
      }
      if (auto n = std::get_if<std::int64_t>(&v)) {
        values[i] = std::to_string(*n);
        types[i] = kInt8;
      } else if (auto d = std::get_if<double>(&v)) {
        char buf[64];
        // Seventeen significant digits reproduce any double exactly when the server parses it.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        values[i] = buf;
        types[i] = kFloat8;
      } else {
        values[i] = std::get<std::string>(v);
        types[i] = kText;
      }
      ptrs[i] = values[i].c_str();
    }
    PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), types.data(),
                                 ptrs.data(), nullptr, nullptr, 0);
    std::unique_ptr<PGresult, void (*)(PGresult*)> guard(res, PQclear);
    auto status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      // SQLSTATE 23505 is a unique violation, which callers receive as ConflictError; other
      // failures, including a null result, become Error.
      const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
      std::string msg = PQerrorMessage(conn_);
      if (state && std::strcmp(state, "23505") == 0) throw ConflictError("postgres: " + msg);
      throw Error("postgres: " + msg);
    }
    Rows rows;
    int nrows = PQntuples(res), ncols = PQnfields(res);
    rows.reserve(nrows);
    for (int r = 0; r < nrows; ++r) {
      std::vector<Value> cols;
      cols.reserve(ncols);
      for (int c = 0; c < ncols; ++c) {
        if (PQgetisnull(res, r, c)) {
          cols.emplace_back(std::monostate{});
          continue;
        }
        const char* s = PQgetvalue(res, r, c);
        switch (PQftype(res, c)) {
          case 20:  // int8
          case 21:  // int2
          case 23:  // int4
            cols.emplace_back(static_cast<std::int64_t>(std::strtoll(s, nullptr, 10)));
            break;
          case 16:  // bool
            // Booleans arrive as "t" or "f" and become 1 or 0, matching the 0/1 integer flags the
            // schema uses.
            cols.emplace_back(static_cast<std::int64_t>(s[0] == 't'));
            break;
          case 700:
          case 701:
          case 1700:
            cols.emplace_back(std::strtod(s, nullptr));
            break;
          default:
            // Every other type, text included, stays a string.
            cols.emplace_back(std::string(s, PQgetlength(res, r, c)));
        }
      }
      rows.emplace_back(std::move(cols));
    }
    if (changes) {
      // PQcmdTuples gives the count from the command tag ("3" for "UPDATE 3") and an empty string
      // for statements without one, which becomes 0.
      const char* affected = PQcmdTuples(res);
      *changes = affected && *affected ? std::strtoll(affected, nullptr, 10) : 0;
    }
    return rows;
  }

 private:
  PGconn* conn_;
};

}  // namespace

std::shared_ptr<Store> openPostgres(const std::string& url, std::size_t maxConnections) {
  return openPooled<PgConn>([url] { return std::make_unique<PgConn>(url); }, maxConnections,
                            [url](const std::string& topic, ChangeWatch::Callback onChange) {
                              return watchPostgres(url, topic, std::move(onChange));
                            });
}

}  // namespace quandel::store
