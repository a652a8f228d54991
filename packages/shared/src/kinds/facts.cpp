/*
 * Turns fact JSON objects into display text, edit text, tones, headline order and card status
 * lines. Every member is read through json_read, so missing or mistyped members read as empty or
 * absent instead of failing. isActive and activeFacts filter out superseded and rejected facts
 * before headlineFacts and statusLine use them. The 0.85 threshold is shared by needsAttention and
 * summaryTone, while confidenceTone has its own 0.9 and 0.7 bands. Labels and ordering come from
 * the kind catalogue through kindByKey, findField and fieldPosition.
 */
#include "kinds/facts.hpp"

#include <algorithm>
#include <cmath>

#include "kinds/json_read.hpp"
#include "kinds/kind_catalog.hpp"
#include "kinds/text_bridge.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::kinds {
namespace {

using json_read::number;
using json_read::text;
using textfold::isSpace;
using textfold::trim;

// Confidence below this needs review. At or above it the summary tone is "ok".
constexpr double kAttentionBelow = 0.85;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Amount-like text: "-?\d[\d.,\s]*(€|eur|euro)?" over the whole trimmed text, any case.
bool looksLikeAmount(std::string_view t) {
  // For example, "1.234,50 €" reads digits, dots, the comma and the blank, and leaves "€" as the
  // suffix. "12 EUR" folds to "eur".
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  if (i >= t.size() || !isDigit(t[i])) return false;
  ++i;
  while (i < t.size()) {
    auto c = static_cast<unsigned char>(t[i]);
    if (isDigit(t[i]) || c == '.' || c == ',' || isSpace(c)) {
      ++i;
    } else if (t.substr(i, 2) == "\xC2\xA0" || t.substr(i, 3) == "\xE2\x80\xAF") {
      // The skip length follows the lead byte, so a multi-byte blank is never split.
      i += c == 0xC2 ? 2 : 3;
    } else {
      break;
    }
  }
  std::string suffix = textfold::fold(t.substr(i));
  return suffix.empty() || suffix == "€" || suffix == "eur" || suffix == "euro";
}

// Drops blanks and upper-cases ASCII letters. Text not shaped as two letters, two digits and then
// letters or digits (12 to 34 characters) is returned unchanged.
std::string displayIban(std::string_view raw) {
  std::string compact;
  for (char c : raw) {
    if (isSpace(static_cast<unsigned char>(c))) continue;
    compact += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
  bool shape = compact.size() >= 12 && compact.size() <= 34 && isUpper(compact[0]) &&
               isUpper(compact[1]) && isDigit(compact[2]) && isDigit(compact[3]) &&
               std::all_of(compact.begin() + 4, compact.end(),
                           [&](char c) { return isUpper(c) || isDigit(c); });
  if (!shape) return std::string(raw);
  std::string grouped;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    // A blank goes before every fourth character, so 22 characters become five groups of four and
    // one group of two.
    if (i > 0 && i % 4 == 0) grouped += ' ';
    grouped += compact[i];
  }
  return grouped;
}

std::string_view statusOf(const json& fact) { return text(fact, "status"); }

double clampedConfidence(const json& fact) {
  // A missing or non-finite confidence counts as 0, and values outside [0, 1] are clamped.
  double c = number(fact, "confidence").value_or(0.0);
  return std::clamp(c, 0.0, 1.0);
}

}  // namespace

bool isActive(const json& fact) {
  std::string_view status = statusOf(fact);
  // Non-objects are never active. Any other status, including a missing one, counts as active.
  return fact.is_object() && status != "superseded" && status != "rejected";
}

// The pointers refer into `facts` and stay valid only while it lives unchanged.
std::vector<const json*> activeFacts(const json& facts) {
  std::vector<const json*> active;
  if (!facts.is_array()) return active;
  for (const auto& fact : facts) {
    if (isActive(fact)) active.push_back(&fact);
  }
  return active;
}

std::string factLabel(const json& fact, std::string_view docType) {
  std::string_view key = text(fact, "key");
  std::string_view label = text(fact, "label");
  std::string_view trimmed = trim(label);
  // The fact's own label wins when it is not blank and differs from the key. It is returned
  // untrimmed.
  if (!trimmed.empty() && trimmed != key) return std::string(label);
  // Next come the catalogue field for docType and then firstKnownLabel.
  if (const KindField* field = findField(kindByKey(docType), key)) return std::string(field->label);
  if (std::string_view known = firstKnownLabel(key); !known.empty()) return std::string(known);
  // At this point the trimmed label is empty or equal to the key, so the key is returned either
  // way.
  return std::string(trimmed.empty() ? key : trimmed);
}

std::string displayText(const json& fact) {
  std::string_view type = text(fact, "valueType");
  std::string_view raw = text(fact, "valueText");
  std::optional<double> num = number(fact, "valueNum");
  if (type == "money") {
    // A stored number wins. Raw text is parsed only when it is shaped like an amount, so free text
    // is shown unchanged.
    if (num) return fmt::euro(*num);
    if (std::string_view t = trim(raw); looksLikeAmount(t)) {
      if (auto parsed = fmt::amount(t)) return fmt::euro(*parsed);
    }
    return std::string(raw);
  }
  if (type == "number") return num ? fmt::number(*num) : std::string(raw);
  if (type == "percent") return num ? fmt::number(*num) + " %" : std::string(raw);
  if (type == "date") {
    std::string_view iso = text(fact, "valueDate");
    return iso.empty() ? std::string(raw) : fmt::germanDate(iso);
  }
  if (type == "iban") return displayIban(raw);
  if (type == "boolean") {
    // Only the listed words count as yes. Anything else, including empty text, shows "Nein".
    std::string value = textfold::fold(trim(raw));
    bool yes =
        value == "true" || value == "ja" || value == "1" || value == "yes" || value == "wahr";
    return yes ? "Ja" : "Nein";
  }
  return std::string(raw);
}

