// The one-line German description of a smart query, as shown under a smart folder's name.
#include "filing/smart_query.hpp"
#include "filing/vocabulary.hpp"
#include "kinds/kind_catalog.hpp"
#include "kinds/text_bridge.hpp"

namespace quandel::core::filing {

namespace {

// Joins the labels of the items with the separator between them; an empty list yields an empty
// string, which `add` in describeQuery then drops.
template <typename Label>
std::string joined(const std::vector<std::string>& items, std::string_view separator, Label label) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += label(item);
  }
  return out;
}

std::string asIs(const std::string& item) { return item; }

}  // namespace

// Collects one part per set condition in a fixed order (kinds, direction, unpaid, status, tags,
// party, amounts, deadline, dates, text) and joins them with " · ". Unset conditions add nothing,
// so a query without conditions gives an empty string. Example: two doc types and unpaid give
// "<label 1> oder <label 2> · unbezahlt".
std::string describeQuery(const SmartQuery& q) {
  namespace fmt = kinds::fmt;
  std::vector<std::string> parts;
  auto add = [&](std::string part) {
    if (!part.empty()) parts.push_back(std::move(part));
  };
  add(joined(q.docTypes, " oder ",
             [](const std::string& k) { return std::string(kinds::kindLabel(k, false)); }));
  if (!q.direction.empty()) add(q.direction == "out" ? "Ausgang" : "Eingang");
  if (q.unpaid) add("unbezahlt");
  add(joined(q.status, " oder ", [](const std::string& s) {
    std::string_view label = statusLabel(s);
    // A status without a known label is shown as written.
    return label.empty() ? s : std::string(label);
  }));
  add(joined(q.tags, " + ", [](const std::string& t) { return "#" + t; }));
  add(joined(q.anyTags, " oder ", asIs));
  if (!q.notTags.empty()) add("ohne " + joined(q.notTags, ", ", asIs));
  if (!q.partyName.empty()) add("von " + q.partyName);
  if (q.minAmount) add("ab " + fmt::euro(*q.minAmount));
  if (q.maxAmount) add("bis " + fmt::euro(*q.maxAmount));
  if (q.dueWithinDays) {
    int n = *q.dueWithinDays;
    // Only n == 1 takes the singular "Tag"; every other count, zero included, takes "Tagen".
    add("Frist in " + std::to_string(n) + (n == 1 ? " Tag" : " Tagen"));
  }
  if (!q.from.empty()) add("seit " + fmt::germanDate(q.from));
  if (!q.to.empty()) add("bis " + fmt::germanDate(q.to));
  if (!q.text.empty()) add("„" + q.text + "“");
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += " · ";
    out += part;
  }
  return out;
}

}  // namespace quandel::core::filing
