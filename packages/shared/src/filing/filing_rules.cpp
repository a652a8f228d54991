/*
 * Reads filing rules from two inputs into FilingRule values and applies them to document records.
 * buildRules reads flat form rows with a single document type, free-text amounts and a typed tag
 * list; validateRules reads the stored {"if", "then"} form. Both collect problems as RuleIssue
 * entries with the row index and a German message instead of stopping. ruleMatches tests a rule's
 * conditions against a DocRecord, approvalRole picks the approving role once a rule matched, and
 * toJson writes a rule back in the {"if", "then"} form validateRules reads. hasCondition and
 * hasAction decide in both readers whether a rule is complete.
 */
#include "filing/filing_rules.hpp"

#include "kinds/json_read.hpp"
#include "kinds/text_bridge.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::filing {

using json_read::member;
using json_read::text;
using nlohmann::json;

namespace {

// All length limits count code points, not bytes.
constexpr std::size_t kMaxSender = 80;
constexpr std::size_t kMaxRuleText = 120;
constexpr std::size_t kMaxTagLength = 40;
constexpr std::size_t kMaxPresets = 30;
constexpr std::size_t kMaxPresetValue = 200;
constexpr std::size_t kMaxId = 80;

std::string trimmedText(const json& obj, std::string_view key) {
  return std::string(textfold::trim(text(obj, key)));
}

// Row numbers shown to users are one-based: index 0 gives "Regel 1: ".
std::string rowLabel(std::size_t index) { return "Regel " + std::to_string(index + 1) + ": "; }

// Accepts 1 to 60 characters of lower-case ASCII letters, digits, '-' and '_'; upper case is
// refused.
bool isKindKey(std::string_view key) {
  if (key.empty() || key.size() > 60) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

// A readable amount from a number or a typed text; `bad` is set when text was typed but unreadable.
std::optional<double> amountInput(const json* value, bool& bad) {
  // Null, missing or blank input means no amount and does not set `bad`.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (auto n = json_read::number(*value)) return n;
  std::string_view typed = textfold::trim(json_read::text(*value));
  if (typed.empty()) return std::nullopt;
  auto parsed = kinds::fmt::amount(typed);
  // Unreadable typed text sets `bad` and yields no amount.
  if (!parsed) bad = true;
  return parsed;
}

// Field presets: text values up to 200 characters, at most 30 entries; others are refused.
bool readPresets(const json* value, json& out) {
  // `out` is reset first; null or missing presets are accepted as an empty object.
  out = json::object();
  if (value == nullptr || value->is_null()) return true;
  if (!value->is_object() || value->size() > kMaxPresets) return false;
  for (const auto& [key, preset] : value->items()) {
    // Keys must be non-empty and at most kMaxId code points.
    if (key.empty() || textfold::codePoints(key) > kMaxId) return false;
    if (preset.is_string()) {
      if (textfold::codePoints(preset.get_ref<const std::string&>()) > kMaxPresetValue)
        return false;
      // Empty strings are dropped rather than stored; booleans and numbers are kept as given.
      if (preset.get_ref<const std::string&>().empty()) continue;
    } else if (!preset.is_boolean() && !json_read::number(preset)) {
      return false;
    }
    out[key] = preset;
  }
  return true;
}

bool fits(std::string_view value, std::size_t limit) {
  return textfold::codePoints(value) <= limit;
}

}  // namespace

bool FilingRule::hasCondition() const {
  return !docTypes.empty() || !sender.empty() || minAmount.has_value() || !text.empty();
}

// folderKey counts as an action even though buildRules never sets it.
bool FilingRule::hasAction() const {
  return !folderId.empty() || !folderKey.empty() || !tags.empty() || !fields.empty() ||
         approval.has_value() || !workflowId.empty();
}

std::vector<std::string> parseTagInput(std::string_view input, std::size_t limit) {
  std::vector<std::string> tags;
  std::vector<std::string> seen;
  // `limit` counts kept tags; skipped and duplicate entries do not use it up.
  for (const std::string& part : textfold::splitList(input)) {
    if (tags.size() == limit) break;
    std::string_view tag = part;
    while (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);
    // Trimmed again after the cut at 40 code points so the cut leaves no trailing space.
    tag = textfold::trim(textfold::cutCodePoints(textfold::trim(tag), kMaxTagLength));
    if (tag.empty()) continue;
    std::string folded = textfold::fold(tag);
    bool duplicate = false;
    // Duplicates compare folded; the first spelling seen is kept.
    for (const auto& s : seen) duplicate = duplicate || s == folded;
    if (duplicate) continue;
    seen.push_back(std::move(folded));
    tags.emplace_back(tag);
  }
  return tags;
}

RuleSet buildRules(const json& rows) {
  RuleSet set;
  // Unlike validateRules, a non-array gives an empty set without an issue; non-object rows are
  // skipped silently.
  if (!rows.is_array()) return set;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    if (!row.is_object()) continue;
    FilingRule rule;
    bool badAmount = false;
    if (std::string kind = trimmedText(row, "docType"); !kind.empty()) rule.docTypes = {kind};
    // Over-long sender and text are cut here, while validateRules refuses them.
    rule.sender = std::string(textfold::cutCodePoints(trimmedText(row, "sender"), kMaxSender));
    rule.minAmount = amountInput(member(row, "minAmount"), badAmount);
    rule.text = std::string(textfold::cutCodePoints(trimmedText(row, "text"), kMaxRuleText));
    rule.folderId = trimmedText(row, "folderId");
    rule.tags = parseTagInput(text(row, "tags"), kMaxRuleTags);
    bool presetsOk = readPresets(member(row, "fields"), rule.fields);
    if (std::string role = trimmedText(row, "approvalRole"); !role.empty()) {
      rule.approval = RuleApproval{role, amountInput(member(row, "approvalMinAmount"), badAmount)};
    }
    rule.workflowId = trimmedText(row, "workflowId");

    bool condition = rule.hasCondition();
    bool action = rule.hasAction();
    // At most one issue per row, in this order of priority; a row with neither condition nor
    // action is dropped without an issue.
    if (badAmount) {
      set.issues.push_back({i, rowLabel(i) + "Bitte beim Betrag eine Zahl angeben."});
    } else if (!presetsOk) {
      set.issues.push_back({i, rowLabel(i) + "Die Feldvorgaben sind ungültig."});
    } else if (condition && !action) {
      set.issues.push_back(
          {i,
           rowLabel(i) + "Wähl aus, was passieren soll – etwa einen Zielordner oder Schlagworte."});
    } else if (!condition && action) {
      set.issues.push_back(
          {i, rowLabel(i) + "Gib mindestens eine Bedingung an – etwa eine Dokumentart oder einen "
                            "Absender."});
    } else if (condition && action) {
      set.rules.push_back(std::move(rule));
    }
  }
  // The issue index is kMaxRulesPerZone itself, and all valid rules are still returned.
  if (set.rules.size() > kMaxRulesPerZone) {
    set.issues.push_back({kMaxRulesPerZone, "Höchstens 20 Regeln je Zone."});
  }
  return set;
}

