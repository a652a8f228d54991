/*
 * Builds the built-in folder templates, plain and smart, lets a pack adjust them through
 * TemplateOptions, and converts templates to and from JSON. The functions in the field namespace
 * supply ready-made FieldTemplate values, and buildBase assembles them into each template.
 * baseTemplate then layers the pack's options over that result. Smart templates carry a query
 * object instead of kinds and are flagged smart. fieldFromJson and optionsFromJson read untrusted
 * input and drop entries that do not fit rather than failing, so options read from JSON can go
 * straight into baseTemplate.
 */
#include "filing/folder_templates.hpp"

#include <array>
#include <utility>

#include "kinds/json_read.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::filing {

using nlohmann::json;

namespace field {

// Aggregate initialisation follows the member order of FieldTemplate, so the last slot is an empty
// options list; only selection fills options afterwards. Callers that leave out sourceKey and
// required get the header's defaults: an empty source, meaning the fact with the field's own key,
// and not required.
FieldTemplate plain(std::string key, std::string label, std::string type, std::string sourceKey,
                    bool required) {
  return {std::move(key), std::move(label), std::move(type), std::move(sourceKey), required, {}};
}

FieldTemplate title(std::string label) {
  return plain("title", std::move(label), "text", "@title");
}
FieldTemplate docType(std::string label) {
  return plain("doc_type", std::move(label), "text", "@docType");
}
FieldTemplate date(std::string label) {
  return plain("doc_date", std::move(label), "date", "@date");
}
FieldTemplate created(std::string label) {
  return plain("created", std::move(label), "date", "@created");
}
FieldTemplate amount(std::string label) {
  return plain("amount", std::move(label), "money", "@amount");
}
// Prefers a 'sender' fact and falls back to @sender, in the order that sourceAlternatives returns.
FieldTemplate sender(std::string label, bool required) {
  return plain("sender", std::move(label), "text", "sender|@sender", required);
}
FieldTemplate recipient(std::string label) { return plain("recipient", std::move(label), "text"); }
FieldTemplate paid(std::string label) {
  return plain("paid", std::move(label), "checkbox", "@paid");
}
// Reads @case first and then a 'project' fact. The @case alternative is what isProjectField looks
// for, so this field offers project names as suggestions.
FieldTemplate project(std::string label, bool required) {
  return plain("project", std::move(label), "link", "@case|project", required);
}
FieldTemplate tags(std::string label) { return plain("tags", std::move(label), "text", "@tags"); }
FieldTemplate status(std::string label) {
  return plain("status", std::move(label), "text", "@status");
}
FieldTemplate invoiceNumber(std::string label, bool required) {
  return plain("invoice_number", std::move(label), "text", {}, required);
}
// Tries total_gross, then amount_due, then amount, then @amount, so a gross total wins over a due
// amount when both exist.
FieldTemplate grossOrDue(std::string label, bool required) {
  return plain("amount", std::move(label), "money", "total_gross|amount_due|amount|@amount",
               required);
}
FieldTemplate due(std::string label) {
  return plain("due_date", std::move(label), "date", "due_date|payment_due");
}
FieldTemplate skontoDate() { return plain("skonto_date", "Skonto bis", "date"); }
FieldTemplate skontoPercent() { return plain("skonto_percent", "Skonto %", "number"); }
FieldTemplate costCenter(std::string label) {
  return plain("cost_center", std::move(label), "text");
}
FieldTemplate subject(std::string label) { return plain("subject", std::move(label), "text"); }
FieldTemplate formName() { return plain("form_name", "Formular", "text"); }
FieldTemplate submittedBy() {
  return plain("submitted_by", "Von", "person", "submitted_by|mitarbeiter");
}
// The options are kept as given, and toJson writes them out only because the type is 'select'.
FieldTemplate selection(std::string key, std::string label, std::vector<std::string> options,
                        bool required) {
  FieldTemplate f = plain(std::move(key), std::move(label), "select", {}, required);
  f.options = std::move(options);
  return f;
}

}  // namespace field

