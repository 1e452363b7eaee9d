/*
 * Maps the journal's outcome of counting a shared library onto the engine's codes: Written gives
 * 1, Removed gives 2, and Failed or any other value gives 0.
 */
#include "engine/shared_dlls.h"

#include "journal/shared_dll_count.h"

namespace engine {

int UpdateSharedDllCount(RunState&, const std::wstring& path, int bitness, int mode, bool existed) {
    switch (journal::CountSharedDll(path, bitness == 64, mode, existed)) {
        case journal::CountResult::Written: return 1;
        case journal::CountResult::Removed: return 2;
        case journal::CountResult::Failed: break;
    }
    return 0;
}

}  // namespace engine