RuleSet validateRules(const json& rules) {
  RuleSet set;
  if (!rules.is_array()) {
    set.issues.push_back({0, "Die Regeln müssen eine Liste sein."});
    return set;
  }
  // Too many rules refuse the whole list before any rule is read.
  if (rules.size() > kMaxRulesPerZone) {
    set.issues.push_back({kMaxRulesPerZone, "Höchstens 20 Regeln je Zone."});
    return set;
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const json* when = member(rules[i], "if");
    const json* then = member(rules[i], "then");
    // `refuse` only records an issue, `fail` also marks the rule invalid, so one rule can report
    // several issues.
    auto refuse = [&](const std::string& why) { set.issues.push_back({i, rowLabel(i) + why}); };
    if (when == nullptr || then == nullptr || !when->is_object() || !then->is_object()) {
      refuse("Eine Regel braucht Bedingungen („if“) und Aktionen („then“).");
      continue;
    }
    FilingRule rule;
    bool ok = true;
    auto fail = [&](const std::string& why) {
      ok = false;
      refuse(why);
    };
    if (const json* kinds = member(*when, "docTypes"); kinds && !kinds->is_null()) {
      // `ok` doubles as the result of the kind check; the loop stops at the first invalid key.
      ok = kinds->is_array() && kinds->size() <= 50;
      for (std::size_t k = 0; ok && k < kinds->size(); ++k) {
        ok = isKindKey(text((*kinds)[k]));
        if (ok) rule.docTypes.emplace_back(text((*kinds)[k]));
      }
      if (!ok) refuse("Unbekannte Dokumentart.");
    }
    rule.sender = trimmedText(*when, "sender");
    rule.text = trimmedText(*when, "text");
    if (!fits(rule.sender, kMaxSender)) fail("Der Absender darf höchstens 80 Zeichen haben.");
    if (!fits(rule.text, kMaxRuleText)) fail("Der Text darf höchstens 120 Zeichen haben.");
    if (const json* min = member(*when, "minAmount"); min && !min->is_null()) {
      // Only JSON numbers are accepted here; typed amount text is not parsed as in buildRules.
      rule.minAmount = json_read::number(*min);
      if (!rule.minAmount) fail("Bitte beim Betrag eine Zahl angeben.");
    }
    rule.folderId = trimmedText(*then, "folderId");
    rule.folderKey = trimmedText(*then, "folderKey");
    rule.workflowId = trimmedText(*then, "workflowId");
    if (!fits(rule.folderId, kMaxId) || !fits(rule.folderKey, kMaxId) ||
        !fits(rule.workflowId, kMaxId)) {
      fail("Ziel oder Ablauf ist zu lang.");
    }
    if (const json* tags = member(*then, "tags"); tags && !tags->is_null()) {
      bool tagsOk = tags->is_array() && tags->size() <= kMaxRuleTags;
      for (std::size_t k = 0; tagsOk && k < tags->size(); ++k) {
        std::string_view tag = textfold::trim(text((*tags)[k]));
        // Each tag must be non-empty after trimming and at most 40 code points; tags are not
        // deduplicated.
        tagsOk = !tag.empty() && fits(tag, kMaxTagLength);
        if (tagsOk) rule.tags.emplace_back(tag);
      }
      if (!tagsOk) fail("Höchstens 10 Schlagworte mit je bis zu 40 Zeichen.");
    }
    if (!readPresets(member(*then, "fields"), rule.fields)) {
      fail("Die Feldvorgaben sind ungültig.");
    }
    if (const json* approval = member(*then, "approval"); approval && !approval->is_null()) {
      std::string role = trimmedText(*approval, "role");
      const json* min = member(*approval, "minAmount");
      auto minAmount = min && !min->is_null() ? json_read::number(*min) : std::nullopt;
      // A minAmount is optional, but when present and not null it must be a number.
      if (role.empty() || !fits(role, kMaxId) || (min && !min->is_null() && !minAmount)) {
        fail("Die Freigabe braucht eine Rolle und optional einen Betrag.");
      } else {
        rule.approval = RuleApproval{role, minAmount};
      }
    }
    // Rules with any error are dropped before the completeness checks.
    if (!ok) continue;
    if (!rule.hasCondition()) {
      refuse("Gib mindestens eine Bedingung an – etwa eine Dokumentart oder einen Absender.");
    } else if (!rule.hasAction()) {
      refuse("Wähl aus, was passieren soll – etwa einen Zielordner oder Schlagworte.");
    } else {
      set.rules.push_back(std::move(rule));
    }
  }
  return set;
}