namespace {

// Sets the listing order of baseTemplateKeys. Each key needs a matching branch in buildBase, or
// baseTemplate returns nothing for it.
constexpr std::array<std::string_view, 7> kBaseKeys{"eingangsrechnungen",
                                                    "ausgangsrechnungen",
                                                    "vertraege",
                                                    "behoerden",
                                                    "bank",
                                                    "korrespondenz",
                                                    "personal"};
// Smart keys share buildBase with the plain keys and are kept apart only for listing.
constexpr std::array<std::string_view, 5> kSmartKeys{"offene-rechnungen", "skonto", "braucht-dich",
                                                     "kuendigungsfristen", "fristen"};
// Whitelist for fieldFromJson: a field read from JSON with any other type is rejected.
constexpr std::array<std::string_view, 8> kFieldTypes{"text",     "number", "money",  "date",
                                                      "checkbox", "select", "person", "link"};

// Direction defaults to empty, and toJson then leaves it out.
FolderTemplate folder(std::string key, std::string name, std::string icon, std::string color,
                      std::string description, std::vector<std::string> docTypes,
                      std::vector<FieldTemplate> fields, std::string direction = {}) {
  FolderTemplate t;
  t.direction = std::move(direction);
  t.key = std::move(key);
  t.name = std::move(name);
  t.icon = std::move(icon);
  t.color = std::move(color);
  t.description = std::move(description);
  t.docTypes = std::move(docTypes);
  t.fields = std::move(fields);
  return t;
}

// A smart template collects documents by its query rather than by kinds, so docTypes stays empty.
// toJson reports it with kind 'smart' and the query.
FolderTemplate smartFolder(std::string key, std::string name, std::string icon, std::string color,
                           std::string description, json query, std::vector<FieldTemplate> fields) {
  FolderTemplate t = folder(std::move(key), std::move(name), std::move(icon), std::move(color),
                            std::move(description), {}, std::move(fields));
  t.smart = true;
  t.smartQuery = std::move(query);
  return t;
}

// One branch per key, for plain and smart templates alike; an unknown key gives nothing. Only the
// 'fristen' branch reads the options; baseTemplate applies the other option values afterwards.
std::optional<FolderTemplate> buildBase(std::string_view key, const TemplateOptions& o) {
  using namespace field;
  // Incoming bills are marked 'in', and the open-bills smart query depends on that through its
  // direction condition.
  if (key == "eingangsrechnungen") {
    return folder("eingangsrechnungen", "Eingangsrechnungen", "file-invoice-dollar", "yellow",
                  "Rechnungen, Gutschriften und Mahnungen, die Du bezahlen musst.",
                  {"rechnung", "gutschrift", "mahnung"},
                  {sender("Lieferant", true), invoiceNumber("Rechnungsnr.", true),
                   grossOrDue("Betrag", true), due(), skontoDate(), skontoPercent(), paid()},
                  "in");
  }
  // Outgoing invoices read the customer from a 'recipient' fact and are marked 'out', which keeps
  // them out of the open-bills smart folder.
  if (key == "ausgangsrechnungen") {
    return folder(
        "ausgangsrechnungen", "Ausgangsrechnungen", "file-invoice", "teal",
        "Deine eigenen Rechnungen an Kunden – mit Blick auf den Zahlungseingang.", {"rechnung"},
        {plain("recipient", "Kunde", "text", "recipient"), invoiceNumber("Rechnungsnr.", true),
         grossOrDue("Betrag", true), due("Zahlungsziel"), paid("Bezahlt")},
        "out");
  }
  if (key == "vertraege") {
    return folder(
        "vertraege", "Verträge", "file-contract", "violet",
        "Verträge mit Laufzeit, Kündigungsfrist und Kosten – ich passe auf, dass nichts still "
        "verlängert.",
        {"vertrag"},
        {plain("counterparty", "Vertragspartner", "text", "counterparty", true),
         plain("contract_type", "Art", "text"), plain("start_date", "Beginn", "date"),
         plain("end_date", "Ende", "date"), plain("cancellation_deadline", "Kündigen bis", "date"),
         plain("amount", "Betrag", "money"), plain("payment_interval", "Zahlweise", "text")});
  }
  if (key == "behoerden") {
    return folder(
        "behoerden", "Behörden & Steuer", "landmark", "rose",
        "Bescheide vom Finanzamt, der Stadt und anderen Ämtern – mit Einspruchs- und "
        "Zahlungsfristen.",
        {"bescheid"},
        {sender("Behörde", true), subject(), plain("file_number", "Aktenzeichen", "text"),
         plain("amount_due", "Zu zahlen", "money"), plain("payment_due", "Zahlen bis", "date"),
         plain("objection_deadline", "Einspruch bis", "date")});
  }
  if (key == "bank") {
    return folder("bank", "Bank & Belege", "building-columns", "blue",
                  "Kontoauszüge, Quittungen und Kassenbons.", {"kontoauszug", "quittung"},
                  {sender("Bank / Händler"), date(),
                   plain("amount", "Betrag", "money", "total_gross|balance|@amount"),
                   plain("category", "Kategorie", "text")});
  }
  if (key == "korrespondenz") {
    return folder("korrespondenz", "Korrespondenz", "envelope", "gray",
                  "Briefe und Schreiben, auf die Du vielleicht antworten musst.", {"brief"},
                  {sender(), subject(), plain("letter_date", "Datum", "date", "letter_date|@date"),
                   plain("reply_by", "Antwort bis", "date")});
  }
  if (key == "personal") {
    FolderTemplate t =
        folder("personal", "Personal", "users", "blue",
               "Lohnabrechnungen, Anträge und Meldungen Deines Teams.", {"lohnabrechnung"},
               {plain("employee", "Mitarbeiter/in", "person", "employee|mitarbeiter|submitted_by"),
                plain("period", "Monat", "text"), plain("gross_pay", "Brutto", "money"),
                plain("net_pay", "Netto", "money")});
    // This child has no key of its own in kBaseKeys, so it exists only nested under 'personal'. It
    // has no kinds and lists form names in forms instead.
    FolderTemplate forms =
        folder("personal-antraege", "Anträge & Meldungen", "clipboard-check", "blue",
               "Urlaubsanträge, Krankmeldungen, Reisekosten – alles, was über Formulare kommt.", {},
               {formName(), submittedBy(), date("Eingereicht"), status()});
    forms.forms = {"Urlaubsantrag", "Krankmeldung", "Reisekosten / Spesen"};
    t.children.push_back(std::move(forms));
    return t;
  }
  // Kind rechnung or mahnung, direction 'in' and unpaid must all hold, so paid bills and the
  // user's own invoices drop out.
  if (key == "offene-rechnungen") {
    return smartFolder(
        "offene-rechnungen", "Offene Rechnungen", "clock", "rose",
        "Alles, was noch bezahlt werden muss – über alle Ordner hinweg.",
        {{"docTypes", {"rechnung", "mahnung"}}, {"direction", "in"}, {"unpaid", true}},
        {sender("Lieferant"), grossOrDue(), due()});
  }
  if (key == "skonto") {
    // The 14-day horizon is fixed here and not taken from TemplateOptions::days. The query asks
    // for a skonto deadline that falls due within that horizon.
    return smartFolder(
        "skonto", "Skonto läuft", "piggy-bank", "yellow",
        "Rechnungen, bei denen Du in den nächsten 14 Tagen noch Skonto ziehen kannst.",
        {{"deadlineKinds", {"skonto"}}, {"dueWithinDays", 14}},
        {sender("Lieferant"), grossOrDue(), skontoDate(), skontoPercent()});
  }
  if (key == "braucht-dich") {
    return smartFolder("braucht-dich", "Braucht Dich", "circle-exclamation", "rose",
                       "Hier bin ich unsicher und frage lieber nach.",
                       {{"status", {"needs_review"}}}, {docType(), sender(), date(), amount()});
  }
  if (key == "kuendigungsfristen") {
    return smartFolder(
        "kuendigungsfristen", "Kündigungsfristen", "calendar-days", "violet",
        "Verträge mit offener Kündigungsfrist.",
        {{"docTypes", {"vertrag"}}, {"deadlineKinds", {"cancellation"}}},
        {plain("counterparty", "Vertragspartner", "text"), plain("end_date", "Ende", "date"),
         plain("cancellation_deadline", "Kündigen bis", "date")});
  }
  // Example: days 30 gives the name 'Fristen 30 Tage' and the query {"dueWithinDays": 30}. The
  // default of 14 gives 'Fristen 14 Tage'.
  if (key == "fristen") {
    const std::string n = std::to_string(o.days);
    return smartFolder("fristen", "Fristen " + n + " Tage", "bell", "rose",
                       "Alles mit einer offenen Frist in den nächsten " + n + " Tagen.",
                       {{"dueWithinDays", o.days}}, {docType(), sender(), date(), amount()});
  }
  return std::nullopt;
}

// Relies on nlohmann's conversion of a string vector to a JSON array, which gives [] for an empty
// list.
json stringList(const std::vector<std::string>& values) { return values; }

}  // namespace

