/*
 * Turns an untrusted JSON object into a SmartQuery, collecting every problem as a path plus a
 * German message instead of stopping at the first one. validateSmartQuery walks the object's
 * members, refuses unknown keys, skips null values and hands each known key to a Checker that
 * writes into the shared QueryCheck. Checks that span two fields, on amounts and dates, run after
 * that walk. toJson writes back only the conditions that are set. queryFromFilter maps the filing
 * view's filter onto a draft and removes failing conditions one at a time until the draft
 * validates.
 */
#include "filing/smart_query.hpp"

#include <array>
#include <cmath>

#include "filing/iso_date.hpp"
#include "filing/vocabulary.hpp"
#include "kinds/json_read.hpp"
#include "kinds/text_fold.hpp"
#include "text/js_number.hpp"

namespace quandel::core::filing {

using nlohmann::json;

namespace {

// The order must match the FieldOp enum, because opName and parseOp convert between the two by
// index.
constexpr std::array<std::string_view, 9> kOpNames{"eq", "neq", "contains", "gt",      "gte",
                                                   "lt", "lte", "empty",    "notEmpty"};
// The accepted top-level keys. The size of this list also bounds the rounds in queryFromFilter.
constexpr std::array<std::string_view, 18> kKeys{
    "docTypes", "direction", "unpaid",    "status",    "tags",          "anyTags",
    "notTags",  "partyName", "minAmount", "maxAmount", "dueWithinDays", "deadlineKinds",
    "from",     "to",        "caseId",    "folderIds", "text",          "fields"};

constexpr std::size_t kMaxListEntries = 50;
constexpr std::size_t kMaxFolderIds = 200;
constexpr std::size_t kMaxTag = 80;
constexpr std::size_t kMaxFieldKey = 80;
constexpr std::size_t kMaxFieldValue = 200;
constexpr double kMaxAmount = 1e12;

// Accepts 1 to 60 characters of lower-case ASCII letters, digits, '-' and '_'. Upper case is
// refused, so "Invoice" fails while "invoice" passes.
bool isKindKey(std::string_view key) {
  if (key.empty() || key.size() > 60) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Lower-cased UUID, or empty when the text is no UUID.
std::string normalisedUuid(std::string_view text) {
  // A UUID must be exactly 36 characters, with dashes at positions 8, 13, 18 and 23 and hex digits
  // everywhere else.
  if (text.size() != 36) return {};
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? out[i] != '-' : !isHex(out[i])) return {};
    // Adding 32 turns 'A'..'F' into 'a'..'f', so upper- and lower-case spellings of one UUID
    // compare equal afterwards.
    if (out[i] >= 'A' && out[i] <= 'F') out[i] = static_cast<char>(out[i] + 32);
  }
  return out;
}

// Null, empty text, an empty list and false all count as not set. The from, to and caseId keys use
// this to skip such values silently instead of reporting them.
bool isUnset(const json& value) {
  return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()) ||
         (value.is_array() && value.empty()) || (value.is_boolean() && !value.get<bool>());
}

// Writes issues into the QueryCheck it was given, by reference, so it must not outlive that
// object.
class Checker {
 public:
  explicit Checker(QueryCheck& out) : out_(out) {}

  void issue(std::string path, std::string message) {
    out_.issues.push_back({std::move(path), std::move(message)});
  }

