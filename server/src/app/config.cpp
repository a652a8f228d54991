/*
 * Builds a Config by layering command-line flags over QUANDEL_* environment values. Every known
 * option is first read from the environment into one name-to-text map, then each argument
 * overwrites its entry, and only after both passes are the texts trimmed, parsed, range-checked
 * and copied into the Config. Values for the repeatable "flag" option are collected rather than
 * overwritten, the environment list first and then each --flag argument. Any problem ends parsing
 * with a German operator message in place of a Config; nothing here throws.
 */
#include "app/config.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

namespace quandel::app {

namespace {
// Strips leading and trailing whitespace; the reverse iterator's base() points one past the last
// non-space character, so only the trailing run is erased, and an all-space string ends up with
// nothing left.
std::string trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// Splits on commas, trims each item and drops empty ones: " a, ,b," gives {"a", "b"}. A trailing
// comma leaves start equal to the size, which yields one empty item that is dropped before the
// loop ends.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    // When no comma is left, npos as the count takes the rest of the text.
    auto item = trim(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (!item.empty()) out.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Accepts only a whole decimal number that fills the entire text: "12" gives 12, while "12ms", "
// 12", "+12" or a value too large for long long give nullopt.
std::optional<long long> parseNumber(const std::string& text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Origins are compared exactly as browsers send them: scheme://host[:port], no path or slash.
std::string normaliseOrigin(std::string origin) {
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

// Pairs an option's command-line name, without the leading "--", with the environment variable
// read for it.
struct Option {
  const char* flag;
  const char* env;
};
// Both the environment pass and the known-option check walk this table, so an option missing here
// can be set neither way.
constexpr Option kOptions[] = {
    {"port", "QUANDEL_PORT"},
    {"bind", "QUANDEL_BIND"},
    {"data-dir", "QUANDEL_DATA_DIR"},
    {"database-url", "QUANDEL_DATABASE_URL"},
    {"public-url", "QUANDEL_PUBLIC_URL"},
    {"allowed-origins", "QUANDEL_ALLOWED_ORIGINS"},
    {"web-root", "QUANDEL_WEB_ROOT"},
    {"sse-heartbeat-ms", "QUANDEL_SSE_HEARTBEAT_MS"},
    {"io-threads", "QUANDEL_IO_THREADS"},
    {"worker-threads", "QUANDEL_WORKER_THREADS"},
    {"access-log", "QUANDEL_ACCESS_LOG"},
    {"flag", "QUANDEL_FLAGS"},
};
}  // namespace

std::string Config::databaseKind() const {
  if (databaseUrl.rfind("postgres://", 0) == 0 || databaseUrl.rfind("postgresql://", 0) == 0) {
    return "postgres";
  }
  return "sqlite";
}

// The variable is looked up at each call rather than once, and an unset variable gives nullopt.
EnvLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::variant<Config, std::string> parseConfig(const std::vector<std::string>& args,
                                              const EnvLookup& env) {
  // Environment values go into the map first, so a flag argument for the same name replaces them
  // in the loop below.
  std::map<std::string, std::string> values;
  std::vector<std::string> flagValues;
  for (const auto& option : kOptions) {
    if (auto value = env(option.env)) values[option.flag] = *value;
  }
  // QUANDEL_FLAGS is a comma list; it is split and kept out of the map so that --flag arguments
  // add to it instead of replacing it.
  if (values.count("flag")) {
    flagValues = splitList(values["flag"]);
    values.erase("flag");
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Every argument must begin with "--"; a bare word is refused rather than skipped.
    if (arg.rfind("--", 0) != 0) return "Unbekanntes Argument: " + arg;
    std::string name = arg.substr(2), value;
    auto eq = name.find('=');
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else {
      // Without "=", the next argument is taken as the value whatever it looks like: "--port
      // --bind" sets port to the text "--bind", which the port check then refuses.
      if (i + 1 >= args.size()) return "Für --" + name + " fehlt der Wert.";
      value = args[++i];
    }
    // The value is consumed before the name is checked, so "--nope=1" and "--nope 1" both fail
    // here naming the option.
    bool known = std::any_of(std::begin(kOptions), std::end(kOptions),
                             [&](const Option& o) { return name == o.flag; });
    if (!known) return "Unbekannte Option: --" + name;
    if (name == "flag") {
      for (auto& f : splitList(value)) flagValues.push_back(f);
    } else {
      values[name] = value;
    }
  }

  Config config;
  config.flags.insert(flagValues.begin(), flagValues.end());
  // Answers nullopt when the option was never given, min - 1 when it was given but is not a number
  // in [min, max], and the number otherwise; callers treat anything below min as the error.
  // Example: port "70000" gives -1 and the port branch returns its message.
  auto number = [&](const char* name, long long min, long long max) -> std::optional<long long> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    auto n = parseNumber(trim(it->second));
    if (!n || *n < min || *n > max) return std::optional<long long>(min - 1);
    return n;
  };
  // Port 0 lies inside the range and is accepted.
  if (auto port = number("port", 0, 65535)) {
    if (*port < 0) return "Der Port muss eine Zahl von 0 bis 65535 sein.";
    config.port = static_cast<std::uint16_t>(*port);
  }
  if (auto ms = number("sse-heartbeat-ms", 10, 20000)) {
    if (*ms < 10) return "Der Takt für Ereignis-Streams muss zwischen 10 und 20000 ms liegen.";
    config.sseHeartbeat = std::chrono::milliseconds(*ms);
  }
  if (auto n = number("io-threads", 1, 64)) {
    if (*n < 1) return "Die Zahl der Netz-Threads muss zwischen 1 und 64 liegen.";
    config.ioThreads = static_cast<unsigned>(*n);
  }
  if (auto n = number("worker-threads", 1, 256)) {
    if (*n < 1) return "Die Zahl der Arbeits-Threads muss zwischen 1 und 256 liegen.";
    config.workerThreads = static_cast<unsigned>(*n);
  }
  if (values.count("access-log")) {
    auto v = trim(values["access-log"]);
    // Only these four exact words turn the access log off; anything else, "False" or "OFF"
    // included, leaves it on.
    config.accessLog = !(v == "0" || v == "false" || v == "off" || v == "no");
  }
  if (values.count("bind")) config.bindAddress = trim(values["bind"]);
  // A blank data-dir or web-root keeps its default, while bind and database-url take the trimmed
  // text as given.
  if (values.count("data-dir") && !trim(values["data-dir"]).empty()) {
    config.dataDir = trim(values["data-dir"]);
  }
  if (values.count("database-url")) config.databaseUrl = trim(values["database-url"]);
  if (values.count("public-url")) {
    // Trailing slashes are removed so links can be built as publicUrl plus a path starting with
    // "/".
    config.publicUrl = trim(values["public-url"]);
    while (!config.publicUrl.empty() && config.publicUrl.back() == '/') config.publicUrl.pop_back();
  }
  if (values.count("web-root") && !trim(values["web-root"]).empty()) {
    config.webRoot = trim(values["web-root"]);
  }
  // The desktop origin is placed first, and the duplicate check below keeps it from appearing
  // twice when an operator lists it too.
  config.allowedOrigins.push_back(kDesktopOrigin);
  if (values.count("allowed-origins")) {
    for (auto& origin : splitList(values["allowed-origins"])) {
      // The wildcard is refused outright; only exact origins can be allowed.
      if (origin == "*") return "Erlaubte Origins müssen einzeln genannt werden, \"*\" geht nicht.";
      auto normalised = normaliseOrigin(origin);
      if (std::find(config.allowedOrigins.begin(), config.allowedOrigins.end(), normalised) ==
          config.allowedOrigins.end()) {
        config.allowedOrigins.push_back(normalised);
      }
    }
  }
  if (!config.databaseUrl.empty() && config.databaseKind() != "postgres" &&
      config.databaseUrl.rfind("sqlite:", 0) != 0) {
    return "Die Datenbank-Adresse muss mit postgres://, postgresql:// oder sqlite: beginnen.";
  }
  return config;
}

}  // namespace quandel::app