// The views point at string literals, so they stay valid after the call.
std::vector<std::string_view> baseTemplateKeys() { return {kBaseKeys.begin(), kBaseKeys.end()}; }
std::vector<std::string_view> smartTemplateKeys() { return {kSmartKeys.begin(), kSmartKeys.end()}; }

// Each override applies only when it is non-empty, so an empty name, icon, topics or retention
// keeps the base value. Fields end up in this order: built-in fields, then the project field
// (plain templates only), then the pack's extra fields. Topics replace the base list, while
// children are appended. Example: projectLabel 'Baustelle' on 'eingangsrechnungen' adds a project
// field after 'paid', required only when projectRequired is set.
std::optional<FolderTemplate> baseTemplate(std::string_view key, const TemplateOptions& o) {
  std::optional<FolderTemplate> t = buildBase(key, o);
  if (!t) return t;
  if (!o.name.empty()) t->name = o.name;
  if (!o.icon.empty()) t->icon = o.icon;
  if (o.projectLabel && !t->smart) {
    t->fields.push_back(field::project(*o.projectLabel, o.projectRequired));
  }
  t->fields.insert(t->fields.end(), o.extraFields.begin(), o.extraFields.end());
  if (!o.topics.empty()) t->topics = o.topics;
  t->children.insert(t->children.end(), o.extraChildren.begin(), o.extraChildren.end());
  if (!o.retention.empty()) t->retention = o.retention;
  return t;
}