bool ruleMatches(const FilingRule& rule, const DocRecord& r) {
  // A rule without conditions never matches, so it cannot catch every document.
  if (!rule.hasCondition()) return false;
  if (!rule.docTypes.empty()) {
    bool kindOk = false;
    // Any listed kind matches, compared exactly against the record's docType.
    for (const auto& kind : rule.docTypes) kindOk = kindOk || kind == r.docType;
    if (!kindOk) return false;
  }
  // Sender and text are substring tests on folded text, so case does not matter.
  if (!rule.sender.empty() &&
      r.foldedSender.find(textfold::fold(rule.sender)) == std::string::npos) {
    return false;
  }
  // A minimum needs a known amount: minAmount 100 rejects a record with no amount and accepts one
  // of exactly 100.
  if (rule.minAmount && !(r.amount && *r.amount >= *rule.minAmount)) return false;
  if (!rule.text.empty() && r.haystack.find(textfold::fold(rule.text)) == std::string::npos) {
    return false;
  }
  return true;
}

std::optional<std::string> approvalRole(const FilingRule& rule, const DocRecord& r) {
  if (!rule.approval) return std::nullopt;
  const auto& min = rule.approval->minAmount;
  // Without a minimum the role applies at any amount, even when the record has none.
  if (min && !(r.amount && *r.amount >= *min)) return std::nullopt;
  return rule.approval->role;
}

// Empty parts are left out, so reading the result with validateRules gives back an equal rule.
json toJson(const FilingRule& rule) {
  json when = json::object();
  if (!rule.docTypes.empty()) when["docTypes"] = rule.docTypes;
  if (!rule.sender.empty()) when["sender"] = rule.sender;
  if (rule.minAmount) when["minAmount"] = *rule.minAmount;
  if (!rule.text.empty()) when["text"] = rule.text;
  json then = json::object();
  if (!rule.folderId.empty()) then["folderId"] = rule.folderId;
  if (!rule.folderKey.empty()) then["folderKey"] = rule.folderKey;
  if (!rule.tags.empty()) then["tags"] = rule.tags;
  if (!rule.fields.empty()) then["fields"] = rule.fields;
  if (rule.approval) {
    json approval{{"role", rule.approval->role}};
    if (rule.approval->minAmount) approval["minAmount"] = *rule.approval->minAmount;
    then["approval"] = approval;
  }
  if (!rule.workflowId.empty()) then["workflowId"] = rule.workflowId;
  return {{"if", when}, {"then", then}};
}

}  // namespace quandel::core::filing
