/*
 * Reads a document's JSON once into a DocRecord, so smart queries and filing rules compare plain
 * fields instead of walking JSON again. readRecord copies the top-level fields, folds tags,
 * sender, case id and folder id for case-insensitive comparison, collects the deadlines, then
 * fills `values` with the row values followed by the active facts. It builds the search haystack
 * from title, preview, file name, sender, case name, tags and the fact texts. lookupValue later
 * answers field conditions from the finished record: keys starting with '@' read a built-in field,
 * any other key the first value with that key.
 */
#include "filing/doc_record.hpp"

#include "filing/iso_date.hpp"
#include "filing/vocabulary.hpp"
#include "kinds/facts.hpp"
#include "kinds/json_read.hpp"
#include "kinds/kind_catalog.hpp"
#include "kinds/side_tables.hpp"
#include "kinds/text_bridge.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::filing {

using json_read::member;
using json_read::text;
using nlohmann::json;

namespace {

// The text is trimmed and folded first, so " Ja " counts as true; any other text, the empty one
// included, is false.
bool truthy(std::string_view raw) {
  std::string v = textfold::fold(textfold::trim(raw));
  return v == "true" || v == "ja" || v == "1" || v == "yes" || v == "wahr";
}

// An entry is either an object with "value" and an optional "text", or a bare JSON value; a
// boolean, number or string each fills its own slot.
FieldValue fromRowValue(const std::string& key, const json& entry) {
  FieldValue v{key, {}, std::nullopt, {}, std::nullopt};
  const json* raw = entry.is_object() ? member(entry, "value") : &entry;
  if (raw != nullptr) {
    if (raw->is_boolean()) v.flag = raw->get<bool>();
    if (auto n = json_read::number(*raw)) v.num = n;
    if (raw->is_string()) v.text = raw->get<std::string>();
  }
  // The shown "text" is used only when the value itself gave no text.
  if (std::string_view shown = text(entry, "text"); !shown.empty() && v.text.empty()) {
    v.text = std::string(shown);
  }
  // The date always comes from the text, so a text that begins with an ISO date also gives that
  // date.
  v.date = isoPrefix(v.text);
  return v;
}

// For money, number and percent facts without valueNum, the amount is parsed from valueText. A
// valueDate that is not an ISO date falls back to a date at the start of the text. Only boolean
// facts get a flag.
FieldValue fromFact(const json& fact) {
  FieldValue v{std::string(text(fact, "key")), std::string(text(fact, "valueText")),
               json_read::number(fact, "valueNum"), std::string(text(fact, "valueDate")),
               std::nullopt};
  std::string_view type = text(fact, "valueType");
  if (!v.num && (type == "money" || type == "number" || type == "percent")) {
    v.num = kinds::fmt::amount(v.text);
  }
  if (!isIsoDate(v.date)) v.date = isoPrefix(v.text);
  if (type == "boolean") v.flag = truthy(v.text);
  return v;
}

}  // namespace

// substr(0, 10) takes the whole value when it is shorter than ten characters.
std::string isoPrefix(std::string_view value) {
  std::string_view head = value.substr(0, 10);
  return isIsoDate(head) ? std::string(head) : std::string();
}

// Empty pieces are skipped, so no blank lines appear. `first` is per call, so no newline is put
// between text already in `out` and the first piece. Folding starts at `start` and leaves earlier
// content of `out` untouched.
void appendSearchText(std::string& out, const SearchParts& parts) {
  const std::size_t start = out.size();
  bool first = true;
  auto append = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (!first) out += '\n';
    out += piece;
    first = false;
  };
  for (std::string_view piece :
       {parts.title, parts.textPreview, parts.fileName, parts.senderName, parts.caseName}) {
    append(piece);
  }
  for (std::string_view tag : parts.tags) append(tag);
  for (std::string_view fact : parts.factTexts) append(fact);
  textfold::foldInPlace(out, start);
}

std::string searchText(const SearchParts& parts) {
  std::string hay;
  appendSearchText(hay, parts);
  return hay;
}

std::vector<FieldValue> factValues(const json& facts) {
  std::vector<FieldValue> out;
  for (const json* fact : kinds::activeFacts(facts)) out.push_back(fromFact(*fact));
  return out;
}

// A non-object yields an empty list; entries follow the iteration order of the JSON object.
std::vector<FieldValue> rowValues(const json& values) {
  std::vector<FieldValue> out;
  if (!values.is_object()) return out;
  for (const auto& [key, entry] : values.items()) out.push_back(fromRowValue(key, entry));
  return out;
}