// The loop runs one position past the end, so the last part is flushed without a trailing '|'.
// Parts are trimmed and empty ones dropped: 'a || b ' gives a and b, and an empty key gives no
// alternatives.
std::vector<std::string> sourceAlternatives(std::string_view sourceKey) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= sourceKey.size(); ++i) {
    if (i == sourceKey.size() || sourceKey[i] == '|') {
      std::string_view part = textfold::trim(sourceKey.substr(start, i - start));
      if (!part.empty()) out.emplace_back(part);
      start = i + 1;
    }
  }
  return out;
}

// Only an exact '@case' alternative counts, so a field that reads just 'project' offers no
// suggestions.
bool isProjectField(const FieldTemplate& f) {
  for (const auto& alternative : sourceAlternatives(f.sourceKey)) {
    if (alternative == "@case") return true;
  }
  return false;
}

// Leaves sourceKey out when it is empty. Writes options for every select field, even as an empty
// array, and for no other type.
json toJson(const FieldTemplate& f) {
  json out{{"key", f.key}, {"label", f.label}, {"type", f.type}, {"required", f.required}};
  if (!f.sourceKey.empty()) out["sourceKey"] = f.sourceKey;
  if (f.type == "select") out["options"] = stringList(f.options);
  return out;
}

// Recurses into children, so nested templates such as the personal forms folder come out in full.
// Optional keys appear only when set: direction, retention, topics, forms, children, and kind plus
// smartQuery for smart templates.
json toJson(const FolderTemplate& t) {
  json fields = json::array();
  for (const auto& f : t.fields) fields.push_back(toJson(f));
  json out{{"key", t.key},
           {"name", t.name},
           {"icon", t.icon},
           {"color", t.color},
           {"description", t.description},
           {"docTypes", stringList(t.docTypes)},
           {"fields", fields}};
  if (!t.direction.empty()) out["direction"] = t.direction;
  if (t.smart) {
    out["kind"] = "smart";
    out["smartQuery"] = t.smartQuery;
  }
  if (!t.retention.empty()) out["retention"] = t.retention;
  if (!t.topics.empty()) out["topics"] = stringList(t.topics);
  if (!t.forms.empty()) out["forms"] = stringList(t.forms);
  if (!t.children.empty()) {
    json children = json::array();
    for (const auto& child : t.children) children.push_back(toJson(child));
    out["children"] = children;
  }
  return out;
}

