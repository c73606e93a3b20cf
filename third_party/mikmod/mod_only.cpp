// libmikmod with its MOD loader alone, for a module that plays no other
// tracker format (linked through mikmod_mod_only). SDL_mixer registers every
// loader when it opens its music, and libmikmod tries its depackers on every
// file it loads; the linker's --wrap points both here, so the other loaders
// and the depackers stay out of the module. Plain MOD music still loads and
// Mix_Init(MIX_INIT_MOD) still succeeds; a packed MOD file does not load.
#include <mikmod.h>

extern "C" {

void __wrap_MikMod_RegisterAllLoaders(void) {
    MikMod_RegisterLoader(&load_mod);
}

// "Not packed in this format": the file is read as it is.
BOOL __wrap_PP20_Unpack(MREADER*, void**, long*) { return 0; }
BOOL __wrap_MMCMP_Unpack(MREADER*, void**, long*) { return 0; }
BOOL __wrap_XPK_Unpack(MREADER*, void**, long*) { return 0; }
BOOL __wrap_S404_Unpack(MREADER*, void**, long*) { return 0; }

} // extern "C"