  // A list of texts; `accept` trims/normalises one entry or answers empty to refuse it.
  template <typename Accept>
  std::vector<std::string> list(const json& value, const std::string& path, std::size_t maxEntries,
                                std::string_view refusal, Accept accept, bool foldDuplicates) {
    std::vector<std::string> items;
    if (!value.is_array()) {
      issue(path, "Erwartet wird eine Liste.");
      return items;
    }
    // A list that is too long is refused as a whole, and none of its entries are kept.
    if (value.size() > maxEntries) {
      issue(path, "Höchstens " + std::to_string(maxEntries) + " Einträge.");
      return items;
    }
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // An entry that is not a string goes through the same refusal path as one that `accept`
      // rejects.
      std::string entry =
          value[i].is_string() ? accept(value[i].get_ref<const std::string&>()) : std::string();
      if (entry.empty()) {
        issue(path + "[" + std::to_string(i) + "]", std::string(refusal));
        continue;
      }
      // Duplicates are dropped without an issue. With folding on, entries that fold alike keep
      // only the first spelling.
      std::string probe = foldDuplicates ? textfold::fold(entry) : entry;
      bool duplicate = false;
      // A linear scan, which is quadratic over the list but bounded by the 50 or 200 entries
      // allowed.
      for (const auto& s : seen) duplicate = duplicate || s == probe;
      if (duplicate) continue;
      seen.push_back(std::move(probe));
      items.push_back(std::move(entry));
    }
    return items;
  }

  std::string boundedText(const json& value, const std::string& path, std::size_t limit,
                          std::string_view tooLong) {
    if (!value.is_string()) {
      issue(path, "Erwartet wird ein Text.");
      return {};
    }
    // The limit is counted in code points after trimming. Blank text becomes empty and so counts
    // as not set.
    std::string_view t = textfold::trim(value.get_ref<const std::string&>());
    if (textfold::codePoints(t) > limit) {
      issue(path, std::string(tooLong));
      return {};
    }
    return std::string(t);
  }

  std::optional<double> amount(const json& value, const std::string& path) {
    auto number = json_read::number(value);
    // The bound applies to the magnitude, so negative amounts down to -1e12 are accepted.
    if (!number || std::fabs(*number) > kMaxAmount) {
      issue(path, "Bitte eine Zahl angeben.");
      return std::nullopt;
    }
    return number;
  }

  std::string isoDate(const json& value, const std::string& path) {
    std::string_view t = json_read::text(value);
    if (!isIsoDate(t)) {
      issue(path, "Gib ein gültiges Datum an (JJJJ-MM-TT).");
      return {};
    }
    return std::string(t);
  }

  void fields(const json& value, SmartQuery& q) {
    if (!value.is_array()) {
      issue("fields", "Erwartet wird eine Liste.");
      return;
    }
    // The message states 20, which matches kMaxFieldConditions.
    if (value.size() > kMaxFieldConditions) {
      issue("fields", "Höchstens 20 Feldbedingungen.");
      return;
    }
    // A failing condition is skipped and the ones after it are still checked, so one query can
    // report several issues.
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string path = "fields[" + std::to_string(i) + "]";
      const json& entry = value[i];
      if (!entry.is_object()) {
        issue(path, "Eine Feldbedingung braucht key, op und value.");
        continue;
      }
      FieldCondition c;
      // The key is trimmed before its length is checked, so "  x  " is stored as "x".
      std::string_view key = textfold::trim(json_read::text(entry, "key"));
      if (key.empty() || textfold::codePoints(key) > kMaxFieldKey) {
        issue(path + ".key", "Gib ein Feld mit 1 bis 80 Zeichen an.");
        continue;
      }
      c.key = std::string(key);
      auto op = parseOp(json_read::text(entry, "op"));
      if (!op) {
        issue(path + ".op",
              "Unbekannter Vergleich – erlaubt sind eq, neq, contains, gt, gte, lt, "
              "lte, empty und notEmpty.");
        continue;
      }
      c.op = *op;
      const json* v = json_read::member(entry, "value");
      // The empty and notEmpty comparisons need no value, but a value given with them is still
      // type-checked and kept.
      bool needsValue = c.op != FieldOp::empty && c.op != FieldOp::notEmpty;
      if (v == nullptr || v->is_null()) {
        if (needsValue) {
          issue(path + ".value", "Für diesen Vergleich fehlt der Wert.");
          continue;
        }
      } else if (v->is_string()) {
        if (textfold::codePoints(v->get_ref<const std::string&>()) > kMaxFieldValue) {
          issue(path + ".value", "Der Wert darf höchstens 200 Zeichen haben.");
          continue;
        }
        c.value = *v;
      } else if (v->is_boolean() || json_read::number(*v)) {
        c.value = *v;
      } else {
        issue(path + ".value", "Der Wert muss ein Text, eine Zahl oder ja/nein sein.");
        continue;
      }
      if (needsValue && c.value.is_null()) continue;
      q.fields.push_back(std::move(c));
    }
  }

 private:
  QueryCheck& out_;
};

bool knownKey(std::string_view key) {
  for (auto k : kKeys) {
    if (k == key) return true;
  }
  return false;
}

}  // namespace

std::string_view opName(FieldOp op) { return kOpNames[static_cast<int>(op)]; }

std::optional<FieldOp> parseOp(std::string_view name) {
  for (std::size_t i = 0; i < kOpNames.size(); ++i) {
    if (kOpNames[i] == name) return static_cast<FieldOp>(i);
  }
  return std::nullopt;
}