// Key and label must contain non-blank text of at most 80 code points, and the type must be one of
// kFieldTypes. The sourceKey is taken as given. Options are read for any type, skipping
// non-strings and stopping at 50, though only select fields write them out again.
std::optional<FieldTemplate> fieldFromJson(const json& value) {
  using json_read::text;
  auto fits = [](std::string_view s) {
    return !textfold::trim(s).empty() && textfold::codePoints(s) <= 80;
  };
  std::string_view key = text(value, "key");
  std::string_view label = text(value, "label");
  std::string_view type = text(value, "type");
  bool knownType = false;
  for (auto t : kFieldTypes) knownType = knownType || t == type;
  if (!fits(key) || !fits(label) || !knownType) return std::nullopt;
  FieldTemplate f =
      field::plain(std::string(key), std::string(label), std::string(type),
                   std::string(text(value, "sourceKey")), json_read::flag(value, "required"));
  if (const json* options = json_read::member(value, "options"); options && options->is_array()) {
    for (const auto& option : *options) {
      if (option.is_string() && f.options.size() < 50)
        f.options.push_back(option.get<std::string>());
    }
  }
  return f;
}

// Each member falls back to its default when it is missing or malformed. Name and icon are trimmed
// and cut to 80 and 60 code points. The project label is cut but not trimmed, and it is set only
// when it is a string. extraChildren is not read here and stays empty. fieldFromJson rejects extra
// fields one by one, without failing the whole options.
TemplateOptions optionsFromJson(const json& value) {
  using json_read::member;
  using json_read::text;
  TemplateOptions o;
  o.name = std::string(textfold::cutCodePoints(textfold::trim(text(value, "name")), 80));
  o.icon = std::string(textfold::cutCodePoints(textfold::trim(text(value, "icon")), 60));
  if (const json* label = member(value, "projectLabel"); label && label->is_string()) {
    o.projectLabel = std::string(textfold::cutCodePoints(label->get_ref<const std::string&>(), 80));
  }
  o.projectRequired = json_read::flag(value, "projectRequired");
  if (const json* extra = member(value, "extraFields"); extra && extra->is_array()) {
    for (const auto& entry : *extra) {
      if (auto f = fieldFromJson(entry)) o.extraFields.push_back(std::move(*f));
    }
  }
  if (const json* topics = member(value, "topics"); topics && topics->is_array()) {
    for (const auto& topic : *topics) {
      if (topic.is_string()) o.topics.push_back(topic.get<std::string>());
    }
  }
  o.retention = std::string(text(value, "retention"));
  // days must be an integer from 0 to 3650; anything else, such as 3651 or 7.5, keeps the default
  // of 14.
  if (const json* days = member(value, "days"); days && days->is_number_integer() &&
                                                days->get<long long>() >= 0 &&
                                                days->get<long long>() <= 3650) {
    o.days = static_cast<int>(days->get<long long>());
  }
  return o;
}

}  // namespace quandel::core::filing
