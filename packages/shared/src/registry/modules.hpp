// The modules of the core that export functions by name. registerAll() calls each once; it is
// an explicit call rather than static initialisers because the linker drops unreferenced ones.
#pragma once

namespace quandel::registry {

void registerTextExports();
void registerCalendarExports();
void registerAppearanceExports();
void registerInputExports();
void registerKindsExports();
void registerFilingExports();

// Registers every module's exports; safe to call repeatedly and from several threads.
void registerAll();

}  // namespace quandel::registry