// Any direction other than "out", a missing one included, becomes "in". The record's date falls
// back to the capture date when documentDate gives no ISO date.
DocRecord readRecord(const json& doc) {
  DocRecord r;
  r.docType = std::string(text(doc, "docType"));
  r.status = std::string(text(doc, "status"));
  r.direction = text(doc, "direction") == "out" ? "out" : "in";
  r.title = std::string(text(doc, "title"));
  r.dataClass = std::string(text(doc, "dataClass"));
  r.paid = json_read::flag(doc, "paid");
  if (const json* tags = member(doc, "tags"); tags && tags->is_array()) {
    for (const auto& tag : *tags) {
      // Non-string tags are skipped, so tags and foldedTags stay the same length and
      // index-aligned.
      if (!tag.is_string()) continue;
      r.tags.push_back(tag.get<std::string>());
      r.foldedTags.push_back(textfold::fold(textfold::trim(r.tags.back())));
      // A tag that folds to "bezahlt" marks the record paid even when the "paid" flag is false.
      if (r.foldedTags.back() == "bezahlt") r.paid = true;
    }
  }
  if (const json* sender = member(doc, "sender")) {
    // The sender may be a plain string or an object with a "name".
    r.senderName = std::string(sender->is_string() ? text(*sender) : text(*sender, "name"));
    r.foldedSender = textfold::fold(r.senderName);
  }
  r.amount = json_read::number(doc, "amountGross");
  r.created = isoPrefix(text(doc, "createdAt"));
  r.date = isoPrefix(text(doc, "documentDate"));
  if (r.date.empty()) r.date = r.created;
  if (const json* c = member(doc, "case"); c && c->is_object()) {
    r.caseId = textfold::fold(text(*c, "id"));
    r.caseName = std::string(text(*c, "name"));
  }
  // The top-level caseId is read only when the nested case object gave no id.
  if (r.caseId.empty()) r.caseId = textfold::fold(text(doc, "caseId"));
  r.folderId = textfold::fold(text(doc, "folderId"));

  if (const json* deadlines = member(doc, "deadlines"); deadlines && deadlines->is_array()) {
    for (const auto& d : *deadlines) {
      std::string_view kind = text(d, "kind");
      // A deadline is open only when its status is exactly "open".
      r.deadlines.push_back({isDeadlineKind(kind) ? std::string(kind) : std::string("custom"),
                             isoDayNumber(text(d, "dueDate")), text(d, "status") == "open"});
    }
  }
  if (const json* values = member(doc, "values")) r.values = rowValues(*values);
  // Marks where the facts begin, so only fact texts and not row values enter the search text.
  const std::size_t firstFact = r.values.size();
  if (const json* facts = member(doc, "facts")) {
    for (auto& value : factValues(*facts)) r.values.push_back(std::move(value));
  }
  // SearchParts holds views into `r` and `doc`; `r` is not touched until the haystack is assigned,
  // so the views into its tags and value texts stay valid.
  SearchParts parts{
      r.title, text(doc, "textPreview"), text(doc, "fileName"), r.senderName, r.caseName, {}, {}};
  parts.tags.assign(r.tags.begin(), r.tags.end());
  for (std::size_t i = firstFact; i < r.values.size(); ++i)
    parts.factTexts.push_back(r.values[i].text);
  r.haystack = searchText(parts);
  return r;
}

// Plain keys return the first value with that key; since row values come before facts, a row value
// shadows a fact with the same key.
std::optional<FieldValue> lookupValue(const DocRecord& r, std::string_view key) {
  if (key.empty()) return std::nullopt;
  if (key.front() != '@') {
    for (const auto& v : r.values) {
      if (v.key == key) return v;
    }
    return std::nullopt;
  }
  FieldValue v{std::string(key), {}, std::nullopt, {}, std::nullopt};
  if (key == "@title") {
    v.text = r.title;
  } else if (key == "@docType") {
    // The built-ins answer display labels, not stored codes: the kind's label here and the status
    // label below.
    if (!r.docType.empty()) v.text = std::string(kinds::kindLabel(r.docType, false));
  } else if (key == "@sender") {
    v.text = r.senderName;
  } else if (key == "@date") {
    // Date built-ins fill both text and date so text and date conditions can read them.
    v.text = v.date = r.date;
  } else if (key == "@created") {
    v.text = v.date = r.created;
  } else if (key == "@amount") {
    v.num = r.amount;
  } else if (key == "@case") {
    v.text = r.caseName;
  } else if (key == "@paid") {
    v.flag = r.paid;
  } else if (key == "@status") {
    v.text = std::string(statusLabel(r.status));
  } else if (key == "@tags") {
    // Tags are joined with ", ", as written rather than folded.
    for (const auto& tag : r.tags) v.text += (v.text.empty() ? "" : ", ") + tag;
  } else if (key == "@dataClass") {
    // An empty data class or "general" reads as "Allgemein".
    v.text = r.dataClass.empty() || r.dataClass == "general"
                 ? std::string("Allgemein")
                 : std::string(kinds::dataClass(r.dataClass).label);
  } else {
    // Unknown '@' keys give no value, like unknown fact keys.
    return std::nullopt;
  }
  return v;
}

}  // namespace quandel::core::filing