std::string editText(const json& fact) {
  std::string_view type = text(fact, "valueType");
  if (type == "date") {
    std::string_view iso = text(fact, "valueDate");
    if (!iso.empty()) return fmt::germanDate(iso);
  } else if (type == "money") {
    if (auto num = number(fact, "valueNum")) {
      std::string euro = fmt::euro(*num);
      // Cuts the trailing no-break space and euro sign so that the edit field holds just the
      // number.
      auto sign = euro.rfind("\u00A0€");
      return sign == std::string::npos ? euro : euro.substr(0, sign);
    }
  }
  // Dates without valueDate, money without valueNum and every other type fall back to the raw
  // text.
  return std::string(text(fact, "valueText"));
}

std::string_view inputMode(std::string_view valueType) {
  if (valueType == "money" || valueType == "percent") return "decimal";
  if (valueType == "number") return "numeric";
  return "text";
}

bool needsAttention(const json& fact) {
  // Facts from e-invoices never need attention. A proposed fact without a confidence counts as 0
  // and does.
  return statusOf(fact) == "proposed" && text(fact, "source") != "einvoice" &&
         number(fact, "confidence").value_or(0.0) < kAttentionBelow;
}

std::string_view summaryTone(const json& fact) {
  std::string_view source = text(fact, "source");
  // Any one of these marks the fact as fine. A high confidence alone is enough, whatever the
  // status.
  bool ok = source == "einvoice" || source == "user" || statusOf(fact) == "confirmed" ||
            number(fact, "confidence").value_or(0.0) >= kAttentionBelow;
  return ok ? "ok" : "warn";
}

std::string confidenceText(double confidence) {
  // Comparisons with NaN are false, so NaN and negative values become 0.
  if (!(confidence >= 0.0)) confidence = 0.0;  // also catches NaN
  confidence = std::min(confidence, 1.0);
  // Rounds half up: 0.876 gives 87.6 + 0.5 = 88.1, which floors to "88 %".
  return std::to_string(static_cast<int>(std::floor(confidence * 100.0 + 0.5))) + " %";
}

bool showsConfidence(const json& fact) { return text(fact, "source") != "user"; }

std::string_view confidenceTone(const json& fact) {
  if (!showsConfidence(fact)) return "teal";
  double c = clampedConfidence(fact);
  // Bounds are inclusive: 0.9 is teal, 0.7 is yellow and 0.69 is rose.
  if (c >= 0.9) return "teal";
  if (c >= 0.7) return "yellow";
  return "rose";
}

std::vector<const json*> headlineFacts(const json& facts, std::string_view docType,
                                       std::size_t limit) {
  const DocumentKind& kind = kindByKey(docType);
  auto rank = [&](const json* fact) {
    std::string_view key = text(*fact, "key");
    const KindField* field = findField(kind, key);
    int group = 3;
    if (field != nullptr && field->required) {
      group = 0;
    } else if (key == "amount_due") {
      group = 1;
    } else if (key == "prepaid") {
      group = 2;
    }
    // Required catalogue fields come first in catalogue order, then amount_due, then prepaid, then
    // the rest. Unknown positions count as 999, so those facts sort last within their group.
    return group * 1000 + fieldPosition(kind, key).value_or(999);
  };
  std::vector<const json*> ordered = activeFacts(facts);
  // A stable sort keeps the input order among facts of equal rank.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const json* a, const json* b) { return rank(a) < rank(b); });
  if (ordered.size() > limit) ordered.resize(limit);
  return ordered;
}

bool isHeadlineAmount(const json& fact) {
  std::string_view key = text(fact, "key");
  return text(fact, "valueType") == "money" &&
         (key == "total_gross" || key == "amount_due" || key == "amount" ||
          key.find("balance") != std::string_view::npos);
}

std::optional<std::string> statusLine(const json& document) {
  const json* facts = json_read::member(document, "facts");
  std::vector<const json*> active = facts ? activeFacts(*facts) : std::vector<const json*>{};
  std::string_view status = text(document, "status");
  if (status == "needs_review") {
    auto open = std::count_if(active.begin(), active.end(),
                              [](const json* f) { return statusOf(*f) == "proposed"; });
    // A review with no proposed active facts shows no line.
    if (open == 0) return std::nullopt;
    return std::to_string(open) + " zum Prüfen";
  }
  if (status == "filed" && !active.empty()) {
    bool byUser = false;
    if (const json* history = json_read::member(document, "history");
        history && history->is_array()) {
      // The loop runs over all entries, and any user filing entry marks the document as filed by
      // the user.
      for (const auto& entry : *history) {
        if (text(entry, "action") == "document.filed" && text(entry, "actorKind") == "user") {
          byUser = true;
        }
      }
    }
    // Three active facts filed automatically read as "3 erkannt · automatisch abgelegt".
    return std::to_string(active.size()) +
           (byUser ? " erkannt · abgelegt" : " erkannt · automatisch abgelegt");
  }
  return std::nullopt;
}

}  // namespace quandel::core::kinds