QueryCheck validateSmartQuery(const json& input) {
  QueryCheck out;
  Checker check(out);
  if (!input.is_object()) {
    check.issue("", "Die Suche muss ein JSON-Objekt sein.");
    return out;
  }
  SmartQuery& q = out.query;
  // nlohmann::json stores object members sorted by key by default, so members, and thus their
  // issues, come in alphabetical order.
  for (const auto& [key, value] : input.items()) {
    if (!knownKey(key)) {
      check.issue(key, "Unbekannte Bedingung „" + std::string(textfold::cutCodePoints(key, 40)) +
                           "“ – entferne sie.");
      continue;
    }
    // A null value for any known key means the condition is not set.
    if (value.is_null()) continue;
    if (key == "docTypes") {
      q.docTypes = check.list(
          value, key, kMaxListEntries, "Unbekannte Dokumentart.",
          [](const std::string& s) { return isKindKey(s) ? s : std::string(); }, false);
    } else if (key == "direction") {
      std::string_view d = json_read::text(value);
      // Empty text counts as not set. Any other value that is not "in" or "out" becomes an issue.
      if (value.is_string() && d.empty()) continue;
      if (d != "in" && d != "out") {
        check.issue(key, "Die Richtung ist „in“ (Eingang) oder „out“ (Ausgang).");
      } else {
        q.direction = std::string(d);
      }
    } else if (key == "unpaid") {
      if (!value.is_boolean()) {
        check.issue(key, "Erwartet wird ja oder nein (true oder false).");
      } else {
        q.unpaid = value.get<bool>();
      }
    } else if (key == "status") {
      q.status = check.list(
          value, key, kMaxListEntries, "Unbekannter Status.",
          [](const std::string& s) { return statusLabel(s).empty() ? std::string() : s; }, false);
    } else if (key == "tags" || key == "anyTags" || key == "notTags") {
      auto tags = check.list(
          value, key, kMaxListEntries, "Ein Schlagwort ist ein Text mit 1 bis 80 Zeichen.",
          [](const std::string& s) {
            // Tags are trimmed first, so a blank tag becomes empty and is refused like any other
            // rejected entry.
            std::string_view t = textfold::trim(s);
            return textfold::codePoints(t) <= kMaxTag ? std::string(t) : std::string();
          },
          true);
      (key == "tags" ? q.tags : key == "anyTags" ? q.anyTags : q.notTags) = std::move(tags);
    } else if (key == "partyName") {
      q.partyName =
          check.boundedText(value, key, kMaxPartyName, "Der Name darf höchstens 80 Zeichen haben.");
    } else if (key == "minAmount") {
      q.minAmount = check.amount(value, key);
    } else if (key == "maxAmount") {
      q.maxAmount = check.amount(value, key);
    } else if (key == "dueWithinDays") {
      auto n = json_read::number(value);
      // Only whole numbers from 0 to 3650 are accepted, so 2.5 and -1 are refused.
      if (!n || *n != std::floor(*n) || *n < 0 || *n > kMaxDueWithinDays) {
        check.issue(key, "Gib eine ganze Zahl von 0 bis 3650 Tagen an.");
      } else {
        q.dueWithinDays = static_cast<int>(*n);
      }
    } else if (key == "deadlineKinds") {
      q.deadlineKinds = check.list(
          value, key, kMaxListEntries, "Unbekannte Fristart.",
          [](const std::string& s) { return isDeadlineKind(s) ? s : std::string(); }, false);
    } else if (key == "from") {
      if (!isUnset(value)) q.from = check.isoDate(value, key);
    } else if (key == "to") {
      if (!isUnset(value)) q.to = check.isoDate(value, key);
    } else if (key == "caseId") {
      if (isUnset(value)) continue;
      q.caseId = normalisedUuid(json_read::text(value));
      if (q.caseId.empty()) check.issue(key, "Das ist keine gültige Projekt-ID.");
    } else if (key == "folderIds") {
      q.folderIds = check.list(
          value, key, kMaxFolderIds, "Das ist keine gültige Ordner-ID.",
          [](const std::string& s) { return normalisedUuid(s); }, false);
    } else if (key == "text") {
      q.text = check.boundedText(value, key, kMaxQueryText,
                                 "Der Suchtext darf höchstens 200 Zeichen haben.");
    } else if (key == "fields") {
      check.fields(value, q);
    }
  }
  // This runs only when both amounts passed their own checks, and the issue is reported under
  // minAmount.
  if (q.minAmount && q.maxAmount && *q.minAmount > *q.maxAmount) {
    check.issue("minAmount", "Der Mindestbetrag ist größer als der Höchstbetrag.");
  }
  // Plain text comparison orders fixed-width year-month-day dates chronologically, so no date
  // parsing is needed.
  if (!q.from.empty() && !q.to.empty() && q.from > q.to) {
    check.issue("from", "Das Startdatum liegt nach dem Enddatum.");
  }
  return out;
}

