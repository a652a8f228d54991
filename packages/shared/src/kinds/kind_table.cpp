// Catalogue data: the nineteen built-in kinds, their recognition words and field schemas.
#include <array>

#include "kinds/kind_catalog.hpp"

namespace quandel::core::kinds {
namespace {

using FT = FieldType;

// Shorthand builders for the common field types: each fixes the type and leaves the hint empty
// unless one is passed. Percent, iban, vat_id, number, list and boolean fields are written as
// plain KindField initialisers instead.
constexpr KindField party(std::string_view key, std::string_view label, bool required = false) {
  return {key, label, FT::party, required, {}};
}
constexpr KindField money(std::string_view key, std::string_view label, bool required = false) {
  return {key, label, FT::money, required, {}};
}
// Only the date and text builders accept a hint. In these tables, hints appear on dates such as
// due_date and objection_deadline and on the notice_period text.
constexpr KindField date(std::string_view key, std::string_view label, bool required = false,
                         std::string_view hint = {}) {
  return {key, label, FT::date, required, hint};
}
constexpr KindField text(std::string_view key, std::string_view label, bool required = false,
                         std::string_view hint = {}) {
  return {key, label, FT::text, required, hint};
}
// Serves as the required flag in the tables below, so a trailing R marks a field that requiredKeys
// reports.
constexpr bool R = true;

// Shared by invoices and credit notes.
constexpr std::array kInvoiceFields{
    party("sender", "Lieferant", R),
    party("recipient", "Empfänger"),
    text("invoice_number", "Rechnungsnummer", R),
    date("invoice_date", "Rechnungsdatum", R),
    date("service_period_start", "Leistung von", false,
         "Leistungszeitraum (Beginn) oder Liefer-/Leistungsdatum"),
    date("service_period_end", "Leistung bis", false,
         "Ende des Leistungszeitraums; bei einem einzelnen Leistungstag leer lassen"),
    money("total_net", "Netto"),
    money("total_tax", "USt."),
    money("total_gross", "Brutto", R),
    money("prepaid", "Bereits gezahlt"),
    money("amount_due", "Offener Betrag"),
    text("currency", "Währung"),
    date("due_date", "Fällig am", false,
         "Zahlungsziel; ggf. aus „zahlbar innerhalb von N Tagen“ berechnen"),
    KindField{"skonto_percent", "Skonto %", FT::percent},
    date("skonto_date", "Skonto bis"),
    KindField{"iban", "IBAN", FT::iban},
    KindField{"vat_id", "USt-IdNr.", FT::vat_id},
    text("order_number", "Bestellnummer"),
    text("delivery_note_number", "Lieferschein-Nr."),
    text("project", "Projekt / Baustelle"),
    text("cost_center", "Kostenstelle"),
};

// Reminders reuse the invoice key names invoice_number and amount_due. That lets the payment need
// ask invoices and reminders for the same invoice_number key. level is a number field, so it stays
// extractable.
constexpr std::array kReminderFields{
    party("sender", "Absender", R),           text("invoice_number", "Bezug Rechnung", R),
    money("amount_due", "Offener Betrag", R), money("fee", "Mahngebühr"),
    date("due_date", "Zahlen bis", R),        KindField{"level", "Mahnstufe", FT::number},
};

// positions is a list field, so extractableFields skips it and the other five fields remain.
constexpr std::array kDeliveryNoteFields{
    party("sender", "Lieferant", R),         text("delivery_note_number", "Lieferschein-Nr.", R),
    date("delivery_date", "Lieferdatum", R), text("order_number", "Bestellnummer"),
    text("project", "Projekt / Baustelle"),  KindField{"positions", "Positionen", FT::list},
};

// The supplier of an order is its recipient: the company orders from it.
constexpr std::array kOrderFields{
    party("recipient", "Lieferant", R),     text("order_number", "Bestellnummer", R),
    date("order_date", "Bestelldatum", R),  money("total_net", "Netto"),
    text("project", "Projekt / Baustelle"), KindField{"positions", "Positionen", FT::list},
};

// Three fields are required (sender, offer_number and offer_date); both totals are optional.
constexpr std::array kOfferFields{
    party("sender", "Anbieter", R),
    party("recipient", "Kunde"),
    text("offer_number", "Angebotsnummer", R),
    date("offer_date", "Angebotsdatum", R),
    date("valid_until", "Gültig bis"),
    money("total_net", "Netto"),
    money("total_gross", "Brutto"),
    text("project", "Projekt / Baustelle"),
};

// Uses the same order_number key as the order and invoice schemas.
constexpr std::array kOrderConfirmationFields{
    party("sender", "Lieferant", R),       text("order_number", "Bestellnummer", R),
    date("confirmation_date", "Datum", R), date("delivery_date", "Liefertermin"),
    money("total_net", "Netto"),
};

// auto_renewal is the only boolean field in the catalogue, so extractableFields("vertrag") returns
// the other eight fields. counterparty and cancellation_deadline are the two keys the cancel need
// asks for.
constexpr std::array kContractFields{
    party("counterparty", "Vertragspartner", R),
    text("contract_type", "Art", R),
    date("start_date", "Beginn"),
    date("end_date", "Ende / Laufzeit bis"),
    text("notice_period", "Kündigungsfrist", false, "z. B. „3 Monate zum Laufzeitende“"),
    date("cancellation_deadline", "Kündigen bis"),
    money("amount", "Betrag"),
    text("payment_interval", "Zahlweise"),
    KindField{"auto_renewal", "Verlängert sich automatisch", FT::boolean},
};

// Within this table, objection_deadline is the only date whose hint describes deriving it from
// notice_date rather than reading it from the document.
constexpr std::array kNoticeFields{
    party("sender", "Behörde", R),
    text("subject", "Betreff", R),
    date("notice_date", "Datum des Bescheids", R),
    text("file_number", "Aktenzeichen / Steuernummer"),
    money("amount_due", "Zu zahlen"),
    money("refund", "Erstattung"),
    date("payment_due", "Zahlen bis"),
    date("objection_deadline", "Einspruch bis", false,
         "Bekanntgabe = Datum + 4 Tage, dann + 1 Monat"),
};

// Five fields, three of them required: sender, subject and letter_date.
constexpr std::array kLetterFields{
    party("sender", "Absender", R),       text("subject", "Betreff", R),
    date("letter_date", "Datum", R),      date("reply_by", "Antwort bis"),
    text("reference", "Zeichen / Bezug"),
};

// The only schema in which iban is required. Because there is no iban builder, it is written as a
// KindField with R as its fourth member.
constexpr std::array kStatementFields{
    party("sender", "Bank", R),
    KindField{"iban", "IBAN", FT::iban, R},
    date("statement_date", "Datum", R),
    money("balance", "Kontostand"),
    text("statement_number", "Auszugsnummer"),
};

// employee is a text field, not a party field, and the schema has no date field; the month is held
// in the text field period.
constexpr std::array kPayslipFields{
    text("employee", "Mitarbeiter", R),
    text("period", "Monat", R),
    money("gross_pay", "Brutto"),
    money("net_pay", "Netto"),
};

// The amount uses the invoice key total_gross, so the first need can ask invoices and receipts for
// the same key. vat_rate is a percent field.
constexpr std::array kReceiptFields{
    party("sender", "Händler", R),     date("receipt_date", "Datum", R),
    money("total_gross", "Betrag", R), KindField{"vat_rate", "USt.-Satz", FT::percent},
    text("category", "Kategorie"),
};

constexpr std::array kMeasurementFields{
    text("project", "Projekt / Baustelle", R),
    date("measure_date", "Datum", R),
    text("reference", "Nummer"),
    KindField{"positions", "Positionen", FT::list},
};

// workers is a number field; the other fields besides the date are text.
constexpr std::array kSiteDiaryFields{
    text("project", "Projekt / Baustelle", R),
    date("entry_date", "Datum", R),
    text("weather", "Wetter"),
    KindField{"workers", "Personal", FT::number},
    text("work_done", "Leistungen"),
    text("hindrances", "Behinderungen"),
};

// defect, fix_by and responsible are the three keys the defect need asks for. Only fix_by and
// responsible are optional here.
constexpr std::array kDefectFields{
    text("project", "Projekt / Baustelle", R), text("defect", "Mangel", R),
    date("reported_date", "Gemeldet am", R),   date("fix_by", "Beseitigen bis"),
    party("responsible", "Verantwortlich"),
};

constexpr std::array kMinutesFields{
    text("subject", "Thema", R),          date("meeting_date", "Datum", R),
    text("participants", "Teilnehmer"),   text("decisions", "Beschlüsse"),
    date("next_date", "Nächster Termin"),
};

constexpr std::array kFormFields{
    text("form_name", "Formular", R),
    date("submitted_date", "Datum"),
    text("submitted_by", "Von"),
};

// The catch-all schema has only optional fields, so requiredKeys of any unknown kind key is empty.
constexpr std::array kOtherFields{text("subject", "Betreff"), date("document_date", "Datum")};

using W = std::string_view;
// All recognition words are lower-case, and some are multi-word phrases. Each array states its
// size, which must equal its number of words: a std::array given fewer initialisers pads the rest
// with empty views.
constexpr std::array<W, 7> kInvoiceWords{"rechnung", "rechnungsnummer", "rechnungsdatum", "invoice",
                                         "zahlbar",  "ust-idnr",        "umsatzsteuer"};
constexpr std::array<W, 3> kCreditWords{"gutschrift", "credit note", "erstattung"};
constexpr std::array<W, 5> kReminderWords{"mahnung", "zahlungserinnerung", "mahngebühr",
                                          "überfällig", "letzte aufforderung"};
constexpr std::array<W, 5> kDeliveryWords{"lieferschein", "lieferung", "empfang bestätigt",
                                          "ware erhalten", "anlieferung"};
constexpr std::array<W, 4> kOrderWords{"bestellung", "bestellnummer", "wir bestellen",
                                       "purchase order"};
constexpr std::array<W, 5> kOfferWords{"angebot", "angebotsnummer", "kostenvoranschlag",
                                       "gültig bis", "bindefrist"};
constexpr std::array<W, 3> kConfirmationWords{"auftragsbestätigung", "bestätigen wir ihren auftrag",
                                              "order confirmation"};
constexpr std::array<W, 6> kContractWords{"vertrag",         "vereinbarung",    "laufzeit",
                                          "kündigungsfrist", "vertragspartner", "rahmenvertrag"};
constexpr std::array<W, 8> kNoticeWords{"bescheid",  "finanzamt",    "rechtsbehelfsbelehrung",
                                        "einspruch", "steuernummer", "festsetzung",
                                        "behörde",   "aktenzeichen"};
constexpr std::array<W, 3> kLetterWords{"sehr geehrte", "mit freundlichen grüßen", "betreff"};
constexpr std::array<W, 5> kStatementWords{"kontoauszug", "kontostand", "buchungstag", "valuta",
                                           "saldo"};
constexpr std::array<W, 6> kPayslipWords{"lohnabrechnung", "gehaltsabrechnung",  "brutto-bezüge",
                                         "netto-bezüge",   "sozialversicherung", "lohnsteuer"};
constexpr std::array<W, 6> kReceiptWords{"quittung",    "kassenbon", "beleg",
                                         "bar bezahlt", "summe eur", "tse"};
// Both spellings, aufmaß and aufmass, are listed, next to short tokens such as "pos.".
constexpr std::array<W, 6> kMeasurementWords{"aufmaß", "aufmass", "massenermittlung",
                                             "pos.",   "menge",   "einheit"};
constexpr std::array<W, 5> kSiteDiaryWords{"bautagebuch", "witterung", "arbeitskräfte", "baustelle",
                                           "tagesbericht"};
constexpr std::array<W, 5> kDefectWords{"mängelanzeige", "mangel", "nachbesserung", "mängelrüge",
                                        "frist zur beseitigung"};
constexpr std::array<W, 5> kMinutesWords{"protokoll", "besprechung", "teilnehmer", "abnahme",
                                         "tagesordnung"};
constexpr std::array<W, 4> kFormWords{"antrag", "formular", "unterschrift", "bitte ausfüllen"};

// Listing order of the kinds. The last entry must stay the catch-all, because kindByKey returns
// kinds.back() for any unknown key; its id equals kFallbackKind. The count 19 must equal the
// entries given, since a shorter list would end in a default entry with an empty id that would
// become the fallback. rechnung and gutschrift share kInvoiceFields. firstKnownLabel follows this
// order, so recipient reads "Empfänger" from the invoice schema, not "Lieferant" from orders.
const std::array<DocumentKind, 19> kKinds{{
    {"rechnung", "Rechnung", "Rechnungen", "file-invoice-dollar", "yellow", kInvoiceWords,
     kInvoiceFields},
    {"gutschrift", "Gutschrift", "Gutschriften", "file-invoice", "teal", kCreditWords,
     kInvoiceFields},
    {"mahnung", "Mahnung", "Mahnungen", "triangle-exclamation", "rose", kReminderWords,
     kReminderFields},
    {"lieferschein", "Lieferschein", "Lieferscheine", "truck", "teal", kDeliveryWords,
     kDeliveryNoteFields},
    {"bestellung", "Bestellung", "Bestellungen", "cart-shopping", "gray", kOrderWords,
     kOrderFields},
    {"angebot", "Angebot", "Angebote", "file-signature", "violet", kOfferWords, kOfferFields},
    {"auftragsbestaetigung", "Auftragsbestätigung", "Auftragsbestätigungen", "file-circle-check",
     "teal", kConfirmationWords, kOrderConfirmationFields},
    {"vertrag", "Vertrag", "Verträge", "file-contract", "violet", kContractWords, kContractFields},
    {"bescheid", "Bescheid", "Bescheide", "landmark", "rose", kNoticeWords, kNoticeFields},
    {"brief", "Brief", "Briefe", "envelope", "gray", kLetterWords, kLetterFields},
    {"kontoauszug", "Kontoauszug", "Kontoauszüge", "building-columns", "gray", kStatementWords,
     kStatementFields},
    {"lohnabrechnung", "Lohnabrechnung", "Lohnabrechnungen", "wallet", "gray", kPayslipWords,
     kPayslipFields},
    {"quittung", "Beleg / Quittung", "Belege", "receipt", "yellow", kReceiptWords, kReceiptFields},
    {"aufmass", "Aufmaß", "Aufmaße", "ruler-combined", "teal", kMeasurementWords,
     kMeasurementFields},
    {"bautagebuch", "Bautagebuch", "Bautagebücher", "helmet-safety", "teal", kSiteDiaryWords,
     kSiteDiaryFields},
    {"maengelanzeige", "Mängelanzeige", "Mängelanzeigen", "triangle-exclamation", "rose",
     kDefectWords, kDefectFields},
    {"protokoll", "Protokoll", "Protokolle", "clipboard-list", "gray", kMinutesWords,
     kMinutesFields},
    {"formular", "Formular", "Formulare", "clipboard-check", "violet", kFormWords, kFormFields},
    {"sonstiges", "Dokument", "Dokumente", "file-lines", "gray", {}, kOtherFields},
}};

}  // namespace

// The span views the static table, so references and pointers returned by the lookups remain valid
// for the whole run.
std::span<const DocumentKind> documentKinds() { return kKinds; }

}  // namespace quandel::core::kinds
