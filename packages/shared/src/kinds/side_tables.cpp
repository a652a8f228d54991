/*
 * Fixed tables of fact sources, data classes and follow-up needs, each searched linearly by exact
 * key. Source and class lookups never fail and fall back to a fixed entry, while need lookups
 * return nullptr when nothing matches. Each need maps every kind it applies to onto the field keys
 * it wants from that kind.
 */
#include "kinds/side_tables.hpp"

#include <array>

namespace quandel::core::kinds {
namespace {

constexpr std::array<FactSource, 5> kSources{{
    {"einvoice", "E-Rechnung", "teal", "Aus den Daten der E-Rechnung gelesen – sicher."},
    {"rule", "Regel", "gray", "Mit festen Regeln im Text gefunden."},
    {"ai", "KI", "violet", "Von der KI im Text gefunden – bitte kurz prüfen."},
    {"user", "Du", "yellow", "Von Dir eingetragen oder korrigiert."},
    {"form", "Formular", "teal", "Aus dem ausgefüllten Formular übernommen."},
}};

constexpr std::array<DataClass, 4> kClasses{{
    {"general", "Allgemeine Unterlagen", "Briefe, Angebote, Lieferscheine, Protokolle"},
    {"finance", "Finanzen", "Rechnungen, Kontoauszüge, Belege"},
    {"personnel", "Personaldaten", "Lohnabrechnungen, Verträge mit Mitarbeitenden, Bewerbungen"},
    {"health", "Gesundheitsdaten",
     "Befunde, Arztbriefe, Krankmeldungen, Pflege- und Kinderakten (gleich streng)"},
}};

using W = std::string_view;
// Each key should name a field in the matching kind's schema; otherwise missingNeedFields labels
// it with the key itself and type "text". Invoices and credit notes share one list because they
// share one schema.
constexpr std::array<W, 3> kDatevInvoice{"invoice_date", "total_gross", "cost_center"};
constexpr std::array<W, 2> kDatevReceipt{"receipt_date", "total_gross"};
constexpr std::array<W, 3> kPaymentInvoice{"iban", "total_gross", "invoice_number"};
constexpr std::array<W, 2> kPaymentReminder{"amount_due", "invoice_number"};
constexpr std::array<W, 2> kCancelContract{"counterparty", "cancellation_deadline"};
constexpr std::array<W, 3> kDefectReport{"defect", "fix_by", "responsible"};

constexpr std::array<NeedEntry, 3> kDatev{
    {{"rechnung", kDatevInvoice}, {"gutschrift", kDatevInvoice}, {"quittung", kDatevReceipt}}};
constexpr std::array<NeedEntry, 2> kPayment{
    {{"rechnung", kPaymentInvoice}, {"mahnung", kPaymentReminder}}};
constexpr std::array<NeedEntry, 1> kCancel{{{"vertrag", kCancelContract}}};
constexpr std::array<NeedEntry, 1> kDefect{{{"maengelanzeige", kDefectReport}}};

const std::array<Need, 4> kNeeds{{
    {"datev", "DATEV-Export", kDatev},
    {"payment", "Überweisung", kPayment},
    {"cancel", "Kündigung", kCancel},
    {"defect", "Mängelanzeige verschicken", kDefect},
}};

}  // namespace

std::span<const FactSource> factSources() { return kSources; }

const FactSource& factSource(std::string_view key) {
  for (const auto& source : kSources) {
    if (source.key == key) return source;
  }
  // Index 1 is the "rule" source.
  return kSources[1];
}

std::span<const DataClass> dataClasses() { return kClasses; }

const DataClass& dataClass(std::string_view key) {
  for (const auto& entry : kClasses) {
    if (entry.key == key) return entry;
  }
  // Index 0 is the "general" class.
  return kClasses[0];
}

std::span<const Need> needs() { return kNeeds; }

const Need* needByKey(std::string_view key) {
  for (const auto& need : kNeeds) {
    if (need.key == key) return &need;
  }
  return nullptr;
}

const NeedEntry* needEntry(const Need& need, std::string_view kindKey) {
  for (const auto& entry : need.entries) {
    if (entry.kind == kindKey) return &entry;
  }
  return nullptr;
}

const Need* needForKind(std::string_view kindKey) {
  // Needs are tried in table order. "rechnung" appears under both the first need and "payment", so
  // the first need wins; "mahnung" yields "payment".
  for (const auto& need : kNeeds) {
    if (needEntry(need, kindKey) != nullptr) return &need;
  }
  return nullptr;
}

}  // namespace quandel::core::kinds