QueryCheck validateSmartQueryText(std::string_view text) {
  // With exceptions turned off, a parse failure returns a discarded value, which becomes one issue
  // with an empty path.
  json parsed = json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    QueryCheck out;
    out.issues.push_back({"", "Die Suche ist kein gültiges JSON."});
    return out;
  }
  return validateSmartQuery(parsed);
}

bool isEmptyQuery(const SmartQuery& q) {
  return q.docTypes.empty() && q.direction.empty() && !q.unpaid && q.status.empty() &&
         q.tags.empty() && q.anyTags.empty() && q.notTags.empty() && q.partyName.empty() &&
         !q.minAmount && !q.maxAmount && !q.dueWithinDays && q.deadlineKinds.empty() &&
         q.from.empty() && q.to.empty() && q.caseId.empty() && q.folderIds.empty() &&
         q.text.empty() && q.fields.empty();
}

json toJson(const SmartQuery& q) {
  json out = json::object();
  auto putList = [&](const char* key, const std::vector<std::string>& list) {
    if (!list.empty()) out[key] = list;
  };
  auto putText = [&](const char* key, const std::string& text) {
    if (!text.empty()) out[key] = text;
  };
  putList("docTypes", q.docTypes);
  putText("direction", q.direction);
  if (q.unpaid) out["unpaid"] = true;
  putList("status", q.status);
  putList("tags", q.tags);
  putList("anyTags", q.anyTags);
  putList("notTags", q.notTags);
  putText("partyName", q.partyName);
  if (q.minAmount) out["minAmount"] = *q.minAmount;
  if (q.maxAmount) out["maxAmount"] = *q.maxAmount;
  // As above, 0 days is written because the optional holds a value.
  if (q.dueWithinDays) out["dueWithinDays"] = *q.dueWithinDays;
  putList("deadlineKinds", q.deadlineKinds);
  putText("from", q.from);
  putText("to", q.to);
  putText("caseId", q.caseId);
  putList("folderIds", q.folderIds);
  putText("text", q.text);
  if (!q.fields.empty()) {
    json fields = json::array();
    for (const auto& c : q.fields) {
      fields.push_back({{"key", c.key}, {"op", opName(c.op)}, {"value", c.value}});
    }
    out["fields"] = fields;
  }
  return out;
}

SmartQuery queryFromFilter(const json& filter) {
  json draft = json::object();
  auto textOf = [&](const char* key) { return std::string(json_read::text(filter, key)); };
  // An amount may come as a JSON number or as decimal text. Blank text means no amount.
  auto numberOf = [&](const char* key) -> std::optional<double> {
    const json* v = json_read::member(filter, key);
    if (v == nullptr) return std::nullopt;
    if (auto n = json_read::number(*v)) return n;
    std::string_view t = textfold::trim(json_read::text(*v));
    if (t.empty()) return std::nullopt;
    return parseDecimal(t);
  };
  // A single type or status becomes a one-entry list, as the query expects.
  if (auto type = textOf("type"); !type.empty()) draft["docTypes"] = {type};
  if (auto status = textOf("status"); !status.empty()) draft["status"] = {status};
  if (auto caseId = textOf("caseId"); !caseId.empty()) draft["caseId"] = caseId;
  if (auto party = textOf("partyName"); !party.empty()) draft["partyName"] = party;
  if (auto from = textOf("from"); !from.empty()) draft["from"] = from;
  if (auto to = textOf("to"); !to.empty()) draft["to"] = to;
  if (auto min = numberOf("min")) draft["minAmount"] = *min;
  if (auto max = numberOf("max")) draft["maxAmount"] = *max;
  if (auto q = textOf("q"); !textfold::trim(q).empty()) {
    // The search text is trimmed and cut to 200 code points, so overly long filter text is
    // shortened instead of being dropped.
    draft["text"] = std::string(textfold::cutCodePoints(textfold::trim(q), kMaxQueryText));
  }
  // Leave out whatever does not validate, one condition at a time.
  for (std::size_t round = 0; round <= kKeys.size(); ++round) {
    QueryCheck check = validateSmartQuery(draft);
    if (check.ok()) return check.query;
    std::string path = check.issues.front().path;
    auto bracket = path.find('[');
    draft.erase(bracket == std::string::npos ? path : path.substr(0, bracket));
  }
  // Reached only when the rounds run out, and then it answers an empty query.
  return {};
}

}  // namespace quandel::core::filing
