/*
 * Loads the run's language through the definition layer and ends the run with the
 * missing-definition exit code when that fails; it also writes the stored language file's text out
 * as a diagnostic copy.
 */
#include "session/language_setup.h"

#include "base/errors.h"
#include "base/exit_codes.h"
#include "definition/language_system.h"
#include "fileio/code_pages.h"
#include "session/abort.h"
#include "session/exit.h"

namespace session {

void LoadLanguage(Session& s, const std::wstring& request) {
    if (auto failure = definition::LoadLanguage(s.language, s.Instance, request)) {
        ShowSystemBox(failure->message, definition::kLanguageErrorTitle);
        ExitWith(s, base::kExitDefinitionMissing);
    }
}

void WriteLanguageDump(Session& s) {
    try {
        const int slot = s.files.FreeSlot();
        // With no free file slot there is no copy, and the setup goes on without it.
        if (slot == 0) return;
        s.files.OpenForOutput(definition::kLanguageDiagnosticFileName, slot, 1200, true);
        s.files.WriteText(slot, s.language.FileText(), 1200, false);
        s.files.Close(slot);
    } catch (const base::RuntimeError&) {
        // A diagnostic copy that cannot be written must not stop the setup.
    }
}

}  // namespace session
